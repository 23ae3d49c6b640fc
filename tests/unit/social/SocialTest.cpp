// The social, nearby-players, ranking and achievement screens on the fake server: acting on the entry a
// row shows after its list changed, the time left of mail, the radar's placement on a full ring, the busy
// indicator's time-out only while the nearby view is shown, the panel against a shorter list, the action
// points a challenge needs, and the ranking answer beside another awaited request.

#include <climits>

#include "HubFixture.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/achieve/AchieveView.h"
#include "view/challenge/ChallengeView.h"
#include "view/challenge/Rank.h"
#include "view/fight/FightPrepare.h"
#include "view/fight/FightUI.h"
#include "view/main/ActionPurchase.h"
#include "view/social/EmailBox.h"
#include "view/social/SocialUi.h"
#include "view/social/SocialView.h"

using hubtest::HubTest;
using namespace net_protocol;

namespace {

// Builds one unread mail. The sender's role id is derived as 100 + id, so mail 3 comes from role
// 103. A positive attachment fills the first of the three attachment places with a count of 2; the
// other two stay at 0, and the system-mail test relies on that when it expects one visible slot
// and a hidden one beside it.
Mail mail(std::uint64_t id, EMailType type, const std::string& sender, const std::string& content,
          std::int64_t made, int attachment = 0) {
    Mail m;
    m.set_mail_id(id);
    m.set_mail_type(type);
    m.set_sender_role_id(100 + id);
    m.set_sender_name(sender);
    m.set_content(content);
    m.set_make_time(made);
    m.set_template_id1(attachment);
    m.set_count1(attachment > 0 ? 2 : 0);
    m.set_template_id2(0);
    m.set_count2(0);
    m.set_template_id3(0);
    m.set_count3(0);
    m.set_is_read(false);
    return m;
}

// Appends to whichever repeated field it is handed, so the same helper makes friends (buddy_data)
// and open requests (apply_data). The entry that Add() returns belongs to the list and is filled
// in place.
void addBuddy(google::protobuf::RepeatedPtrField<G2CGetBuddyList_Buddy>* list, std::uint64_t id,
              const std::string& name) {
    G2CGetBuddyList_Buddy* b = list->Add();
    b->set_buddy_role_id(id);
    b->set_make_time(0);
    b->set_name(name);
    b->set_type(kRoleTypeDefMale);
    b->set_level(3);
    b->set_buddy_count(1);
    b->set_pvp_total_count(4);
    b->set_pvp_win_count(1);
    b->set_last_login_day(2);
}

// Makes n entries with predictable values: entry i has role id 500 + i, name "Near" + i and 1000 +
// i points. Tests can therefore check an entry by its index alone.
G2CGetNearRoleList nearList(int n) {
    G2CGetNearRoleList list;
    for (int i = 0; i < n; ++i) {
        G2CGetNearRoleList_RoleData* d = list.add_data();
        d->set_role_id(500 + i);
        d->set_name("Near" + std::to_string(i));
        d->set_type(kRoleTypeDefFemale);
        d->set_level(4);
        d->set_point(1000 + i);
        // Only even entries get a distance: 0 has 100, 2 has 300, 4 has 500. Odd ones leave the
        // field unset, which the panel test uses to check the bonus of an entry without a
        // distance.
        if (i % 2 == 0) d->set_distance(100 * (i + 1));
    }
    return list;
}

class SocialTest : public HubTest {
protected:
    // The hub has to be open first, because the switch goes through the main scene. The view is
    // returned after two steps, as a singleton the test does not own.
    CSocialView* openSocial() {
        openHub();
        CMainScene::getHinstance()->switchToView(kSocialView);
        client().step(2);
        return CSocialView::getHinstance();
    }
    CChallengeView* openChallenge() {
        openHub();
        CMainScene::getHinstance()->switchToView(kChallengeView);
        client().step(2);
        return CChallengeView::getHinstance();
    }
    // Finds a row by what it shows, through the predicate, instead of by its place in the table.
    // The first match wins, and nullptr comes back when no row matches, so callers assert on the
    // result before they use it.
    template <class Row>
    static Row* rowShowing(const std::function<bool(Row*)>& pred) {
        for (Row* row : testsupport::findAll<Row>(nullptr, true))
            if (pred(row)) return row;
        return nullptr;
    }
};

TEST(MailTimeLeft, SevenDaysFromTheMakeTimeShownWithoutWrapOrTruncation) {
    const std::int64_t now = 5000000000LL;  // beyond 32 bits: a truncated stamp would be decades off
    // The limit is 604800 seconds, which is 7 * 86400. In the first case 604800 - 3600 seconds
    // have passed, leaving 3600, shown as hours and minutes. For LLONG_MIN a plain now - made
    // would exceed the signed 64-bit range, so the function has to cope with the stamp before it
    // subtracts.
    const struct {
        std::int64_t made;
        std::string shown;
    } cases[] = {
        {now - 604800 + 3600, "1:0"},                    // one hour left
        {now - 3 * 86400, "4" + tableString("tian")},    // made three days ago
        {now - 604800, tableString("yiguoqi")},          // exactly over
        {now - 30 * 86400, tableString("yiguoqi")},      // long expired: no unsigned wrap
        {LLONG_MIN, tableString("yiguoqi")},             // no overflow either
        {now + 86400 * 100, "7" + tableString("tian")},  // stamped ahead of the clock: at most 7 days
    };
    for (const auto& c : cases) EXPECT_EQ(socialui::mailTimeLeft(c.made, now), c.shown) << c.made;
}

// The row widget is kept across a change of the list and then clicked. Its index and its mail id
// are made to disagree, so the request that goes out tells which of the two the view used.
TEST_F(SocialTest, AMailRowActsOnTheMailItShowsNotOnAnIndexOfAnotherList) {
    CSocialView* view = openSocial();
    view->showRecvView();
    const std::int64_t now = socialui::nowSeconds();
    G2CGetAllMail all;
    *all.add_mail() = mail(1, kMailTypeNormal, "Anna", "first", now);
    *all.add_mail() = mail(2, kMailTypeNormal, "Bert", "second", now);
    *all.add_mail() = mail(3, kMailTypeNormal, "Cleo", "third", now);
    deliver(kMsgG2CGetAllMail, all);
    EXPECT_EQ(view->getMailCounter()->getString(), "3");
    // A row made for mail 3 when it was third; the list has changed since: mail 1 went.
    sEmailListCell* stale = rowShowing<sEmailListCell>([](sEmailListCell* r) { return r->m_mailId == 3; });
    ASSERT_NE(stale, nullptr);
    G2CDeleteMail gone;
    gone.set_mail_id(1);
    deliver(kMsgG2CDeleteMail, gone);
    EXPECT_EQ(view->getMails().size(), 2u);
    EXPECT_EQ(view->getMailCounter()->getString(), "2");
    // Forgets what was sent so far, so the checks below see only what the click causes.
    server().clearSent();
    stale->m_index = 0;  // what an index kept across the refresh would name: mail 2
    view->onEmailInfoPageButtonClick(stale->getViewButton());
    client().step(2);
    C2GReadMail read;
    ASSERT_TRUE(server().hasSent(kMsgC2GReadMail));
    read = server().lastSent<decltype(read)>(kMsgC2GReadMail);
    // After mail 1 went, the list is 2, 3 and index 0 would have asked for mail 2. Id 3 here
    // proves that the lookup went by m_mailId; the box's content, checked next, has to come from
    // the same mail.
    EXPECT_EQ(read.mail_id(), 3u);
    EXPECT_EQ(CEmailBox::getHinstance()->getContent(), "third");
    EXPECT_EQ(CEmailBox::getHinstance()->getMode(), CEmailBox::kReadPlayer);
    // A row whose mail is gone does nothing.
    stale->m_mailId = 1;
    server().clearSent();
    view->onEmailInfoPageButtonClick(stale->getDeleteButton());
    client().step(1);
    // Mail 1 left the list with the G2CDeleteMail above, so a lookup by id finds nothing and no
    // request may go out for it.
    EXPECT_FALSE(server().hasSent(kMsgC2GDeleteMail));
}

TEST_F(SocialTest, AFriendRowDeletesTheFriendItShowsAndTheCountersFollowTheList) {
    CSocialView* view = openSocial();
    G2CGetBuddyList list;
    addBuddy(list.mutable_buddy_data(), 11, "Anna");
    addBuddy(list.mutable_buddy_data(), 12, "Bert");
    addBuddy(list.mutable_apply_data(), 13, "Cleo");
    deliver(kMsgG2CGetBuddyList, list);
    EXPECT_EQ(view->getFriendCounter()->getKeyLabel()->getString(), "2");
    EXPECT_EQ(view->getRequestCounter()->getString(), "1");
    sFriendListCell* bert = rowShowing<sFriendListCell>([](sFriendListCell* r) { return r->m_roleId == 12; });
    ASSERT_NE(bert, nullptr);
    // The message is edited and delivered a second time instead of being rebuilt.
    // DeleteSubrange(0, 1) drops one entry from the front, and Cleo's request in apply_data is
    // left as it was.
    list.mutable_buddy_data()->DeleteSubrange(0, 1);  // Anna went: Bert is now first
    deliver(kMsgG2CGetBuddyList, list);
    server().clearSent();
    bert->m_index = 5;  // out of the list altogether
    view->onFriendInfoPageButtonClick(bert->getButton(1));
    client().step(1);
    C2GDeleteBuddy del;
    ASSERT_TRUE(server().hasSent(kMsgC2GDeleteBuddy));
    del = server().lastSent<decltype(del)>(kMsgC2GDeleteBuddy);
    // The list now holds one friend, so index 5 could not have found anybody. Getting 12 means
    // that the button acted on m_roleId.
    EXPECT_EQ(del.buddy_role_id(), 12u);
    // Accepting a request refreshes both counters through the new list.
    G2CDeleteBuddy done;
    done.set_buddy_role_id(12);
    deliver(kMsgG2CDeleteBuddy, done);
    // The answer to the deletion makes the client ask for the whole list again. The record of sent
    // messages was cleared before the click, so this request cannot be the one from opening the
    // view.
    EXPECT_TRUE(server().hasSent(kMsgC2GGetBuddyList));
}

TEST_F(SocialTest, AFillForARowBeyondTheListLeavesTheCellEmpty) {
    CSocialView* view = openSocial();
    view->showRecvView();
    G2CGetAllMail all;
    *all.add_mail() = mail(1, kMailTypeNormal, "Anna", "first", socialui::nowSeconds());
    deliver(kMsgG2CGetAllMail, all);
    GUITableView* table = view->getMailTable();
    // The table's state is set by hand to imitate a fill for row 4 while the list has one mail,
    // whose only valid index is 0.
    table->m_currentIndex = 4;
    // Cleared so that the cell found below must have been set by the fill itself and cannot be
    // left over from an earlier row.
    table->m_currentCell = nullptr;
    view->_onFillEmailCell(table);  // must not read past the one mail
    engine::TableViewCell* cell = table->getCurrentCell();
    ASSERT_NE(cell, nullptr);
    // An empty row is still a real cell, as the table needs one for each row it asks for. What
    // tells it apart is that no child carries kRowWidgetTag.
    EXPECT_EQ(cell->getChildByTag(CSocialView::kRowWidgetTag), nullptr);
}

TEST_F(SocialTest, ASystemMailOffersItsAttachmentsAndSendingNothingSendsNothing) {
    CSocialView* view = openSocial();
    view->showRecvView();
    G2CGetAllMail all;
    *all.add_mail() = mail(7, kMailTypeGuide, "", "", socialui::nowSeconds(), 10001);
    deliver(kMsgG2CGetAllMail, all);
    sEmailListCell* row = rowShowing<sEmailListCell>([](sEmailListCell* r) { return r->m_mailId == 7; });
    ASSERT_NE(row, nullptr);
    view->onEmailInfoPageButtonClick(row->getViewButton());
    client().step(2);
    CEmailBox* box = CEmailBox::getHinstance();
    // The mail's type chooses the mode: kMailTypeGuide opens as kReadSystem, where the
    // kMailTypeNormal mail of the test above opened as kReadPlayer.
    EXPECT_EQ(box->getMode(), CEmailBox::kReadSystem);
    EXPECT_TRUE(box->getButton(CEmailBox::kTakeTag)->isVisible());
    // The mail was made with attachment 10001, which fills its first place only. Slot 0 is
    // therefore visible, and slot 1, whose template id is 0, is hidden.
    EXPECT_TRUE(box->getSlot(0)->isVisible());
    EXPECT_FALSE(box->getSlot(1)->isVisible());
    box->_onButton(box->getButton(CEmailBox::kCloseTag));
    client().step(1);
    // The same box is used again for writing, so it is closed first. No text is entered before the
    // send button is pressed.
    box->openToWrite(42, "Anna");
    client().step(1);
    server().clearSent();
    box->_onButton(box->getButton(CEmailBox::kSendTag));
    client().step(1);
    EXPECT_FALSE(server().hasSent(kMsgC2GSendMail));
    // The box leaves the screen even though there was nothing to send, so an empty message acts
    // like a cancel.
    EXPECT_EQ(box->getParent(), nullptr);
}

TEST_F(SocialTest, ARadarRingWithNoFreePlaceTakesTheLastTryInsteadOfLoopingForEver) {
    // The source is static and shared by all radars, and it must be in place before the list is
    // delivered, since the heads are placed then. With a fixed angle, heads on the same ring all
    // want the same spot.
    CRadar::setRandomSource([] { return 90L; });  // the same angle every time: only one place exists
    CChallengeView* view = openChallenge();
    deliver(kMsgG2CGetNearRoleList, nearList(7));
    CRadar* radar = view->getRadar();
    EXPECT_EQ(radar->getIcons().size(), 7u);
    // The count belongs to the last head placed. Entry 6 shares its ring with entries 0 and 3, so
    // each try collides and the limit is used up.
    EXPECT_EQ(radar->lastPlacementTries(), CRadar::kMaxPlacementTries);
    EXPECT_TRUE(client().logContains("radar: no free place on ring"));
    // Takes the fixed source out again so that later tests do not inherit it. The checks before it
    // are EXPECTs, so a failed one does not skip this line.
    CRadar::setRandomSource(nullptr);
    // Entries 0, 3, 6 on ring 1, 1 and 4 on ring 2, 2 and 5 on ring 3.
    const engine::Vec2 centre(360, 360);
    // The ring follows from i % 3 and its radius is 80 units per ring: entry 4 gives 4 % 3 + 1 =
    // 2, so 160 from the centre. The heads keep their ring even when they overlap.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(radar->getIcons()[i]->getPosition().distance(centre), 80.f * (i % 3 + 1), 0.5f) << i;
}

TEST_F(SocialTest, TheHeadsShowOnTheRadarAboveItsInvisibleTouchArea) {
    CChallengeView* view = openChallenge();
    deliver(kMsgG2CGetNearRoleList, nearList(3));
    CRadar* radar = view->getRadar();
    EXPECT_EQ(radar->getBackground()->getDisplayedOpacity(), 0);
    ASSERT_EQ(radar->getIcons().size(), 3u);
    // The touch area has opacity 0. Heads that took over that value from it would be invisible
    // too, so the displayed opacity is checked, not the one set on the icon.
    for (engine::Node* icon : radar->getIcons())
        EXPECT_EQ(icon->getDisplayedOpacity(), 255) << icon->getTag();
}

TEST_F(SocialTest, TheLocationTimeOutAsksForTheNearbyListOnlyWhileTheViewIsShown) {
    // Must come before the view opens: without a location from the host, the view stays waiting
    // and its time-out callback remains installed.
    client().host().setLocationAvailable(false);
    CChallengeView* view = openChallenge();
    CWaiting* waiting = CWaiting::getHinstance();
    ASSERT_NE(waiting->getTimeoutCallback(), nullptr);
    EXPECT_TRUE(view->isWaitingForLocation());
    CMainScene::getHinstance()->switchToView(kHomeView);
    client().step(2);
    EXPECT_EQ(waiting->getTimeoutCallback(), nullptr) << "left: the time-out is another screen's again";
    // A later request's expiry elsewhere sends nothing for the nearby view.
    server().clearSent();
    CNetRequest::send(kMsgC2GGetAllMail, kMsgG2CGetAllMail);
    // The expiry is triggered by hand instead of stepping through the real waiting time.
    waiting->onTimeout(0);
    client().step(3);
    EXPECT_FALSE(server().hasSent(kMsgC2GGetNearRoleList));
    // Shown again: the expiry asks without a position, once.
    CMainScene::getHinstance()->switchToView(kChallengeView);
    client().step(2);
    server().clearSent();
    waiting->onTimeout(0);
    client().step(3);
    EXPECT_TRUE(server().hasSent(kMsgC2GGetNearRoleList));
    // There is no position to report, so the client goes straight to the list request. The
    // indicator stays up afterwards because the answer to that request is now awaited.
    EXPECT_FALSE(server().hasSent(kMsgC2GLocation));
    EXPECT_TRUE(waiting->isShown());
}

TEST_F(SocialTest, ThePanelActsOnNothingWhenTheListShrankUnderIt) {
    CChallengeView* view = openChallenge();
    deliver(kMsgG2CGetNearRoleList, nearList(5));
    view->onPlayerClick(view->getRadar()->getIcons()[4]);
    // The panel remembers its entry by index, in its tag. That is why a shorter list delivered
    // later can leave it pointing past the end.
    EXPECT_EQ(view->getPanel()->getTag(), 4);
    EXPECT_EQ(view->getPanel()->getNameLabel()->getString(), "Near4");
    // Entry 4 lies at a distance of 100 * (4 + 1) = 500, which gives 10%.
    EXPECT_EQ(view->getPanel()->getBonusLabel()->getValueLabel()->getString(), "10%");
    // Two entries remain, 0 and 1, while the panel still carries 4. Both buttons have to check the
    // index against the new list before they use it.
    deliver(kMsgG2CGetNearRoleList, nearList(2));
    server().clearSent();
    view->onAddFriend(nullptr);
    view->onSendEmail(nullptr);
    client().step(1);
    EXPECT_FALSE(server().hasSent(kMsgC2GApplyBuddy));
    EXPECT_EQ(CSingleton<CEmailBox>::m_this->getParent(), nullptr);
    // A distance-less entry: beyond 1000 metres, no bonus.
    view->onPlayerClick(view->getRadar()->getIcons()[1]);
    EXPECT_EQ(view->getPanel()->getBonusLabel()->getValueLabel()->getString(), "0%");
}

TEST_F(SocialTest, AChallengeNeedsMoreThanFiveActionPoints) {
    const struct {
        int ap, buff;
        // The first two cases add up to 5 and are refused, the last two add up to 6 and pass.
        // Points and buff count together, and neither has to reach the limit alone.
        bool prepares;
    } cases[] = {{5, 0, false}, {3, 2, false}, {6, 0, true}, {0, 6, true}};
    for (const auto& c : cases) {
        PlayerDataTestAccess::actionPoint(data) = c.ap;
        PlayerDataTestAccess::actionPointBuff(data) = c.buff;
        CChallengeView* view = openChallenge();
        deliver(kMsgG2CGetNearRoleList, nearList(1));
        view->onPlayerClick(view->getRadar()->getIcons()[0]);
        view->onPkWithPlayer(nullptr);
        client().step(3);
        const bool prepared = engine::Director::getInstance()->getRunningScene() == CFightPrepare::m_this;
        EXPECT_EQ(prepared, c.prepares) << c.ap << "+" << c.buff;
        // The purchase prompt has to appear exactly when the fight is not prepared. Its singleton
        // may not exist yet, so the pointer is tested before its parent.
        EXPECT_EQ(
            CSingleton<CActionPurchase>::m_this != nullptr && CActionPurchase::m_this->getParent() != nullptr,
            !c.prepares);
        if (prepared) {
            EXPECT_TRUE(CFightPrepare::m_this->getRequest().isChallenge());
            EXPECT_EQ(CFightPrepare::m_this->getRequest().opponentRoleId, 500u);
            // Goes back to the scene below the preparation, so that the next case starts from the
            // main scene. The other branch hides the purchase prompt, which would otherwise still
            // count in the next case.
            engine::Director::getInstance()->popScene();
            client().step(2);
        } else if (CActionPurchase::m_this != nullptr) {
            CActionPurchase::m_this->hide();
        }
    }
}

TEST_F(SocialTest, TheRankingAnswerLeavesTheIndicatorOfAnotherAwaitedRequest) {
    openHub();
    CRank::getHinstance();
    client().step(1);
    CNetRequest::send(kMsgC2GGetAllMail, kMsgG2CGetAllMail);
    C2GGetRankingList top;
    top.set_top(true);
    // Two requests are now awaited at once. The indicator may go only when both are answered,
    // whatever the order of the answers.
    CNetRequest::send(kMsgC2GGetRankingList, top, kMsgG2CGetRankingList);
    G2CGetRankingList list;
    G2CGetRankingList_RankingData* me = list.add_data();
    me->set_role_id(7);
    me->set_name("Tester");
    me->set_level(3);
    me->set_total_count(4);
    me->set_win_count(2);
    me->set_point(1040);
    me->set_rank(3);
    me->add_char_template_id(1);
    me->add_char_template_id(6);
    deliver(kMsgG2CGetRankingList, list);
    EXPECT_TRUE(CWaiting::getHinstance()->isShown()) << "the mail list is still awaited";
    EXPECT_TRUE(CNetRequest::isPending(kMsgG2CGetAllMail));
    // An empty mail list is a complete answer too: it ends the last pending request, and the
    // indicator closes.
    deliver(kMsgG2CGetAllMail, G2CGetAllMail());
    EXPECT_FALSE(CWaiting::getHinstance()->isShown());
    // The own place reaches the nearby players' view; two team icons and three empty frames.
    CChallengeView* view = CChallengeView::getHinstance();
    CMainScene::getHinstance()->switchToView(kChallengeView);
    client().step(2);
    EXPECT_EQ(view->getRankItem()->getString(), "3");
    EXPECT_EQ(view->getPowerItem()->getString(), "1040");
}

TEST_F(SocialTest, ClaimingAllWithNothingLeftSendsNothingAndANewAchievementMarksTheHomeOnlyElsewhere) {
    openHub();
    CAchieveView* view = CAchieveView::getHinstance();
    G2CGetAchievement all;
    Achievement* a = all.add_achievement();
    a->set_achievement_id(1);
    // The only achievement is already received, so there is nothing to claim and the view answers
    // with a message box instead of a request.
    a->set_received(true);
    deliver(kMsgG2CGetAchievement, all);
    server().clearSent();
    view->_onClaimAll(nullptr);
    client().step(2);
    EXPECT_FALSE(server().hasSent(kMsgC2GGetAchievementBonus));
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("wujiangli")});
    // Closes the open boxes so that they do not lie over the screens used in the rest of the test.
    for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true))
        client().tap(box->getOkButton());
    client().step(2);
    Achievement reached;
    reached.set_achievement_id(2);
    reached.set_received(false);
    deliver(kMsgG2CAchievementReached, reached);
    EXPECT_TRUE(CHomeView::getHinstance()->getGiftBox()->isVisible()) << "not shown: the home marks it";
    CMainScene::getHinstance()->switchToView(kAchieveView);
    client().step(2);
    // Entering the achievement view takes the marker off the home, although achievement 2 has not
    // been claimed yet.
    EXPECT_FALSE(CHomeView::getHinstance()->getGiftBox()->isVisible());
    reached.set_achievement_id(3);
    deliver(kMsgG2CAchievementReached, reached);
    EXPECT_FALSE(CHomeView::getHinstance()->getGiftBox()->isVisible()) << "shown: no marker";
    server().clearSent();
    view->_onClaimAll(nullptr);
    client().step(1);
    C2GGetAchievementBonus claim;
    ASSERT_TRUE(server().hasSent(kMsgC2GGetAchievementBonus));
    claim = server().lastSent<decltype(claim)>(kMsgC2GGetAchievementBonus);
    // Achievement 1 was received before and is left out. The two reached since go out in one
    // request, in the order in which they arrived.
    ASSERT_EQ(claim.achievement_id_size(), 2);
    EXPECT_EQ(claim.achievement_id(0), 2);
    EXPECT_EQ(claim.achievement_id(1), 3);
}

}  // namespace
