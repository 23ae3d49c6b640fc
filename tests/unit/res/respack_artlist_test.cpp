// The art lists: several files read as one, names defined once, numbers and paths from lists and tables
// checked before anything is drawn or written.
#include <gtest/gtest.h>

#include <string>

#include "ArtList.h"
#include "respack_support.h"

using namespace respack;
using respacktest::joined;
using respacktest::makeTempDir;
using respacktest::putText;

// The files are created with zz.txt first, so creation order cannot pass for the expected order.
// The test checks the order twice: in the file list, and again in the plan, whose pictures follow
// the order in which the lists are read.
TEST(RespackArtLists, ArtlistFirstThenTheOthersInNameOrder) {
    const std::string src = makeTempDir();
    // zz.txt and entry.txt both use ui/s without declaring it. An empty error list therefore shows
    // that a sheet declared in artlist.txt stays known while the later lists are read.
    putText(src + "/art/zz.txt", "pic z.png 8x8 icon sheet=ui/s\n");
    putText(src + "/art/artlist.txt", "sheet ui/s\npic a.png 8x8 icon sheet=ui/s\n");
    putText(src + "/art/entry.txt", "pic e.png 8x8 button sheet=ui/s\n");
    putText(src + "/art/notes.md", "pic n.png 8x8 icon\n");  // not a list
    EXPECT_EQ(artListFiles(src),
              (std::vector<std::string>{"art/artlist.txt", "art/entry.txt", "art/zz.txt"}));

    const ArtPlan plan = readArtLists(src);
    ASSERT_TRUE(plan.errors.empty()) << joined(plan.errors);
    ASSERT_EQ(plan.pictures.size(), 3u);
    EXPECT_EQ(plan.pictures[0].name, "a.png");
    EXPECT_EQ(plan.pictures[1].name, "e.png");
    // An origin is the list's path relative to the source folder plus a line number counted from
    // 1, the same form the duplicate errors quote.
    EXPECT_EQ(plan.pictures[1].origin, "art/entry.txt:1");
    EXPECT_EQ(plan.pictures[2].name, "z.png") << "the sheet artlist.txt declares serves the later lists";
}

TEST(RespackArtLists, ANameDefinedTwiceIsAnErrorWithBothPlaces) {
    const std::string src = makeTempDir();
    // Three rows in two tables ask for shared.png, all with the same size, kind and sheet.
    putText(src + "/config/t.xml", R"(<t><r Icon="shared.png"/><r Icon="shared.png"/></t>)");
    putText(src + "/config/u.xml", R"(<t><r Icon="shared.png"/></t>)");
    putText(src + "/art/artlist.txt",
            "sheet ui/s\n"
            "pic one.png 8x8 icon sheet=ui/s\n"
            "table config/t.xml Icon 8x8 icon sheet=ui/s\n"
            "table config/u.xml Icon 8x8 icon sheet=ui/s\n");
    {
        // This read happens before art/hub.txt exists, so it proves the base lists have no errors
        // and that whatever the cases below report comes from hub.txt.
        const ArtPlan plan = readArtLists(src);
        EXPECT_TRUE(plan.errors.empty()) << "rows of tables may name one picture many times:\n"
                                         << joined(plan.errors);
    }
    // Blank lines count towards the line number, so a definition after two of them is reported at
    // hub.txt:3. In the shared.png case the first pic line replaces the table's request without
    // complaint, and only the second one clashes.
    struct Case {
        const char* list;
        const char* expected;
    } cases[] = {
        {"\n\npic one.png 8x8 icon sheet=ui/s\n",
         "art/hub.txt:3: 'one.png' is already defined at art/artlist.txt:2"},
        {"pic shared.png 9x9 icon sheet=ui/s\npic shared.png 8x8 icon sheet=ui/s\n",
         "art/hub.txt:2: 'shared.png' is already defined at art/hub.txt:1"},
        {"pic one.png 8x8 icon\n",
         "art/hub.txt:1: 'one.png' is asked for in a file and in ui/s (art/artlist.txt:2)"},
        {"sound one.png 0.2 440\n",
         "art/hub.txt:1: 'one.png' is asked for in a file and in ui/s (art/artlist.txt:2)"},
        {"sheet ui/s\n", "art/hub.txt:1: sheet ui/s is already defined"},
    };
    for (const auto& c : cases) {
        putText(src + "/art/hub.txt", c.list);
        const ArtPlan plan = readArtLists(src);
        // Comparing the whole joined text, not searching in it, also proves that each case gives
        // exactly one error.
        EXPECT_EQ(joined(plan.errors), std::string(c.expected) + "\n") << c.list;
    }

    // A hand definition of a name a table asked for takes the table's place, whichever comes first.
    putText(src + "/art/hub.txt", "pic shared.png 30x20 button sheet=ui/s label=Go\n");
    const ArtPlan plan = readArtLists(src);
    ASSERT_TRUE(plan.errors.empty()) << joined(plan.errors);
    // The three table rows and the hand definition end up as one picture beside one.png. The
    // tables asked for 8x8, so a width of 30 can only come from hub.txt.
    ASSERT_EQ(plan.pictures.size(), 2u);
    EXPECT_EQ(plan.pictures[1].name, "shared.png");
    EXPECT_EQ(plan.pictures[1].w, 30);
    EXPECT_EQ(plan.pictures[1].label, "Go");
}
