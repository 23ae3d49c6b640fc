#pragma once
// Tutorial tests: the hub fixture with a player who has not finished the tutorial, the main scene opened
// the way the entry opens it (which starts the tutorial), and the questions a test asks of the overlay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubFixture.h"
#include "PlayerState.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "guilde/GUITouchFilter.h"
#include "guilde/GuideConfig.h"
#include "guilde/GuideController.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideStep.h"
#include "uicontroll/GUIClippingLayer.h"
#include "uicontroll/GUITableView.h"

namespace guidetest {

using hubtest::character;
using hubtest::item;

class GuideTest : public hubtest::HubTest {
protected:
    static constexpr int kFirstTask = 70324;
    static constexpr int kPotion = 30001;  // a usable item of level 1

    // A new player's state at guide step `guideStep`: the first quest reached, a full team, one kind of
    // potion to take into battle.
    void prepare(int guideStep) {
        std::vector<net_protocol::G2CCharacter> roles;
        for (int id = 1; id <= 6; ++id) roles.push_back(character(id, id <= 1 ? 1 : id + 4, 1));
        testsupport::PlayerState()
            .guideStep(guideStep)
            .quest(kFirstTask)
            .characters(roles)
            .items({item(501, kPotion, 3)})
            .level(1)
            .apply(data);
    }

    // The main scene opened at guide step `guideStep` (the tutorial starts as it enters).
    CGuideController* openAt(int guideStep) {
        prepare(guideStep);
        openHub();
        client().step(2);
        return CGuideController::m_this;
    }

    // The main scene leaves the stage and enters it again (a scene pushed over it and popped).
    void reenterMain() {
        engine::Director::getInstance()->pushScene(engine::Scene::create());
        client().step(2);
        engine::Director::getInstance()->popScene();
        client().step(2);
    }
    // A new entry into the game at guide step `guideStep`: the controller is built again.
    CGuideController* reenterAt(int guideStep) {
        prepare(guideStep);
        CGuideGate::destroyController();
        reenterMain();
        return CGuideController::m_this;
    }

    static int sentCount(testsupport::FakeServer& s, std::int32_t code) {
        int n = 0;
        for (std::int32_t c : s.sentCodes()) n += c == code ? 1 : 0;
        return n;
    }
    int stepReports() { return sentCount(server(), kMsgC2GGuideStepDone); }

    static GUITouchFilter* gate() { return GUITouchFilter::m_this; }
    // The current step's highlight as the gate holds it (empty when it has none).
    static engine::Rect highlight() {
        GUITouchFilter* g = gate();
        if (g == nullptr || g->getTouchableRects().empty()) return engine::Rect();
        return g->getTouchableRects().front();
    }

    // The world rectangle of a node's content.
    static engine::Rect worldBox(const engine::Node* node, engine::Size size = engine::Size()) {
        if (size.width <= 0 || size.height <= 0) size = node->getContentSize();
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    static engine::Vec2 centre(const engine::Rect& r) {
        return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    }
    // The highlight lies on the node: each one's centre inside the other.
    static ::testing::AssertionResult liesOn(const engine::Rect& light, const engine::Rect& box) {
        if (light.size.width <= 0 || box.size.width <= 0)
            return ::testing::AssertionFailure() << "an empty rectangle";
        if (light.containsPoint(centre(box)) && box.containsPoint(centre(light)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "highlight (" << light.origin.x << ", " << light.origin.y << ", " << light.size.width
               << " x " << light.size.height << ") is not on the node at (" << box.origin.x << ", "
               << box.origin.y << ", " << box.size.width << " x " << box.size.height << ")";
    }
    // Row `index` of a list, in world coordinates.
    static engine::Rect rowBox(GUITableView* list, unsigned index) {
        engine::TableViewCell* cell = list->getTableView()->cellAtIndex(index);
        if (cell == nullptr) return engine::Rect();
        return worldBox(cell, list->getCellSize());
    }
};

}  // namespace guidetest
