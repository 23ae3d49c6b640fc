#pragma once
// The other end of the client's connection in tests: a listening socket on a free loopback port,
// the server's frame writer (server-to-client keys) and reader (client-to-server keys). Every wait is
// bounded by a poll time-out.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "deployment/Deployment.h"

namespace nettest {

class LoopbackPeer {
public:
    LoopbackPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(m_listen, 4);
        socklen_t len = sizeof(a);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        resetFrames();
    }
    ~LoopbackPeer() {
        closeClient();
        if (m_listen >= 0) ::close(m_listen);
    }

    // A port that refuses connections: bound (so nobody else can take it) but not listening.
    class RefusingPort {
    public:
        RefusingPort() {
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            socklen_t len = sizeof(a);
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
            m_port = ntohs(a.sin_port);
        }
        ~RefusingPort() { ::close(m_fd); }
        std::uint16_t port() const { return m_port; }

    private:
        int m_fd = -1;
        std::uint16_t m_port = 0;
    };

    std::uint16_t port() const { return m_port; }

    bool accept(int timeoutMs = 10000) {
        pollfd pfd{m_listen, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) != 1) return false;
        closeClient();
        m_client = ::accept(m_listen, nullptr, nullptr);
        resetFrames();
        return m_client >= 0;
    }

    void closeClient() {
        if (m_client >= 0) ::close(m_client);
        m_client = -1;
    }

    // Frames from the server to the client.
    std::string frame(int code, const std::string& body = std::string()) {
        m_writer.Write(code, body);
        return std::string(m_writer.GetBuffer(), m_writer.GetSize());
    }
    template <class Msg>
    std::string frameMsg(int code, const Msg& msg) {
        return frame(code, msg.SerializeAsString());
    }
    CExternalWriter& writer() { return m_writer; }

    bool sendRaw(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Next frame from the client; false on time-out, close or a refused header.
    bool readFrame(int* code, std::string* body, int timeoutMs = 10000) {
        for (;;) {
            if (m_reader.GetBufferSize() > 0 && m_reader.ReadHead()) {
                *code = m_reader.GetMsgCode();
                return m_reader.ReadBody(*body);
            }
            if (m_reader.IsBroken()) return false;
            char buf[4096];
            const ssize_t n = recvSome(buf, sizeof(buf), timeoutMs);
            if (n <= 0) return false;
            m_reader.AppendBuffer(buf, static_cast<std::size_t>(n));
        }
    }

    // True when the client has closed its end (a read sees the end of the stream).
    bool waitForClientClose(int timeoutMs = 10000) {
        char buf[4096];
        for (;;) {
            const ssize_t n = recvSome(buf, sizeof(buf), timeoutMs);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }

private:
    ssize_t recvSome(char* buf, std::size_t len, int timeoutMs) {
        pollfd pfd{m_client, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) != 1) {
            errno = ETIMEDOUT;
            return -1;
        }
        return ::recv(m_client, buf, len, 0);
    }

    void resetFrames() {
        m_writer.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
        m_reader.Init(deployment::kC2SKey, deployment::kC2SSerial, deployment::kC2SChain);
        m_reader.ClearBuffer();
    }

    int m_listen = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
    CExternalWriter m_writer;
    CExternalReader m_reader;
};

}  // namespace nettest
