// The summary: the two exchanges (each sent once), the reward rows, the item icons, the experience
// animation and its guards, and the way back.

#include <gtest/gtest.h>

#include "FightFixture.h"
#include "Layout.h"
#include "TextFormat.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/MessageBox.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "view/characters/IconContainer.h"
#include "view/fight/CountView.h"
#include "view/fight/FightUI.h"

using net_protocol::G2CQuestSummaryEnd;
using net_protocol::G2CQuestSummaryStart;

namespace {

// Builds the summary of hero 1 from the levels and the experience within them; the stats are
// fixed. Attack stays at 20 while hit points go from 100 to 130 and defence from 10 to 12, so a
// row gets both raised and unchanged values.
G2CQuestSummaryStart::CharSummary summary(int level, int levelEnd, int exp, int expEnd) {
    G2CQuestSummaryStart::CharSummary s;
    s.set_char_id(1);
    s.set_level(level);
    s.set_level_end(levelEnd);
    s.set_exp(exp);
    s.set_exp_end(expEnd);
    s.set_hp(100), s.set_hp_end(130), s.set_atk(20), s.set_atk_end(20), s.set_def(10), s.set_def_end(12);
    return s;
}

// Counts the recorded plays of the level-up sound by adding each comparison as 0 or 1. Without a
// recording device the count is 0. The record covers one row's animation because showRow clears it
// first.
int levelUpSounds() {
    auto* device = dynamic_cast<engine::NullAudioDevice*>(engine::AudioEngine::getInstance()->getDevice());
    int n = 0;
    if (device != nullptr)
        for (const engine::AudioCall& c : device->calls()) n += c.path == "music/levelup.mp3";
    return n;
}

// Offers two ways onto the stage: showRewards runs the real scene and answers its request, while
// showRow puts a single character row on an empty scene without the server.
class SummaryTest : public FightTest {
protected:
    // The reward view answered with `items` items won and `extras` box rewards.
    CItemCountView* showRewards(int items, int extras) {
        // The scene needs a few steps on stage before the answer is given, as it is the scene that
        // asks for the summary and shows the reply.
        engine::Director::getInstance()->pushScene(CCountScene::create());
        client().step(3);
        G2CQuestSummaryStart start;
        start.set_result(0);
        start.set_gold(12345), start.set_gold_extra(678), start.set_exp(9012), start.set_exp_extra(345);
        for (int i = 0; i < items; ++i) {
            auto* won = start.add_item();
            won->set_index(i), won->set_type(net_protocol::kDropTypeItem1), won->set_count(1);
        }
        for (int i = 0; i < extras; ++i) {
            auto* extra = start.add_item_extra();
            extra->set_index(i), extra->set_type(net_protocol::kDropTypeItem2), extra->set_count(1);
        }
        *start.add_char_() = summary(3, 3, 10, 50);
        server().reply(kMsgG2CQuestSummaryStart, start);
        client().step(6);  // the box openings under way
        return CItemCountView::getHinstance();
    }

    CExpNodeItem* showRow(const G2CQuestSummaryStart::CharSummary& s) {
        engine::Scene* stage = engine::Scene::create();
        engine::Director::getInstance()->pushScene(stage);
        // The stage must already be running when the row is added, or adding it would not start
        // the animation.
        client().step(2);
        auto* device =
            dynamic_cast<engine::NullAudioDevice*>(engine::AudioEngine::getInstance()->getDevice());
        // Cleared before the row exists, so sounds from the fixture or an earlier row are not
        // counted.
        if (device != nullptr) device->clearCalls();
        CExpNodeItem* row = CExpNodeItem::create();
        // The summary goes in before addChild: the animation starts on entering and needs its
        // start and end values by then.
        row->updateByRoleInfo(s);
        stage->addChild(row);  // entering the stage starts the animation
        return row;
    }
};

TEST_F(SummaryTest, TheBarFillsLevelByLevelUpToTheFinalLevel) {
    // Level 3 at 40 % to level 5 at 10 %: 40 to 100 in 1.8 s, 0 to 100 in 3 s, 0 to 10 in 0.3 s.
    CExpNodeItem* row = showRow(summary(3, 5, 729 * 4 / 10, 1563 / 10));
    // Steps count as sixtieths of a second. 105 steps reach 1.75 s, just before the first level-up
    // at 1.8 s, and 6 more reach 1.85 s, just after it. Another 180 end at 4.85 s, past the second
    // level-up at 4.8 s but before the end at 5.1 s, so the row is at level 5 and still
    // unfinished.
    client().step(static_cast<long>(1.75 * 60));
    EXPECT_EQ(row->getShownLevel(), 3);
    client().step(static_cast<long>(0.1 * 60));
    EXPECT_EQ(row->getShownLevel(), 4);
    client().step(static_cast<long>(3.0 * 60));
    EXPECT_EQ(row->getShownLevel(), 5);
    EXPECT_FALSE(row->isFinished());
    client().step(static_cast<long>(0.4 * 60));
    EXPECT_TRUE(row->isFinished());
    // One sound for 3 to 4 and one for 4 to 5; reaching the final 9.98 % adds none.
    EXPECT_EQ(levelUpSounds(), 2);
    EXPECT_NEAR(row->getBarPercentage(), 9.98, 0.05);
    EXPECT_EQ(row->getExpText(), std::to_string(1563 - 156)) << "experience still missing";
}

TEST_F(SummaryTest, SummariesThatCannotBeAnimatedShowTheirFinalValuesAtOnce) {
    struct Case {
        // shown is the level expected at the end and missing the points to the next one: 729 - 10
        // = 719 for level 3, and 0 where no further level can be reached.
        const char* name;
        int level, levelEnd, exp, expEnd;
        int shown;
        const char* missing;
    } cases[] = {
        {"level goes down", 5, 3, 10, 10, 3, "719"},
        {"level without an experience row", 200, 201, 10, 10, 201, "0"},
        {"ends at the highest level", 80, 80, 10, 0, 80, "0"},
        {"level_end beyond the highest", 79, 100000, 10, 0, 100000, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExpNodeItem* row = showRow(summary(c.level, c.levelEnd, c.exp, c.expEnd));
        // The limit is 600 steps, ten seconds. At 3 s a level, going from 79 to 100000 bar by bar
        // would run far beyond it, so this also catches an animation that follows an absurd
        // level_end.
        ASSERT_TRUE(client().stepUntil([row] { return row->isFinished(); }, 10 * 60));
        EXPECT_EQ(row->getShownLevel(), c.shown);
        EXPECT_EQ(row->getExpText(), c.missing);
        EXPECT_LE(row->getLevelUps(), 1);
    }
}

TEST_F(SummaryTest, ADropTypeTakesItsItemFromTheQuestsChapters) {
    // Type 11 is the first item of the second chapter (chapter 2, item 30002).
    EXPECT_EQ(CCountItem::getIconByType(net_protocol::kDropTypeItem9), "item_potion_l.png");
    // Types 2 and 27 stand for no chapter item, and the answer is an empty name rather than some
    // other item's icon.
    EXPECT_EQ(CCountItem::getIconByType(2), "");
    EXPECT_EQ(CCountItem::getIconByType(27), "");
}

TEST_F(SummaryTest, RewardsThenCharactersEachExchangeSentOnceAndBackToTheSceneBelow) {
    engine::Director* director = engine::Director::getInstance();
    const std::size_t scenes = director->getSceneCount();
    director->pushScene(CCountScene::create());
    client().step(3);
    // Nothing has been tapped yet: entering the scene is enough to send the first request.
    EXPECT_EQ(server().countSent(kMsgC2GQuestSummaryStart), 1);
    G2CQuestSummaryStart start;
    start.set_result(0);
    start.set_gold(120), start.set_gold_extra(30), start.set_exp(80), start.set_exp_extra(10);
    auto* won = start.add_item();
    won->set_index(0), won->set_type(net_protocol::kDropTypeItem1), won->set_count(1);
    auto* extra = start.add_item_extra();
    // The index is 4 although this is the first box reward, so the check on the second request can
    // tell the server's index from the position in the list, which would be 0.
    extra->set_index(4), extra->set_type(net_protocol::kDropTypeItem2), extra->set_count(1);
    *start.add_char_() = summary(3, 3, 10, 50);
    server().reply(kMsgG2CQuestSummaryStart, start);
    client().step(2);
    CItemCountView* rewards = CItemCountView::getHinstance();
    // Rows 3 and 4 show gold and experience as base plus extra, unsummed; row 2 shows the number
    // of items won.
    EXPECT_EQ(rewards->row(3)->getString(), "120 + 30");
    EXPECT_EQ(rewards->row(4)->getString(), "80 + 10");
    EXPECT_EQ(rewards->row(2)->getString(), "1");
    EXPECT_EQ(rewards->itemsWon()->getIconCount(), 1u);
    EXPECT_EQ(rewards->boxRewards()->getIconCount(), 1u);

    ASSERT_TRUE(client().tap(rewards->getOkButton()));
    // The second tap comes before the client steps, while the answer is still outstanding, which
    // is when a repeated request could slip out.
    client().tap(rewards->getOkButton());
    client().step(2);
    EXPECT_EQ(server().countSent(kMsgC2GQuestSummaryEnd), 1) << "a double tap sends once";
    EXPECT_EQ(server().lastSent<net_protocol::C2GQuestSummaryEnd>(kMsgC2GQuestSummaryEnd).item_extra_index(0),
              4);
    G2CQuestSummaryEnd end;
    end.set_result(0);
    server().reply(kMsgG2CQuestSummaryEnd, end);
    client().step(3);
    EXPECT_TRUE(server().hasSent(kMsgC2GGetQuest));
    // A copy of the current state moved on to the next quest with no quest under way. The
    // character view is expected to run after this answer, so the progress reply belongs to the
    // sequence between the two views.
    net_protocol::G2CGetQuest progress = CPlayerDataManager::getHinstance()->getTaskState();
    progress.set_quest_id(battletest::kQuest + 1);
    progress.set_current_quest_id(0);
    server().reply(kMsgG2CGetQuest, progress);
    client().step(2);
    CExpCountView* characters = CExpCountView::getHinstance();
    ASSERT_TRUE(characters->isRunning());
    ASSERT_TRUE(client().tap(characters->getOkButton()));
    // Tapped twice again: closing must pop one scene, and a second pop would leave the count one
    // below where it started.
    client().tap(characters->getOkButton());
    client().step(3);
    EXPECT_EQ(director->getSceneCount(), scenes);
}

// What the reward panel shows: the title, each row's icon and number, the two icon rows with their
// titles, the box openings over their icons and the OK button.
std::vector<layouttest::Box> rewardBoxes(CItemCountView* view) {
    using layouttest::worldRect;
    // The names serve the failure messages, and the word "opening" is also searched for by the
    // caller to count the boxes, so it must stay out of the other names.
    std::vector<layouttest::Box> boxes{{"title", worldRect(view->getTitle())},
                                       {"OK", worldRect(view->getOkButton())}};
    for (int i = 0; i < 5; ++i) {
        // Icon and value are taken separately, so that a value running into its own icon is found
        // too.
        boxes.push_back({"row icon " + std::to_string(i), worldRect(view->row(i)->getIcon())});
        boxes.push_back({"row value " + std::to_string(i), worldRect(view->row(i)->getValueLabel())});
    }
    const struct {
        const char* name;
        CCountItem* row;
    } rows[] = {{"items", view->itemsWon()}, {"boxes", view->boxRewards()}};
    for (const auto& r : rows) {
        boxes.push_back({std::string(r.name) + " title", worldRect(r.row->getTitle())});
        int n = 0;
        // Hidden icons take no part, and n advances for visible ones alone. An icon covered by its
        // opening would otherwise be reported as overlapping it.
        for (CIconContainer* icon : r.row->getIcons())
            if (icon->isVisible())
                boxes.push_back({std::string(r.name) + " icon " + std::to_string(n++), worldRect(icon)});
        // Whatever is neither the title nor an icon container is taken for an opening. A new kind
        // of child in the row would therefore be counted as one and upset the caller's count
        // unless it is skipped here.
        for (engine::Node* child : r.row->getChildren()) {
            // The openings stand in for the icons they hide.
            if (child == r.row->getTitle() || dynamic_cast<CIconContainer*>(child) != nullptr) continue;
            boxes.push_back(
                {std::string(r.name) + " opening " + std::to_string(child->getTag()), worldRect(child)});
        }
    }
    return boxes;
}

TEST_F(SummaryTest, TheRewardPanelShowsEveryRowApartAndInsideThePanel) {
    // The first two cases go through the spacing and the layout checks. The third, with 12 and 9
    // icons, is beyond the six a row has room for and checks the counts and the spacing alone.
    const struct { int items, extras; } cases[] = {{4, 2}, {1, 1}, {12, 9}};
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.extras) + " boxes");
        CItemCountView* view = showRewards(c.items, c.extras);
        ASSERT_EQ(view->itemsWon()->getIconCount(), static_cast<std::size_t>(c.items));
        const std::vector<layouttest::Box> boxes = rewardBoxes(view);
        int openings = 0;
        for (const layouttest::Box& b : boxes) openings += b.name.find("opening") != std::string::npos;
        EXPECT_EQ(openings, c.extras) << "the boxes are opening";
        // Icons (at three quarters of their size) stand one width and one font size (35) apart, from the
        // title's width + 35 + 10 on.
        for (CCountItem* row : {view->itemsWon(), view->boxRewards()}) {
            const std::vector<CIconContainer*>& icons = row->getIcons();
            // Starts at 1 because each icon is compared with the one before it; a row with a
            // single icon has nothing to compare.
            for (std::size_t i = 1; i < icons.size(); ++i)
                EXPECT_FLOAT_EQ(
                    icons[i]->getPositionX(),
                    icons[i - 1]->getPositionX() + icons[i - 1]->getContentSize().width * 0.75f + 35);
        }
        // A row of up to six fits the screen as laid out; longer ones are the content's to avoid.
        if (c.items <= 6 && c.extras <= 6) {
            for (const std::string& o : layouttest::overlapping(boxes)) ADD_FAILURE() << o;
            // The panel: its two halves side by side.
            const engine::Rect panel(win.width / 2 - 480, win.height / 2 - 320, 960, 640);
            for (const layouttest::Box& b : boxes)
                EXPECT_TRUE(layouttest::inside(b.rect, panel))
                    << layouttest::describe(b) << " leaves the panel";
        }
        // Takes this case's scene off the stack, so the next one opens its own view instead of
        // piling up on this one.
        engine::Director::getInstance()->popScene();
        client().step(2);
    }
}

TEST_F(SummaryTest, ACharacterRowKeepsItsTextsClearOfEachOtherAndOfTheBar) {
    G2CQuestSummaryStart::CharSummary s = summary(3, 5, 100, 50);
    // Long final values make the texts as wide as this test wants them. They must be set before
    // showRow, which hands the summary to the row.
    s.set_hp_end(99999), s.set_atk_end(9999), s.set_def_end(9999);
    CExpNodeItem* row = showRow(s);
    // The positions are read after the animation ends, when the final numbers are on show.
    ASSERT_TRUE(client().stepUntil([row] { return row->isFinished(); }, 10 * 60));
    std::vector<layouttest::Box> boxes;
    bool background = true;
    for (engine::Node* part : row->getChildren()) {
        // The plate is recognised by being the first child, so it has to stay first in the row;
        // otherwise it would be compared with the texts lying on it, and a real part would be left
        // out.
        if (background) {  // the row's plate lies under everything
            background = false;
            continue;
        }
        if (!part->isVisible()) continue;
        // A rise is split into its icon and its value label, so the two are also checked against
        // each other.
        if (auto* item = dynamic_cast<CImageItemNode*>(part)) {
            boxes.push_back({"rise icon", layouttest::worldRect(item->getIcon())});
            boxes.push_back({"rise " + item->getString(), layouttest::worldRect(item->getValueLabel())});
            continue;
        }
        // The dynamic type's name merely labels the failure message; its spelling depends on the
        // compiler.
        boxes.push_back({typeid(*part).name(), layouttest::worldRect(part)});
    }
    // Guards the check below, which would find no overlap in an empty or nearly empty list and
    // pass without having tested anything.
    EXPECT_GE(boxes.size(), 12u);
    for (const std::string& o : layouttest::overlapping(boxes)) ADD_FAILURE() << o;
}

TEST_F(SummaryTest, AnErrorAnswerKeepsTheViewAndTheSummaryNeverPopsTheLastScene) {
    engine::Director* director = engine::Director::getInstance();
    // Replaces instead of pushing, so the summary is the one scene on the stack and there is none
    // below to return to.
    director->replaceScene(CCountScene::create());
    client().step(3);
    ASSERT_EQ(director->getSceneCount(), 1u);
    G2CQuestSummaryStart refused;
    // A result other than 0 is a refusal: the message appears, the view stays and its OK button is
    // disabled.
    refused.set_result(4);
    server().reply(kMsgG2CQuestSummaryStart, refused);
    client().step(3);
    EXPECT_TRUE(client().findLabel("The battle data is out of date."));
    EXPECT_FALSE(CItemCountView::getHinstance()->getOkButton()->isEnable());
    CCountScene* scene = dynamic_cast<CCountScene*>(director->getRunningScene());
    ASSERT_NE(scene, nullptr);
    // Called directly because the refused exchange leaves no way to reach the character view by
    // tapping. With one scene on the stack, closing must leave it there and the director running.
    scene->_onCharactersClosed(nullptr);
    client().step(2);
    EXPECT_EQ(director->getSceneCount(), 1u);
    EXPECT_FALSE(director->isEnded());
}

}  // namespace

// Each number of a hero's row says what it is, and "to next level" is right from the first frame:
// the points still missing, then after each level-up the next level's whole need.
TEST_F(SummaryTest, AHeroRowNamesItsNumbersAndShowsWhatIsMissingFromTheStart) {
    CExpNodeItem* row = showRow(summary(3, 4, 100, 50));
    // Level 3 needs 729 points and the hero has 100, so 629 are missing, read before the client
    // has stepped with the row on stage.
    EXPECT_EQ(row->getExpText(), std::to_string(729 - 100)) << "before the bar moves";
    EXPECT_EQ(row->getHpLabel()->getString(), tableString("shengming") + "100");
    EXPECT_EQ(row->getAtkLabel()->getString(), tableString("gongji") + "20");
    EXPECT_EQ(row->getDefLabel()->getString(), tableString("fangyu") + "10");
    // The bar has about 86 % of level 3 to fill, some 2.6 s at 3 s a level, well inside the 300
    // steps allowed. Stopping as soon as level 4 shows catches the moment when the bar is empty
    // and the full need is still missing.
    ASSERT_TRUE(client().stepUntil([row] { return row->getShownLevel() == 4; }, 5 * 60));
    EXPECT_EQ(row->getExpText(), std::to_string(CExpNodeItem::need(4))) << "just after the level-up";
    ASSERT_TRUE(client().stepUntil([row] { return row->isFinished(); }, 10 * 60));
    // The hero ends 50 points into level 4, so the missing amount has dropped by 50 from the value
    // at the level-up.
    EXPECT_EQ(row->getExpText(), std::to_string(CExpNodeItem::need(4) - 50));
    // The label began at 100 and now shows the final 130 behind the same prefix.
    EXPECT_EQ(row->getHpLabel()->getString(), tableString("shengming") + "130");
}
