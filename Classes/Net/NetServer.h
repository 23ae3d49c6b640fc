#pragma once
// The one TCP connection of the client (to the global server for the server list, or to a game
// server) with its connect thread, its receive thread and the frame reader and writer.
//
// Threads: the connect thread does the blocking connect and hands its outcome to the main thread
// through the engine's post queue; the receive thread appends what arrives to the reader under
// m_lock; everything else (sending, the dispatch pass, the reset of reader and writer) happens on
// the main thread. A new connection never runs beside the previous one's threads: each connect
// thread first joins the threads of the attempt before it.

#include <cstdint>
#include <string>

#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"

class INetTransport;

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

class NetServer {
public:
    static constexpr std::size_t kRecvChunk = 65536;
    // A frame whose header has begun must be whole within this (as the devserver allows).
    static constexpr double kFrameTimeoutSeconds = 10.0;

    // Call once on the main thread before connecting (the loading screen does, when it finishes).
    static bool InitServer();

    // Starts a connect thread and returns at once; the outcome reaches CMessageDispatch on the main
    // thread (onConnectOk, or onConnectErr after the system's connect time-out). Any current
    // connection or attempt is closed first.
    static bool ConnectServer(const char* address, std::uint16_t port);

    // Ends the connection (or the attempt under way). Safe inside a message handler: the dispatch
    // pass then delivers no further frame, and reader and writer start afresh after the pass.
    static void Close();

    static bool isConnected();

    // "send code : %d" is logged in every case; without a connection nothing is sent.
    static void Send(std::int32_t code);
    static void Send(std::int32_t code, const google::protobuf::MessageLite& message);

    static CExternalReader* GetReader();
    static int GetLastSocketError();

    // Logs "recv code : %d" and hands the current frame to the handler registry. A body that does not
    // decode closes the connection as broken (and the answer does not count as handled).
    static void dispatch();

    // One dispatch pass (CMessageDispatch's per-frame update): every complete frame in the buffer, as
    // long as the connection stands; when the peer has closed it, the frames that had fully arrived
    // before the close. A broken frame stream, an undecodable body or a begun frame unfinished after
    // kFrameTimeoutSeconds closes the connection as broken. Returns whether the connection still stands.
    static bool dispatchPass();

    // Closes because the peer broke the protocol: the loss is reported even if a close was expected.
    static void closeBroken();
    // Whether the last close was such a one (and forgets it). Main thread.
    static bool takeBrokenClose();

    static const std::string& lastAddress();
    static std::uint16_t lastPort();

    // Unread received bytes, under the lock (tests wait on it).
    static std::size_t bufferedBytes();

    // Closes and joins every network thread (tests, process exit). Main thread.
    static void Shutdown();

    // Routes connections through `transport` instead of sockets (null: sockets again). Not owned. Main
    // thread, with no connection open.
    static void setTransport(INetTransport* transport);
    static INetTransport* transport();

private:
    static void watchBegunFrame(bool delivered);
};

// The connection's reader, for the message handlers.
CExternalReader* GetReader();
