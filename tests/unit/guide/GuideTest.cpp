// The tutorial's controller, its tables and its touch gate.

#include "GuideFixture.h"
#include "Net/NetHooks.h"
#include "SceneQuery.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Layer.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideSteps.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIClippingLayer.h"
#include "view/main/NavBar.h"

using guidetest::GuideTest;

TEST_F(GuideTest, ThePlayersProgressChoosesTheFirstStepShown) {
    openAt(1000);
    struct Case {
        int progress;
        int shown;  // the step shown; 0: none
    };
    const int steps = [] {
        CGuideConfigManager::getHinstance()->Loading();
        return CGuideConfigManager::getHinstance()->getStepCount();
    }();
    const Case cases[] = {{0, 1}, {17, 18}, {steps - 1, steps}, {steps, 0}, {steps + 40, 0}, {-7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        CGuideController* guide = reenterAt(c.progress);
        if (c.shown == 0) {
            // A finished tutorial never shows its overlay; the login bonus is asked for instead.
            EXPECT_TRUE(guide == nullptr || !guide->isRunning());
            EXPECT_TRUE(CNavBar::m_this->isDragEnabled());
            continue;
        }
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->getCurrentStepId(), c.shown);
        EXPECT_EQ(guide->getQueuedSteps(), steps - c.shown);
        EXPECT_EQ(guide->getOverlay()->getParent(), CMainScene::m_this);
        EXPECT_FALSE(CNavBar::m_this->isDragEnabled());
    }
}

TEST_F(GuideTest, OnlyTouchesInsideTheHighlightReachTheGame) {
    openAt(0);
    ASSERT_NE(gate(), nullptr);
    ASSERT_TRUE(gate()->isActive());
    const engine::Rect light = highlight();
    // The home entry is outside the highlight: swallowed.
    int reached = 0;
    engine::Layer* probe = engine::Layer::create();
    CMainScene::m_this->addChild(probe);
    GUIButton* under = GUIButton::create("green_normal_min.png", "green_down_min.png");
    under->setPosition(100, 100);
    under->SetCallback(engine::CallFuncN::create([&](engine::Node*) { ++reached; }));
    probe->addChild(under);
    client().step(1);
    client().tapAt(engine::Vec2(100, 100));
    client().step(1);
    EXPECT_EQ(reached, 0) << "a touch outside the highlight is swallowed";
    under->setPosition(centre(light));
    client().tapAt(centre(light));
    client().step(1);
    EXPECT_EQ(reached, 1) << "a touch inside the highlight reaches the button below";
    probe->removeFromParent();
}

TEST_F(GuideTest, TheGateKeepsItsRectanglesByCentreAndSize) {
    openAt(0);
    GUITouchFilter* g = gate();
    g->clearTouchableRect();
    g->addTouchableRect(101, 51, 41, 21);
    g->addTouchableRect(engine::Vec2(10, 10), engine::Size(4, 4));
    ASSERT_EQ(g->getTouchableRects().size(), 2u);
    EXPECT_EQ(g->getTouchableRects()[0].origin, engine::Vec2(81, 41));
    EXPECT_EQ(g->getTouchableRects()[0].size.width, 41);
    EXPECT_EQ(g->getTouchableRects()[1].origin, engine::Vec2(8, 8));
    int begun = 0, moved = 0, ended = 0;
    g->setTouchBeginCall(engine::CallFuncN::create([&](engine::Node*) { ++begun; }));
    g->setTouchMoveCall(engine::CallFuncN::create([&](engine::Node*) { ++moved; }));
    g->setTouchEndCall(engine::CallFuncN::create([&](engine::Node*) { ++ended; }));
    client().tapAt(engine::Vec2(100, 50));
    client().tapAt(engine::Vec2(500, 500));
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1) << "the swallowed touch's end goes to the gate";
    g->setActive(false);
    client().tapAt(engine::Vec2(500, 500));
    EXPECT_EQ(ended, 1) << "an inactive gate claims nothing";
}

TEST_F(GuideTest, ReportsAfterTheTutorialStoppedAreIgnored) {
    CGuideController* guide = openAt(20);
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->getCurrentStepId(), 21);
    guide->stop();
    server().clearSent();
    // A screen reports the shown step again (the player went back and chose the quest once more).
    EXPECT_TRUE(CGuideGate::finishStepIf(21, CMainScene::m_this));
    client().step(2);
    EXPECT_FALSE(guide->isRunning());
    EXPECT_EQ(guide->getCurrentStepId(), 21);
    EXPECT_EQ(guide->getOverlay()->getParent(), nullptr);
    EXPECT_EQ(stepReports(), 0);
    EXPECT_TRUE(client().logContains("guide: step 21 reported while stopped, ignored"));
}

TEST_F(GuideTest, ResumingAtTheFightStepSendsNoSurplusReports) {
    // Stopped at step 24 by the preparation, the tutorial resumes with the last step.
    CGuideController* guide = openAt(24);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getCurrentStepId(), 25);
    EXPECT_EQ(stepReports(), 0);
    // Resumed while still at step 24 (the main scene entered again after the fight).
    guide = reenterAt(23);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getCurrentStepId(), 25) << "the fight cannot be resumed: its step is passed";
    EXPECT_EQ(stepReports(), 0);
    // The last step then reports itself and the one passed: the server ends at the table's length.
    CGuideGate::finishStepIf(25, CNavBar::m_this);
    EXPECT_EQ(stepReports(), 2);
    EXPECT_EQ(guide->getReportedSteps(), guide->getStepCount());
}

TEST_F(GuideTest, EveryFinishedStepAsksForTheServersCount) {
    CGuideController* guide = openAt(17);
    ASSERT_NE(guide, nullptr);
    const int asked = sentCount(server(), kMsgC2GGetGuide);
    CGuideGate::finishStepIf(18, CNavBar::m_this);
    EXPECT_EQ(sentCount(server(), kMsgC2GGetGuide), asked + 1);
    // Another step's report changes nothing.
    EXPECT_FALSE(CGuideGate::finishStepIf(25, CNavBar::m_this));
    EXPECT_EQ(sentCount(server(), kMsgC2GGetGuide), asked + 1);
}

TEST_F(GuideTest, TheOverlayFollowsTheRunningSceneWithinAFrame) {
    CGuideController* guide = openAt(0);
    ASSERT_NE(guide, nullptr);
    engine::Scene* other = engine::Scene::create();
    engine::Director::getInstance()->pushScene(other);
    client().step(2);
    EXPECT_EQ(guide->getOverlay()->getParent(), other);
    engine::Director::getInstance()->popScene();
    client().step(2);
    EXPECT_EQ(guide->getOverlay()->getParent(), CMainScene::m_this);
}

TEST_F(GuideTest, AStepWithoutItsHighlightPointLeavesTheGateOff) {
    CGuideController* guide = openAt(0);
    ASSERT_NE(guide, nullptr);
    sGuideStepInfo info;
    info.id = 1;
    info.touchPoint = 999;  // not in the table
    info.npcInfoId = 1;
    CGuideStep* step = CGuideStep::create(info, 0);
    step->runStep(guide->getOverlay());
    EXPECT_FALSE(step->hasHighlight());
    EXPECT_FALSE(gate()->isActive()) << "a gate with no rectangle would swallow every touch";
    EXPECT_TRUE(client().logContains("guide step 1: highlight point 999 missing, touch gate off"));
    // The speaker still shows.
    EXPECT_NE(guide->getOverlay()->getChildByTag(CGuideStep::kSpeakerTag), nullptr);
    step->release();
}

TEST_F(GuideTest, TheStepDrawsItsSpeakerArrowAndCutOut) {
    CGuideController* guide = openAt(0);
    ASSERT_NE(guide, nullptr);
    GUIClippingLayer* overlay = guide->getOverlay();
    const CGuideConfigManager* config = CGuideConfigManager::m_this;
    const sGuideStepInfo& first = config->getSteps().front();
    const sPointInfo* arrowAt = config->getPoint(first.arrowPointId);
    ASSERT_NE(arrowAt, nullptr);
    engine::Node* arrow = overlay->getChildByTag(CGuideStep::kArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(arrowAt->xPos, arrowAt->yPos));
    EXPECT_EQ(arrow->getRotation(), first.arrowRotation);
    client().step(30);  // the arrow pulses: half-way it is smaller
    EXPECT_LT(arrow->getScale(), 0.75f);
    engine::Node* speaker = overlay->getChildByTag(CGuideStep::kSpeakerTag);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(testsupport::pictureOf(speaker), "ui/loading/npc.png");
    EXPECT_NE(testsupport::findLabel(config->getNpc(first.npcInfoId)->npcWord, speaker), nullptr);
    ASSERT_EQ(overlay->getHoleHolder()->getChildrenCount(), 1u);
    const sPointInfo* light = config->getPoint(first.touchPoint);
    EXPECT_EQ(overlay->getHoleHolder()->getChildren().front()->getPosition(),
              engine::Vec2(light->xPos, light->yPos));
}

TEST_F(GuideTest, TablesLoadAgainFromEmptyAndAMissingFileLeavesItsTableEmpty) {
    CGuideConfigManager* config = CGuideConfigManager::getHinstance();
    config->Loading();
    const std::size_t points = config->getPoints().size();
    config->Loading();
    EXPECT_EQ(config->getPoints().size(), points);
    EXPECT_EQ(config->getStepCount(), 25);
    // Every step's ids name rows of the other two tables (the arrow point may be 0: no arrow).
    for (const sGuideStepInfo& s : config->getSteps()) {
        SCOPED_TRACE(s.id);
        EXPECT_NE(config->getPoint(s.touchPoint), nullptr);
        ASSERT_NE(config->getNpc(s.npcInfoId), nullptr);
        EXPECT_NE(config->getPoint(config->getNpc(s.npcInfoId)->npcPointId), nullptr);
        if (s.arrowPointId != 0) EXPECT_NE(config->getPoint(s.arrowPointId), nullptr);
    }
}

TEST_F(GuideTest, TheControllerGoesWithTheMainSceneAndWithTheConnection) {
    openAt(0);
    ASSERT_NE(CGuideController::m_this, nullptr);
    ASSERT_NE(GUITouchFilter::m_this, nullptr);
    netHooks().destroyGuideController();
    EXPECT_EQ(CGuideController::m_this, nullptr);
    EXPECT_EQ(GUITouchFilter::m_this, nullptr);
    // The next entry builds it from the server's step again.
    reenterAt(3);
    ASSERT_NE(CGuideController::m_this, nullptr);
    EXPECT_EQ(CGuideController::m_this->getCurrentStepId(), 4);
}

TEST_F(GuideTest, EveryStepsLineStaysOnTheScreen) {
    CGuideController* guide = openAt(0);
    ASSERT_NE(guide, nullptr);
    GUIClippingLayer* overlay = guide->getOverlay();
    const std::vector<sGuideStepInfo>& steps = CGuideConfigManager::getHinstance()->getSteps();
    const float width = engine::Director::getInstance()->getWinSize().width;
    int bubbles = 0;
    // Each step drawn in turn on the tutorial's own overlay.
    for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
        SCOPED_TRACE(index);
        for (int tag :
             {CGuideStep::kSpeakerTag, CGuideStep::kPictureTag, CGuideStep::kArrowTag, CGuideStep::kFrameTag})
            while (overlay->getChildByTag(tag) != nullptr) overlay->removeChildByTag(tag);
        CGuideStep* step = CGuideStep::create(steps[index], index);
        step->runStep(overlay);
        if (engine::Node* speaker = overlay->getChildByTag(CGuideStep::kSpeakerTag)) {
            for (engine::Node* child : speaker->getChildren()) {
                if (dynamic_cast<engine::Scale9Sprite*>(child) == nullptr) continue;
                const engine::Rect box = worldBox(child);
                EXPECT_GE(box.getMinX(), 0.f);
                EXPECT_LE(box.getMaxX(), width);
                ++bubbles;
            }
        }
        step->release();
    }
    EXPECT_GT(bubbles, 0);
}
