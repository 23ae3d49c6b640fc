#pragma once
// A scripted protocol client for tests and the load bench: the client's side of the frames (its writer
// and reader constants), blocking sockets with bounded waits, and a real devserver process on free
// loopback ports with a temporary database.

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <google/protobuf/message_lite.h>

#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"

namespace e2e {

struct Frame {
    std::int32_t code = 0;
    std::string body;
};

class ProtoClient {
public:
    ProtoClient() = default;
    ~ProtoClient();
    ProtoClient(const ProtoClient&) = delete;
    ProtoClient& operator=(const ProtoClient&) = delete;

    bool connect(int port, int timeoutMs = 5000);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    bool send(std::int32_t code, const google::protobuf::MessageLite& msg);
    bool send(std::int32_t code);  // no body
    bool sendRaw(const std::string& bytes);
    // The next frame as the client writer would make it, without sending it.
    std::string frameBytes(std::int32_t code, const std::string& body);

    // Waits for a frame of `code`; frames of other codes met on the way stay queued for later waits.
    std::optional<Frame> waitFor(std::int32_t code, int timeoutMs = 10000);
    template <class M>
    bool expect(std::int32_t code, M* msg, int timeoutMs = 10000) {
        const std::optional<Frame> f = waitFor(code, timeoutMs);
        return f && msg->ParseFromString(f->body);
    }
    // True when the server closes the connection within the time (frames before that are kept).
    bool waitClosed(int timeoutMs = 10000);
    // Frames received so far and not yet taken by waitFor.
    const std::deque<Frame>& pending() const { return m_pending; }
    void clearPending() { m_pending.clear(); }

private:
    bool fill(int timeoutMs);  // reads what arrives; false on close, error or time-out

    int m_fd = -1;
    bool m_peerClosed = false;
    CExternalWriter m_writer;
    CExternalReader m_reader;
    std::deque<Frame> m_pending;
};

// Plays a whole quest as the client does: battles from `firstState` until the summary, each request
// carrying the drops of the previous battle, then the two summary exchanges. Returns "" on success,
// else what went wrong; `battles` counts the battles fought.
std::string playWholeQuest(ProtoClient& c, std::int32_t questId, std::int32_t firstState, int timeoutMs,
                           int* battles);

// The devserver program, run for one test on free ports with its own folder.
class DevServerProcess {
public:
    // `dir` holds the database and the secret; `extraArgs` are appended to the command line.
    DevServerProcess(std::string dir, std::vector<std::string> extraArgs = {});
    ~DevServerProcess();

    bool start(std::string* error);
    // SIGTERM, then waits (bounded) for the exit. True when it exited with status 0.
    bool stop();
    bool running() const { return m_pid > 0; }

    int gatePort() const { return m_gate; }
    int gamePort() const { return m_game; }
    int payPort() const { return m_pay; }
    pid_t pid() const { return m_pid; }
    const std::string& secretFile() const { return m_secretFile; }
    const std::string& dbFile() const { return m_db; }
    // Peak resident memory of the process in KiB (VmHWM), 0 when unknown.
    long peakMemoryKb() const;

    static std::string binary();

private:
    std::string m_dir;
    std::string m_db;
    std::string m_secretFile;
    std::vector<std::string> m_extra;
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_gate = 0, m_game = 0, m_pay = 0;
};

// Sends a raw HTTP request to the payment notice port; returns the whole response ("" on failure).
std::string httpExchange(int port, const std::string& request, int timeoutMs = 5000);

}  // namespace e2e
