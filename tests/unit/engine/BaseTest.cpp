/*
 * Checks object lifetime by reference count and the engine's diagnostic output. The lifetime tests
 * use small objects that bump a counter on destruction, then retain, autorelease and drain while
 * following the count. The output tests compare assertion lines, captured log messages and
 * recorded message boxes with exact text. Hooks and records here are global, so a test has to put
 * back what it changes.
 */
#include <thread>

#include "EngineFixture.h"
#include "engine/base/MessageBox.h"
#include "engine/base/Ref.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
// Counts destructions instead of setting a flag, so several objects can share one counter and a
// missing or extra destruction shows up as a wrong number.
struct Tracked : Ref {
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }
    int* m_destroyed;
};

// Its destructor autoreleases another object: the same drain must release that one too.
struct Chained : Ref {
    Chained(int* destroyed, Ref* next) : m_destroyed(destroyed), m_next(next) {}
    ~Chained() override {
        ++*m_destroyed;
        if (m_next) m_next->autorelease();
    }
    int* m_destroyed;
    // Held without a retain: this object takes over the creator's reference and gives it to the
    // pool when it dies.
    Ref* m_next;
};
}  // namespace

using RefTest = EngineTest;

TEST_F(RefTest, CountsAndAutoreleaseFollowTheFrame) {
    int destroyed = 0;
    auto* t = new Tracked(&destroyed);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->retain();
    t->autorelease();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(t));
    // autorelease puts off a release and leaves the count alone for now: 1 from new plus 1 from
    // retain is still 2.
    EXPECT_EQ(t->getReferenceCount(), 2u);
    step();  // the frame drains the pool
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    EXPECT_FALSE(AutoreleasePool::getInstance()->contains(t));
    // The pool has used up one of the two references; this gives up the last.
    t->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, AutoreleasedTwiceIsReleasedTwice) {
    int destroyed = 0;
    auto* t = new Tracked(&destroyed);
    // Two autoreleases need two references. The object starts with 1, this makes 2, and the drain
    // takes both back, destroying it exactly once.
    t->retain();
    t->autorelease();
    t->autorelease();
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, DrainReleasesWhatDestructorsAutorelease) {
    int destroyed = 0;
    auto* last = new Tracked(&destroyed);
    auto* first = new Chained(&destroyed, last);
    first->autorelease();
    // The drain destroys `first`, whose destructor puts `last` into the pool being emptied. One
    // drain has to go on until nothing is left, so both count: 2 destroyed, size 0.
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
}

TEST_F(RefTest, RefPtrRetainsAndReleases) {
    int destroyed = 0;
    auto* t = new Tracked(&destroyed);
    {
        // Wrapping a raw pointer adds a reference to the creator's: 1 becomes 2. A copy makes 3, a
        // move passes its reference on and stays at 3, and reset drops to 2. Leaving the block
        // takes away `a`, so the creator's reference is again the last one.
        RefPtr<Tracked> a(t);
        EXPECT_EQ(t->getReferenceCount(), 2u);
        RefPtr<Tracked> b = a;
        EXPECT_EQ(t->getReferenceCount(), 3u);
        RefPtr<Tracked> c = std::move(b);
        EXPECT_EQ(t->getReferenceCount(), 3u);
        c.reset();
        EXPECT_EQ(t->getReferenceCount(), 2u);
    }
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->release();
    EXPECT_EQ(destroyed, 1);
}

using LogTest = EngineTest;

TEST_F(LogTest, AssertionLinesHaveTheirFormats) {
    assertLog("Classes/view/SceneBase", "runWithView", 18);
    assertFailed("view==NULL");
    ENGINE_ASSERT(1 + 1 == 3, "arithmetic");
    // assertLog and assertFailed write one line each; ENGINE_ASSERT writes two, the place and then
    // the text: 1 + 1 + 2 = 4.
    ASSERT_EQ(asserts.size(), 4u);
    EXPECT_EQ(asserts[0], "Classes/view/SceneBase function:runWithView line:18");
    EXPECT_EQ(asserts[1], "Assert failed: view==NULL");
    // Only the function part is compared, because the path and line number change with the build
    // and with edits. TestBody is the method GoogleTest generates for a test.
    EXPECT_NE(asserts[2].find(" function:TestBody line:"), std::string::npos) << asserts[2];
    EXPECT_EQ(asserts[3], "Assert failed: arithmetic");
}

TEST_F(LogTest, CaptureSeesMessagesFromAnyThreadAndLongLines) {
    std::vector<std::string> messages;
    setLogCapture(
        [&](LogKind kind, const std::string& line) {
            // The capture is given a kind with each line; anything other than plain messages is
            // left out of the count.
            if (kind == LogKind::Message) messages.push_back(line);
        },
        true);
    std::string longText(3000, 'x');
    engine::log("%s", longText.c_str());
    // Joined at once, so that the worker has finished logging before `messages` is read; the
    // vector has no lock.
    std::thread([] { engine::log("from %s %d\n", "worker", 7); }).join();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], longText);
    EXPECT_EQ(messages[1], "from worker 7");  // trailing line break dropped
}

TEST_F(LogTest, MessageBoxesAreRecordedAndShown) {
    // The record is global, so it is emptied first for the count of 2 to hold, and again at the
    // end for later tests.
    clearMessageBoxes();
    std::vector<std::string> shown;
    setMessageBoxHook(
        [&](const std::string& text, const std::string& title) { shown.push_back(title + ":" + text); });
    messageBox("frame1.png", "LoadError");
    messageBox("frame2.png", "LoadError");
    // The hook refers to the local `shown`, so it is taken off before the first ASSERT, which
    // could leave the test early.
    setMessageBoxHook(nullptr);
    ASSERT_EQ(getMessageBoxes().size(), 2u);
    EXPECT_EQ(getMessageBoxes()[1].text, "frame2.png");
    EXPECT_EQ(getMessageBoxes()[1].title, "LoadError");
    EXPECT_EQ(shown, (std::vector<std::string>{"LoadError:frame1.png", "LoadError:frame2.png"}));
    clearMessageBoxes();
}
