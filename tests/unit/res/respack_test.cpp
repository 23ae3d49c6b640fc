// The resource packer: texture containers, sheets, masking, armature checks, update packages, check mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <fstream>
#include <set>
#include <string>

#include "Check.h"
#include "Codecs.h"
#include "Pack.h"
#include "Sheet.h"
#include "Update.h"
#include "respack_support.h"

using namespace respack;
using respacktest::makeTempDir;
using respacktest::putText;
using respacktest::readText;

namespace {

// Runs the packer's functions on small images, packages and source trees built by the tests, and
// compares bytes and results with values worked out by hand. Everything that touches the disk
// works in new temporary folders, so the tests do not depend on each other's order. Package files
// are written with the mask byte 0x5B, and whatever reads them back has to use or expect that same
// byte. The two readers here pick header fields out of a buffer by offset, be32 for the CCZ
// wrapper and le32 for PVR and WAV; neither checks bounds, so four bytes must exist from the
// offset on.
std::uint32_t be32(const Bytes& b, size_t at) {
    // The top byte is widened before the shift by 24 because a byte promotes to signed int, where
    // 0x80 or more would reach the sign bit. The lower three bytes fit in an int.
    return (std::uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
// Lowest byte first, so the bytes 02 00 00 00 read as 2.
std::uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

}  // namespace

// Takes one image through encode, wrap, unwrap and decode. Its width and height differ (3 and 2),
// so swapped header fields would be noticed.
TEST(RespackTexture, CczHeaderIsBigEndianAndWrapsAPvr3) {
    Image img(3, 2, {10, 20, 30, 255});
    img.fillRect(0, 0, 1, 1, {200, 100, 50, 128});
    const Bytes pvr = encodePvr3Rgba8888(img);
    // A 52-byte header followed directly by 24 bytes of pixels, 76 in all; the pixel checks below
    // rely on the data starting at offset 52.
    ASSERT_EQ(pvr.size(), 52u + 3 * 2 * 4);
    // In file order these are the bytes 50 56 52 03: the letters PVR and then 3.
    EXPECT_EQ(le32(pvr, 0), 0x03525650u);
    EXPECT_EQ(le32(pvr, 4), 0x02u);  // premultiplied
    EXPECT_EQ(std::string(pvr.begin() + 8, pvr.begin() + 12), "rgba");
    EXPECT_EQ(le32(pvr, 24), 2u);  // height
    EXPECT_EQ(le32(pvr, 28), 3u);  // width
    // First pixel premultiplied: 200 * 128 / 255 rounds to 100.
    EXPECT_EQ(pvr[52], 100);
    // Alpha itself is stored unchanged; only the colour channels are multiplied by it.
    EXPECT_EQ(pvr[55], 128);

    Bytes ccz;
    ASSERT_TRUE(wrapCcz(pvr, ccz));
    EXPECT_EQ(std::string(ccz.begin(), ccz.begin() + 4), "CCZ!");
    EXPECT_EQ(ccz[4], 0);  // zlib, big-endian 16 bits
    EXPECT_EQ(ccz[5], 0);
    EXPECT_EQ(ccz[6], 0);  // version 2
    EXPECT_EQ(ccz[7], 2);
    // The header stores the length before compression, here 76, which is what a reader needs to
    // size its output buffer.
    EXPECT_EQ(be32(ccz, 12), pvr.size());
    Bytes back;
    ASSERT_TRUE(unwrapCcz(ccz, back));
    EXPECT_EQ(back, pvr);
    Image decoded;
    ASSERT_TRUE(decodePvr3Rgba8888(back, decoded));
    EXPECT_EQ(decoded.width(), 3);
    EXPECT_EQ(decoded.height(), 2);
}

// Each case damages a single byte of a valid container, so a refusal can be traced to one field.
TEST(RespackTexture, BrokenCczIsRefused) {
    Bytes ccz;
    ASSERT_TRUE(wrapCcz(Bytes(100, 7), ccz));
    struct Case {
        const char* what;
        size_t at;
        std::uint8_t value;
    } cases[] = {{"magic", 0, 'X'}, {"compression", 5, 1}, {"length", 15, 0xff}, {"stream", 20, 0x00}};
    // Offset 5 is the low byte of the compression type, and offset 20 lies in the zlib stream
    // behind the 16-byte header. Offset 15 is the low byte of the length: 100 (0x64) becomes 255,
    // more than the stream yields.
    for (const auto& c : cases) {
        Bytes bad = ccz;
        bad[c.at] = c.value;
        Bytes out;
        EXPECT_FALSE(unwrapCcz(bad, out)) << c.what;
    }
    Bytes out;
    // Ten bytes end before the length field, so the refusal has to come before that field is read.
    EXPECT_FALSE(unwrapCcz(Bytes(ccz.begin(), ccz.begin() + 10), out)) << "short header";
}

// PNG is lossless, so a pixel can be compared exactly after decoding. JPEG is lossy, so only its
// start-of-image marker, FF D8, is checked.
TEST(RespackTexture, PngAndJpegEncode) {
    Image img(40, 30, {255, 0, 0, 255});
    Bytes png, jpg;
    ASSERT_TRUE(encodePng(img, png));
    Image back;
    ASSERT_TRUE(decodePng(png, back));
    EXPECT_EQ(back.width(), 40);
    EXPECT_EQ(back.at(5, 5).r, 255);
    ASSERT_TRUE(encodeJpeg(img, 85, jpg));
    ASSERT_GT(jpg.size(), 4u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
}

// The sizes mix wide, tall, equal and one-pixel frames, so that placement has uneven gaps to deal
// with.
TEST(RespackSheet, FramesDoNotOverlapAndThePlistReadsBack) {
    std::vector<SheetFrame> frames;
    const int sizes[][2] = {{100, 40}, {30, 30}, {200, 10}, {64, 64}, {5, 90}, {64, 64}, {1, 1}};
    for (int i = 0; i < 7; ++i)
        frames.push_back({"f" + std::to_string(i) + ".png", Image(sizes[i][0], sizes[i][1], {1, 2, 3, 255})});
    PackedSheet sheet;
    ASSERT_TRUE(packSheet(frames, 2048, sheet));
    ASSERT_EQ(sheet.frames.size(), 7u);
    // For a power of two n & (n - 1) is 0: 64 & 63 gives 0, while 96 & 95 gives 64. Zero would
    // pass too, but the bounds checks below rule it out because every frame has a size.
    EXPECT_EQ(sheet.width & (sheet.width - 1), 0) << "power of two";
    EXPECT_EQ(sheet.height & (sheet.height - 1), 0) << "power of two";
    for (size_t a = 0; a < sheet.frames.size(); ++a) {
        const auto& fa = sheet.frames[a];
        EXPECT_LE(fa.x + fa.image.width(), sheet.width);
        EXPECT_LE(fa.y + fa.image.height(), sheet.height);
        // Starting at a + 1 visits each pair once, 21 pairs for seven frames.
        for (size_t b = a + 1; b < sheet.frames.size(); ++b) {
            const auto& fb = sheet.frames[b];
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Touching edges are allowed: a frame at x 0 with width 100 may have a neighbour
            // at x 100.
            const bool apart = fa.x + fa.image.width() <= fb.x || fb.x + fb.image.width() <= fa.x ||
                               fa.y + fa.image.height() <= fb.y || fb.y + fb.image.height() <= fa.y;
            EXPECT_TRUE(apart) << fa.name << " overlaps " << fb.name;
        }
    }
    std::vector<PlistFrame> parsed;
    std::string tex;
    ASSERT_TRUE(parseSheetPlist(sheetPlist(sheet, "s.pvr.ccz"), parsed, &tex));
    EXPECT_EQ(tex, "s.pvr.ccz");
    ASSERT_EQ(parsed.size(), 7u);
    for (const auto& p : parsed) {
        // Matching by name leaves the plist free to list frames in another order than the sheet.
        auto it =
            std::find_if(sheet.frames.begin(), sheet.frames.end(), [&](auto& f) { return f.name == p.name; });
        ASSERT_NE(it, sheet.frames.end());
        EXPECT_EQ(p.x, it->x);
        EXPECT_EQ(p.y, it->y);
        EXPECT_EQ(p.w, it->image.width());
        EXPECT_EQ(p.h, it->image.height());
        // The source width equals the packed width, so frames are stored without trimming their
        // borders.
        EXPECT_EQ(p.srcW, it->image.width());
        EXPECT_FALSE(p.rotated);
    }
}

// The height of 10 would fit; a width of 300 against a limit of 256 is enough to fail.
TEST(RespackSheet, TooLargeForTheTextureFails) {
    PackedSheet sheet;
    EXPECT_FALSE(packSheet({{"big.png", Image(300, 10)}}, 256, sheet));
}

// The file name decides about the mask, since both calls pass the same byte. The folder starts
// empty, so writing config/a.xml also has to create config.
TEST(RespackPackage, EveryFileIsMaskedButVerTxt) {
    const std::string dir = makeTempDir();
    ASSERT_TRUE(writePackageFile(dir, "ver.txt", Bytes{'1', '#', '2'}, 0x5B));
    ASSERT_TRUE(writePackageFile(dir, "config/a.xml", Bytes{'<', 'a', '/', '>'}, 0x5B));
    EXPECT_EQ(readText(dir + "/ver.txt"), "1#2");
    Bytes masked;
    ASSERT_TRUE(readFile(dir + "/config/a.xml", masked));
    ASSERT_EQ(masked.size(), 4u);
    // The mask is a plain XOR that does not depend on position: '<' (0x3C) becomes 0x67 and '>'
    // (0x3E) becomes 0x65.
    EXPECT_EQ(masked[0], '<' ^ 0x5B);
    EXPECT_EQ(masked[3], '>' ^ 0x5B);
}

// An empty string from the checker means the document is valid; otherwise it holds the error. Most
// cases keep one half of a good document and spoil the other.
TEST(RespackArmature, FormatChecks) {
    const std::string bone =
        R"({"name":"1","parent":"","x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1,"z":0,"display":"a.png"})";
    const std::string key = R"({"frame":0,"x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1})";
    // Both arguments are the inside of a JSON array, so an empty string gives an empty list.
    auto doc = [&](const std::string& bones, const std::string& movements) {
        return R"({"armature":"baseAni","fps":60,"bones":[)" + bones + R"(],"movements":[)" + movements +
               "]}";
    };
    const std::string move = R"({"name":"daiji","duration":10,"loop":true,"tracks":{"1":[)" + key + "]}}";
    struct Case {
        const char* what;
        std::string json;
        bool ok;
    } cases[] = {
        {"complete", doc(bone, move), true},
        {"no bones", R"({"armature":"a","fps":60,"bones":[],"movements":[]})", false},
        {"no fps", R"({"armature":"a","bones":[)" + bone + R"(],"movements":[]})", false},
        {"bone without z",
         doc(R"({"name":"1","parent":"","x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1,"display":""})", ""),
         false},
        {"child before parent",
         doc(R"({"name":"2","parent":"1","x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1,"z":0,"display":""},)" +
                 bone,
             ""),
         false},
        {"track of an unknown bone",
         doc(bone, R"({"name":"m","duration":10,"loop":false,"tracks":{"9":[)" + key + "]}}"), false},
        {"key without rotation",
         doc(bone,
             R"({"name":"m","duration":10,"loop":false,"tracks":{"1":[{"frame":0,"x":0,"y":0,"scaleX":1,"scaleY":1}]}})"),
         false},
        {"loop not a flag", doc(bone, R"({"name":"m","duration":10,"loop":1,"tracks":{}})"), false},
        {"unknown keys ignored", doc(bone, move).insert(1, R"("comment":"x",)"), true},
        {"not json", "{", false},
    };
    // The case with unknown keys inserts its text at index 1, just behind the opening brace, which
    // keeps the JSON well formed. Only emptiness of the message is compared, so its wording may
    // change.
    for (const auto& c : cases) {
        std::vector<std::string> displays;
        const std::string err = checkArmatureJson(c.json, &displays);
        EXPECT_EQ(err.empty(), c.ok) << c.what << ": " << err;
    }
}

// The quote inside the character literal must not open a string, or every literal after it would
// be read inside out. Escapes are resolved in the result, while conversions such as %d are kept as
// written.
TEST(RespackCheck, LiteralsOfResourceNamesOutsideComments) {
    const std::string src = R"(
    // "commented.png" is not code
    /* "block.png" neither */
    auto a = CTools::createSprite("anniu.png", "wufachakan.png");
    const char* b = "ui/jpgBackground/beijing.jpg"; char c = '"'; const char* d = "not a name";
    std::string e = base + ".plist";  // a bare extension is no name
    const char* f = "escaped\"quote.xml";
    const char* g = "head/0000%d_5_80x80.png";
  )";
    const auto lits = extractResourceLiterals(src, "x.cpp");
    std::vector<std::string> texts;
    for (auto& l : lits) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"anniu.png", "wufachakan.png", "ui/jpgBackground/beijing.jpg",
                                               "escaped\"quote.xml", "head/0000%d_5_80x80.png"}));
    EXPECT_EQ(lits[0].line, 4);
}

// A name with printf conversions becomes a regular expression: %d accepts digits, %s accepts text
// and %% stands for one percent sign. The rest must match literally, which is why the dot in "a.b"
// does not accept an X.
TEST(RespackCheck, ConversionPatterns) {
    struct Case {
        const char* name;
        const char* candidate;
        bool match;
    } cases[] = {
        {"head/0000%d_5_80x80.png", "head/00003_5_80x80.png", true},
        {"head/0000%d_5_80x80.png", "head/0000x_5_80x80.png", false},
        {"bodypart/1/1_%05d.png", "bodypart/1/1_00032.png", true},
        {"equip/%s.png", "equip/20101.png", true},
        {"equip/%s.png", "equipX20101.png", false},
        {"a.b%%.png", "a.b%.png", true},
        {"a.b%%.png", "aXb%.png", false},
    };
    for (const auto& c : cases) {
        const std::regex re(conversionPattern(c.name));
        EXPECT_EQ(std::regex_match(c.candidate, re), c.match) << c.name << " vs " << c.candidate;
    }
    EXPECT_TRUE(hasConversion("x%d.png"));
    // An escaped percent takes no argument, so it does not count as a conversion.
    EXPECT_FALSE(hasConversion("x%%.png"));
}

// The package offers ui/a.png as a file and frame.png only as a frame inside a sheet; the source
// then asks for both, for two patterns and for a name that does not exist.
TEST(RespackCheck, ReportsWhatThePackageLacks) {
    const std::string pkg = makeTempDir(), src = makeTempDir();
    ASSERT_TRUE(writePackageFile(pkg, "ui/a.png", Bytes{1}, 0x5B));
    PackedSheet sheet;
    ASSERT_TRUE(packSheet({{"frame.png", Image(4, 4)}}, 64, sheet));
    const std::string plist = sheetPlist(sheet, "s.pvr.ccz");
    ASSERT_TRUE(writePackageFile(pkg, "ui/s.plist", Bytes(plist.begin(), plist.end()), 0x5B));
    putText(src + "/view/A.cpp",
            "f(\"ui/a.png\"); g(\"frame.png\"); h(\"missing.png\"); i(\"ui/%s.png\"); j(\"nope/%d.png\");\n");
    putText(src + "/notes.txt", "\"ignored.png\"");
    // The mask byte is needed here because the plist must be unmasked before its frame names can
    // be read.
    const auto names = packageNames(pkg, 0x5B);
    EXPECT_TRUE(names.count("frame.png")) << "frames of masked sheets count";
    const auto rep = checkSources(names, {src});
    // Five literals come from A.cpp; the one in notes.txt is not counted. The pattern ui/%s.png is
    // satisfied by ui/a.png, whereas nope/%d.png matches nothing and is reported.
    EXPECT_EQ(rep.checked, 5);
    std::set<std::string> missing;
    for (auto& m : rep.missing) missing.insert(m.text);
    EXPECT_EQ(missing, (std::set<std::string>{"missing.png", "nope/%d.png"}));
}

TEST(RespackUpdate, PackageHoldsTheChangedFilesAndANewVerTxt) {
    const std::string oldPkg = makeTempDir(), newPkg = makeTempDir(), out = makeTempDir();
    for (const std::string& d : {oldPkg, newPkg}) {
        ASSERT_TRUE(writePackageFile(d, "ver.txt", Bytes{'1', '.', '0', '#', '1'}, 0x5B));
        ASSERT_TRUE(writePackageFile(d, "config/same.xml", Bytes{'s'}, 0x5B));
        // Mask 0 leaves the bytes as they are, since XOR with zero changes nothing.
        ASSERT_TRUE(writePackageFile(d, ".respack", Bytes{'o', 'k'}, 0));
    }
    ASSERT_TRUE(writePackageFile(oldPkg, "config/string.xml", Bytes{'o', 'l', 'd'}, 0x5B));
    ASSERT_TRUE(writePackageFile(oldPkg, "gone.png", Bytes{'g'}, 0x5B));
    ASSERT_TRUE(writePackageFile(newPkg, "config/string.xml", Bytes{'n', 'e', 'w'}, 0x5B));
    ASSERT_TRUE(writePackageFile(newPkg, "ui/new/pic.png", Bytes{'p'}, 0x5B));

    // The -1 stands for no explicit next number: ver.txt then gets the package id plus one, so id
    // 1 gives "1.0.1#2".
    UpdateOptions opt{oldPkg, newPkg, "1.0.1", 1, -1, out};
    UpdateResult res;
    ASSERT_EQ(buildUpdate(opt, &res), "");
    EXPECT_EQ(readText(out + "/version.txt"), "1.0.1") << "the whole file is the version, no line break";
    std::map<std::string, Bytes> entries;
    ASSERT_TRUE(readZip(out + "/package_1.zip", entries));
    std::set<std::string> names;
    for (auto& e : entries) names.insert(e.first);
    // same.xml is identical in both packages and stays out. gone.png cannot be expressed as an
    // entry, so it is only reported in the result.
    EXPECT_EQ(names, (std::set<std::string>{"config/string.xml", "ui/new/pic.png", "ver.txt"}));
    EXPECT_EQ(std::string(entries["ver.txt"].begin(), entries["ver.txt"].end()), "1.0.1#2")
        << "ver.txt ships plain";
    EXPECT_EQ(entries["config/string.xml"], (Bytes{'n' ^ 0x5B, 'e' ^ 0x5B, 'w' ^ 0x5B}))
        << "entries stay masked";
    EXPECT_EQ(res.removed, (std::vector<std::string>{"gone.png"}));

    UpdateOptions next = opt;
    next.version = "1.0.2";
    next.id = 2;
    next.nextId = 7;
    ASSERT_EQ(buildUpdate(next, &res), "");
    // Emptied so that entries of the first archive cannot satisfy the checks on the second.
    entries.clear();
    ASSERT_TRUE(readZip(out + "/package_2.zip", entries));
    EXPECT_EQ(std::string(entries["ver.txt"].begin(), entries["ver.txt"].end()), "1.0.2#7");
    EXPECT_EQ(readText(out + "/version.txt"), "1.0.2");

    // '#' separates version and number in ver.txt, so a version containing it would be ambiguous.
    // An empty version and one with a line break are refused as well.
    for (const char* bad : {"", "1#2", "1.0\n"}) {
        UpdateOptions b = opt;
        b.version = bad;
        EXPECT_NE(buildUpdate(b), "") << "version '" << bad << "'";
    }
}

TEST(RespackSound, WavHeaderAndLength) {
    ToneSpec t;
    t.seconds = 0.5;
    const Bytes wav = synthWav(t);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    // 22050 / 2 gives 11025 samples, and two bytes each make 22050 bytes of data.
    EXPECT_EQ(le32(wav, 40), 22050u / 2 * 2) << "half a second of 16-bit mono at 22050 Hz";
}

TEST(RespackArtList, DirectivesAndErrors) {
    const std::string src = makeTempDir();
    putText(src + "/config/t.xml",
            R"(<t><item Icon="a.png"/><item Icon="b.png"/><item Icon=""/><item Icon="a.png"/></t>)");
    putText(src + "/art/artlist.txt",
            "sheet ui/s\n"
            "pic one.png 10x20 button sheet=ui/s label=\"two words\"\n"
            "table config/t.xml Icon 8x8 icon sheet=ui/s\n"
            "digits font/d.png 10x12\n"
            "stars ui/st.png 34x29 count=5\n"
            "sound music/x.mp3 0.2 440\n");
    ArtPlan plan = readArtLists(src);
    // The message is evaluated only on failure, so errors[0] is not touched when the list is
    // empty.
    ASSERT_TRUE(plan.errors.empty()) << plan.errors[0];
    // One pic, two from the table, one digits and one stars. The table's empty Icon is skipped and
    // its second a.png is not added again.
    ASSERT_EQ(plan.pictures.size(), 5u);
    EXPECT_EQ(plan.pictures[0].label, "two words");
    EXPECT_EQ(plan.pictures[0].w, 10);
    EXPECT_EQ(plan.pictures[1].name, "a.png");
    EXPECT_EQ(plan.pictures[2].name, "b.png");
    EXPECT_EQ(plan.pictures[3].w, 100) << "ten digit cells";
    EXPECT_EQ(plan.pictures[4].w, 170) << "five star cells";
    ASSERT_EQ(plan.sounds.size(), 1u);

    for (const char* bad :
         {"pic ../up.png 10x10 icon\n", "pic a.png 10 icon\n", "pic a.png 10x10 icon sheet=nope\n",
          "frobnicate\n", "table config/missing.xml Icon 8x8 icon\n", "sound /abs.mp3 1 440\n",
          "sheet ui/s\npic a.png 8x8 icon sheet=ui/s\npic a.png 8x8 icon\n"}) {
        // The same file is overwritten for each case and read alone through the second argument,
        // so errors cannot come from the good list.
        putText(src + "/art/bad.txt", bad);
        EXPECT_FALSE(readArtLists(src, {"art/bad.txt"}).errors.empty()) << bad;
    }
}
