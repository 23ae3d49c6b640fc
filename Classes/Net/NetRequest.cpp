/*
 * Keeps the list of awaited answer codes and ties the busy indicator to it. Sending or expecting
 * adds a code and shows the indicator; each handled frame strikes off at most one matching entry,
 * and the indicator hides when that empties the list.
 */
#include "Net/NetRequest.h"

#include <vector>

#include "Net/NetServer.h"
#include "engine/platform/MainThread.h"
#include "Net/NetHooks.h"

namespace {
// Answer codes awaited, one entry per request sent (main thread only).
std::vector<std::int32_t>& pending() {
    static std::vector<std::int32_t> codes;
    return codes;
}

void beginWait(std::int32_t replyCode) {
    // The indicator was hidden meanwhile (time-out, a screen's own hide): what was awaited is forgotten.
    if (!nethooks::isWaitingShown()) pending().clear();
    // Duplicates are kept on purpose: the same request sent twice needs two answers before the
    // indicator hides.
    pending().push_back(replyCode);
    nethooks::showWaiting(CNetRequest::kRequestTimeout);
}
}  // namespace

void CNetRequest::send(std::int32_t code, std::int32_t replyCode) {
    NetServer::Send(code);
    beginWait(replyCode);
}

void CNetRequest::send(std::int32_t code, const google::protobuf::MessageLite& body, std::int32_t replyCode) {
    NetServer::Send(code, body);
    beginWait(replyCode);
}

void CNetRequest::expect(std::int32_t replyCode) { beginWait(replyCode); }

void CNetRequest::afterReply(std::function<void()> fn) {
    if (fn) engine::postToMainThread(std::move(fn));
}

bool CNetRequest::isPending(std::int32_t replyCode) {
    for (std::int32_t code : pending())
        if (code == replyCode) return true;
    return false;
}

void CNetRequest::onFrameHandled(std::int32_t code) {
    std::vector<std::int32_t>& codes = pending();
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        // With 5, 7, 5 awaited, a handled 5 removes only the first entry, leaving 7, 5 and the
        // indicator up. A code that is not awaited never reaches the hide.
        if (*it != code) continue;
        codes.erase(it);
        if (codes.empty()) nethooks::hideWaiting();
        return;
    }
}

void CNetRequest::reset() { pending().clear(); }
