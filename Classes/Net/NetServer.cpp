#include "Net/NetServer.h"

#include <cerrno>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "GameLog.h"
#include "protocol/FrameLog.h"
#include "Net/MessageDispatch.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetHooks.h"
#include "Net/NetTransport.h"
#include "Net/ODSocket.h"
#include "deployment/Deployment.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/MainThread.h"

// A writer starts its chain at its serial (Init(key, ignored, serial)), so each direction's reader must
// be given the same value for both.
static_assert(deployment::kC2SChain == deployment::kC2SSerial,
              "client-to-server chain must equal its serial");
static_assert(deployment::kS2CChain == deployment::kS2CSerial,
              "server-to-client chain must equal its serial");

namespace {

struct NetState {
    // Guards the reader and its buffer.
    std::mutex m_lock;
    CExternalWriter m_Writer;
    CExternalReader m_Reader;

    std::atomic<bool> m_isConnected{false};
    std::atomic<bool> m_isNeedRecvWork{false};

    // Guards m_Socket, the thread handles and the epoch's changes. Taken after m_lock, never before.
    std::mutex stateMutex;
    ODSocket m_Socket;  // the connection's or the pending attempt's descriptor
    std::thread connectThread;
    std::thread recvThread;
    // Advanced by every ConnectServer and Close on the main thread: steps and bytes of an older
    // attempt are recognised and dropped.
    std::atomic<std::uint32_t> epoch{0};

    std::string lastAddress;
    std::uint16_t lastPort = 0;

    // Set by tests: connections go through it instead of sockets. Main thread only.
    INetTransport* transport = nullptr;
    // The attempt the transport's next reports belong to.
    std::atomic<std::uint32_t> transportEpoch{0};

    // The epoch whose connection the peer ended (or a receive error did): what had fully arrived before
    // is still delivered. Written under stateMutex.
    std::atomic<std::uint32_t> peerGoneEpoch{0};
    // The client closed on a broken peer (bad stream, undecodable body, stalled frame): the loss is
    // reported even when a close was expected. Main thread only.
    bool brokenClose = false;
    // When the dispatch pass first saw the begun frame at the front of the buffer (monotonic seconds),
    // negative when none; for the connection of frameEpoch. Main thread only.
    double frameBegunAt = -1.0;
    std::uint32_t frameEpoch = 0;

    // Main thread only.
    bool inPass = false;
    bool resetPending = false;
    std::thread::id mainThread;
    bool mainThreadKnown = false;

    NetState() { resetFrames(); }
    ~NetState() { shutdownThreads(); }

    void resetFrames() {
        m_Reader.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
        m_Reader.ClearBuffer();
        m_Writer.Init(deployment::kC2SKey, 0, deployment::kC2SSerial);
        m_Writer.ClearBuffer();
    }

    void shutdownThreads();
};

NetState& net() {
    static NetState s;
    return s;
}

void engineAssertLine(const char* file, const char* function, int line) {
    engine::assertLog(file, function, line);
}
void engineAssertText(const char* text) { engine::assertFailed(text); }

bool onMainThread() {
    NetState& s = net();
    return !s.mainThreadKnown || s.mainThread == std::this_thread::get_id();
}

void noteMainThread() {
    NetState& s = net();
    if (!s.mainThreadKnown) {
        s.mainThread = std::this_thread::get_id();
        s.mainThreadKnown = true;
    }
}

// Main thread: reader and writer back to a fresh connection's state, now or, inside a dispatch pass
// (m_lock already held by this thread), right after it.
void resetFramesOnMain() {
    NetState& s = net();
    if (s.inPass) {
        s.resetPending = true;
        return;
    }
    std::lock_guard<std::mutex> lock(s.m_lock);
    s.resetFrames();
}

// Flags down and the socket shut down so the blocked receive (or connect) returns. The descriptor
// itself is closed by the thread that uses it, so it is never reused under that thread.
void dropConnectionLocked(NetState& s) {
    s.m_isConnected = false;
    s.m_isNeedRecvWork = false;
    s.m_Socket.Shutdown();
}

// A close seen by a worker thread (the peer closed, a receive error, a full buffer). Only the
// connection of `epoch` is affected. The frames that had fully arrived are still delivered by the next
// dispatch pass (a kick comes just before the server's close), which then resets reader and writer; a
// new connection resets them in any case.
void closeFromWorker(std::uint32_t epoch) {
    NetState& s = net();
    std::lock_guard<std::mutex> lock(s.stateMutex);
    if (s.epoch.load() != epoch) return;
    s.peerGoneEpoch = epoch;
    dropConnectionLocked(s);
}

// The connect outcome of attempt `epoch` reaches the dispatcher on the main thread, unless the attempt
// was closed or replaced meanwhile.
void postConnectOutcome(std::uint32_t epoch, bool ok) {
    if (ok) {
        engine::postToMainThread([epoch] {
            if (net().epoch.load() != epoch) return;
            CMessageDispatch* d = CMessageDispatch::getHinstance();
            d->run();
            d->onConnectOk(0.0f);
        });
    } else {
        engine::postToMainThread([epoch] {
            if (net().epoch.load() != epoch) return;
            CMessageDispatch* d = CMessageDispatch::getHinstance();
            d->onConnectErr(0.0f);
            d->stop();
        });
    }
}

void recvThreadMain(std::uint32_t epoch, int fd) {
    NetState& s = net();
    ODSocket sock(fd);
    std::vector<char> buffer(NetServer::kRecvChunk);
    while (s.m_isConnected && s.m_isNeedRecvWork) {
        const long n = sock.Recv(buffer.data(), buffer.size(), 0);
        if (n > 0) {
            bool kept = true;
            {
                std::lock_guard<std::mutex> lock(s.m_lock);
                if (s.epoch.load() == epoch && s.m_isConnected)
                    kept = s.m_Reader.AppendBuffer(buffer.data(), static_cast<std::size_t>(n));
            }
            if (!kept) {
                engine::log("receive buffer full, closing the connection");
                closeFromWorker(epoch);
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // An orderly close by the peer (0) or any other error ends the connection like an abort.
        closeFromWorker(epoch);
        break;
    }
    engine::log("RecvThread closed");
    std::lock_guard<std::mutex> lock(s.stateMutex);
    if (static_cast<int>(s.m_Socket) == fd) s.m_Socket = ODSocket::kInvalid;
    sock.Close();
}

void connectThreadMain(std::uint32_t epoch, std::string address, std::uint16_t port, std::thread previous) {
    NetState& s = net();
    // The attempt before this one (and, through it, its receive thread) is over before we start.
    if (previous.joinable()) previous.join();
    std::thread oldRecv;
    {
        std::lock_guard<std::mutex> lock(s.stateMutex);
        oldRecv = std::move(s.recvThread);
    }
    if (oldRecv.joinable()) oldRecv.join();

    ODSocket sock;
    bool ok = sock.Create();
    if (ok) {
        std::lock_guard<std::mutex> lock(s.stateMutex);
        if (s.epoch.load() != epoch) {
            sock.Close();
            return;
        }
        s.m_Socket = static_cast<int>(sock);  // visible to Close(), which can abort the connect
    }
    if (ok) ok = sock.ConnectTo(address.c_str(), port);

    {
        std::lock_guard<std::mutex> lock(s.stateMutex);
        if (static_cast<int>(s.m_Socket) == static_cast<int>(sock) && (!ok || s.epoch.load() != epoch))
            s.m_Socket = ODSocket::kInvalid;
        if (s.epoch.load() != epoch) {
            sock.Close();  // closed or replaced while connecting: nobody waits for this outcome
            return;
        }
        if (ok) {
            s.m_isNeedRecvWork = true;
            s.m_isConnected = true;
            s.recvThread = std::thread(recvThreadMain, epoch, static_cast<int>(sock));
        } else {
            sock.Close();
            s.m_isConnected = false;
            s.m_isNeedRecvWork = false;
        }
    }
    postConnectOutcome(epoch, ok);
}

void NetState::shutdownThreads() {
    std::thread c, r;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        epoch.fetch_add(1);
        dropConnectionLocked(*this);
        c = std::move(connectThread);
    }
    if (c.joinable()) c.join();
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        r = std::move(recvThread);
    }
    if (r.joinable()) r.join();
}

}  // namespace

bool NetServer::InitServer() {
    noteMainThread();
    netframe::setAssertLog(&engineAssertLine, &engineAssertText);
    NetState& s = net();
    std::lock_guard<std::mutex> lock(s.m_lock);
    s.resetFrames();
    return true;
}

bool NetServer::ConnectServer(const char* address, std::uint16_t port) {
    noteMainThread();
    NetState& s = net();
    std::uint32_t epoch;
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(s.stateMutex);
        s.lastAddress = address ? address : "";
        s.lastPort = port;
        dropConnectionLocked(s);
        epoch = s.epoch.fetch_add(1) + 1;
        previous = std::move(s.connectThread);
    }
    resetFramesOnMain();
    if (s.transport != nullptr) {
        s.transportEpoch = epoch;
        s.transport->close();
        s.transport->open(s.lastAddress, port);
        return true;
    }
    std::thread t(connectThreadMain, epoch, s.lastAddress, port, std::move(previous));
    std::lock_guard<std::mutex> lock(s.stateMutex);
    s.connectThread = std::move(t);
    return true;
}

void NetServer::Close() {
    NetState& s = net();
    if (!onMainThread()) {
        closeFromWorker(s.epoch.load());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.stateMutex);
        s.epoch.fetch_add(1);
        dropConnectionLocked(s);
    }
    if (s.transport != nullptr) s.transport->close();
    resetFramesOnMain();
}

bool NetServer::isConnected() { return net().m_isConnected; }

void NetServer::Send(std::int32_t code) {
    CGameLog("send code : %d", code);
    NetState& s = net();
    if (!s.m_isConnected) return;
    s.m_Writer.Write(code);
    if (s.transport != nullptr) {
        s.transport->send(s.m_Writer.GetBuffer(), s.m_Writer.GetSize());
        return;
    }
    std::lock_guard<std::mutex> lock(s.stateMutex);
    // No SIGPIPE when the peer has gone; a failed send is not reported and does not close.
    if (s.m_Socket.IsValid()) s.m_Socket.Send(s.m_Writer.GetBuffer(), s.m_Writer.GetSize(), MSG_NOSIGNAL);
}

void NetServer::Send(std::int32_t code, const google::protobuf::MessageLite& message) {
    CGameLog("send code : %d", code);
    NetState& s = net();
    if (!s.m_isConnected) return;
    s.m_Writer.Write(code, message);
    if (s.transport != nullptr) {
        s.transport->send(s.m_Writer.GetBuffer(), s.m_Writer.GetSize());
        return;
    }
    std::lock_guard<std::mutex> lock(s.stateMutex);
    if (s.m_Socket.IsValid()) s.m_Socket.Send(s.m_Writer.GetBuffer(), s.m_Writer.GetSize(), MSG_NOSIGNAL);
}

CExternalReader* NetServer::GetReader() { return &net().m_Reader; }

int NetServer::GetLastSocketError() { return errno; }

void NetServer::dispatch() {
    const std::int32_t code = net().m_Reader.GetMsgCode();
    CGameLog("recv code : %d", code);
    if (CGameMsgHandlerManager::getHinstance()->Deliver(static_cast<EMsgS2CCode>(code)) ==
        msghandler_detail::EDelivery::kBadBody) {
        // A peer that sends what we cannot read is broken: nothing it says next can be trusted, and the
        // request it answered has no answer.
        engine::log("body of code %d does not decode, closing the connection", code);
        closeBroken();
        return;
    }
    nethooks::frameHandled(code);
}

void NetServer::closeBroken() {
    net().brokenClose = true;
    Close();
}

bool NetServer::takeBrokenClose() {
    NetState& s = net();
    const bool broken = s.brokenClose;
    s.brokenClose = false;
    return broken;
}

bool NetServer::dispatchPass() {
    NetState& s = net();
    std::lock_guard<std::mutex> lock(s.m_lock);
    s.inPass = true;
    const std::uint32_t epoch = s.epoch.load();
    // Closed by the peer (not by us), now or while the pass runs: what had fully arrived (all of it, since
    // appending takes m_lock) is delivered before the close counts. peerGoneEpoch is set before the
    // connected flag drops.
    const auto peerGone = [&s, epoch] { return s.peerGoneEpoch.load() == epoch; };
    bool delivered = false;
    // The connection is checked before every frame: a handler that closes it (or connects anew)
    // ends the pass.
    while ((s.m_isConnected || peerGone()) && s.epoch.load() == epoch && s.m_Reader.GetBufferSize() > 0) {
        if (s.m_Reader.ReadHead()) {
            delivered = true;
            dispatch();
            continue;
        }
        if (s.m_Reader.IsBroken() && s.m_isConnected) {
            engine::log("frame error %d, closing the connection", s.m_Reader.GetError());
            closeBroken();
        }
        break;
    }
    if (!s.m_isConnected && peerGone() && s.epoch.load() == epoch) s.resetPending = true;
    watchBegunFrame(delivered);
    s.inPass = false;
    if (s.resetPending) {
        s.resetPending = false;
        s.resetFrames();
    }
    return s.m_isConnected;
}

// A frame that has begun and does not finish within kFrameTimeoutSeconds holds the connection for
// nothing: the peer is broken. Under m_lock, in the pass.
void NetServer::watchBegunFrame(bool delivered) {
    NetState& s = net();
    const bool begun = s.m_isConnected && s.m_Reader.GetBufferSize() > 0;
    if (!begun || delivered || s.frameEpoch != s.epoch.load()) {
        s.frameEpoch = s.epoch.load();
        s.frameBegunAt = begun ? engine::Clock::monotonicSeconds() : -1.0;
        return;
    }
    if (s.frameBegunAt < 0) {
        s.frameBegunAt = engine::Clock::monotonicSeconds();
        return;
    }
    if (engine::Clock::monotonicSeconds() - s.frameBegunAt < kFrameTimeoutSeconds) return;
    engine::log("frame not finished within %d s, closing the connection",
                static_cast<int>(kFrameTimeoutSeconds));
    s.frameBegunAt = -1.0;
    closeBroken();
}

const std::string& NetServer::lastAddress() { return net().lastAddress; }

std::uint16_t NetServer::lastPort() { return net().lastPort; }

std::size_t NetServer::bufferedBytes() {
    NetState& s = net();
    std::lock_guard<std::mutex> lock(s.m_lock);
    return s.m_Reader.GetBufferSize();
}

void NetServer::Shutdown() {
    NetState& s = net();
    s.shutdownThreads();
    std::lock_guard<std::mutex> lock(s.m_lock);
    s.resetFrames();
}

void NetServer::setTransport(INetTransport* transport) {
    NetState& s = net();
    if (s.transport != nullptr && s.m_isConnected) Close();
    s.transport = transport;
}

INetTransport* NetServer::transport() { return net().transport; }

namespace nettransport {

void connected(bool ok) {
    NetState& s = net();
    const std::uint32_t epoch = s.transportEpoch.load();
    {
        std::lock_guard<std::mutex> lock(s.stateMutex);
        if (s.epoch.load() != epoch) return;
        s.m_isNeedRecvWork = ok;
        s.m_isConnected = ok;
    }
    postConnectOutcome(epoch, ok);
}

bool received(const void* bytes, std::size_t length) {
    NetState& s = net();
    const std::uint32_t epoch = s.transportEpoch.load();
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(s.m_lock);
        if (s.epoch.load() != epoch || !s.m_isConnected) return false;
        kept = s.m_Reader.AppendBuffer(bytes, length);
    }
    if (!kept) {
        engine::log("receive buffer full, closing the connection");
        closeFromWorker(epoch);
    }
    return kept;
}

void peerClosed() { closeFromWorker(net().transportEpoch.load()); }

}  // namespace nettransport

CExternalReader* GetReader() { return NetServer::GetReader(); }
