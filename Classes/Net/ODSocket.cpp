/*
 * Wraps the blocking socket calls around a single descriptor, m_sock, which is kInvalid while no
 * socket is held. Create must succeed before ConnectTo, and Send and Recv then use the same
 * descriptor. A failed ConnectTo leaves the descriptor open, so Close is still needed to release
 * it.
 */
#include "Net/ODSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

bool ODSocket::Create() {
    m_sock = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return m_sock != kInvalid;
}

bool ODSocket::ConnectTo(const char* address, std::uint16_t port) {
    if (m_sock == kInvalid || address == nullptr) return false;
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // inet_pton returns 1 only for a well-formed dotted IPv4 address, so a host name fails here
    // before any connect is tried.
    if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1) return false;
    return ::connect(m_sock, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
}

bool ODSocket::Connect(const char* address, std::uint16_t port) {
    return Create() && ConnectTo(address, port);
}

long ODSocket::Send(const void* bytes, std::size_t length, int flags) {
    const char* p = static_cast<const char*>(bytes);
    std::size_t sent = 0;
    while (sent < length) {
        // A stream socket may take fewer bytes than offered, so each round continues at the first
        // unsent byte.
        const ssize_t n = ::send(m_sock, p + sent, length - sent, flags);
        if (n <= 0) return -1;
        sent += static_cast<std::size_t>(n);
    }
    return static_cast<long>(sent);
}

long ODSocket::Recv(void* buffer, std::size_t length, int flags) {
    return static_cast<long>(::recv(m_sock, buffer, length, flags));
}

void ODSocket::Shutdown() {
    if (m_sock != kInvalid) ::shutdown(m_sock, SHUT_RDWR);
}

void ODSocket::Close() {
    if (m_sock == kInvalid) return;
    ::shutdown(m_sock, SHUT_RDWR);
    ::close(m_sock);
    m_sock = kInvalid;
}
