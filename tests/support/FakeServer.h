#pragma once
// A server on the network seam: the client's frames arrive here decoded (code and body), and a test
// answers with messages that the client's reader cuts and dispatches as if they had come over TCP.
// Everything runs on the test's (main) thread, so a test reads what was sent right after the frame
// that sent it, with no socket and no waiting.
//
//   testsupport::FakeServer server;               // installed as the transport while it lives
//   ... client taps "start" ...
//   ASSERT_TRUE(server.hasSent(kMsgC2PLoginVostrik));
//   server.reply(kMsgP2CLogin, login);            // handled in the client's next frame

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "Net/NetTransport.h"

namespace testsupport {

class FakeServer : public INetTransport {
public:
    struct Frame {
        std::int32_t code = 0;
        std::string body;
        std::string endpoint;  // "host:port" it was sent to
    };

    FakeServer();            // installs itself as the client's transport
    ~FakeServer() override;  // puts the sockets back
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Frames the client sent, oldest first (across connections).
    const std::vector<Frame>& sent() const { return m_sent; }
    std::vector<std::int32_t> sentCodes() const;
    bool hasSent(std::int32_t code) const;
    int countSent(std::int32_t code) const;
    // The body of the last frame of `code`, parsed; a default message when there is none or it does not
    // parse.
    template <class M>
    M lastSent(std::int32_t code) const {
        M message;
        for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it) {
            if (it->code != code) continue;
            if (!message.ParseFromString(it->body)) message.Clear();
            break;
        }
        return message;
    }
    void clearSent() { m_sent.clear(); }

    // Frames to the client on the open connection; false when none is open.
    bool reply(std::int32_t code);
    bool reply(std::int32_t code, const google::protobuf::MessageLite& body);
    // Raw bytes, for broken frames.
    bool replyBytes(const std::string& bytes);

    // Connections refused from now on (the client sees its connect fail).
    void refuseConnections(bool refuse) { m_refuse = refuse; }
    // The server closes the open connection.
    void dropConnection();
    // "host:port" of the open connection, "" when none.
    const std::string& endpoint() const { return m_endpoint; }
    int connectCount() const { return m_connects; }
    // Every endpoint the client opened, in order.
    const std::vector<std::string>& openedEndpoints() const { return m_opened; }

    // Called when a connection opens (after it is accepted), e.g. the gate sending its list at once.
    void setOnOpen(std::function<void(const std::string& host, std::uint16_t port)> onOpen) {
        m_onOpen = std::move(onOpen);
    }
    // Called for every frame the client sends, after it is recorded (a test's automatic answers).
    void setOnFrame(std::function<void(const Frame&)> onFrame) { m_onFrame = std::move(onFrame); }

    // INetTransport
    void open(const std::string& address, std::uint16_t port) override;
    void close() override;
    void send(const char* bytes, std::size_t length) override;

private:
    void resetStreams();
    bool deliver(std::string bytes);

    CExternalReader m_fromClient;
    CExternalWriter m_toClient;
    std::vector<Frame> m_sent;
    std::vector<std::string> m_opened;
    std::string m_endpoint;
    bool m_refuse = false;
    bool m_inSend = false;  // inside the client's send or connect
    // Which connection is open, shared with answers waiting in the main-thread queue.
    struct ConnectionState {
        unsigned generation = 0;
        bool open = false;
    };
    std::shared_ptr<ConnectionState> m_state = std::make_shared<ConnectionState>();
    int m_connects = 0;
    std::function<void(const std::string&, std::uint16_t)> m_onOpen;
    std::function<void(const Frame&)> m_onFrame;
};

}  // namespace testsupport
