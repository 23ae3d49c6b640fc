#pragma once
// The seam under the connection: where NetServer's bytes go when they do not go to a socket. Tests
// install a fake server here; production code never sees it (ConnectServer, Send, Close and the
// registry are the same either way).
//
// A transport is called on the main thread. It reports back through NetServer's transport entry
// points below, from any thread: the connection's outcome once per open(), then received bytes and,
// when the peer goes, the close. Reports for a connection that the client has meanwhile closed or
// replaced are dropped.

#include <cstddef>
#include <cstdint>
#include <string>

class INetTransport {
public:
    virtual ~INetTransport() = default;
    // A new connection to address:port (any earlier one is already closed).
    virtual void open(const std::string& address, std::uint16_t port) = 0;
    // The client ends the connection or the attempt.
    virtual void close() = 0;
    // One whole frame, header and body, as the writer made it.
    virtual void send(const char* bytes, std::size_t length) = 0;
};

namespace nettransport {
// Outcome of the latest open().
void connected(bool ok);
// Bytes from the peer; false when the connection is gone or the receive buffer overflowed (which closes it).
bool received(const void* bytes, std::size_t length);
// The peer closed the connection.
void peerClosed();
}  // namespace nettransport
