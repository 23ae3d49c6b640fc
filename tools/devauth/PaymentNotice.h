#pragma once
// The payment stand-in's server-to-server notice of a completed purchase, as a payment channel would
// send it to the game's server. The development server credits gems only on such a notice.
//
// Wire form: an HTTP/1.1 request
//   POST /pay/notify HTTP/1.1
//   Content-Type: application/x-www-form-urlencoded
//   Content-Length: N
//
//   member_id=..&order_id=..&product=..&price=..&extra=..&ts=..&sign=..
// with every value percent-encoded. `sign` is the hex HMAC-SHA256, under the development secret, of
// "pay:" followed by each of member_id, order_id, product, price, extra and ts as
// "<byte length>:<bytes>;". The server answers 200 with the body "success" once the order is credited
// (also for an order it credited before), otherwise 4xx/5xx with "fail: <reason>".

#include <cstdint>
#include <string>
#include <string_view>

#include "devauth/DevAuth.h"

namespace devauth {

constexpr const char* kPaymentNoticePath = "/pay/notify";
// Notices older than this are refused (a replayed capture); the order id guards against resends.
constexpr std::int64_t kPaymentNoticeMaxAge = 600;

struct PaymentNotice {
    std::string memberId;  // the channel account that paid (decimal)
    std::string orderId;   // unique per purchase: 1 to 64 of A-Z a-z 0-9 . _ : -
    std::string product;   // the product name the game passed to the payment
    std::string price;     // the price the game passed, as formatPrice writes it
    std::string extra;     // the game's extra text
    std::int64_t issuedAt = 0;
};

// "%.2f" of the price: the one spelling both sides sign.
std::string formatPrice(double price);

bool isOrderIdText(std::string_view text);

std::string signPayment(const Secret& secret, const PaymentNotice& notice);
// True when `sign` is the notice's signature and the notice is at most maxAge seconds old (and not
// more than kClockSkewSeconds in the future).
bool verifyPayment(const Secret& secret, const PaymentNotice& notice, std::string_view sign, std::int64_t now,
                   std::int64_t maxAge = kPaymentNoticeMaxAge);

// The form body with its signature.
std::string encodePaymentNotice(const Secret& secret, const PaymentNotice& notice);
// Reads a form body. False, with `error`, when a field is missing, repeated, badly encoded or invalid.
bool decodePaymentNotice(std::string_view body, PaymentNotice* notice, std::string* sign, std::string* error);

// Sends the notice to the development server's notice port and waits at most timeoutMs for its answer.
// True when the server answered 200 "success"; otherwise false with `error`.
bool sendPaymentNotice(const std::string& address, std::uint16_t port, const Secret& secret,
                       const PaymentNotice& notice, int timeoutMs, std::string* error);

// Percent-encoding of form values (exposed for the server's parser and tests).
std::string formEncode(std::string_view value);
bool formDecode(std::string_view value, std::string* out);

}  // namespace devauth
