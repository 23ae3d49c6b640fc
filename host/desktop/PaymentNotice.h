#pragma once
// The payment stand-in's report of a completed purchase to the development server, as a channel's
// server-to-server notice: the server credits gems only on such a notice, never on the client's word.

#include <cstdint>
#include <optional>
#include <string>

namespace host::desktop {

struct PaymentNotice {
    std::string memberId;  // the channel account that paid
    std::string orderId;   // unique per purchase; the server credits each order once
    std::string product;   // the product name the game passed
    float price = 0;       // the price the game passed
    std::string extra;     // the game's extra text
};

struct NoticeEndpoint {
    std::string address;     // dotted IPv4
    std::uint16_t port = 0;  // 0: no server to notify
};

// Sends the signed notice and waits (bounded) for the server's acknowledgement. False, with `error`
// set, when the server cannot be reached or refuses the notice.
// The notice is signed with the development secret (devauth), like the login token.
bool sendPaymentNotice(const NoticeEndpoint& endpoint, const PaymentNotice& notice, std::string* error);

// A channel login token for the member, signed with the development secret and issued now; std::nullopt
// when the secret cannot be read or made, or the member id is not a decimal number.
std::optional<std::string> makeDevLoginToken(const std::string& memberId);

}  // namespace host::desktop
