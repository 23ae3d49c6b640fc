/*
 * Turns a completed purchase into a signed notice for the development server, and makes login
 * tokens; both carry the current time and leave the signing to devauth.
 */
#include "host/desktop/PaymentNotice.h"

#include <ctime>

#include "devauth/PaymentNotice.h"

namespace host::desktop {

namespace {
constexpr int kNoticeTimeoutMs = 5000;
}

bool sendPaymentNotice(const NoticeEndpoint& endpoint, const PaymentNotice& notice, std::string* error) {
    // Without a secret nothing is sent; loadOrCreate() receives `error` itself, so no message is
    // added here.
    auto secret = devauth::Secret::loadOrCreate(error);
    if (!secret) return false;
    devauth::PaymentNotice n;
    n.memberId = notice.memberId;
    n.orderId = notice.orderId;
    n.product = notice.product;
    n.price = devauth::formatPrice(notice.price);
    n.extra = notice.extra;
    n.issuedAt = static_cast<std::int64_t>(std::time(nullptr));
    return devauth::sendPaymentNotice(endpoint.address, endpoint.port, *secret, n, kNoticeTimeoutMs, error);
}

std::optional<std::string> makeDevLoginToken(const std::string& memberId) {
    return devauth::makeLoginToken(memberId, static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace host::desktop
