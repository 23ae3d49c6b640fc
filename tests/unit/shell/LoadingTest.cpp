// The loading queue (one loader per frame, progress after each) and the loading scene's hand-off.

#include "ShellFixture.h"
#include "engine/actions/InstantActions.h"
#include "engine/scheduler/Scheduler.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"

namespace {
using shelltest::ShellTest;

// Writes its id into a list shared by several loaders, so the list shows the order in which the
// queue ran them. The list belongs to the test and must outlive the loaders.
struct CountingLoader : ILoadingInterface {
    explicit CountingLoader(std::vector<int>* order, int id) : order(order), id(id) {}
    void Loading() override { order->push_back(id); }
    std::vector<int>* order;
    int id;
};

// Receives the queue's progress callback.
struct ProgressProbe : engine::Ref {
    // Reads the percentage at the moment of the callback, so `seen` has one entry for each call,
    // repeated values included.
    void onProgress() { seen.push_back(CResLoading::getHinstance()->getLoadPercentage()); }
    std::vector<int> seen;
};

TEST_F(ShellTest, TwentyLoadersRunOnePerFrameWithTheShareOfThoseWaiting) {
    std::vector<int> order;
    std::vector<CountingLoader> loaders;
    loaders.reserve(20);
    for (int i = 0; i < 20; ++i) loaders.emplace_back(&order, i);
    CResLoading* q = CResLoading::getHinstance();
    // The queue is given addresses of vector elements, so pushing starts only after the vector has
    // stopped growing.
    for (auto& l : loaders) q->pushLoading(&l);
    ProgressProbe* probe = new ProgressProbe;
    q->setProgressChangeCallback(engine::CallFunc::create(probe, ENGINE_CALLFUNC(ProgressProbe::onProgress)));
    q->setProgressChangeCallback(nullptr);  // ignored
    q->Loading();
    q->Loading();  // restarting does not run two steps a frame

    // Five frames more than there are loaders. An extra callback in them would lengthen
    // probe->seen and fail the comparison below.
    for (int frame = 1; frame <= 25; ++frame) {
        stepFrames(1);
        if (frame <= 20) {
            EXPECT_EQ(order.size(), static_cast<size_t>(frame));
        }
    }
    // Each value is 100 divided by the number of loaders waiting before the step, rounded down:
    // 100/20 = 5 for the first, 100/17 = 5 for the fourth, 100/16 = 6 for the fifth, 100/3 = 33
    // and at last 100/1 = 100. It is a share of what remains and not of the whole, so it climbs
    // slowly and then jumps.
    const std::vector<int> expected = {5, 5, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 14, 16, 20, 25, 33, 50, 100};
    EXPECT_EQ(probe->seen, expected);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    // Still scheduled with an empty queue, doing nothing.
    EXPECT_TRUE(engine::Director::getInstance()->getScheduler()->isUpdateScheduled(q));
    q->release();
    probe->release();
}

TEST_F(ShellTest, ANullLoaderIsSkippedForThatFrameAndAnEndedQueueLeavesTheScheduler) {
    std::vector<int> order;
    CountingLoader a(&order, 1);
    CResLoading* q = CResLoading::getHinstance();
    q->pushLoading(nullptr);
    q->pushLoading(&a);
    ProgressProbe* probe = new ProgressProbe;
    q->setProgressChangeCallback(engine::CallFunc::create(probe, ENGINE_CALLFUNC(ProgressProbe::onProgress)));
    q->Loading();
    // The null entry uses up this frame by itself: no loader runs and no progress is reported. The
    // real loader follows in the next frame, and as the only one waiting it reports 100/1 = 100.
    stepFrames(1);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(probe->seen.empty());
    stepFrames(1);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(probe->seen, std::vector<int>{100});

    // A queue destroyed while scheduled is never stepped again.
    CountingLoader b(&order, 2);
    q->pushLoading(&b);
    engine::Scheduler* sched = engine::Director::getInstance()->getScheduler();
    // Released with `b` still waiting and the update still scheduled. From here `q` must not be
    // used; the unchanged order after three frames shows that `b` never ran.
    q->release();
    EXPECT_EQ(CResLoading::m_this, nullptr);
    stepFrames(3);
    EXPECT_EQ(order, std::vector<int>{1});
    // This call creates a new queue, which is not scheduled because Loading() has not been called
    // on it. It may even receive the old one's address, in which case an entry left in the
    // scheduler would show here.
    CResLoading* fresh = CResLoading::getHinstance();
    EXPECT_FALSE(sched->isUpdateScheduled(fresh));
    fresh->release();
    probe->release();
}

// Fixture with a version file, the config tables and hand-off hooks that only write down their
// names, so a test can see which hooks ran, how often and in what order.
class LoadingSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::FileUtils::getInstance()->setDecodeHook(uncryptoFile);
        // Must be in place before a test first asks for the scene, whose version label is checked
        // right after creation. The label shows only the part before the '#', as v1.0.3.
        putPackage("ver.txt", "1.0.3#7");
        putConfigTables();
        CLoadingScene::HandOffHooks hooks;
        hooks.requestServerList = [this] { handOff.push_back("serverList"); };
        hooks.enterLogin = [this] { handOff.push_back("login"); };
        CLoadingScene::setHandOffHooks(hooks);
    }
    std::vector<std::string> handOff;
};

TEST_F(LoadingSceneTest, LoadsTheTwentyTablesOnePerFrameAndHandsOverExactlyOnce) {
    CLoadingScene* scene = CLoadingScene::getHinstance();
    engine::Director::getInstance()->runWithScene(scene);
    ASSERT_NE(scene->getProgressBar()->getLabel(), nullptr);
    std::vector<std::string> shown;
    // Forty frames are well beyond the twenty loaders, so a second hand-off would have time to
    // happen and be recorded.
    for (int frame = 0; frame < 40; ++frame) {
        stepFrames(1);
        const std::string text = scene->getProgressBar()->getLabel()->getString();
        // Only changes of the text are kept, so equal neighbours merge: the four steps of 5 give a
        // single "5%". Twenty steps have fifteen distinct values, and with the initial "0%" the
        // list has sixteen entries.
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0%", "5%", "6%", "7%", "8%", "9%", "10%", "11%", "12%", "14%",
                                               "16%", "20%", "25%", "33%", "50%", "100%"}));
    // Comparing the whole list checks both that each hook ran once and that the server list was
    // requested before the login was entered.
    EXPECT_EQ(handOff, (std::vector<std::string>{"serverList", "login"}));
    EXPECT_TRUE(scene->hasHandedOver());
    // Every table was read: the string table answers, the last table has records.
    EXPECT_TRUE(CStringConfig::getHinstance()->has("lianjieshibai"));
    EXPECT_GT(CMonsterConfig::getHinstance()->size(), 0u);
    EXPECT_EQ(CTools::getFontSize(), 20.f);
}

TEST_F(LoadingSceneTest, ShowsTheVersionCodeAndDropsItsQueueWhenDestroyed) {
    CLoadingScene* scene = CLoadingScene::getHinstance();
    ASSERT_NE(scene->getVersionLabel(), nullptr);
    EXPECT_EQ(scene->getVersionLabel()->getString(), "v1.0.3");
    EXPECT_EQ(scene->getMakerLabel()->getString(), CLoadingScene::kMakerMark);
    // The position follows the label's own width, so it is compared with the measured size and not
    // with a fixed number that would depend on the font.
    EXPECT_FLOAT_EQ(scene->getVersionLabel()->getPositionX(),
                    scene->getVersionLabel()->getContentSize().width);
    EXPECT_FLOAT_EQ(scene->getVersionLabel()->getPositionY(), 40.f);
    EXPECT_FLOAT_EQ(scene->getMakerLabel()->getPositionX(), 960.f - 140.f);
    // The expected queue, in loading order. Both the loader object and its file are compared, so a
    // table added to the scene, removed from it or moved has to be changed here too.
    const std::vector<std::pair<ILoadingInterface*, const char*>> tables = {
        {CImageConfig::getHinstance(), "config/image.xml"},
        {CArmatureConfig::getHinstance(), "config/Armature.xml"},
        {CStringConfig::getHinstance(), "config/string.xml"},
        {CItemConfig::getHinstance(), "config/item.xml"},
        {CEquipConfig::getHinstance(), "config/equip.xml"},
        {CGemConfig::getHinstance(), "config/gem.xml"},
        {CSkillConfig::getHinstance(), "config/skill.xml"},
        {CCityMapConfig::getHinstance(), "config/map.xml"},
        {CTaskPointConfig::getHinstance(), "config/taskpoint.xml"},
        {CStoryConfig::getHinstance(), "config/story.xml"},
        {CTaskConfig::getHinstance(), "config/task.xml"},
        {CChapterConfig::getHinstance(), "config/chapter.xml"},
        {CAchieveConfig::getHinstance(), "config/achieve.xml"},
        {CLoginAwardConfig::getHinstance(), "config/loginAward.xml"},
        {CExpConfig::getHinstance(), "config/exp.xml"},
        {CEffectConfig::getHinstance(), "config/effect.xml"},
        {CRoleConfig::getHinstance(), "config/character.xml"},
        {CEvoConfig::getHinstance(), "config/characterevo.xml"},
        {CBaseAttrValueConfig::getHinstance(), "config/charactergrowth.xml"},
        {CMonsterConfig::getHinstance(), "config/monsterinfo.xml"},
    };
    const auto& queue = CResLoading::getHinstance()->getQueue();
    // Stops the test on a different size, since the loop below indexes the queue by the size of
    // this table.
    ASSERT_EQ(queue.size(), tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(queue[i], tables[i].first) << i;
        EXPECT_EQ(queue[i]->getLoadingFile(), tables[i].second) << i;
    }

    engine::Director::getInstance()->runWithScene(scene);
    // With at most one loader per frame, at least seventeen of the twenty are still waiting, so
    // the scene is destroyed in the middle of loading.
    stepFrames(3);
    // The director has to let go of the scene first; only then does the release below drop the
    // last reference. The queue's cleared m_this shows that the scene takes its queue with it.
    engine::Director::getInstance()->reset();
    scene->release();  // the singleton's own reference
    EXPECT_EQ(CLoadingScene::m_this, nullptr);
    EXPECT_EQ(CResLoading::m_this, nullptr);
    // Steps on after the destruction, since a callback left in the scheduler would now reach a
    // destroyed object.
    stepFrames(2);
}

}  // namespace
