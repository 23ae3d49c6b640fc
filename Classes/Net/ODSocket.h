#pragma once
// Thin wrapper over one BSD socket descriptor (TCP over IPv4, dotted addresses, no name lookup).

#include <cstddef>
#include <cstdint>

class ODSocket {
public:
    static constexpr int kInvalid = -1;

    explicit ODSocket(int fd = kInvalid) : m_sock(fd) {}

    // Create() then ConnectTo(): the connection keeps the descriptor between the two so that closing
    // it can abort a connect that is still under way.
    bool Create();
    bool ConnectTo(const char* address, std::uint16_t port);
    // Both steps at once. Blocks with the system's connect time-out.
    bool Connect(const char* address, std::uint16_t port);

    // Sends until every byte is out; the total, or -1 as soon as one send returns -1 or 0.
    long Send(const void* bytes, std::size_t length, int flags);
    // One receive call; its result.
    long Recv(void* buffer, std::size_t length, int flags);
    // Shutdown of both directions, then close.
    void Close();
    // Shutdown of both directions only: wakes a blocked receive or connect, keeps the descriptor.
    void Shutdown();

    // Nothing to set up or tear down on this platform.
    static int Init() { return 0; }
    static int Clean() { return 0; }

    bool IsValid() const { return m_sock != kInvalid; }
    operator int() const { return m_sock; }
    ODSocket& operator=(int fd) {
        m_sock = fd;
        return *this;
    }

private:
    int m_sock;
};
