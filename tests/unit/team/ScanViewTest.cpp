// The scan: the start button and the count, the host's hand-back (from another thread) to one request,
// the code's length, the scan item, and the gain waiting for its character record.

#include <thread>

#include "TeamFixture.h"
#include "host/bridge/NativeCallbacks.h"
#include "uicontroll/GUILabelFont.h"
#include "view/scan/ScanGetRoleShow.h"
#include "view/scan/ScanView.h"
#include "view/strengthen/ComposeView.h"
#include "view/strengthen/StrengthenView.h"

using teamtest::character;
using teamtest::equip;
using teamtest::item;
using teamtest::team;
using teamtest::TeamTest;
using namespace net_protocol;

namespace {
// The host hands the code back from a thread of its own.
void handBack(const std::string& code) {
    // The join means the call has returned before the test goes on, so the code is already handed
    // over when the next client step runs.
    std::thread host([code] { Java_com_varnok_qdz_TestGame_onScanEnd(nullptr, nullptr, code); });
    host.join();
}

// The character id stays unset unless it is positive, so answer(2, 4) names no character while
// answer(0, 2, 40) announces character 40.
G2CScanCharacter answer(int result, int remain, int characterId = 0) {
    G2CScanCharacter a;
    a.set_result(result);
    a.set_remain_scan_count(remain);
    if (characterId > 0) a.set_character_id(characterId);
    return a;
}
}  // namespace

TEST_F(TeamTest, TheStartButtonReachesTheHostOnlyWithScansLeft) {
    struct Case {
        int remain;
        const char* shown;
        bool opens;
    };
    // A negative count from the server is none left too (the host last: its log line stays).
    const Case cases[] = {{0, "0", false}, {-4, "0", false}, {3, "3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remain);
        data->setRemainScanCount(c.remain);
        // Going home first makes the scan view open anew in each round, after the count was set,
        // so its label has to show this round's number.
        open(kHomeView);
        open(kScanView);
        CScanView* view = CScanView::getHinstance();
        EXPECT_EQ(view->getCountLabel()->getString(), c.shown + text("ci"));
        view->starScan(view->getStartButton());
        client().step(2);
        EXPECT_EQ(client().logContains("host: scanner opened"), c.opens);
        EXPECT_EQ(boxShown("saomiaoresult0"), !c.opens);
        // A box left open would still be found by boxShown in the next round.
        for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true)) box->hide();
        client().step(1);
    }
}

// Both hand-backs are joined before a client step runs, so the second code replaces the first
// while it is still waiting.
TEST_F(TeamTest, TwoHandBacksBeforeTheNextFrameSendOneRequestWithTheLaterCode) {
    open(kScanView);
    handBack("FIRST-CODE");
    handBack("SECOND-CODE");
    client().step(3);
    ASSERT_EQ(server().countSent(kMsgC2GScanCharacter), 1);
    const auto sent = server().lastSent<C2GScanCharacter>(kMsgC2GScanCharacter);
    EXPECT_EQ(sent.code(), "SECOND-CODE");
    // With no scan item chosen the field must be absent, not merely zero.
    EXPECT_FALSE(sent.has_item_template_id());
    // Further frames without a new hand-back must send nothing: a code is used up by its one
    // request.
    client().step(3);
    EXPECT_EQ(server().countSent(kMsgC2GScanCharacter), 1);
}

// Both limits are inclusive: 4 and 512 bytes are sent, 3 and 513 are refused. An empty code also
// gets the message instead of being dropped silently.
TEST_F(TeamTest, ACodeOutsideFourTo512BytesIsRefusedWithAMessage) {
    open(kScanView);
    struct Case {
        std::size_t bytes;
        bool sent;
    };
    const Case cases[] = {{0, false}, {3, false}, {4, true}, {512, true}, {513, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Without this, a request from an earlier round would satisfy hasSent for a refused
        // length.
        server().clearSent();
        handBack(std::string(c.bytes, 'x'));
        client().step(3);
        EXPECT_EQ(server().hasSent(kMsgC2GScanCharacter), c.sent);
        EXPECT_EQ(boxShown("saomiaoCodeInvalid"), !c.sent);
        for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true)) box->hide();
        // Each request gets its answer, so the next round does not start with a scan still
        // outstanding.
        if (c.sent) deliver(kMsgG2CScanCharacter, answer(2, 4));
        client().step(1);
    }
}

TEST_F(TeamTest, TheScanItemGoesWithOneScanAndNotPastTheView) {
    const int scanItem = 30008;
    ASSERT_NE(CItemConfig::getHinstance()->getItemInfoByTemplateId(scanItem), nullptr);
    // The item is chosen before the view opens, and opening must keep it and show its caption and
    // name.
    CScanView::getHinstance()->setUsingItemId(scanItem);
    open(kScanView);
    CScanView* view = CScanView::getHinstance();
    EXPECT_TRUE(view->getItemCaption()->isVisible());
    EXPECT_FALSE(view->getItemLabel()->getString().empty());
    handBack("CODE-ONE");
    client().step(3);
    EXPECT_EQ(server().lastSent<C2GScanCharacter>(kMsgC2GScanCharacter).item_template_id(), scanItem);
    // Refused: the item stays chosen.
    deliver(kMsgG2CScanCharacter, answer(1, 4));
    // Result 1 updates the count but does not use up the item, so the player's choice survives a
    // failed scan.
    EXPECT_EQ(view->getUsingItemId(), scanItem);
    // Leaving the view lets go of it.
    open(kHomeView);
    open(kScanView);
    EXPECT_FALSE(view->getItemCaption()->isVisible());
    // The first request carried the item, so it is cleared away to leave only the second one for
    // lastSent to read.
    server().clearSent();
    handBack("CODE-TWO");
    client().step(3);
    EXPECT_FALSE(server().lastSent<C2GScanCharacter>(kMsgC2GScanCharacter).has_item_template_id());
}

// The answer and the character record are separate messages. The view holds the gain as pending
// until the record with the announced id is there, and gives up after a fixed wait.
TEST_F(TeamTest, TheGainWaitsForItsCharacterRecord) {
    open(kScanView);
    CScanView* view = CScanView::getHinstance();
    handBack("SOME-CODE");
    client().step(3);
    // The answer ahead of the record: nothing unknown is claimed, the count follows the answer.
    deliver(kMsgG2CScanCharacter, answer(0, 2, 40));
    EXPECT_TRUE(view->isPresentPending());
    EXPECT_EQ(view->getCountLabel()->getString(), "2" + text("ci"));
    EXPECT_FALSE(boxShown("peizhibucunzai"));
    EXPECT_EQ(client().find<CScanGetRoleShow>(), nullptr);
    deliver(kMsgG2CCharacter, character(40, 8, 1));
    // The pending gain is picked up in the frames after the record arrives, so the show is looked
    // for only after stepping.
    client().step(2);
    CScanGetRoleShow* show = client().find<CScanGetRoleShow>();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->getRoleId(), 40);
    EXPECT_EQ(show->getTemplateId(), 8);
    EXPECT_EQ(show->getNameLabel()->getString(),
              CRoleConfig::getHinstance()->getRoleConfigById(8)->Character_Name_Name);
    // Closing the first gain matters for the second half: the final search for a CScanGetRoleShow
    // must not find this one.
    ASSERT_TRUE(client().tap(show->getOkButton()));
    client().step(2);

    // A record that never comes: after the wait, the "no such companion" box.
    handBack("OTHER-CODE");
    client().step(3);
    deliver(kMsgG2CScanCharacter, answer(0, 1, 41));
    // The wait is turned into frames at 60 a second, with ten frames more so that the limit is
    // surely passed.
    client().step(static_cast<long>(CScanView::kCharacterWaitSeconds * 60) + 10);
    EXPECT_FALSE(view->isPresentPending());
    EXPECT_TRUE(boxShown("peizhibucunzai"));
    EXPECT_EQ(client().find<CScanGetRoleShow>(), nullptr);
}

TEST_F(TeamTest, ComposingTheGainOpensTheCompositionPageWithIt) {
    PlayerDataTestAccess::characters(data).push_back(character(40, 8, 1));
    open(kScanView);
    CScanGetRoleShow* show = CScanGetRoleShow::getHinstance();
    // The role id is the character's own id, matching the record added above; the template id
    // picks its configuration. Composition must receive the first, 40, and not 8.
    show->setRoleId(40);
    show->setTemplateId(8);
    show->show();
    client().step(1);
    ASSERT_TRUE(client().tap(show->getComposeButton()));
    client().step(2);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CStrengthenView::m_this);
    EXPECT_EQ(CComposeView::getHinstance()->getMainId(), 40);
}
