#pragma once
// Requests that wait for an answer: send, show the busy indicator with the request time-out, and hide it
// once the answer's handler has returned (the server's refusals come in the same answer code, so they
// hide it too). The answer reaches whoever registered for its code; a screen that is gone has lost its
// registrations with its destruction, so a late answer does nothing.
//
//   CNetRequest::send(kMsgC2GBuyAP, kMsgG2CBuyAP);
//   ...
//   void CActionPurchase::_onBuyActionResult(net_protocol::G2CBuyAP& msg) {
//       m_result = msg.result();                       // data first, then mark for refresh
//       CNetRequest::afterReply([] { if (CActionPurchase::m_this) CActionPurchase::m_this->close(); });
//   }
//
// Handlers never close or switch screens themselves: they hand that to afterReply, which runs it once
// the dispatch pass is over (at the start of the next frame), when no handler is on the stack.

#include <cstdint>
#include <functional>

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

class CNetRequest {
public:
    // What every request of the game waits for at most, in seconds.
    static constexpr float kRequestTimeout = 120.f;

    static void send(std::int32_t code, std::int32_t replyCode);
    static void send(std::int32_t code, const google::protobuf::MessageLite& body, std::int32_t replyCode);

    // Waits for an answer of `replyCode` with the busy indicator, for a request that goes out later (the
    // nearby list, sent once the position is known).
    static void expect(std::int32_t replyCode);

    // Runs `fn` on the main thread after the current dispatch pass (next frame). Capture no screen
    // pointer: look the screen up when it runs (it may be gone).
    static void afterReply(std::function<void()> fn);

    // Whether an answer of `replyCode` is awaited.
    static bool isPending(std::int32_t replyCode);
    // The frame-handled hook: an awaited answer was handled; the indicator hides when none is left.
    static void onFrameHandled(std::int32_t code);
    // Forgets every awaited answer (log-off, tests).
    static void reset();
};
