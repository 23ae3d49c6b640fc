#include "FakeServer.h"

#include <google/protobuf/message_lite.h>

#include "Net/NetServer.h"
#include "deployment/Deployment.h"
#include "engine/platform/MainThread.h"

namespace testsupport {

FakeServer::FakeServer() {
    resetStreams();
    NetServer::setTransport(this);
}

FakeServer::~FakeServer() {
    if (NetServer::transport() == this) NetServer::setTransport(nullptr);
}

void FakeServer::resetStreams() {
    // The peer's view of a fresh connection: it reads what the client writes and writes what the
    // client reads.
    m_fromClient.Init(deployment::kC2SKey, deployment::kC2SSerial, deployment::kC2SChain);
    m_fromClient.ClearBuffer();
    m_toClient.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
    m_toClient.ClearBuffer();
}

std::vector<std::int32_t> FakeServer::sentCodes() const {
    std::vector<std::int32_t> codes;
    for (const Frame& f : m_sent) codes.push_back(f.code);
    return codes;
}

bool FakeServer::hasSent(std::int32_t code) const { return countSent(code) > 0; }

int FakeServer::countSent(std::int32_t code) const {
    int n = 0;
    for (const Frame& f : m_sent) n += f.code == code ? 1 : 0;
    return n;
}

bool FakeServer::reply(std::int32_t code) {
    if (m_endpoint.empty()) return false;
    m_toClient.Write(code);
    return deliver(std::string(m_toClient.GetBuffer(), m_toClient.GetSize()));
}

bool FakeServer::reply(std::int32_t code, const google::protobuf::MessageLite& body) {
    if (m_endpoint.empty()) return false;
    m_toClient.Write(code, body);
    return deliver(std::string(m_toClient.GetBuffer(), m_toClient.GetSize()));
}

bool FakeServer::replyBytes(const std::string& bytes) {
    if (m_endpoint.empty()) return false;
    return deliver(bytes);
}

bool FakeServer::deliver(std::string bytes) {
    // An answer made while the client is sending (its dispatch pass may hold the receive lock) arrives
    // at the start of the next frame, as a real server's would.
    // It belongs to the connection open now: if that one is gone by then, it is dropped.
    if (m_inSend) {
        engine::postToMainThread(
            [state = m_state, generation = m_state->generation, bytes = std::move(bytes)] {
                if (state->generation == generation && state->open)
                    nettransport::received(bytes.data(), bytes.size());
            });
        return true;
    }
    return nettransport::received(bytes.data(), bytes.size());
}

void FakeServer::dropConnection() {
    if (m_endpoint.empty()) return;
    m_endpoint.clear();
    m_state->open = false;
    nettransport::peerClosed();
}

void FakeServer::open(const std::string& address, std::uint16_t port) {
    resetStreams();
    ++m_state->generation;
    m_state->open = false;
    const std::string endpoint = address + ":" + std::to_string(port);
    m_opened.push_back(endpoint);
    if (m_refuse) {
        nettransport::connected(false);
        return;
    }
    ++m_connects;
    m_endpoint = endpoint;
    m_state->open = true;
    nettransport::connected(true);
    if (m_onOpen) {
        // Called from the client's connect: answers go out with the next frame.
        const bool outer = !m_inSend;
        m_inSend = true;
        m_onOpen(address, port);
        if (outer) m_inSend = false;
    }
}

void FakeServer::close() {
    m_endpoint.clear();
    m_state->open = false;
}

void FakeServer::send(const char* bytes, std::size_t length) {
    if (m_endpoint.empty()) return;
    m_fromClient.AppendBuffer(bytes, length);
    const bool outer = !m_inSend;
    m_inSend = true;
    while (m_fromClient.ReadHead()) {
        Frame frame;
        frame.code = m_fromClient.GetMsgCode();
        frame.endpoint = m_endpoint;
        m_fromClient.ReadBody(frame.body);
        m_sent.push_back(frame);
        if (m_onFrame) m_onFrame(m_sent.back());
    }
    if (outer) m_inSend = false;
}

}  // namespace testsupport
