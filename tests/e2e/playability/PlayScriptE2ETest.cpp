// Input scripts played against the real devserver, as the demo plays them: a drag through the touch
// dispatcher scrolls the navigation bar so a lower entry can be tapped, and the back key reaches the
// hub scene's back-key handling.

#include <gtest/gtest.h>

#include <string>

#include "DevServerTest.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "host/desktop/PaymentNotice.h"
#include "view/SceneBase.h"
#include "view/main/HubTable.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/tujian/TuJian.h"

namespace {

using namespace net_protocol;
using testsupport::ScriptRun;
constexpr long kFrames = 3600;

class PlayScriptE2E : public testsupport::DevServerTest {
protected:
    // A role made beforehand by a protocol client, so the game enters the hub directly.
    void makeRole(std::int64_t member) {
        e2e::ProtoClient c;
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(member);
        msg.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        ASSERT_TRUE(c.expect(kMsgP2CLogin, &answer));
        C2PCreateRole create;
        create.set_name("Dragger");
        create.set_type(kRoleTypeDefMale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        ASSERT_EQ(made.result(), 0);
    }
    void enterHub(std::int64_t member) {
        ASSERT_NO_FATAL_FAILURE(makeRole(member));
        logIn(
            std::to_string(member), [] { return running(CMainScene::m_this); }, kFrames);
        // The first daily entry shows the bonus: claim it so the bar is free.
        claimLoginBonus(kFrames);
    }
};

TEST_F(PlayScriptE2E, ADragScrollsTheBarSoALowerEntryCanBeTapped) {
    ASSERT_NO_FATAL_FAILURE(enterHub(52001));
    // The album's entry lies below the screen until the bar is dragged up.
    game->play("tap-picture tujian.png\nframes 10\n");
    EXPECT_NE(CMainScene::getHinstance()->getCurrentView(), CTuJian::m_this);
    const float offset = CNavBar::getHinstance()->getDistance();
    ScriptRun run = game->play(
        "drag 880 100 880 560 30\n"
        "frames 30\n"
        "tap-picture tujian.png\n"
        "frames 10\n");
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_NE(CNavBar::getHinstance()->getDistance(), offset);
    EXPECT_EQ(CNavBar::getHinstance()->getCurrentSelect(), kTuJianView);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CTuJian::m_this);
    EXPECT_TRUE(game->logContains("Touched:10"));
}

TEST_F(PlayScriptE2E, TheBackKeyReachesTheHubScene) {
    ASSERT_NO_FATAL_FAILURE(enterHub(52002));
    int prompts = 0;
    CSceneBase::BackKeyHooks saved = CSceneBase::backKeyHooks();
    CSceneBase::BackKeyHooks hooks = saved;
    hooks.isWebViewOpen = [] { return false; };
    hooks.showExitPrompt = [&prompts] { ++prompts; };
    CSceneBase::setBackKeyHooks(hooks);
    ScriptRun run = game->play("back\nframes 2\nback\nframes 2\n");
    CSceneBase::setBackKeyHooks(saved);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(prompts, 2);
}

}  // namespace
