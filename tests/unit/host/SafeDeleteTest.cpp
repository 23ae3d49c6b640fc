/*
 * Tests the guarded recursive delete against a real directory tree under /tmp. The fixture builds
 * two allowed roots, a folder outside them and a link leading from a root to that folder; each
 * test then calls deleteInsideRoots and checks both the result code and what is left on disk.
 * Every test gets its own tree, so deletions do not carry over from one test to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/desktop/SafeDelete.h"

namespace fs = std::filesystem;
using host::desktop::deleteInsideRoots;
using host::desktop::DeleteResult;

namespace {

// <tmp>/writable (root), <tmp>/sdcard (root), <tmp>/outside (not a root), each with a little tree.
class SafeDeleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/host-delete-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        for (const char* d : {"writable/patch/sub", "sdcard/.zqvGameqdz/res", "outside/keep"})
            fs::create_directories(base / d);
        touch(base / "writable/UserDefault.json");
        touch(base / "writable/patch/sub/a.png");
        touch(base / "sdcard/.zqvGameqdz/res/b.png");
        touch(base / "outside/keep/c.txt");
        fs::create_directory_symlink(base / "outside", base / "writable/link-out");
        roots = {(base / "writable").string(), (base / "sdcard").string()};
    }
    void TearDown() override { fs::remove_all(base); }
    // The temporary stream closes at the end of the statement, so the file is on disk when touch
    // returns. The parent folder must exist already, because ofstream does not create it.
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path base;
    std::vector<std::string> roots;
};

TEST_F(SafeDeleteTest, DeletesOnlyStrictlyInsideTheRoots) {
    // The rows share one tree and run in order; the first two really delete, so a later row must
    // not count on what they removed.
    struct Case {
        std::string path;
        DeleteResult expected;
        std::string gone;  // relative to base; must not exist afterwards ("" = nothing checked)
    } cases[] = {
        {"writable/patch", DeleteResult::Deleted, "writable/patch"},
        {"sdcard/.zqvGameqdz/", DeleteResult::Deleted, "sdcard/.zqvGameqdz"},
        {"writable/nothing-here", DeleteResult::NothingThere, ""},
        {"writable", DeleteResult::Refused, ""},
        {"writable/", DeleteResult::Refused, ""},
        {"sdcard/..", DeleteResult::Refused, ""},
        {"outside/keep", DeleteResult::Refused, ""},
        {"writable/../outside", DeleteResult::Refused, ""},
        {"writable/link-out/keep", DeleteResult::Refused, ""},  // leaves the root through a link
        {"", DeleteResult::Refused, ""},
    };
    for (const Case& c : cases) {
        // An empty path is passed on as it is; joined to base it would become the base folder and
        // test something else.
        std::string path = c.path.empty() ? std::string() : (base / c.path).string();
        // The join already keeps a trailing slash, so these rows arrive with two: "writable/"
        // becomes ".../writable//" and must still be recognised as the root itself.
        if (!c.path.empty() && c.path.back() == '/') path += "/";
        EXPECT_EQ(deleteInsideRoots(path, roots), c.expected) << c.path;
        if (!c.gone.empty()) EXPECT_FALSE(fs::exists(base / c.gone)) << c.path;
    }
    // Nothing refused was touched.
    EXPECT_TRUE(fs::exists(base / "outside/keep/c.txt"));
    EXPECT_TRUE(fs::exists(base / "writable/UserDefault.json"));
}

TEST_F(SafeDeleteTest, RelativePathsAndNoRootsAreRefused) {
    EXPECT_EQ(deleteInsideRoots("writable/patch", roots), DeleteResult::Refused);
    EXPECT_EQ(deleteInsideRoots((base / "writable/patch").string(), {}), DeleteResult::Refused);
    // An empty root is a prefix of every path when compared as text, and a missing folder contains
    // nothing; neither may permit a delete.
    EXPECT_EQ(deleteInsideRoots((base / "writable/patch").string(), {"", (base / "missing").string()}),
              DeleteResult::Refused);
    EXPECT_TRUE(fs::exists(base / "writable/patch/sub/a.png"));
}

TEST_F(SafeDeleteTest, ALinkInsideARootIsRemovedNotFollowed) {
    EXPECT_EQ(deleteInsideRoots((base / "writable/link-out").string(), roots), DeleteResult::Deleted);
    // symlink_status looks at the link itself, whereas a plain exists would follow it and report
    // on the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "writable/link-out")));
    EXPECT_TRUE(fs::exists(base / "outside/keep/c.txt"));
}

TEST_F(SafeDeleteTest, ARootGivenThroughALinkStillCounts) {
    fs::create_directory_symlink(base / "writable", base / "alias");
    // The path and the root share no common text beyond base, so they only match once the links in
    // them are resolved.
    EXPECT_EQ(deleteInsideRoots((base / "writable/patch").string(), {(base / "alias").string()}),
              DeleteResult::Deleted);
}

}  // namespace
