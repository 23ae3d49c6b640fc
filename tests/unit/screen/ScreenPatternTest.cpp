// The pieces every screen is built and tested on: frames through the fake server, the request helper's
// busy indicator, registrations checked against the code table, and singletons reset between tests.

#include <gtest/gtest.h>

#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetServer.h"
#include "NP_Client.pb.h"
#include "ScreenFixture.h"
#include "Singleton.h"
#include "engine/base/Ref.h"
#include "uicontroll/GUIMessageBox.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"

namespace {

using testsupport::ScreenTest;

// A screen-like owner of two handlers.
class BuyOwner : public engine::Ref, public CSingleton<BuyOwner> {
public:
    // Both handlers are registered here, so the first getHinstance() is enough to subscribe the
    // owner. Naming a body type as the third template argument gives a handler that takes the
    // decoded message; leaving it out gives one without parameters.
    BuyOwner() {
        auto* reg = CGameMsgHandlerManager::getHinstance();
        reg->Register<BuyOwner, kMsgG2CBuyAP, net_protocol::G2CBuyAP>(this, &BuyOwner::_onBuyActionResult);
        reg->Register<BuyOwner, kMsgG2CEnterWorld>(this, &BuyOwner::_onEnterWorld);
    }
    void _onBuyActionResult(net_protocol::G2CBuyAP& msg) {
        results.push_back(msg.result());
        // Sampled inside the handler because the indicator is already hidden when the test's step
        // returns. Reading m_this instead of calling getHinstance() keeps this look from creating
        // an indicator where no request was made.
        waitingShownInHandler = CWaiting::m_this != nullptr && CWaiting::m_this->isShown();
    }
    void _onEnterWorld() { ++worlds; }
    std::vector<int> results;
    int worlds = 0;
    bool waitingShownInHandler = false;
};

class ScreenPatternTest : public ScreenTest {
protected:
    // Owners have to be created after this has run, from the test bodies, because a registration
    // made on the deleted registry is lost with it.
    void SetUp() override {
        ScreenTest::SetUp();
        // The game's own owners registered at start-up: these tests register their own on a fresh registry.
        delete CGameMsgHandlerManager::m_this;
    }

    // Connected to the game server through the seam, past loading.
    void connectToGame() {
        // A failed ASSERT here leaves this helper only: the test is marked failed, but its body
        // goes on after the call.
        ASSERT_TRUE(finishLoading());
        NetServer::ConnectServer(kGameServerHost, kGameServerPort);
        ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 10));
        client().step(1);
    }
};

TEST_F(ScreenPatternTest, TheGateAnswersTheLoadingScreensConnectionThroughTheSeam) {
    ASSERT_TRUE(finishLoading());
    ASSERT_TRUE(client().stepUntil([&] { return client().logContains("recv code : 5000001"); }, 120));
    // front() below needs an element. Being the first endpoint opened, it belongs to the loading
    // screen, as no test code has called ConnectServer yet.
    ASSERT_FALSE(server().openedEndpoints().empty());
    EXPECT_EQ(server().openedEndpoints().front(), "127.0.0.1:9999");
}

TEST_F(ScreenPatternTest, FramesSentAreDecodedAndRepliesAreDispatched) {
    connectToGame();
    BuyOwner* owner = BuyOwner::getHinstance();
    net_protocol::C2PEnterGame enter;
    enter.set_role_id(77);
    NetServer::Send(kMsgC2PEnterGame, enter);
    // Send also works without a message, for a code that has no body. It goes out second, so it is
    // the frame that sent().back() finds below.
    NetServer::Send(kMsgC2GBuyAP);
    ASSERT_EQ(server().countSent(kMsgC2PEnterGame), 1);
    EXPECT_EQ(server().lastSent<net_protocol::C2PEnterGame>(kMsgC2PEnterGame).role_id(), 77u);
    EXPECT_EQ(server().sent().back().code, kMsgC2GBuyAP);
    EXPECT_EQ(server().sent().back().endpoint, "127.0.0.1:9100");

    net_protocol::G2CBuyAP buy;
    buy.set_result(3);
    buy.set_remain_buy_count(2);
    // Both replies are waiting before the single step, so one step has to deliver the frame with a
    // body and the one without.
    server().reply(kMsgG2CBuyAP, buy);
    server().reply(kMsgG2CEnterWorld);
    client().step(1);
    // Comparing the whole vector checks the decoded value and also that the handler ran exactly
    // once.
    EXPECT_EQ(owner->results, std::vector<int>{3});
    EXPECT_EQ(owner->worlds, 1);
}

TEST_F(ScreenPatternTest, TheBusyIndicatorHidesOnlyAfterTheAwaitedAnswersHandlerReturned) {
    connectToGame();
    BuyOwner* owner = BuyOwner::getHinstance();
    // The first code is the request and the second the answer to wait for. The call shows the
    // indicator and marks the answer's code as pending until that answer has been handled.
    CNetRequest::send(kMsgC2GBuyAP, kMsgG2CBuyAP);
    ASSERT_TRUE(CWaiting::m_this != nullptr && CWaiting::m_this->isShown());
    EXPECT_TRUE(CNetRequest::isPending(kMsgG2CBuyAP));

    server().reply(kMsgG2CEnterWorld);  // not the awaited answer
    client().step(1);
    EXPECT_TRUE(CWaiting::m_this->isShown());

    net_protocol::G2CBuyAP buy;
    buy.set_result(0);
    buy.set_remain_buy_count(2);
    server().reply(kMsgG2CBuyAP, buy);
    client().step(1);
    // The flag starts as false, so true proves two things: the handler ran, and the indicator was
    // still up at that moment. The next check then shows that it was hidden afterwards, within the
    // same step.
    EXPECT_TRUE(owner->waitingShownInHandler);
    EXPECT_FALSE(CWaiting::m_this->isShown());
    // Hiding must cancel the timeout as well, or it would outlive the request it was started for.
    EXPECT_FALSE(CWaiting::m_this->isTimeoutPending());
    EXPECT_FALSE(CNetRequest::isPending(kMsgG2CBuyAP));
}

TEST_F(ScreenPatternTest, AnAnswerToAScreenThatIsGoneDoesNothing) {
    connectToGame();
    BuyOwner::getHinstance();
    CNetRequest::send(kMsgC2GBuyAP, kMsgG2CBuyAP);
    // This drops the only reference, so the owner is destroyed. BuyOwner has no destructor of its
    // own: clearing m_this and removing its registrations, both checked next, must happen without
    // help from the screen class.
    BuyOwner::m_this->release();  // the screen closes before its answer
    ASSERT_EQ(BuyOwner::m_this, nullptr);
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CBuyAP));
    net_protocol::G2CBuyAP buy;
    buy.set_result(1);
    buy.set_remain_buy_count(2);
    server().reply(kMsgG2CBuyAP, buy);
    client().step(2);
    EXPECT_FALSE(CWaiting::m_this->isShown());  // the indicator still goes
    // Dispatching the late answer must not bring the owner back through getHinstance().
    EXPECT_EQ(BuyOwner::m_this, nullptr);
}

TEST_F(ScreenPatternTest, WorkHandedToAfterReplyRunsOnceTheDispatchPassIsOver) {
    connectToGame();
    std::vector<std::string> order;
    struct Owner : engine::Ref, CSingleton<Owner> {
        // A local class cannot use the test's automatic variables, so the vector is reached
        // through this pointer. onWorld() does not check it, so it must be set before the first
        // reply is dispatched.
        std::vector<std::string>* order = nullptr;
        Owner() {
            CGameMsgHandlerManager::getHinstance()->Register<Owner, kMsgG2CEnterWorld>(this, &Owner::onWorld);
        }
        void onWorld() {
            order->push_back("handler");
            // The lambda copies the vector's pointer instead of capturing this, so the deferred
            // work does not depend on the owner still being alive. The vector itself must last
            // until that work has run.
            CNetRequest::afterReply([o = order] { o->push_back("after"); });
        }
    };
    Owner::getHinstance()->order = &order;
    server().reply(kMsgG2CEnterWorld);
    // Two replies in one pass tell "after the pass" from "after each handler". If the work ran
    // after each handler, the order would be handler, after, handler, after.
    server().reply(kMsgG2CEnterWorld);
    client().step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "handler"}));
    // The deferred work of both handlers runs in the following step.
    client().step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "handler", "after", "after"}));
}

TEST_F(ScreenPatternTest, ARegistrationWhoseBodyTypeDoesNotFitTheCodeIsRefusedWithBothNames) {
    struct Wrong : engine::Ref, CSingleton<Wrong> {
        Wrong() {
            auto* reg = CGameMsgHandlerManager::getHinstance();
            // The handler's parameter agrees with the body type named here, so this compiles. Only
            // the comparison with the code table at run time can find that the code carries
            // another message.
            reg->Register<Wrong, kMsgG2CBuyAP, net_protocol::G2CUpdateAP>(this, &Wrong::onAp);
            // The opposite mismatch: a handler without a body for a code that carries one.
            reg->Register<Wrong, kMsgG2CInitData>(this, &Wrong::onNothing);
        }
        void onAp(net_protocol::G2CUpdateAP&) {}
        void onNothing() {}
    };
    Wrong::getHinstance();
    // A refused registration leaves the code without a handler, so no frame can reach a function
    // that expects another type.
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CBuyAP));
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CInitData));
    EXPECT_TRUE(
        client().logContains("Assert failed: handler for code 6300101 takes net_protocol.G2CUpdateAP, "
                             "the code carries net_protocol.G2CBuyAP"));
    EXPECT_TRUE(
        client().logContains("Assert failed: handler for code 6300001 takes no body, "
                             "the code carries net_protocol.G2CInitData"));
}

TEST_F(ScreenPatternTest, ARefusedConnectionAndAPeerCloseReachTheDispatcher) {
    ASSERT_TRUE(finishLoading());
    client().step(5);
    // Switched on only after loading has finished, so that the loading screen's own connection is
    // not refused.
    server().refuseConnections(true);
    NetServer::ConnectServer(kGameServerHost, kGameServerPort);
    client().step(2);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_EQ(client().findAll<GUIMessageBox>().size(), 1u);  // the connect-failed box

    server().refuseConnections(false);
    // A refused attempt must not block the next one: the same host and port have to connect once
    // the server accepts again.
    NetServer::ConnectServer(kGameServerHost, kGameServerPort);
    ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 5));
    server().dropConnection();
    client().step(2);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_EQ(server().endpoint(), "");
}

// Two tests in a row: the second sees none of the first's singletons.
struct Counter : CSingleton<Counter> {
    int value = 0;
};
// Tests A and B have the same body, so the check holds in either order: whichever runs second
// would read 5 if the first one's Counter had survived.
TEST_F(ScreenPatternTest, SingletonsStartFreshInEachTestA) {
    EXPECT_EQ(Counter::getHinstance()->value, 0);
    Counter::getHinstance()->value = 5;
}
TEST_F(ScreenPatternTest, SingletonsStartFreshInEachTestB) {
    EXPECT_EQ(Counter::getHinstance()->value, 0);
    Counter::getHinstance()->value = 5;
}

TEST(SingletonRegistry, ResetReleasesEngineObjectsAndDeletesOthersNewestFirst) {
    // Static because the destructors of local classes cannot use automatic variables of the
    // function. It is cleared first since it keeps its content if the test is repeated in one
    // process.
    static std::vector<std::string> order;
    order.clear();
    struct Plain : CSingleton<Plain> {
        ~Plain() { order.push_back("plain"); }
    };
    struct Node : engine::Ref, CSingleton<Node> {
        ~Node() override { order.push_back("node"); }
    };
    Plain::getHinstance();
    Node* node = Node::getHinstance();
    // The node now has two references, the one from its creation and this one. resetAll() gives up
    // only the first, so the node outlives the reset and "plain" is the only entry recorded.
    node->retain();  // held elsewhere too, as a running scene is
    singleton_detail::resetAll();
    EXPECT_EQ(order, std::vector<std::string>{"plain"});
    EXPECT_EQ(Node::m_this, nullptr);
    // Two nodes exist now: the old one, held only by the extra reference, and the new one in
    // m_this.
    Node* fresh = Node::getHinstance();
    // The old node's destructor runs while m_this points to the new one, so it may clear m_this
    // only if that still points to itself.
    node->release();  // the late holder lets go: the new instance stays registered
    EXPECT_EQ(order, (std::vector<std::string>{"plain", "node"}));
    EXPECT_EQ(Node::m_this, fresh);
    singleton_detail::resetAll();
    EXPECT_EQ(Node::m_this, nullptr);
}

}  // namespace
