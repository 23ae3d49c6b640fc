// The entry against a server that misbehaves: a kick followed at once by the close, an answer that
// does not decode, a body that never comes, and a login answer nobody asked for.

#include <gtest/gtest.h>

#include "EntryScreenTest.h"
#include "protocol/ExternalWriter.h"
#include "data/PlayerDataManager.h"
#include "deployment/Deployment.h"
#include "view/Waiting.h"

namespace {

using entrytest::text;

class EntryFaults : public entrytest::EntryScreenTest {
protected:
    bool onLoginView() {
        return engine::Director::getInstance()->getRunningScene() == CLoginScene::m_this &&
               CLoginScene::m_this != nullptr && CLoginScene::m_this->getCurrentView() == CLoginView::m_this;
    }
    bool busy() { return CWaiting::m_this != nullptr && CWaiting::m_this->isShown(); }
    bool tapOk() {
        std::vector<GUIMessageBox*> boxes = client().findAll<GUIMessageBox>();
        if (boxes.size() != 1) return false;
        const bool tapped = client().tap(boxes.front()->getOkButton());
        client().step(3);
        return tapped;
    }
    // The first frame of a connection from the server, as its writer makes it, with any body bytes.
    static std::string firstFrame(int code, const std::string& body) {
        CExternalWriter writer;
        writer.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
        writer.Write(code, body.data(), body.size());
        return std::string(writer.GetBuffer(), writer.GetSize());
    }
    static net_protocol::P2CKick kick(int type, const std::string& words) {
        net_protocol::P2CKick k;
        k.mutable_notice()->set_type(type);
        k.mutable_notice()->add_text(words);
        return k;
    }
};

// The server refuses the login (maintenance) and closes in the same breath: the refusal shows at once,
// alone, the busy indicator goes, and its OK leaves the login screen ready for another try.
TEST_F(EntryFaults, AKickFollowedByTheCloseShowsTheKickTextAtOnce) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    ASSERT_TRUE(server().reply(kMsgP2CKick, kick(10001, "maintenance")));
    server().dropConnection();
    client().step(3);
    EXPECT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("systemError10001"));
    EXPECT_FALSE(busy());
    client().step(60);
    EXPECT_EQ(boxCount(), 1);  // the close that followed is not a second message
    ASSERT_TRUE(tapOk());
    EXPECT_TRUE(onLoginView());
    EXPECT_FALSE(NetServer::isConnected());
    server().clearSent();
    ASSERT_TRUE(pressStart());
}

// A login answer that does not decode (a role whose bytes end early): the connection is closed as broken and
// the one lost-connection box shows (the busy indicator does not just vanish with no word); its OK leads back
// to the login.
TEST_F(EntryFaults, AnUndecodableLoginAnswerClosesWithTheLostBox) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    ASSERT_TRUE(server().replyBytes(firstFrame(kMsgP2CLogin, std::string("\x0a\x05\xff", 3))));
    client().step(3);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("lianjieshibai"));
    EXPECT_FALSE(busy());
    EXPECT_FALSE(server().hasSent(kMsgC2PEnterGame));
    EXPECT_TRUE(client().logContains("body of code 6100003 does not decode, closing the connection"));
    ASSERT_TRUE(tapOk());
    EXPECT_TRUE(onLoginView());
    EXPECT_EQ(boxCount(), 0);
    server().clearSent();
    ASSERT_TRUE(pressStart());
}

// A header whose body never comes: after the bound the connection closes with the box, instead of the
// busy indicator's two minutes.
TEST_F(EntryFaults, ABodyThatNeverComesClosesAfterTenSeconds) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    net_protocol::P2CLogin login;
    *login.mutable_role() = entrytest::profile(42, "Ann", 3);
    const std::string frame = firstFrame(kMsgP2CLogin, login.SerializeAsString());
    ASSERT_TRUE(server().replyBytes(frame.substr(0, frame.size() - 1)));
    client().step(60 * 9);
    EXPECT_TRUE(NetServer::isConnected());
    EXPECT_EQ(boxCount(), 0);
    client().step(60 * 2);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("lianjieshibai"));
    EXPECT_FALSE(busy());
}

// A login answer that arrives before the login was sent is not taken: the client does not enter as a
// role the account never owned. The answer to the login sent afterwards is.
TEST_F(EntryFaults, ALoginAnswerBeforeTheLoginIsIgnored) {
    ASSERT_TRUE(reachLogin());
    NetServer::ConnectServer(kGameServerHost, kGameServerPort);
    ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 10));
    net_protocol::P2CLogin early;
    *early.mutable_role() = entrytest::profile(666, "Intruder", 1);
    ASSERT_TRUE(server().reply(kMsgP2CLogin, early));
    client().step(5);
    EXPECT_FALSE(server().hasSent(kMsgC2PEnterGame));
    EXPECT_NE(CPlayerDataManager::getHinstance()->getRoleProfile().role_id(), 666u);
    EXPECT_TRUE(onLoginView());

    ASSERT_TRUE(pressStart());
    net_protocol::P2CLogin answer;
    *answer.mutable_role() = entrytest::profile(42, "Ann", 3);
    ASSERT_TRUE(server().reply(kMsgP2CLogin, answer));
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PEnterGame); }, 10));
    EXPECT_EQ(server().lastSent<net_protocol::C2PEnterGame>(kMsgC2PEnterGame).role_id(), 42u);
    // A second answer to the same login moves nothing.
    ASSERT_TRUE(server().reply(kMsgP2CLogin, early));
    client().step(3);
    EXPECT_EQ(server().countSent(kMsgC2PEnterGame), 1);
}

// The entry's own steps are taken once, in order: an enter-world before the enter-game answer, or a
// repeated enter-game answer, sends nothing.
TEST_F(EntryFaults, EntryAnswersOutOfTurnAreIgnored) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    net_protocol::P2CLogin answer;
    *answer.mutable_role() = entrytest::profile(42, "Ann", 3);
    ASSERT_TRUE(server().reply(kMsgP2CLogin, answer));
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PEnterGame); }, 10));
    ASSERT_TRUE(server().reply(kMsgG2CEnterWorld));
    client().step(2);
    EXPECT_FALSE(server().hasSent(kMsgC2GGetAllCharacter));
    ASSERT_TRUE(server().reply(kMsgP2CEnterGame));
    ASSERT_TRUE(server().reply(kMsgP2CEnterGame));
    client().step(2);
    EXPECT_EQ(server().countSent(kMsgC2GEnterWorld), 1);
    ASSERT_TRUE(server().reply(kMsgG2CEnterWorld));
    client().step(2);
    EXPECT_EQ(server().countSent(kMsgC2GGetAllCharacter), 1);
}

}  // namespace
