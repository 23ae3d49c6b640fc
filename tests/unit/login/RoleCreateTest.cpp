// Role creation on the fake server: the name rules, the hero the carousel shows, every answer, the story
// and the entry that follows it, and a second creation in the same process.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include "EntryScreenTest.h"
#include "Layout.h"
#include "view/login/LoginScene.h"
#include "data/PlayerDataManager.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/MainCardSel.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/login/LevelPointShow.h"
#include "view/login/RoleIntroNode.h"
#include "view/login/ServerListView.h"
#include "view/story/StoryPlayer.h"

namespace {

using entrytest::EntryScreenTest;
using entrytest::text;

// Takes a new player through role creation: a name is set or typed, a hero is chosen on the
// carousel, the request is sent and the fake server's answer is played back. A refusal leaves the
// screen ready for another try, while a role in the answer starts the story, and the entry request
// follows once the story ends or is skipped. The helpers split this into create and answer, so a
// test can look at the request before it is answered. Message boxes stay on the stage until
// closed, so tests that count them close them between rounds.
class RoleCreateTest : public EntryScreenTest {
protected:
    CRoleCreate* screen() { return CRoleCreate::getHinstance(); }
    void closeBoxes() {
        for (GUIMessageBox* box : client().findAll<GUIMessageBox>()) box->hide();
        // One frame is stepped after hiding, so the boxes are off the stage before the next count.
        client().step(1);
    }
    // Creates with `name` and answers `reply` (unless null).
    void create(const std::string& name) {
        // The name is set directly, not typed, so malformed bytes reach the check too. A failed
        // tap ends only this helper, since ASSERT returns from the function it stands in; the
        // calling test goes on.
        screen()->getNameField()->setString(name);
        ASSERT_TRUE(client().tap(screen()->getCreateButton()));
    }
    // Result and role are given separately, so a success that names no role can be sent as well.
    void answer(int result, bool withRole) {
        net_protocol::P2CCreateRole reply;
        reply.set_result(result);
        if (withRole) *reply.mutable_role() = entrytest::profile(42, "Ann", 1);
        server().reply(kMsgP2CCreateRole, reply);
        client().step(2);
    }
    std::string introText() { return screen()->getIntro()->getDescriptionLabel()->getString(); }
};

TEST_F(RoleCreateTest, OnlyNamesOf4To32BytesOfWholeCharactersAreSent) {
    ASSERT_TRUE(reachRoleCreation());
    struct Case {
        const char* what;
        std::string name;
        bool sent;
    };
    // Length is counted in bytes: "abc" has 3 and fails, while one Chinese character of 3 bytes
    // plus a letter makes 4 and passes. The broken names are long enough, so only their invalid
    // UTF-8 can refuse them. The literals are split because a hex escape would otherwise swallow a
    // following a or c as a further digit.
    const std::vector<Case> cases = {
        {"three letters", "abc", false},
        {"one Chinese character and a letter",
         "\xE4\xB8\xAD"
         "a",
         true},
        {"four letters", "abcd", true},
        {"a character cut after two of its three bytes", "abcd\xE4\xB8", false},
        {"a stray continuation byte",
         "ab\x80"
         "cd",
         false},
        {"an overlong slash",
         "ab\xC0\xAF"
         "cd",
         false},
        {"a surrogate",
         "ab\xED\xA0\x80"
         "cd",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests of earlier rows are dropped, so hasSent speaks for this name alone.
        server().clearSent();
        create(c.name);
        client().step(1);
        EXPECT_EQ(server().hasSent(kMsgC2PCreateRole), c.sent);
        if (c.sent) {
            const auto request = server().lastSent<net_protocol::C2PCreateRole>(kMsgC2PCreateRole);
            EXPECT_EQ(request.name(), c.name);
            EXPECT_EQ(request.type(), 0);  // the carousel was never turned
            // A sent name is answered as taken, which closes the round with a box. A refused name
            // gets its box from the client without any answer, and the two texts tell these paths
            // apart.
            answer(2, false);
        }
        EXPECT_EQ(boxCount(), 1);
        EXPECT_EQ(boxTitle(), text(c.sent ? "nichengzhanyong" : "chuangjianshibai"));
        closeBoxes();
    }
}

TEST_F(RoleCreateTest, TheNameTitleStandsLeftOfTheField) {
    ASSERT_TRUE(reachRoleCreation());
    engine::LabelTTF* title = screen()->getNameField()->getTitleNode();
    ASSERT_NE(title, nullptr);
    // The field's left-title place (x = -5) moved 2 further left, right edge on it.
    EXPECT_EQ(title->getPositionX(), -7);
    // An anchor of 1 makes x the right edge, so a longer title grows away from the field and not
    // into it.
    EXPECT_EQ(title->getAnchorPoint().x, 1);
    EXPECT_EQ(title->getFontSize(), 27);
}

TEST_F(RoleCreateTest, TypedTextStopsAtTwelveBytesOfWholeCharacters) {
    ASSERT_TRUE(reachRoleCreation());
    // The tap gives the field the focus, without which the typed text would not reach it.
    ASSERT_TRUE(client().tap(screen()->getNameField()));
    // type() is expected to succeed for the dropped last letter as well, so the limit shows in the
    // string and not in the result.
    for (const char* piece : {"\xE4\xB8\xAD", "abc", "def", "\xE4\xB8\xAD", "g"})
        ASSERT_TRUE(client().type(piece));
    // 3 + 3 + 3 + 3 = 12 bytes; the last letter no longer fits.
    EXPECT_EQ(screen()->getNameField()->getString(),
              "\xE4\xB8\xAD"
              "abcdef\xE4\xB8\xAD");
    ASSERT_TRUE(client().tap(screen()->getCreateButton()));
    client().step(1);
    // The request carries the same twelve bytes, with both three-byte characters whole.
    EXPECT_EQ(server().lastSent<net_protocol::C2PCreateRole>(kMsgC2PCreateRole).name(),
              "\xE4\xB8\xAD"
              "abcdef\xE4\xB8\xAD");
}

TEST_F(RoleCreateTest, TheHeroDraggedToTheMiddleIsTheOneShownAndSent) {
    ASSERT_TRUE(reachRoleCreation());
    // The first hero's text is kept, to show later that the description changed with the card.
    const std::string hero0 = introText();
    // The growth type reads as its name from the table, not as the bare number.
    const auto growthText = [](int hero) {
        return text(
            ("czleixing" + CRoleConfig::getHinstance()->getRoleConfigById(hero)->Growth_Type).c_str());
    };
    EXPECT_EQ(screen()->getIntro()->getGrowthType()->getValueLabel()->getString(), growthText(0));
    // At least one character must not be a digit, which a bare table number would fail.
    EXPECT_NE(growthText(0).find_first_not_of("0123456789"), std::string::npos);
    // A swipe to the left brings the right card (hero 1) to the middle.
    engine::Director* director = engine::Director::getInstance();
    // The finger travels from 600 over 520 to 440, 160 to the left, with a frame after each event
    // so that the carousel sees a movement and not a jump.
    director->injectTouchBegan(1, engine::Vec2(600, 370));
    client().step(1);
    director->injectTouchMoved(1, engine::Vec2(520, 370));
    client().step(1);
    director->injectTouchEnded(1, engine::Vec2(440, 370));
    client().step(1);
    ASSERT_TRUE(screen()->getCarousel()->isMoving());
    // The carousel goes on moving after the finger is lifted, and the middle card is settled only
    // once it stops.
    ASSERT_TRUE(client().stepUntil([&] { return !screen()->getCarousel()->isMoving(); }, 120));
    client().step(1);
    // A card's tag is its hero number, which links the carousel to the page dots, the description
    // and the request.
    ASSERT_EQ(screen()->getCarousel()->getMidNode()->getTag(), 1);
    EXPECT_EQ(screen()->getPageDots()->getShowIndex(), 1);
    EXPECT_NE(introText(), hero0);
    EXPECT_EQ(screen()->getIntro()->getGrowthType()->getValueLabel()->getString(), growthText(1));
    EXPECT_NE(introText().find(CRoleConfig::getHinstance()->getRoleConfigById(1)->Character_Des),
              std::string::npos);
    // Only the middle card carries the second picture, so turning must also reset the card that
    // was there before.
    for (TouchableSprite* card : screen()->getCards())
        EXPECT_EQ(card->getPictureName(), card->getTag() == 1 ? "dakaidian2.png" : "dakaidian.png");

    create("Sera");
    client().step(1);
    // The type sent is the hero in the middle, 1, where an unturned carousel sends 0.
    EXPECT_EQ(server().lastSent<net_protocol::C2PCreateRole>(kMsgC2PCreateRole).type(), 1);
}

TEST_F(RoleCreateTest, EveryRefusalShowsItsTextAndLeavesTheScreenForAnotherTry) {
    ASSERT_TRUE(reachRoleCreation());
    struct Case {
        int result;
        bool withRole;
        const char* key;
    };
    // A success that names no role would enter role 0: it is a failure like the others.
    for (const Case& c : std::vector<Case>{{1, false, "duocichuangjian"},
                                           {2, false, "nichengzhanyong"},
                                           {3, false, "chuangjianshibai"},
                                           {0, false, "chuangjianshibai"}}) {
        SCOPED_TRACE(c.result);
        create("Sera");
        answer(c.result, c.withRole);
        EXPECT_EQ(boxCount(), 1);
        EXPECT_EQ(boxTitle(), text(c.key));
        EXPECT_FALSE(CWaiting::getHinstance()->isShown());
        // The name field is still there and no story has begun, so the next row can create again
        // on the same screen.
        EXPECT_NE(screen()->getNameField(), nullptr);
        EXPECT_EQ(screen()->getStoryPlayer(), nullptr);
        closeBoxes();
    }
    // At 60 frames a second this is four seconds, time for an entry set off late by one of the
    // refusals to show itself.
    client().step(240);
    EXPECT_FALSE(server().hasSent(kMsgC2PEnterGame));
}

TEST_F(RoleCreateTest, ACreatedRolePlaysTheStoryAndEntersOnceWhateverIsPressed) {
    ASSERT_TRUE(reachRoleCreation());
    create("Sera");
    answer(0, true);
    CStoryPlayer* story = screen()->getStoryPlayer();
    ASSERT_NE(story, nullptr);
    // The name field and the carousel are taken down once the story starts, so the getter returns
    // null from here on.
    EXPECT_EQ(screen()->getNameField(), nullptr);
    EXPECT_EQ(client().find<MainCardSel>(), nullptr);
    EXPECT_NE(client().findPicture("ui/jpgBackground/storybeijing.jpg"), nullptr);
    // The entry waits for the story: the role exists, but no request goes out before the end or
    // the skip.
    EXPECT_FALSE(server().hasSent(kMsgC2PEnterGame));

    ASSERT_TRUE(client().tap(story->getSkipButton()));
    // The result of the second tap is not checked, because the button need not be there any more
    // after the first.
    client().tap(story->getSkipButton());
    // The story's full length is stepped plus one second, so 10 s would make 660 frames. Its
    // natural end would fall within this time and must not send a second entry.
    client().step(static_cast<long>(story->getPlaySeconds() * 60) + 60);
    EXPECT_EQ(server().countSent(kMsgC2PEnterGame), 1);
    EXPECT_EQ(server().lastSent<net_protocol::C2PEnterGame>(kMsgC2PEnterGame).role_id(), 42u);
    EXPECT_EQ(PlayerDataTestAccess::roleProfile(CPlayerDataManager::getHinstance()).name(), "Ann");
}

TEST_F(RoleCreateTest, ASecondCreationInTheSameProcessFindsTheScreenWhole) {
    ASSERT_TRUE(reachRoleCreation());
    create("Sera");
    answer(0, true);
    ASSERT_NE(screen()->getStoryPlayer(), nullptr);
    // The end handler is called directly, so the story need not be played out.
    screen()->getStoryPlayer()->onEndBtn(nullptr);
    client().step(1);

    // Another account without a role, same process (the first one's entry went nowhere: it is dropped).
    CWaiting::getHinstance()->hide();
    CNetRequest::reset();
    CLoginScene* scene = CLoginScene::getHinstance();
    // Role creation has to be left and shown again, because the name field and carousel removed
    // for the story are rebuilt on the way back in.
    scene->switchToView(CLoginView::getHinstance());
    client().step(2);
    scene->switchToView(screen());
    client().step(2);
    ASSERT_NE(screen()->getNameField(), nullptr);
    EXPECT_EQ(screen()->getStoryPlayer(), nullptr);
    // Exactly six cards: a second set added to the first would give twelve.
    EXPECT_EQ(screen()->getCards().size(), 6u);
    EXPECT_NE(client().find<MainCardSel>(), nullptr);
    // The first player's name must not stand in the field for the next one.
    EXPECT_TRUE(screen()->getNameField()->getString().empty());
    server().clearSent();
    create("Second");
    client().step(1);
    EXPECT_TRUE(server().hasSent(kMsgC2PCreateRole));
}

TEST_F(RoleCreateTest, TheServerListDialogGoesWhenRoleCreationIsShown) {
    ASSERT_TRUE(reachLogin());
    // The call creates the dialog, which has to exist before role creation appears. That is why
    // the steps of reachRoleCreation are written out here.
    CServerListView::getHinstance();
    ASSERT_NE(CServerListView::m_this, nullptr);
    ASSERT_TRUE(pressStart());
    server().reply(kMsgP2CLogin, net_protocol::P2CLogin());
    ASSERT_TRUE(client().stepUntil(
        [] { return CRoleCreate::m_this != nullptr && CRoleCreate::m_this->getParent(); }, 30));
    client().step(1);
    // The instance pointer is null again, so the dialog was destroyed and not merely hidden.
    EXPECT_EQ(CServerListView::m_this, nullptr);
}

}  // namespace

// Role creation reads for a new player: no version or maker over it (the login view's alone), the
// typed name inside its field's frame, and a word when the field is full.
TEST_F(RoleCreateTest, TheNameFieldFramesItsTextAndSaysWhenItIsFull) {
    ASSERT_TRUE(reachRoleCreation());
    CLoginScene* scene = CLoginScene::getHinstance();
    // Both labels belong to the login scene and not to its view, so switching views does not
    // remove them by itself.
    EXPECT_FALSE(scene->getVersionLabel()->isVisible());
    EXPECT_FALSE(scene->getMakerLabel()->isVisible());

    UIEditBox* field = screen()->getNameField();
    ASSERT_TRUE(client().tap(field));
    ASSERT_TRUE(client().type("Abcdefghijkl"));
    // Twelve letters are exactly the limit, so the field is full but nothing has been refused yet.
    ASSERT_EQ(field->getString(), "Abcdefghijkl");
    // Both rectangles are taken in world coordinates, so text and frame can be compared whatever
    // nodes they hang on.
    const engine::Rect typed = layouttest::worldRect(field);
    const engine::Rect frame = layouttest::worldRect(field->getEditBg());
    EXPECT_TRUE(layouttest::inside(typed, frame))
        << layouttest::describe({"text", typed}) << " in " << layouttest::describe({"frame", frame});

    // A full field alone does not bring up the hint; it takes one more letter that is turned away.
    EXPECT_FALSE(screen()->getNameFullHint()->isVisible());
    ASSERT_TRUE(client().type("m"));
    EXPECT_EQ(field->getString(), "Abcdefghijkl") << "twelve is the most";
    EXPECT_TRUE(screen()->getNameFullHint()->isVisible());
    EXPECT_EQ(screen()->getNameFullHint()->getString(), text("nichengzuichang"));
    // Deleting one letter leaves eleven, so there is room again and the hint has to go.
    field->deleteBackward();
    client().step(1);
    EXPECT_FALSE(screen()->getNameFullHint()->isVisible());
}
