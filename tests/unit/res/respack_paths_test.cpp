// Input that could make the packer write or read outside its folders, crash or hang: paths from table
// rows, bad numbers in the art list and the tables, and symbolic links in the input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Pack.h"
#include "Update.h"
#include "respack_support.h"

using namespace respack;
using respacktest::joined;
using respacktest::makeTempDir;
using respacktest::putText;

namespace {

// A content folder with the given art list and tables, and a ver.txt.
std::string sourceWith(const std::string& list,
                       const std::vector<std::pair<std::string, std::string>>& files) {
    // The content goes one level below the temporary folder, so a path that climbs out of src
    // still lands in a place this test owns and can look at.
    const std::string src = makeTempDir() + "/src";
    // The lists passed in by the looped tests are a single line, which is why those tests can
    // expect their errors at art/artlist.txt:1.
    putText(src + "/art/artlist.txt", list);
    putText(src + "/ver.txt", "1.0.0\n");
    for (auto& [rel, text] : files) putText(src + "/" + rel, text);
    return src;
}

// lstat looks at the entry itself and does not follow it, so a link whose target is gone still
// counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The values are pasted in without XML escaping, so callers must not pass quotes, ampersands or
// angle brackets. Numbers are taken as strings so that bad ones such as 'abc' can be written. A
// frame's picture name is the frame name, the number and .png: '../f_' starting at 1 gives
// '../f_1.png'.
std::string effectRow(const std::string& plist, const std::string& image, const std::string& frame = "fx_",
                      const std::string& start = "1", const std::string& count = "2") {
    return "<effect><item id=\"11001\" plistFiles=\"" + plist + "\" imageFile=\"" + image +
           "\" frameName=\"" + frame + "\" startFramNum=\"" + start + "\" frameCount=\"" + count +
           "\"/></effect>";
}

// SIZE stands outside quotes, so its replacement can be any JSON value, a well-formed [10,10] as
// well as ["a",3].
const char* const kArmatureJson =
    R"({"armature":"a","fps":60,"bones":[{"name":"1","parent":"","x":0,"y":0,"rotation":0,"scaleX":1,)"
    R"("scaleY":1,"z":0,"display":"a_1.png","size":SIZE}],"movements":[]})";

// The 4 is the length of the word SIZE. The template must keep that word, because replace throws
// when find returns npos.
std::string armatureJson(const std::string& size) {
    std::string j = kArmatureJson;
    j.replace(j.find("SIZE"), 4, size);
    return j;
}

}  // namespace

// Each case plants one bad path, either in the list line itself or in a table or attribute that
// the line leads to. A bad path in a table is still reported at the list line that named the
// table, so the check on the position is the same for all cases.
TEST(RespackTablePaths, PathsFromTableRowsAreCheckedLikeArtListNames) {
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;  // part of the one error
    } cases[] = {
        {"effect sheet up and out",
         "effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("../../x.plist", "effect/x.pvr.ccz")}},
         "unsafe sheet path '../../x'"},
        {"effect sheet absolute",
         "effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("/tmp/x.plist", "effect/x.pvr.ccz")}},
         "unsafe sheet path '/tmp/x'"},
        {"effect sheet with a backslash",
         "effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("effect\\..\\x.plist", "effect/x.pvr.ccz")}},
         "unsafe sheet path"},
        {"effect texture up and out",
         "effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("effect/x.plist", "../x.pvr.ccz")}},
         "texture '../x.pvr.ccz'"},
        {"effect frame names",
         "effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("effect/x.plist", "effect/x.pvr.ccz", "../f_")}},
         "unsafe picture name '../f_1.png'"},
        {"armature json",
         "armatures config/Armature.xml\n",
         {{"config/Armature.xml",
           R"(<r><Armature pngFile="a.png" plistFiles="a.plist" jsonFile="../a.json"/></r>)"}},
         "unsafe or missing jsonFile '../a.json'"},
        {"armature sheet",
         "armatures config/Armature.xml\n",
         {{"config/Armature.xml",
           R"(<r><Armature pngFile="a.png" plistFiles="../a.plist" jsonFile="a.json"/></r>)"}},
         "unsafe sheet path '../a'"},
        {"armature texture",
         "armatures config/Armature.xml\n",
         {{"config/Armature.xml",
           R"(<r><Armature pngFile="/a.png" plistFiles="a.plist" jsonFile="a.json"/></r>)"}},
         "texture '/a.png'"},
        {"table picture",
         "table config/t.xml Icon 8x8 icon\n",
         {{"config/t.xml", R"(<t><r Icon="../../i.png"/></t>)"}},
         "unsafe picture name '../../i.png'"},
        {"table picture by pattern",
         "table config/t.xml Icon 8x8 icon name=../%s\n",
         {{"config/t.xml", R"(<t><r Icon="i.png"/></t>)"}},
         "unsafe picture name '../i.png'"},
        {"table sound",
         "tablesound config/t.xml S 0.2 400 300\n",
         {{"config/t.xml", R"(<t><r S="../s.mp3"/></t>)"}},
         "unsafe sound name '../s.mp3'"},
        {"table file", "table ../outside.xml Icon 8x8 icon\n", {}, "unsafe table path '../outside.xml'"},
        {"points file", "pic m.jpg 64x64 map points=../m.xml:x:y\n", {}, "unsafe table path '../m.xml'"},
        {"armature source file",
         "bodyparts config/e.xml config/c.xml ../a.json\n",
         {},
         "cannot read ../a.json"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one case's tables from being found by the next.
        const std::string src = sourceWith(c.list, c.files);
        const ArtPlan plan = readArtLists(src);
        // This must be an ASSERT, since the next line reads errors[0].
        ASSERT_FALSE(plan.errors.empty()) << c.what;
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(plan.errors[0].rfind("art/artlist.txt:1: ", 0), 0u) << c.what << ": " << plan.errors[0];
        EXPECT_NE(joined(plan.errors).find(c.expected), std::string::npos) << c.what << ":\n"
                                                                           << joined(plan.errors);
    }

    // End to end: the pack fails and writes nothing beside its output folder.
    const std::string src = sourceWith("effects config/effect.xml 16x16\n",
                                       {{"config/effect.xml", effectRow("../../x.plist", "x.png")}});
    // With T as the temporary folder, the source is T/src and the package T/out/pkg. The sheet
    // path ../../x would then put its plist at T/x.plist, and a climb of one level would put it at
    // T/out/x.plist. Both places are checked after the failed pack.
    PackOptions opt;
    opt.srcDir = src;
    opt.outDir = src + "/../out/pkg";
    EXPECT_NE(runPack(opt), 0);
    EXPECT_FALSE(exists(src + "/../out/x.plist"));
    EXPECT_FALSE(exists(src + "/../x.plist"));
}

// The values cover the ways a number can go wrong: not a number, trailing text, empty, zero,
// negative, and too large. 2147483648 is one more than a 32-bit int holds, 1e400 is beyond the
// range of a double, and nan compares false with both ends of a range. For the digits line, 100
// cells of 43 pixels make 4300, over the limit of 4096.
TEST(RespackNumbers, BadNumbersAreRefusedWithTheLine) {
    struct Case {
        std::string list;
        // Cases that read several files supply them all, with only one bad value among them, so
        // the error can be tied to that value.
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;
    } cases[] = {
        {"stars s.png 34x29 count=abc\n", {}, "count 'abc' is not a whole number from 1 to 120"},
        {"stars s.png 34x29 count=1000000\n", {}, "count '1000000' is not a whole number from 1 to 120"},
        {"stars s.png 34x29 count=2147483648\n", {}, "count '2147483648'"},
        {"stars s.png 34x29 count=0\n", {}, "count '0'"},
        {"stars s.png 34x29 count=-3\n", {}, "count '-3'"},
        {"stars s.png 34x29 count=5x\n", {}, "count '5x'"},
        {"stars s.png 34x29 count=\n", {}, "count ''"},
        {"pic a.png 10x99999 icon\n", {}, "expected 'pic NAME WxH ...' with sides from 1 to 4096"},
        {"pic a.png 0x5 icon\n", {}, "sides from 1 to 4096"},
        {"pic a.png 1e3x5 icon\n", {}, "sides from 1 to 4096"},
        {"pic a.png 10x icon\n", {}, "sides from 1 to 4096"},
        {"digits d.png 43x40 chars=" + std::string(100, '1') + "\n",
         {},
         "100 cells of 43 pixels do not fit 4096"},
        {"effectsize abc 10x10\n", {}, "expected 'effectsize ID WxH'"},
        {"sound s.mp3 abc 440\n", {}, "sound length 'abc' is not a number of seconds"},
        {"sound s.mp3 1e400 440\n", {}, "sound length '1e400'"},
        {"sound s.mp3 nan 440\n", {}, "sound length 'nan'"},
        {"sound s.mp3 0.5 440x\n", {}, "sound frequency is not a number of hertz"},
        {"sound s.mp3 0.5 440 volume=2\n", {}, "volume '2' is not a number from 0 to 1"},
        {"tablesound config/t.xml S 0.2 abc 300\n", {{"config/t.xml", "<t/>"}}, "tablesound: bad length"},
        {"effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("e/x.plist", "e/x.pvr.ccz", "fx_", "1", "abc")}},
         "effect 11001: frameCount 'abc' is not a whole number from 1 to 64"},
        {"effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("e/x.plist", "e/x.pvr.ccz", "fx_", "1", "1000000")}},
         "frameCount '1000000'"},
        {"effects config/effect.xml 16x16\n",
         {{"config/effect.xml", effectRow("e/x.plist", "e/x.pvr.ccz", "fx_", "-1", "2")}},
         "startFramNum '-1'"},
        {"bodyparts config/e.xml config/c.xml a.json\n",
         {{"config/e.xml", R"(<e><item id="7" Equip_Type="weapon" Equip_Res="20101"/></e>)"},
          {"config/c.xml", "<c/>"},
          {"a.json", armatureJson("[10,10]")}},
         "equipment 7: Equip_Type 'weapon' is not a whole number"},
        {"bodyparts config/e.xml config/c.xml a.json\n",
         {{"config/e.xml", "<e/>"},
          {"config/c.xml", R"(<c><item Character_ID="1e9"/></c>)"},
          {"a.json", armatureJson("[10,10]")}},
         "character: Character_ID '1e9'"},
        {"bodyparts config/e.xml config/c.xml a.json\n",
         {{"config/e.xml", "<e/>"}, {"config/c.xml", "<c/>"}, {"a.json", armatureJson("[1000000000,3]")}},
         "a.json: bone 1 has a bad size"},
        {"bodyparts config/e.xml config/c.xml a.json\n",
         {{"config/e.xml", "<e/>"}, {"config/c.xml", "<c/>"}, {"a.json", armatureJson("[\"a\",3]")}},
         "a.json: bone 1 has a bad size"},
        {"pic m.jpg 64x64 map points=config/m.xml:x:y\n",
         {{"config/m.xml", R"(<m><r x="1" y="abc"/></m>)"}},
         "y 'abc' is not a whole number"},
    };
    for (const auto& c : cases) {
        const std::string src = sourceWith(c.list, c.files);
        // Declared outside the macro so that the result can still be read after ASSERT_NO_THROW
        // has run the assignment.
        ArtPlan plan;
        // Standard conversions such as std::stoi throw on text like 'abc' and on values out of
        // range. A bad number has to end up in plan.errors and must not escape as an exception.
        ASSERT_NO_THROW(plan = readArtLists(src)) << c.list;
        ASSERT_FALSE(plan.errors.empty()) << c.list;
        EXPECT_EQ(plan.errors[0].rfind("art/artlist.txt:1: ", 0), 0u) << plan.errors[0];
        EXPECT_NE(joined(plan.errors).find(c.expected), std::string::npos) << c.list << joined(plan.errors);
    }
}

// Some links here stay inside the folder and yet never end: following self gives self/a.txt, then
// self/self/a.txt, and so on. Checking that a target lies inside is therefore not enough to make
// the walk finish.
TEST(RespackLinks, WalksNeverLoopAndStayInsideTheFolder) {
    const std::string outside = makeTempDir();
    putText(outside + "/secret.txt", "not for the package");
    const std::string dir = makeTempDir() + "/pkg";
    putText(dir + "/a.txt", "a");
    putText(dir + "/sub/b.txt", "b");
    // symlink does not need its target to exist, so the first half of the pair can be made before
    // the second. Relative targets are resolved from the folder that holds the link.
    ASSERT_EQ(symlink("loop2", (dir + "/loop1").c_str()), 0);  // two links pointing at each other
    ASSERT_EQ(symlink("loop1", (dir + "/loop2").c_str()), 0);
    ASSERT_EQ(symlink(".", (dir + "/self").c_str()), 0);  // folders that contain themselves
    // From sub, '..' is the package folder itself, so this is a cycle through a parent, not a way
    // out.
    ASSERT_EQ(symlink("..", (dir + "/sub/up").c_str()), 0);
    // One link out leads to a folder and the next to a single file, as a walk meets the two in
    // different ways.
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/away").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), (dir + "/secret.txt").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", (dir + "/alias.txt").c_str()), 0);  // inside: followed
    // The exact list shows both sides of the rule: the link to a file inside is listed under its
    // own name, while the loops, the folder links and the links leading out add nothing.
    EXPECT_EQ(listFiles(dir), (std::vector<std::string>{"a.txt", "alias.txt", "sub/b.txt"}));

    // The update builder walks the same way: it finishes, and only real files go into the zip.
    const std::string old = makeTempDir() + "/old";
    // The old package holds the same a.txt, so that file must not count as changed.
    putText(old + "/a.txt", "a");
    UpdateOptions up;
    up.oldDir = old;
    up.newDir = dir;
    up.version = "1.0.1";
    up.id = 1;
    up.outDir = makeTempDir() + "/up";
    UpdateResult res;
    // An empty string means success; otherwise the text is shown by the failed assertion.
    ASSERT_EQ(buildUpdate(up, &res), "");
    // alias.txt has the same content as a.txt but is a new name in the package, so it counts as
    // changed.
    EXPECT_EQ(res.changed, (std::vector<std::string>{"alias.txt", "sub/b.txt"}));
}

// Two outcomes are kept apart: content that leads out of the folder is left out and the pack still
// succeeds, whereas a list or table that leads out is reported as an error.
TEST(RespackLinks, LinksOutOfTheContentFolderAreNotPacked) {
    const std::string outside = makeTempDir();
    putText(outside + "/secret.xml", "<secret>not for the package</secret>");
    // This list and the table after it are well formed, so the errors expected further down can
    // only come from where the files lie.
    putText(outside + "/list.txt", "pic x.png 8x8 icon\n");
    putText(outside + "/t.xml", R"(<t><r Icon="i.png"/></t>)");
    const std::string src = sourceWith("pic a.png 8x8 icon\n", {{"config/real.xml", "<real/>"}});
    ASSERT_EQ(symlink((outside + "/secret.xml").c_str(), (src + "/config/secret.xml").c_str()), 0);
    // If this folder link were followed, the outside file would turn up as config/more/secret.xml,
    // the last name looked for below.
    ASSERT_EQ(symlink(outside.c_str(), (src + "/config/more").c_str()), 0);
    ASSERT_EQ(symlink("real.xml", (src + "/config/alias.xml").c_str()), 0);
    PackOptions opt;
    opt.srcDir = src;
    opt.outDir = makeTempDir() + "/pkg";
    ASSERT_EQ(runPack(opt), 0);
    const auto files = listFiles(opt.outDir);
    // Single names are looked up here, not the whole list compared, because the package also holds
    // what the packer generates, such as a.png.
    EXPECT_NE(std::find(files.begin(), files.end(), "config/real.xml"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "config/alias.xml"), files.end())
        << "a link inside is kept";
    EXPECT_EQ(std::find(files.begin(), files.end(), "config/secret.xml"), files.end());
    EXPECT_EQ(std::find(files.begin(), files.end(), "config/more/secret.xml"), files.end());

    // An art list or a table that leads out is an error, not read.
    ASSERT_EQ(symlink((outside + "/list.txt").c_str(), (src + "/art/hub.txt").c_str()), 0);
    // Exactly one error is expected: the refused list is not read, so its pic line adds nothing,
    // and artlist.txt is still fine.
    ArtPlan plan = readArtLists(src);
    ASSERT_EQ(plan.errors.size(), 1u) << joined(plan.errors);
    EXPECT_NE(plan.errors[0].find("art/hub.txt: it leads out of"), std::string::npos) << plan.errors[0];
    // The link has to go before hub.txt is written again, because an ordinary write would follow
    // it and change list.txt in the outside folder.
    ASSERT_EQ(unlink((src + "/art/hub.txt").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/t.xml").c_str(), (src + "/config/t.xml").c_str()), 0);
    // Now the list is a real file and only the table it names is a link out.
    putText(src + "/art/hub.txt", "table config/t.xml Icon 8x8 icon\n");
    plan = readArtLists(src);
    ASSERT_EQ(plan.errors.size(), 1u) << joined(plan.errors);
    // Here the error carries a line number, since a line of the list asked for the table. The
    // refused list above was named without one, as no line of it had been read.
    EXPECT_NE(plan.errors[0].find("art/hub.txt:1: cannot read config/t.xml: it leads out of"),
              std::string::npos)
        << plan.errors[0];
}
