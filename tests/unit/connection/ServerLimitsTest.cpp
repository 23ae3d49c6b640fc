// Numbers a server sends at their limits: the head display and the battle's round plate clamp them to
// the ranges they show and fit them in their places, none running over its neighbour.

#include <gtest/gtest.h>

#include <climits>

#include "HubFixture.h"
#include "engine/text/LabelTTF.h"
#include "view/fight/FightUI.h"
#include "view/main/PlayerHeadInfo.h"

namespace {

// The label's picture in window coordinates.
engine::Rect worldRect(GUILabelFont* label) {
    engine::LabelTTF* text = label->getTextLabel();
    const engine::Size size = text->getContentSize();
    // Two opposite corners are mapped and then ordered by min and abs, so a mirrored node still
    // gives a positive size: corners (300, 40) and (220, 20) become origin (220, 20), size 80 by
    // 20.
    const engine::Vec2 a = text->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = text->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class ServerLimits : public hubtest::HubTest {};

TEST_F(ServerLimits, TheHeadShowsNumbersAtTheirLimitsInTheirPlaces) {
    openHub();
    // Levels are held to 1..80: INT_MAX shows 80 and -100 shows 1. Money travels unsigned while
    // the player data keeps gold in a signed 32-bit field, so UINT32_MAX (4294967295) has to stop
    // at 2147483647 and not wrap to -1. The ordinary row shows that values within the range pass
    // unchanged.
    struct Case {
        const char* name;
        std::int32_t level;
        std::uint32_t money;
        std::int32_t ap, buff;
        const char* levelShown;
        const char* goldShown;
    } cases[] = {
        {"highest", INT_MAX, UINT32_MAX, INT_MAX, INT_MAX, "80", "2147483647"},
        {"lowest", -100, 0, INT_MIN, INT_MIN, "1", "0"},
        {"ordinary", 3, 20000, 40, 0, "3", "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net_protocol::G2CInitData init;
        init.set_level(c.level);
        init.set_exp(0);
        init.set_ap(c.ap);
        init.set_ap_max(120);
        init.set_ap_buff(c.buff);
        // Gold and gems get the same amount, so both labels are at their widest together when the
        // overlap is checked.
        for (int type : {net_protocol::kResTypeGold, net_protocol::kResTypeGem}) {
            net_protocol::G2CRes* res = init.add_res();
            res->set_type(static_cast<net_protocol::EResType>(type));
            res->set_value(c.money);
        }
        deliver(kMsgG2CInitData, init);
        CPlayerHeadInfo* head = CPlayerHeadInfo::getHinstance();
        EXPECT_EQ(head->getLevelLabel()->getValueLabel()->getString(), c.levelShown);
        EXPECT_EQ(head->getGoldLabel()->getString(), c.goldShown);
        // INT_MIN for the points and the buff must leave no minus sign; the exact text is not
        // checked.
        EXPECT_EQ(head->getActionLabel()->getString().find('-'), std::string::npos);
        const engine::Rect gold = worldRect(head->getGoldLabel());
        const engine::Rect gems = worldRect(head->getGemLabel());
        const engine::Rect ap = worldRect(head->getActionLabel());
        EXPECT_LE(gold.getMaxX(), gems.getMinX()) << "gold runs over the gems";
        // Half a pixel of slack absorbs float rounding in the transform to window coordinates.
        EXPECT_LE(gold.size.width, CPlayerHeadInfo::kCurrencyWidth + 0.5f);
        EXPECT_LE(gems.size.width, CPlayerHeadInfo::kCurrencyWidth + 0.5f);
        EXPECT_LE(ap.size.width, CPlayerHeadInfo::kActionTextWidth + 0.5f);
        EXPECT_LE(ap.getMaxX(), 960.f) << "the action points leave the window";
        if (std::string(c.name) == "highest")
            client().screenshot(::testing::TempDir() + "head-at-limits.png");
    }
}

TEST_F(ServerLimits, TheRoundPlateClampsATurnCounterAtItsLimits) {
    CFightUI* bar = CFightUI::create();
    // The bar is put on no scene, so the test holds a reference of its own until the release at
    // the end.
    bar->retain();
    // Rounds are held to 0..999, not to the 30 after the slash: 40 shows as 40/30, while -1
    // becomes 0 and INT_MAX becomes 999.
    const struct {
        int round;
        const char* shown;
    } cases[] = {{INT_MIN, "0/30"}, {-1, "0/30"}, {7, "7/30"}, {40, "40/30"}, {INT_MAX, "999/30"}};
    for (const auto& c : cases) {
        bar->setCurrentRound(c.round);
        EXPECT_EQ(bar->roundItem()->getString(), c.shown) << c.round;
        // Within the plate's value background (80 wide).
        EXPECT_LE(bar->roundItem()->getValueLabel()->getContentSize().width, 80.f) << c.round;
    }
    bar->release();
}

}  // namespace
