/*
 * Passes login, user center and payment requests to the Java activity and runs the matching stored
 * callback when an answer comes back. Requests return at once with whether the host call could be
 * made; the outcome arrives later through the _on methods, which go through run. The member id is
 * kept as text and turned into a number only when asked for.
 */
#include "platform/GameSdk.h"

#include <limits>

#include "GameLog.h"
#include "engine/scene/Node.h"
#include "platform/JavaHelper.h"
#include "uicontroll/NodeCallback.h"

namespace {
void keep(engine::CallFuncN*& slot, engine::CallFuncN* next) { uictl::replaceCallback(slot, next); }
}  // namespace

CGameSdk::CGameSdk() = default;

CGameSdk::~CGameSdk() {
    // Putting null into each slot releases the callback it still holds.
    for (engine::CallFuncN** slot :
         {&m_loginSuccess, &m_loginFaild, &m_switchAccount, &m_paySuccess, &m_payError})
        keep(*slot, nullptr);
}

void CGameSdk::setLoginSuccessCallback(engine::CallFuncN* callback) { keep(m_loginSuccess, callback); }
void CGameSdk::setLoginFaildCallback(engine::CallFuncN* callback) { keep(m_loginFaild, callback); }
void CGameSdk::setSwitchAccountCallback(engine::CallFuncN* callback) { keep(m_switchAccount, callback); }
void CGameSdk::setPaySuccessCallback(engine::CallFuncN* callback) { keep(m_paySuccess, callback); }
void CGameSdk::setPayErrorCallback(engine::CallFuncN* callback) { keep(m_payError, callback); }

bool CGameSdk::doLogin() { return CJavaHelper::callActivity("showLoginDialog"); }

bool CGameSdk::showUserCenter() { return CJavaHelper::callActivity("showUserCenter"); }

bool CGameSdk::payment(const std::string& name, float price, const std::string& extra) {
    // The signature string must agree with the argument list in order and type: String, float,
    // String, returning void.
    return CJavaHelper::callObjectVoidFunction(
        host::kActivityClass, host::kActivityGetter, "paymentForItem",
        "(Ljava/lang/String;FLjava/lang/String;)V",
        {host::JValue{name}, host::JValue{price}, host::JValue{extra}});
}

void CGameSdk::run(engine::CallFuncN* callback) {
    if (callback == nullptr) return;
    // The receiver may replace the callback or drop this object while it runs: both stay alive for the call.
    uictl::runCallback(callback, engine::Node::create(), this);
}

void CGameSdk::_onLoginSuccess() { run(m_loginSuccess); }

void CGameSdk::_onSwitchAccount() { run(m_switchAccount); }

void CGameSdk::_onPaySuccess(const std::string& text) {
    // Stored before the callback runs, so the receiver can already read it through getPayResult.
    m_payResult = text;
    run(m_paySuccess);
}

// Leaves m_payResult alone, so it still holds the text of the last successful payment, if there
// was one.
void CGameSdk::_onPayError() { run(m_payError); }

bool CGameSdk::parseMemberId(const std::string& text, std::int64_t& out) {
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The signed maximum has 19 digits, so longer text is refused even when it is only padded with
    // leading zeros.
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // 19 digits never overflow 64 unsigned bits; the bound is the signed maximum the message carries.
        value = value * 10 + digit;
    }
    // Catches 19-digit values that are too large: 9223372036854775808 passes the length check and
    // is refused here, one above the maximum.
    if (value > kMax) return false;
    // Written only after every check has passed, which keeps the caller's value intact on refusal.
    out = static_cast<std::int64_t>(value);
    return true;
}

bool CGameSdk::getMemberIdValue(std::int64_t& out) const {
    if (parseMemberId(m_memberId, out)) return true;
    // Shown as delivered but cut short: the text comes from outside.
    const std::string shown = m_memberId.size() > 40 ? m_memberId.substr(0, 40) + "..." : m_memberId;
    CGameLog("CGameSdk: member id \"%s\" refused: not a decimal 64-bit number", shown.c_str());
    return false;
}
