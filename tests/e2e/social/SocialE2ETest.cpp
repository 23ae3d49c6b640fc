// Two players on one devserver: friendship asked on the radar and accepted in the requests tab (both
// lists then show the other), mail between them, the welcome mail's attachments taken into the bag, the
// radar of two players a few metres apart, a challenge fought to its summary, the ranking in the
// server's order and an achievement claimed once. One game client lives in the process at a time: the
// players take turns in it, and what the other does meanwhile goes over the protocol.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "DevServerTest.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "host/desktop/PaymentNotice.h"
#include "protocol/MsgCodes.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"
#include "uicontroll/UIMenuBar.h"
#include "view/achieve/AchieveView.h"
#include "view/challenge/ChallengeView.h"
#include "view/challenge/Rank.h"
#include "view/characters/IconContainer.h"
#include "view/fight/CountView.h"
#include "view/fight/FightPrepare.h"
#include "view/fight/FightUI.h"
#include "view/game/FightScene.h"
#include "view/main/HomeView.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/main/MessageTip.h"
#include "view/social/EmailBox.h"
#include "view/social/SocialView.h"

#ifndef SOCIAL_SCREENSHOT_DIR
// Without a directory set by the build, the screenshots go to the folder the tests are run from.
#define SOCIAL_SCREENSHOT_DIR "."
#endif

namespace {

using namespace net_protocol;
// The frame budget handed to each wait(): 60 * 120 = 7200 frames, two minutes of play at 60 frames
// a second. A condition that never comes true therefore fails the test instead of hanging it.
constexpr long kFrames = 60 * 120;

// Expected wording is looked up in the game's own string table, so a test names the key and keeps
// passing when the wording changes.
std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }
// A null node gives "", so callers can pass a title that may be absent.
std::string labelText(engine::Node* node) {
    std::string t;
    if (node != nullptr) testsupport::labelTextOf(node, t);
    return t;
}
// Null when another kind of scene is running, which lets the same call serve as a wait condition
// and as the typed access afterwards.
template <class T>
T* runningAs() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
}

// roleId stays 0 until createRole() has stored the server's answer, so nothing that names a role
// may run before it. The position is used only by play(); the protocol helpers never send it.
struct Player {
    std::int64_t member;
    std::string name;
    ERoleType type;
    double latitude, longitude;
    std::uint64_t roleId = 0;
};

// The tests mix two ways of being a player. The protocol helpers open a short connection of their
// own and need no game client; play() starts the one HeadlessClient in `game`, which the view
// helpers below it then work on. Pointers to views, rows and boxes belong to the turn they were
// fetched in and must be fetched again after the next play().
class SocialE2E : public testsupport::DevServerTest {
protected:
    // Alida and Bertil stand about 50 m apart.
    Player a{61001, "Alida", kRoleTypeDefFemale, 31.2304, 121.4737};
    // The offset is 0.0003 degrees north and 0.0004 degrees east. At this latitude that is about
    // 33 m and 38 m, so roughly 50 m in a straight line, well inside the 20 to 100 the radar test
    // accepts.
    Player b{61002, "Bertil", kRoleTypeDefMale, 31.2307, 121.4741};

    // ---- the protocol side
    void createRole(Player& p) {
        // Creating a role needs only the login, not the steps into the world that enterWorld()
        // adds.
        e2e::ProtoClient c;
        login(c, p);
        C2PCreateRole create;
        create.set_name(p.name);
        create.set_type(p.type);
        // The result of send() is not looked at here or in the other helpers: a request that did
        // not get out shows up as the missing answer in the check that follows.
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        ASSERT_EQ(made.result(), 0);
        // The player is taken by reference so that the id given by the server lands in the
        // fixture's `a` or `b`, where the later steps read it.
        p.roleId = made.role().role_id();
    }
    // Makes both roles, Alida's first.
    void createRoles() {
        createRole(a);
        // A failed ASSERT_ returns only from the function it stands in, not from its caller. Hence
        // this check before the second role, and the HasFatalFailure() checks in the tests after
        // such helpers.
        if (!HasFatalFailure()) createRole(b);
    }
    // Connects and logs in with a development token made from the member id. Only the arrival of a
    // readable answer is checked, not what it says.
    void login(e2e::ProtoClient& c, const Player& p) {
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(p.member);
        msg.set_token(host::desktop::makeDevLoginToken(std::to_string(p.member)).value_or(""));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        ASSERT_TRUE(c.expect(kMsgP2CLogin, &answer));
    }
    // The player's session in the world, as its own client would hold it (no game client of the same
    // role may run meanwhile: a second entry ends the first).
    void enterWorld(e2e::ProtoClient& c, const Player& p) {
        // The entry goes in a fixed order, each step waiting for its answer before the next is
        // sent: login, the choice of the role, then the world. Requests such as friendship,
        // ranking or a challenge are sent only after this.
        login(c, p);
        C2PEnterGame enter;
        enter.set_role_id(p.roleId);
        c.send(kMsgC2PEnterGame, enter);
        ASSERT_TRUE(c.waitFor(kMsgP2CEnterGame));
        // This request has no body; the role was already named in the step before.
        c.send(kMsgC2GEnterWorld);
        ASSERT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        // Frames that arrived during the entry and were not waited for would stay queued, and a
        // later waitFor() could take one of them for the answer to its own request.
        c.clearPending();
    }
    // Makes the friendship over the protocol alone, for tests that need two friends but do not
    // test how they became so. No game client of either player may be running.
    void makeFriends(const Player& asker, const Player& accepter) {
        {
            // The block limits the asker's client to her half, so it is gone before the accepter
            // connects.
            e2e::ProtoClient c;
            enterWorld(c, asker);
            C2GApplyBuddy apply;
            apply.set_buddy_role_id(accepter.roleId);
            c.send(kMsgC2GApplyBuddy, apply);
            G2CApplyBuddy applied;
            ASSERT_TRUE(c.expect(kMsgG2CApplyBuddy, &applied));
            ASSERT_EQ(applied.result(), 0);
        }
        e2e::ProtoClient c;
        enterWorld(c, accepter);
        C2GAcceptBuddy accept;
        // Both requests name the other side: the application carries the accepter's role id, the
        // acceptance the asker's.
        accept.set_buddy_role_id(asker.roleId);
        c.send(kMsgC2GAcceptBuddy, accept);
        G2CAcceptBuddy accepted;
        ASSERT_TRUE(c.expect(kMsgG2CAcceptBuddy, &accepted));
        ASSERT_EQ(accepted.result(), 0);
    }
    // Fetches the ranking as `p` sees it, either the top of the list or the part around the
    // player. It enters the world as that player, so it must not be called for the one whose game
    // client is running.
    G2CGetRankingList ranking(const Player& p, bool top) {
        e2e::ProtoClient c;
        enterWorld(c, p);
        C2GGetRankingList ask;
        ask.set_top(top);
        c.send(kMsgC2GGetRankingList, ask);
        G2CGetRankingList list;
        // EXPECT_ and not ASSERT_, because ASSERT_ can only be used in functions returning void.
        // After a failure the caller gets a list without rows, which its own checks on the size
        // then meet.
        EXPECT_TRUE(c.expect(kMsgG2CGetRankingList, &list));
        return list;
    }

    // Changes roles in the server's database (while neither plays).
    void sql(const std::string& statement) {
        // Needs the sqlite3 command line tool on the path. The shell sees the statement inside
        // double quotes and the path inside single ones, so a statement may hold single quotes but
        // no double quotes, dollar signs or backquotes.
        const std::string cmd = "sqlite3 '" + dev->databasePath() + "' \"" + statement + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // ---- the game, played by one player at a time
    void play(const Player& p) {
        game.reset();  // the other player's turn ends first: one client at a time
        testsupport::ClientConfig client;
        // The server's settings go in first and the player's own values after them, so the member
        // id and the position below are the ones that count.
        dev->configure(client.host);
        client.host.memberId = std::to_string(p.member);
        client.host.latitude = p.latitude;
        client.host.longitude = p.longitude;
        game = std::make_unique<testsupport::HeadlessClient>(client);
        ASSERT_TRUE(game->start()) << game->error();
        // The start button is touched only when the login scene runs, its view exists, server 1 is
        // the chosen one and no request is under way. The null check comes before the view is
        // used, as the condition is also evaluated while the game is still starting.
        ASSERT_TRUE(wait([] {
            return running(CLoginScene::m_this) && CLoginView::m_this != nullptr &&
                   CLoginView::m_this->getTargetServerInfo().id() == 1 && !busy();
        }));
        game->step(2);
        ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getStartButton()));
        ASSERT_TRUE(wait([] { return running(CMainScene::m_this); }));
        game->step(30);
        // The day's first entry shows the login bonus.
        if (CLoginAward::m_this != nullptr && game->find<CLoginAward>() != nullptr) {
            // The result of the tap is not checked; the wait for the bonus view to disappear is
            // what proves it. The view has to be gone before a test touches anything in the main
            // scene.
            game->step(20);
            game->tap(CLoginAward::getHinstance()->getClaimButton());
            ASSERT_TRUE(wait([this] { return game->find<CLoginAward>() == nullptr && !busy(); }));
        }
        game->step(5);
    }
    // What the navigation bar's entry does.
    void open(int view) {
        // Switches directly, without a tap on the bar, so tests of a view do not depend on where
        // its entry lies.
        CMainScene::getHinstance()->switchToView(view);
        game->step(3);
    }
    // Opens the social view on the wanted tab and returns the view, which is good for this turn
    // only. The checks are EXPECT_ because a value is returned.
    CSocialView* openSocial(int tab) {
        open(kSocialView);
        CSocialView* view = CSocialView::getHinstance();
        EXPECT_TRUE(wait([] { return !busy(); }));
        // The friends tab is taken as the one already shown, so it needs no tap.
        if (tab != CSocialView::kFriendsTab)
            EXPECT_TRUE(game->tap(view->getMenuBar()->getItemSpriteByTag(tab)));
        game->step(10);
        return view;
    }
    // Enters the nearby view (unless shown) and waits for `other` on the radar.
    nearbyPlayerIcon* openRadarFor(const Player& other) {
        if (CMainScene::getHinstance()->getCurrentIndex() != kChallengeView) open(kChallengeView);
        CChallengeView* view = CChallengeView::getHinstance();
        // An icon's tag is used as its index into the list of nearby players, so the role is found
        // through the list and not through the icon itself. Icons with a tag outside the list are
        // passed over. The search starts anew at each check, since icons and list may change while
        // the game waits.
        nearbyPlayerIcon* found = nullptr;
        EXPECT_TRUE(wait([&] {
            if (busy()) return false;
            for (engine::Node* icon : view->getRadar()->getIcons()) {
                const int tag = icon->getTag();
                if (tag >= 0 && tag < view->getNearList().data_size() &&
                    view->getNearList().data(tag).role_id() == other.roleId)
                    found = dynamic_cast<nearbyPlayerIcon*>(icon);
            }
            return found != nullptr;
        })) << other.name
            << " never showed on the radar";
        // A few more frames before the caller taps the icon. After a time-out the pointer returned
        // is null, and the failure is already recorded.
        game->step(20);
        return found;
    }
    // The list entry behind an icon, or null when the player is not listed. It points into the
    // list held by the view, so copy it to use it in another turn.
    const G2CGetNearRoleList_RoleData* nearEntry(const Player& other) {
        for (const G2CGetNearRoleList_RoleData& d : CChallengeView::getHinstance()->getNearList().data())
            if (d.role_id() == other.roleId) return &d;
        return nullptr;
    }
    // Finds rows that exist as nodes in the scene now, which is not the same as the entries of the
    // list behind them: a row far down may first have to be scrolled to, as the achievement test
    // does.
    template <class Row>
    std::vector<Row*> rows() {
        return game->findAll<Row>();
    }
    // The friends tab and the requests tab use the same row type, so the result depends on the tab
    // that is open; isFriendRequest() tells the two apart. The first row with the name wins, null
    // when there is none.
    sFriendListCell* friendRow(const std::string& name) {
        for (sFriendListCell* row : rows<sFriendListCell>())
            if (row->getNameLabel()->getString() == name) return row;
        return nullptr;
    }
    // The first mail row the predicate accepts, or null. Callers look by sender or by mail id.
    sEmailListCell* mailRow(const std::function<bool(sEmailListCell*)>& pred) {
        for (sEmailListCell* row : rows<sEmailListCell>())
            if (pred(row)) return row;
        return nullptr;
    }
    // Adds up the pieces, not the entries: two entries of 3 and 5 give 8. A reward is thus counted
    // whether it joins an existing entry or makes a new one.
    int bagCount() {
        const std::vector<Item>& items = CPlayerDataManager::getHinstance()->getItems();
        return std::accumulate(items.begin(), items.end(), 0,
                               [](int sum, const Item& i) { return sum + static_cast<int>(i.count()); });
    }
    // Read from the tip on the home view, so the tests check the number the player sees and not
    // the mail list behind it.
    int unread() { return CHomeView::getHinstance()->getMessageTip()->getCount(); }

    // Titles of the message boxes open now; empty when there is none. Comparing the whole list
    // also proves that no second box is open.
    std::vector<std::string> boxTitles() {
        std::vector<std::string> titles;
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>())
            titles.push_back(labelText(box->getTitle()));
        return titles;
    }
    // Also waits until no request is under way, so the caller may go on tapping at once.
    bool waitForBox(const std::string& title) {
        return wait([&] {
            const std::vector<std::string> titles = boxTitles();
            return !busy() && std::find(titles.begin(), titles.end(), title) != titles.end();
        });
    }
    void closeBoxes() {
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) game->tap(box->getOkButton());
        game->step(5);
    }
    // Counts log lines that contain the text; a line counts once however often the text occurs in
    // it. The tests use it to check how many times a message code was sent or received.
    int count(const std::string& line) {
        int n = 0;
        for (const std::string& l : game->log()) n += l.find(line) != std::string::npos;
        return n;
    }
    bool wait(const std::function<bool()>& condition) { return game->waitFor(condition, kFrames); }
    void shot(const std::string& name) {
        // The running test's name goes into the file name, so shots with the same label in
        // different tests do not overwrite each other, as in "<test>-1-panel.png" for the label
        // "1-panel".
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(game->screenshot(std::string(SOCIAL_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }
};

TEST_F(SocialE2E, FriendshipAskedOnTheRadarAndAcceptedShowsEachOnTheOthersList) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());

    // Alida finds Bertil on the radar and asks him.
    play(a);
    // Bertil has not played yet and creating a role sends no position, so this test relies only on
    // his being listed, not on a distance.
    nearbyPlayerIcon* icon = openRadarFor(b);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(game->tap(icon));
    CLocationPlayerInfo* panel = CChallengeView::getHinstance()->getPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getNameLabel()->getString(), b.name);
    ASSERT_TRUE(game->tap(panel->getFriendButton()));
    // The box with the result is the sign that the request has been dealt with; Alida's client
    // must not be ended before that.
    ASSERT_TRUE(waitForBox(text("jiahaoyou0")));
    shot("1-asked");
    closeBoxes();

    // Bertil sees the request, accepts it, and has her as his friend.
    play(b);
    CSocialView* view = openSocial(CSocialView::kRequestsTab);
    ASSERT_TRUE(wait([&] { return friendRow(a.name) != nullptr; }));
    sFriendListCell* request = friendRow(a.name);
    EXPECT_TRUE(request->isFriendRequest());
    // Together with the zero friends below, this is the starting point for the counters: accepting
    // must move one from requests to friends.
    EXPECT_EQ(view->getRequestCounter()->getString(), "1");
    EXPECT_EQ(view->getFriendCounter()->getKeyLabel()->getString(), "0");
    shot("2-request");
    // Button 1 of a request row accepts it.
    ASSERT_TRUE(game->tap(request->getButton(1)));
    // The second argument chooses the list: false looks among the friends, true among the open
    // requests. The role must be in the first and gone from the second.
    ASSERT_TRUE(wait([&] { return view->findBuddy(a.roleId, false) != nullptr && !busy(); }));
    EXPECT_EQ(view->findBuddy(a.roleId, true), nullptr);
    EXPECT_EQ(view->getRequestCounter()->getString(), "0");
    EXPECT_EQ(view->getFriendCounter()->getKeyLabel()->getString(), "1");
    EXPECT_EQ(friendRow(a.name), nullptr) << "the request row went with the request";
    ASSERT_TRUE(game->tap(view->getMenuBar()->getItemSpriteByTag(CSocialView::kFriendsTab)));
    game->step(10);
    sFriendListCell* mine = friendRow(a.name);
    ASSERT_NE(mine, nullptr);
    // The row type is the same as on the requests tab, so the flag and the role id show that this
    // is really the friend's row.
    EXPECT_FALSE(mine->isFriendRequest());
    EXPECT_EQ(mine->m_roleId, a.roleId);
    shot("3-his-friends");

    // And Alida has him.
    play(a);
    view = openSocial(CSocialView::kFriendsTab);
    ASSERT_TRUE(wait([&] { return friendRow(b.name) != nullptr; }));
    EXPECT_EQ(friendRow(b.name)->m_roleId, b.roleId);
    EXPECT_EQ(view->getFriendCounter()->getKeyLabel()->getString(), "1");
    shot("4-her-friends");
}

TEST_F(SocialE2E, AMailWrittenToAFriendIsReadByHimAndHisUnreadCountFalls) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());
    // The friendship is only the precondition here, so it is made over the protocol and costs no
    // turns in the game.
    makeFriends(a, b);
    ASSERT_FALSE(HasFatalFailure());
    const std::string words = "See you at the old mill";

    play(a);
    openSocial(CSocialView::kFriendsTab);
    ASSERT_TRUE(wait([&] { return friendRow(b.name) != nullptr; }));
    // On a friend's row, button 2 opens the mail box addressed to that friend.
    ASSERT_TRUE(game->tap(friendRow(b.name)->getButton(2)));
    CEmailBox* box = CEmailBox::getHinstance();
    ASSERT_TRUE(wait([box] { return box->isRunning(); }));
    EXPECT_EQ(box->getNameLabel()->getString(), b.name);
    EXPECT_TRUE(box->getButton(CEmailBox::kSendTag)->isVisible());
    // The field has to be touched first so that the typed text goes into it.
    ASSERT_TRUE(game->tap(box->getTextField()));
    ASSERT_TRUE(game->type(words));
    game->step(5);
    shot("1-writing");
    ASSERT_TRUE(game->tap(box->getButton(CEmailBox::kSendTag)));
    ASSERT_TRUE(waitForBox(text("mailfasongjieguo0")));
    shot("2-sent");
    closeBoxes();

    play(b);
    // His welcome mail and hers, both unread.
    ASSERT_TRUE(wait([this] { return unread() == 2; })) << unread();
    shot("3-home-two-new");
    CSocialView* view = openSocial(CSocialView::kMailTab);
    ASSERT_TRUE(wait([&] { return view->getMails().size() == 2 && !busy(); }));
    EXPECT_EQ(view->getMailCounter()->getString(), "2");
    // Two mails are in the list, so hers is picked by the sender's name.
    sEmailListCell* row = mailRow(
        [&](sEmailListCell* r) { return r->getSenderLabel()->getValueLabel()->getString() == a.name; });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getContentLabel()->getString(), words);
    shot("4-mailbox");
    ASSERT_TRUE(game->tap(row->getViewButton()));
    ASSERT_TRUE(wait([box = CEmailBox::getHinstance()] { return box->isRunning(); }));
    // Fetched again because the earlier pointer comes from Alida's turn, and play(b) has ended her
    // client since.
    box = CEmailBox::getHinstance();
    EXPECT_EQ(box->getContent(), words);
    EXPECT_EQ(box->getNameLabel()->getString(), a.name);
    EXPECT_EQ(box->getMode(), CEmailBox::kReadPlayer);
    // A player's mail can be answered but has nothing to take; the welcome mail in the next test
    // shows the opposite pair of buttons.
    EXPECT_TRUE(box->getButton(CEmailBox::kReplyTag)->isVisible());
    EXPECT_FALSE(box->getButton(CEmailBox::kTakeTag)->isVisible());
    EXPECT_EQ(box->getReceiverRoleId(), a.roleId) << "an answer goes back to her";
    // Opening the mail is enough to mark it read. One stays unread: the welcome mail, which he has
    // not opened.
    ASSERT_TRUE(wait([this] { return unread() == 1; })) << "read: " << unread();
    game->step(10);
    shot("5-reading");
    ASSERT_TRUE(game->tap(box->getButton(CEmailBox::kCloseTag)));
    game->step(5);
    EXPECT_FALSE(box->isRunning());
}

TEST_F(SocialE2E, TheWelcomeMailsAttachmentsGoIntoTheBagAndTheMailIsNoLongerNew) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());
    play(b);
    ASSERT_TRUE(wait([this] { return unread() == 1; })) << unread();
    CSocialView* view = openSocial(CSocialView::kMailTab);
    ASSERT_TRUE(wait([&] { return view->getMails().size() == 1 && !busy(); }));
    // A copy, because the mail in the view's list is emptied when the attachments are taken, while
    // the id and the original counts are still needed.
    const Mail welcome = view->getMails().front();
    ASSERT_NE(welcome.mail_type(), kMailTypeNormal);
    // Pieces over the three attachment places, the same unit as bagCount(): counts of 2, 1 and 0
    // must raise the bag by 3.
    const int attached = welcome.count1() + welcome.count2() + welcome.count3();
    ASSERT_GT(attached, 0);
    sEmailListCell* row = mailRow([&](sEmailListCell* r) { return r->m_mailId == welcome.mail_id(); });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getSenderLabel()->getValueLabel()->getString(), text("fasongzhe"));
    shot("1-mailbox");

    ASSERT_TRUE(game->tap(row->getViewButton()));
    CEmailBox* box = CEmailBox::getHinstance();
    ASSERT_TRUE(wait([box] { return box->isRunning(); }));
    // The count falls on opening, before anything is taken, so reading and taking are checked
    // separately.
    ASSERT_TRUE(wait([this] { return unread() == 0 && !busy(); })) << "read: " << unread();
    EXPECT_EQ(box->getMode(), CEmailBox::kReadSystem);
    EXPECT_TRUE(box->getButton(CEmailBox::kTakeTag)->isVisible());
    EXPECT_FALSE(box->getButton(CEmailBox::kReplyTag)->isVisible());
    int shown = 0;
    // One slot for each kind of item, whatever its count: two templates with 5 and 1 pieces show
    // two slots although six pieces are attached.
    for (int i = 0; i < CEmailBox::kSlots; ++i) shown += box->getSlot(i)->isVisible();
    const int templates =
        (welcome.template_id1() > 0) + (welcome.template_id2() > 0) + (welcome.template_id3() > 0);
    EXPECT_EQ(shown, templates);
    game->step(10);
    shot("2-attachments");

    // Read before the tap, since the bag may change as soon as the request is answered.
    const int before = bagCount();
    ASSERT_TRUE(game->tap(box->getButton(CEmailBox::kTakeTag)));
    ASSERT_TRUE(waitForBox(text("huoqufujian0")));
    // Waited for and not just compared, as the result box does not prove that the bag is already
    // up to date.
    EXPECT_TRUE(wait([&] { return bagCount() == before + attached; })) << bagCount() << " from " << before;
    EXPECT_FALSE(box->isRunning());
    shot("3-taken");
    closeBoxes();
    // The mail stays, emptied: opened again it offers nothing more to take.
    ASSERT_TRUE(wait([&] { return view->findMail(welcome.mail_id()) != nullptr; }));
    const Mail* after = view->findMail(welcome.mail_id());
    EXPECT_EQ(after->template_id1() + after->template_id2() + after->template_id3(), 0);
    EXPECT_TRUE(after->is_read());
    row = mailRow([&](sEmailListCell* r) { return r->m_mailId == welcome.mail_id(); });
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(game->tap(row->getViewButton()));
    ASSERT_TRUE(wait([box] { return box->isRunning(); }));
    // The third mode of the box: neither an answer to a player nor something to take.
    EXPECT_EQ(box->getMode(), CEmailBox::kReadOnly);
    EXPECT_FALSE(box->getButton(CEmailBox::kTakeTag)->isVisible());
    EXPECT_EQ(unread(), 0);
}

TEST_F(SocialE2E, TwoPlayersAFewMetresApartSeeEachOtherOnTheRadar) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());
    // Bertil looks first: his position goes to the server with his visit.
    play(b);
    // Only the visit matters here, so the icon is not kept; openRadarFor() itself records a
    // failure if Alida does not show up.
    openRadarFor(a);
    shot("1-his-radar-before");

    play(a);
    nearbyPlayerIcon* icon = openRadarFor(b);
    ASSERT_NE(icon, nullptr);
    shot("2-her-radar");
    ASSERT_NE(nearEntry(b), nullptr);
    const G2CGetNearRoleList_RoleData him = *nearEntry(b);  // a copy: the view goes with this turn
    ASSERT_TRUE(him.has_distance()) << "the server knows both positions";
    // Wide limits around the 50 m or so between the two, so that rounding or the exact distance
    // formula does not decide the test.
    EXPECT_GT(him.distance(), 20);
    EXPECT_LT(him.distance(), 100);
    ASSERT_TRUE(game->tap(icon));
    CLocationPlayerInfo* panel = CChallengeView::getHinstance()->getPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getNameLabel()->getString(), b.name);
    // The label is the whole number followed by the unit from the string table.
    EXPECT_EQ(panel->getDistanceLabel()->getValueLabel()->getString(),
              std::to_string(him.distance()) + text("miyinei"));
    EXPECT_EQ(panel->getBonusLabel()->getValueLabel()->getString(), "25%");
    shot("3-his-panel");
    // Touching the empty radar closes the panel.
    CRadar* radar = CChallengeView::getHinstance()->getRadar();
    // The radar's own origin, turned into the world coordinates that tapAt() is given.
    game->tapAt(radar->convertToWorldSpace(engine::Vec2(0, 0)));
    EXPECT_FALSE(panel->isVisible());

    play(b);
    icon = openRadarFor(a);
    ASSERT_NE(icon, nullptr);
    const G2CGetNearRoleList_RoleData* her = nearEntry(a);
    ASSERT_NE(her, nullptr);
    ASSERT_TRUE(her->has_distance());
    // The distance must be the same seen from either side; his value is the copy kept from Alida's
    // turn.
    EXPECT_EQ(her->distance(), him.distance());
    ASSERT_TRUE(game->tap(icon));
    EXPECT_EQ(CChallengeView::getHinstance()->getPanel()->getNameLabel()->getString(), a.name);
    shot("4-her-panel");
}

TEST_F(SocialE2E, AChallengeIsFoughtToItsSummaryAndTheSummaryEndIsAnswered) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());
    // A seasoned Alida (the speed switch opens at level 10) against a new Bertil: a short battle.
    const std::string id = std::to_string(a.roleId);
    // Runs after the roles exist and before her client starts. The first update lifts the role
    // above the level the speed switch needs, the second strengthens her characters; Bertil's stay
    // as they were.
    sql("UPDATE role SET level=12 WHERE role_id=" + id +
        "; UPDATE character SET level=15 WHERE role_id=" + id + ";");
    play(a);
    nearbyPlayerIcon* icon = openRadarFor(b);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(game->tap(icon));
    shot("1-panel");
    ASSERT_TRUE(game->tap(CChallengeView::getHinstance()->getPanel()->getPkButton()));
    ASSERT_TRUE(wait([] { return running(CFightPrepare::m_this); }));
    EXPECT_TRUE(CFightPrepare::m_this->getRequest().isChallenge());
    EXPECT_EQ(CFightPrepare::m_this->getRequest().opponentRoleId, b.roleId);
    game->step(30);
    shot("2-prepare");
    // Taken before the start button, as the cost is checked against it after the battle.
    const int apBefore = CPlayerDataManager::getHinstance()->getActionPoint();
    ASSERT_TRUE(game->tap(CFightPrepare::m_this->getStartButton()));
    ASSERT_TRUE(wait([] { return runningAs<CFightScene>() != nullptr; }));
    CFightScene* scene = runningAs<CFightScene>();
    // The battle is one request: the scene then replays the answer, so a second send would mean a
    // second challenge.
    EXPECT_EQ(count("send code : 6200901"), 1);
    EXPECT_TRUE(scene->getChallengeUI()->isVisible());
    EXPECT_FALSE(scene->getFightUI()->isVisible());
    game->step(200);
    shot("3-battle");
    // There are two speed buttons, one for each state; touching the normal one must bring up the
    // other.
    ASSERT_TRUE(game->tap(scene->getSpeedButton(false)));
    EXPECT_TRUE(scene->getSpeedButton(true)->isVisible());
    // The replay runs on the game's own clock: no network to wait for, only frames.
    long frames = 0;
    // A battle may last longer than wait() allows, so it has its own limit of 60 * 60 * 10 = 36000
    // frames, ten minutes at 60 frames a second. The counter only serves the line printed below.
    ASSERT_TRUE(game->stepUntil(
        [&] {
            ++frames;
            return scene->isEndShown();
        },
        60 * 60 * 10));
    std::printf("challenge: the battle took %ld frames\n", frames);
    game->step(30);
    shot("4-end");
    EXPECT_EQ(CPlayerDataManager::getHinstance()->getActionPoint(), apBefore - 5) << "a challenge costs 5";

    // The battle scene gives way to the summary here, so `scene` must not be used from this point
    // on.
    ASSERT_TRUE(wait([] { return runningAs<CCountScene>() != nullptr; }));
    CItemCountView* rewards = CItemCountView::getHinstance();
    ASSERT_TRUE(wait([rewards] { return rewards->getOkButton()->isEnable() && !busy(); }));
    game->step(60);
    shot("5-rewards");
    // The shown gold is compared with the stored amount, and the next check rules out that both
    // are merely zero.
    EXPECT_EQ(rewards->row(3)->getString(),
              std::to_string(CPublicDataManager::getHinstance()->m_challengeGold));
    EXPECT_GT(CPublicDataManager::getHinstance()->m_challengeGold, 0);
    EXPECT_EQ(count("send code : 6200602"), 0) << "a challenge has no summary start";
    ASSERT_TRUE(game->tap(rewards->getOkButton()));
    // Waits for the answer first; the send count after it then shows that the tap led to exactly
    // one request.
    ASSERT_TRUE(wait([this] { return count("recv code : 6300603") == 1; }));
    EXPECT_EQ(count("send code : 6200603"), 1);
    ASSERT_TRUE(wait(
        [] { return CExpCountView::m_this != nullptr && CExpCountView::m_this->isRunning() && !busy(); }));
    // 240 frames, four seconds at 60 a second, before the shot and the tap on OK.
    game->step(60 * 4);
    shot("6-characters");
    ASSERT_TRUE(game->tap(CExpCountView::getHinstance()->getOkButton()));
    ASSERT_TRUE(wait([] { return running(CMainScene::m_this); }));
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentIndex(), kChallengeView) << "back where it began";
    // The view entered again: the radar is asked for anew.
    EXPECT_NE(openRadarFor(b), nullptr);
    shot("7-back");

    // The server counted the challenge for both.
    const G2CGetRankingList list = ranking(b, true);
    // Both roles must be listed with one fight, the challenged one as well as the challenger. The
    // list was asked for as Bertil because Alida's game client is still running, and entering as
    // her would end its session.
    int seen = 0;
    for (const G2CGetRankingList_RankingData& d : list.data()) {
        if (d.role_id() != a.roleId && d.role_id() != b.roleId) continue;
        ++seen;
        EXPECT_EQ(d.total_count(), 1) << d.name();
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(SocialE2E, TheRankingListsBothPlayersInTheServersOrder) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());
    {
        // Bertil challenges Alida: their points part.
        e2e::ProtoClient c;
        enterWorld(c, b);
        C2GPVP pvp;
        pvp.set_role_id(a.roleId);
        // The ids 1 to 5 are sent as his team.
        for (int id = 1; id <= 5; ++id) pvp.add_char_id(id);
        c.send(kMsgC2GPVP, pvp);
        G2CPVP fought;
        ASSERT_TRUE(c.expect(kMsgG2CPVP, &fought));
        ASSERT_EQ(fought.result(), 0);
    }
    // Both expected lists are fetched before play(a), since the protocol login as Alida may not
    // overlap with her game client. No fight may come between here and the comparisons, or the
    // lists would be out of date.
    const G2CGetRankingList around = ranking(a, false);
    const G2CGetRankingList top = ranking(a, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(around.data_size(), 2);
    // With equal points the order of the two rows would prove little.
    ASSERT_NE(around.data(0).point(), around.data(1).point());

    play(a);
    open(kChallengeView);
    CChallengeView* challenge = CChallengeView::getHinstance();
    // Her rank and points as the server gave them, to be compared with the challenge view before
    // the ranking is opened.
    int myRank = 0, myPoints = 0;
    for (const G2CGetRankingList_RankingData& d : around.data())
        if (d.role_id() == a.roleId) myRank = d.rank(), myPoints = d.point();
    ASSERT_TRUE(
        wait([&] { return challenge->getRankItem()->getString() == std::to_string(myRank) && !busy(); }));
    EXPECT_EQ(challenge->getPowerItem()->getString(), std::to_string(myPoints));
    ASSERT_TRUE(game->tap(challenge->getRankButton()));
    CRank* rank = CRank::getHinstance();
    ASSERT_TRUE(wait([rank] { return rank->isRunning() && !busy(); }));
    game->step(20);
    shot("1-around-me");

    // The rows are found in no promised order, so they are sorted by height on the screen. The y
    // axis points up, so heights of 300, 420 and 360 become 420, 360, 300: top row first.
    auto shownRows = [this] {
        std::vector<CRankCell*> cells = rows<CRankCell>();
        std::sort(cells.begin(), cells.end(), [](CRankCell* x, CRankCell* y) {
            return x->convertToWorldSpace(engine::Vec2(0, 0)).y >
                   y->convertToWorldSpace(engine::Vec2(0, 0)).y;
        });
        return cells;
    };
    // Compares the shown rows one by one with a server list. The size is asserted first, so the
    // index below stays inside both; a failure there leaves only the lambda, not the test.
    auto expectRows = [&](const G2CGetRankingList& list) {
        const std::vector<CRankCell*> cells = shownRows();
        ASSERT_EQ(static_cast<int>(cells.size()), list.data_size());
        for (int i = 0; i < list.data_size(); ++i) {
            const G2CGetRankingList_RankingData& d = list.data(i);
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(cells[i]->getNameLabel()->getString(), d.name());
            EXPECT_EQ(cells[i]->getRankLabel()->getValueLabel()->getString(), std::to_string(d.rank()));
            EXPECT_EQ(cells[i]->getPowerLabel()->getValueLabel()->getString(), std::to_string(d.point()));
            EXPECT_EQ(cells[i]->getVictoryLabel()->getValueLabel()->getString(),
                      std::to_string(d.win_count()) + "/" + std::to_string(d.total_count()));
            // Her own row shows red.
            EXPECT_EQ(cells[i]->getOwnBackground()->getOpacity(), d.role_id() == a.roleId ? 0 : 255);
            // Slots beyond the team's size must be closed: with three characters, slots 0 to 2 are
            // open and those from 3 on closed.
            for (int k = 0; k < CRankCell::kTeamSlots; ++k)
                EXPECT_EQ(cells[i]->getMember(k)->isClosed(), k >= d.char_template_id_size()) << k;
        }
    };
    expectRows(around);
    ASSERT_TRUE(game->tap(rank->getTopButton()));
    // The count is a total over the client's log, so answers received before this tap are in it.
    // If a step is added above that asks for the ranking once more, the 3 has to grow, or the old
    // rows could be compared with the top list.
    ASSERT_TRUE(wait([this] { return count("recv code : 6300900") >= 3 && !busy(); }));
    game->step(10);
    shot("2-top");
    expectRows(top);
    ASSERT_TRUE(game->tap(rank->getCloseButton()));
    game->step(10);
    EXPECT_FALSE(rank->isRunning());
}

TEST_F(SocialE2E, AReachedAchievementIsClaimedOnceAndItsRewardFillsTheBag) {
    createRoles();
    ASSERT_FALSE(HasFatalFailure());
    play(a);
    open(kAchieveView);
    CAchieveView* view = CAchieveView::getHinstance();
    // A new role leads a full team: "five in the team" is reached.
    constexpr int kFullTeam = 5;
    // Reached and claimed are two separate states: isFinished() must be true while isGet() is
    // still false, otherwise there would be nothing to claim.
    ASSERT_TRUE(wait([&] { return view->isFinished(kFullTeam) && !busy(); }));
    EXPECT_FALSE(view->isGet(kFullTeam));
    // Looks the row up afresh at each use instead of keeping a pointer, so it does not matter
    // whether the table replaces its rows after scrolling or claiming. Null when the row is not
    // among the nodes.
    auto item = [this](int id) -> CAchieveItem* {
        for (CAchieveItem* i : rows<CAchieveItem>())
            if (i->m_achieveId == id) return i;
        return nullptr;
    };
    // Its row is further down the list.
    GUITableView* table = view->getTable();
    // The table is moved by position, which is not the achievement's id, so the position is
    // searched for in the view's entries.
    int index = 0;
    for (std::size_t i = 0; i < view->getEntries().size(); ++i)
        if (view->getEntries()[i].id == kFullTeam) index = static_cast<int>(i);
    // The offset at the start of the list is the base. Adding one cell height for each row above
    // moves the wanted row to where the first one was: for index 4 and cells 100 high, y grows by
    // 400.
    table->scrollToStart();
    const engine::Vec2 start = table->getViewOffset();
    table->setViewOffset(engine::Vec2(start.x, start.y + index * table->getCellSize().height), false);
    game->step(10);
    ASSERT_NE(item(kFullTeam), nullptr);
    EXPECT_EQ(item(kFullTeam)->getState(), CAchieveItem::kClaimable);
    shot("1-reached");

    const sAchieveInfo* info = nullptr;
    for (const sAchieveInfo& e : view->getEntries())
        if (e.id == kFullTeam) info = &e;
    // Points into the view's own entries; the award counts are read through it after the claim.
    ASSERT_NE(info, nullptr);
    const int before = bagCount();
    ASSERT_TRUE(game->tap(item(kFullTeam)->getTouchArea()));
    ASSERT_TRUE(waitForBox(text("lingquchenggong")));
    EXPECT_TRUE(view->isGet(kFullTeam));
    // The three awards are added up in pieces, as bagCount() does, and waited for because the box
    // may appear before the bag is updated.
    EXPECT_TRUE(wait([&] {
        return bagCount() == before + info->Award1_Num + info->Award2_Num + info->Award3_Num;
    })) << bagCount()
        << " from " << before;
    game->step(10);
    shot("2-claimed");
    closeBoxes();
    ASSERT_NE(item(kFullTeam), nullptr);
    EXPECT_EQ(item(kFullTeam)->getState(), CAchieveItem::kClaimed);

    // Once: the row and the claim-all button send nothing more.
    ASSERT_TRUE(game->tap(item(kFullTeam)->getTouchArea()));
    game->step(10);
    // The one send is the claim made above; this tap must not add to it.
    EXPECT_EQ(count("send code : 6201201"), 1);
    ASSERT_TRUE(game->tap(view->getClaimAllButton()));
    game->step(10);
    // Exactly one box, the one saying that nothing is left; the send count below shows that the
    // claim-all button found this out without a request.
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("wujiangli")});
    EXPECT_EQ(count("send code : 6201201"), 1);
    shot("3-nothing-left");
}

}  // namespace
