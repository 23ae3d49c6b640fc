// The connection over real loopback sockets: connect, send, receive, dispatch, and every way the
// connection ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "NP_Client.pb.h"
#include "NetFixture.h"
#include "engine/base/CallFunc.h"
#include "engine/platform/Clock.h"

using nettest::LoopbackPeer;

namespace {

// Records what reaches it; an optional action runs inside the first handler call.
class Recorder {
public:
    Recorder() {
        auto* reg = CGameMsgHandlerManager::getHinstance();
        reg->Register<Recorder, kMsgP2CLogin, net_protocol::P2CLogin>(this, &Recorder::onLogin);
        reg->Register<Recorder, kMsgP2CEnterGame>(this, &Recorder::onEnterGame);
        reg->Register<Recorder, kMsgG2CEnterWorld>(this, &Recorder::onEnterWorld);
        reg->Register<Recorder, kMsgG2CUpdateItem, net_protocol::G2CUpdateItem>(this,
                                                                                &Recorder::onUpdateItem);
    }
    ~Recorder() { CGameMsgHandlerManager::getHinstance()->UnregisterOwner(this); }

    void onLogin(net_protocol::P2CLogin& m) {
        got.push_back("login:" + (m.has_role() ? m.role().name() : std::string("-")));
        runAction();
    }
    void onEnterGame() {
        got.push_back("enter-game");
        runAction();
    }
    void onEnterWorld() {
        got.push_back("enter-world");
        runAction();
    }
    void onUpdateItem(net_protocol::G2CUpdateItem& m) {
        got.push_back("item:" + std::to_string(m.count()));
        runAction();
    }

    std::vector<std::string> got;
    std::function<void()> action;

private:
    void runAction() {
        if (action) {
            auto a = action;
            action = nullptr;
            a();
        }
    }
};

class Connection : public nettest::NetFixture {
protected:
    // Connects to `peer`, accepts, and steps until the connect callback ran.
    void connectTo(LoopbackPeer& peer) {
        const int before = m_connectCalls;
        ASSERT_TRUE(NetServer::ConnectServer("127.0.0.1", peer.port()));
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(stepUntil([&] { return m_connectCalls > before; }));
        ASSERT_TRUE(NetServer::isConnected());
        ASSERT_TRUE(CMessageDispatch::getHinstance()->isRunning());
    }

    void SetUp() override {
        NetFixture::SetUp();
        auto* call = engine::CallFunc::create([this] { ++m_connectCalls; });
        CMessageDispatch::getHinstance()->setConnectCall(call);
    }

    int m_connectCalls = 0;
};

net_protocol::P2CLogin loginWithRole(const std::string& name) {
    net_protocol::P2CLogin m;
    auto* r = m.mutable_role();
    r->set_role_id(99);
    r->set_name(name);
    r->set_type(net_protocol::kRoleTypeDefFemale);
    return m;
}

TEST_F(Connection, SendReceiveAndDispatchInOrderInOnePass) {
    LoopbackPeer peer;
    Recorder rec;
    NetServer::Send(kMsgC2GGetQuest);  // before the connection: dropped, not queued
    connectTo(peer);

    net_protocol::C2PLoginVostrik login;
    login.set_member_id(123456789);
    login.set_token("tok");
    NetServer::Send(kMsgC2PLoginVostrik, login);
    NetServer::Send(kMsgC2GEnterWorld);
    int code = 0;
    std::string body;
    ASSERT_TRUE(peer.readFrame(&code, &body));
    EXPECT_EQ(code, kMsgC2PLoginVostrik);
    net_protocol::C2PLoginVostrik back;
    ASSERT_TRUE(back.ParseFromString(body));
    EXPECT_EQ(back.member_id(), 123456789);
    EXPECT_EQ(back.token(), "tok");
    ASSERT_TRUE(peer.readFrame(&code, &body));
    EXPECT_EQ(code, kMsgC2GEnterWorld);
    EXPECT_TRUE(body.empty());

    // One frame after the other: each advances the writer's serial, and the operands of + have no order.
    std::string burst = peer.frameMsg(kMsgP2CLogin, loginWithRole("Ann"));
    burst += peer.frame(kMsgP2CEnterGame);
    burst += peer.frame(kMsgG2CEnterWorld);
    ASSERT_TRUE(peer.sendRaw(burst));
    ASSERT_TRUE(waitForBuffered(burst.size()));
    step();
    EXPECT_EQ(rec.got, (std::vector<std::string>{"login:Ann", "enter-game", "enter-world"}));
    EXPECT_EQ(NetServer::bufferedBytes(), 0u);
    EXPECT_TRUE(m_boxes.empty());
}

// A frame split across receives (inside the header, then inside the body) arrives whole.
TEST_F(Connection, FrameInPiecesAcrossReceives) {
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    net_protocol::G2CUpdateItem item;
    item.set_item_id(5);
    item.set_count(7);
    const std::string f = peer.frameMsg(kMsgG2CUpdateItem, item);
    ASSERT_TRUE(peer.sendRaw(f.substr(0, 3)));
    ASSERT_TRUE(waitForBuffered(3));
    step();
    EXPECT_EQ(NetServer::bufferedBytes(), 3u);  // a cut header consumes nothing
    ASSERT_TRUE(peer.sendRaw(f.substr(3, f.size() - 4)));
    ASSERT_TRUE(waitForBuffered(f.size() - 1));
    step();
    EXPECT_TRUE(rec.got.empty());
    ASSERT_TRUE(peer.sendRaw(f.substr(f.size() - 1)));
    ASSERT_TRUE(stepUntil([&] { return rec.got.size() == 1; }));
    EXPECT_EQ(rec.got[0], "item:7");
}

// Closing from a handler (as the server-list handler does) ends the pass without a deadlock and
// without delivering anything further; the box follows only when the close was not expected.
class CloseFromHandler : public Connection, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseFromHandler, EndsThePassAndStopsTheDispatcher) {
    m_expectDisconnect = GetParam();
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    rec.action = [] { NetServer::Close(); };
    // One frame after the other: each advances the writer's serial, and the operands of + have no order.
    std::string burst = peer.frameMsg(kMsgP2CLogin, loginWithRole("Bo"));
    burst += peer.frame(kMsgP2CEnterGame);
    burst += peer.frame(kMsgG2CEnterWorld);
    ASSERT_TRUE(peer.sendRaw(burst));
    ASSERT_TRUE(waitForBuffered(burst.size()));
    step();
    EXPECT_EQ(rec.got, std::vector<std::string>{"login:Bo"});
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_FALSE(CMessageDispatch::getHinstance()->isRunning());
    EXPECT_EQ(m_guideDestroyed, 1);
    // Reader reset right after the pass: the unread frames are gone.
    EXPECT_EQ(NetServer::bufferedBytes(), 0u);
    EXPECT_TRUE(peer.waitForClientClose());
    step(5);
    EXPECT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(m_boxes.size(), GetParam() ? 0u : 1u);
    if (!GetParam()) EXPECT_EQ(m_boxes[0], ENetMessageBox::kConnectionLost);
}

INSTANTIATE_TEST_SUITE_P(ExpectedOrNot, CloseFromHandler, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Expected" : "Unexpected";
                         });

TEST_F(Connection, NextConnectionStartsWithFreshFrameState) {
    LoopbackPeer first;
    Recorder rec;
    m_expectDisconnect = true;
    connectTo(first);
    NetServer::Send(kMsgC2GGetQuest);
    int code = 0;
    std::string body;
    ASSERT_TRUE(first.readFrame(&code, &body));
    ASSERT_TRUE(first.sendRaw(first.frame(kMsgG2CEnterWorld)));
    ASSERT_TRUE(stepUntil([&] { return rec.got.size() == 1; }));
    NetServer::Close();

    // The second server starts its writer and reader afresh, as the client must.
    LoopbackPeer second;
    connectTo(second);
    NetServer::Send(kMsgC2GGetAllItem);
    ASSERT_TRUE(second.readFrame(&code, &body));
    EXPECT_EQ(code, kMsgC2GGetAllItem);
    ASSERT_TRUE(second.sendRaw(second.frame(kMsgP2CEnterGame)));
    ASSERT_TRUE(stepUntil([&] { return rec.got.size() == 2; }));
    EXPECT_EQ(rec.got[1], "enter-game");
    EXPECT_TRUE(m_boxes.empty());
}

// Connecting anew while connected ends the old connection first: nothing of it is delivered later.
TEST_F(Connection, ConnectWhileConnectedReplacesTheConnection) {
    LoopbackPeer first, second;
    Recorder rec;
    m_expectDisconnect = true;
    connectTo(first);
    connectTo(second);
    EXPECT_TRUE(first.waitForClientClose());
    first.sendRaw(first.frame(kMsgP2CEnterGame));  // too late: that connection is gone
    ASSERT_TRUE(second.sendRaw(second.frame(kMsgG2CEnterWorld)));
    ASSERT_TRUE(stepUntil([&] { return !rec.got.empty(); }));
    step(3);
    EXPECT_EQ(rec.got, std::vector<std::string>{"enter-world"});
}

TEST_F(Connection, RefusedConnectShowsOneBoxAndHidesTheBusyIndicator) {
    LoopbackPeer::RefusingPort refusing;
    ASSERT_TRUE(NetServer::ConnectServer("127.0.0.1", refusing.port()));
    ASSERT_TRUE(stepUntil([&] { return !m_boxes.empty(); }));
    step(5);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], ENetMessageBox::kConnectFailed);
    EXPECT_EQ(m_hideWaiting, 1);
    EXPECT_TRUE(logged("connect faild"));
    EXPECT_EQ(m_connectCalls, 0);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_FALSE(CMessageDispatch::getHinstance()->isRunning());
    NetServer::Send(kMsgC2GGetQuest);  // dropped quietly
}

TEST_F(Connection, BadAddressFailsLikeARefusal) {
    ASSERT_TRUE(NetServer::ConnectServer("not-an-address", 9999));
    ASSERT_TRUE(stepUntil([&] { return !m_boxes.empty(); }));
    EXPECT_EQ(m_boxes[0], ENetMessageBox::kConnectFailed);
}

// The server goes away in the middle of a frame: the receive thread ends the connection, the
// partial frame is never delivered, and exactly one lost-connection box leads to the log-off.
TEST_F(Connection, ServerClosingMidFrameShowsOneBoxThenLogsOff) {
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    const std::string f = peer.frameMsg(kMsgP2CLogin, loginWithRole("Cy"));
    ASSERT_TRUE(peer.sendRaw(f.substr(0, f.size() / 2)));
    ASSERT_TRUE(waitForBuffered(f.size() / 2));
    peer.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !m_boxes.empty(); }));
    step(10);
    EXPECT_TRUE(rec.got.empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], ENetMessageBox::kConnectionLost);
    EXPECT_FALSE(NetServer::isConnected());
    // The receive thread logs its end after it has closed the connection.
    EXPECT_TRUE(stepUntil([&] { return logged("RecvThread closed"); }));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_logOffs, 0);
    CMessageDispatch::getHinstance()->_onNetError(nullptr);  // the box's button
    EXPECT_EQ(m_logOffs, 1);
}

TEST_F(Connection, ServerClosingWithExpectedFlagShowsNoBox) {
    m_expectDisconnect = true;
    LoopbackPeer peer;
    connectTo(peer);
    peer.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !CMessageDispatch::getHinstance()->isRunning(); }));
    step(5);
    EXPECT_TRUE(m_boxes.empty());
}

// Frames that break the stream close the connection from the client's side; nothing of them is
// delivered, and the loss is reported once.
struct BadStream {
    const char* name;
    std::function<std::string(LoopbackPeer&)> bytes;
};

class BrokenStream : public Connection, public ::testing::WithParamInterface<BadStream> {};

TEST_P(BrokenStream, ClosesTheConnectionAndDeliversNothing) {
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    ASSERT_TRUE(peer.sendRaw(GetParam().bytes(peer)));
    ASSERT_TRUE(stepUntil([&] { return !NetServer::isConnected(); }));
    EXPECT_TRUE(peer.waitForClientClose());
    step(5);
    EXPECT_TRUE(rec.got.empty());
    EXPECT_EQ(m_boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStream,
    ::testing::Values(BadStream{"SerialMismatch",
                                [](LoopbackPeer& p) {
                                    p.writer().makeSerial();
                                    return p.frame(kMsgG2CEnterWorld);
                                }},
                      BadStream{"BodyOverLimit",
                                [](LoopbackPeer& p) {
                                    return p.frame(kMsgG2CEnterWorld,
                                                   std::string(CExternalReader::kMaxBodyLength + 1, 'x'));
                                }},
                      BadStream{"EndlessVarint", [](LoopbackPeer&) { return std::string(16, '\xff'); }}),
    [](const ::testing::TestParamInfo<BadStream>& i) { return std::string(i.param.name); });

// A flood that the main thread does not read (no frames stepped) stops at the buffer bound.
TEST_F(Connection, ReceiveBufferBoundClosesTheConnection) {
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    const std::string big = peer.frame(kMsgG2CEnterWorld, std::string(CExternalReader::kMaxBodyLength, 'f'));
    std::string flood;
    while (flood.size() <= CExternalReader::kMaxBufferedBytes) flood += big;
    peer.sendRaw(flood);  // may fail part-way once the client has closed
    EXPECT_TRUE(peer.waitForClientClose());
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_TRUE(logged("receive buffer full, closing the connection"));
    step(3);
    EXPECT_TRUE(rec.got.empty());
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(Connection, CloseDuringConnectAbandonsTheAttempt) {
    LoopbackPeer peer;
    ASSERT_TRUE(NetServer::ConnectServer("127.0.0.1", peer.port()));
    NetServer::Close();
    step(3);
    NetServer::Shutdown();  // joins the connect thread: its outcome was dropped
    step(3);
    EXPECT_EQ(m_connectCalls, 0);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(NetServer::isConnected());
}

}  // namespace

// The server sends its last words (a kick) and closes at once: every frame that had fully arrived is
// delivered before the close counts, and the close is reported once, unless a handler expected it.
class LastWordsBeforeTheClose : public Connection, public ::testing::WithParamInterface<bool> {};

TEST_P(LastWordsBeforeTheClose, AreDeliveredThenTheCloseIsReportedOnce) {
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    const bool handlerExpectsTheClose = GetParam();
    rec.action = [this, handlerExpectsTheClose] { m_expectDisconnect = handlerExpectsTheClose; };
    std::string burst = peer.frameMsg(kMsgP2CLogin, loginWithRole("Kay"));
    burst += peer.frame(kMsgG2CEnterWorld);
    const std::string cut = peer.frame(kMsgP2CEnterGame);
    burst += cut.substr(0, cut.size() - 1);  // a frame never finished is not delivered
    ASSERT_TRUE(peer.sendRaw(burst));
    ASSERT_TRUE(waitForBuffered(burst.size()));
    peer.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !CMessageDispatch::getHinstance()->isRunning(); }));
    step(5);
    EXPECT_EQ(rec.got, (std::vector<std::string>{"login:Kay", "enter-world"}));
    EXPECT_EQ(m_boxes.size(), handlerExpectsTheClose ? 0u : 1u);
    EXPECT_EQ(NetServer::bufferedBytes(), 0u);
    EXPECT_FALSE(NetServer::isConnected());
}

INSTANTIATE_TEST_SUITE_P(ExpectedOrNot, LastWordsBeforeTheClose, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "HandlerExpectsIt" : "Unexpected";
                         });

// A body that does not decode (or a body where none belongs) is a broken peer: the connection closes,
// nothing after it is delivered, the request helper is not told the answer came, and the one
// lost-connection box shows even where a close was expected (the login, after the gate's list).
struct BadBody {
    const char* name;
    int code;
    std::string body;
};

class UndecodableBody : public Connection, public ::testing::WithParamInterface<BadBody> {};

TEST_P(UndecodableBody, ClosesTheConnectionAndShowsTheLostBox) {
    m_expectDisconnect = true;
    std::vector<int> handled;
    netHooks().frameHandled = [&handled](std::int32_t code) { handled.push_back(code); };
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    std::string burst = peer.frame(GetParam().code, GetParam().body);
    burst += peer.frame(kMsgG2CEnterWorld);
    ASSERT_TRUE(peer.sendRaw(burst));
    ASSERT_TRUE(stepUntil([&] { return !m_boxes.empty(); }));
    EXPECT_TRUE(peer.waitForClientClose());
    step(5);
    EXPECT_TRUE(rec.got.empty());
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(NetServer::isConnected());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], ENetMessageBox::kConnectionLost);
    EXPECT_TRUE(logged("body of code " + std::to_string(GetParam().code) +
                       " does not decode, closing the connection"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableBody,
    ::testing::Values(BadBody{"Garbage", kMsgG2CUpdateItem, std::string("\xff\xff\xff", 3)},
                      BadBody{"MissingRequiredFields", kMsgG2CUpdateItem, std::string()},
                      BadBody{"BodyWhereNoneBelongs", kMsgP2CEnterGame, "x"}),
    [](const ::testing::TestParamInfo<BadBody>& i) { return std::string(i.param.name); });

// The engine's clock moves only with the frames stepped while it lives.
struct ManualClock {
    ManualClock() { engine::Clock::setManual(true); }
    ~ManualClock() { engine::Clock::setManual(false); }
};

// A frame whose header came and whose body does not: the connection is closed as broken once the frame
// has waited the bound (on the engine's clock), not before.
TEST_F(Connection, ABegunFrameUnfinishedWithinTheBoundCloses) {
    ManualClock clock;
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    net_protocol::G2CUpdateItem item;
    item.set_item_id(5);
    item.set_count(7);
    const std::string f = peer.frameMsg(kMsgG2CUpdateItem, item);
    ASSERT_TRUE(peer.sendRaw(f.substr(0, f.size() - 2)));
    ASSERT_TRUE(waitForBuffered(f.size() - 2));
    step(60 * 9);  // nine seconds: still waiting
    EXPECT_TRUE(NetServer::isConnected());
    step(60 * 2);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_TRUE(peer.waitForClientClose());
    step(3);
    EXPECT_TRUE(rec.got.empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], ENetMessageBox::kConnectionLost);
    EXPECT_TRUE(logged("frame not finished within 10 s, closing the connection"));
}

// Frames that keep coming keep the connection: the bound is per frame, not per connection.
TEST_F(Connection, FramesArrivingSteadilyAreNotCutByTheBound) {
    ManualClock clock;
    LoopbackPeer peer;
    Recorder rec;
    connectTo(peer);
    for (int i = 0; i < 4; ++i) {
        net_protocol::G2CUpdateItem item;
        item.set_item_id(5);
        item.set_count(i);
        const std::string f = peer.frameMsg(kMsgG2CUpdateItem, item);
        ASSERT_TRUE(peer.sendRaw(f.substr(0, f.size() - 1)));
        ASSERT_TRUE(waitForBuffered(f.size() - 1));
        step(60 * 6);
        ASSERT_TRUE(peer.sendRaw(f.substr(f.size() - 1)));
        ASSERT_TRUE(stepUntil([&] { return rec.got.size() == static_cast<std::size_t>(i + 1); }));
    }
    EXPECT_TRUE(NetServer::isConnected());
    EXPECT_TRUE(m_boxes.empty());
}
