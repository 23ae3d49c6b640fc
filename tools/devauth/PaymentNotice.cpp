/*
 * Signs payment notices, turns them into form bodies and back, and posts them to a server over a
 * plain IPv4 socket. The signature covers a length-prefixed text of the raw field values, not the
 * encoded form, so a receiver decodes first and then checks. decodePaymentNotice tests only the
 * shape of a body and hands the signature out; verifyPayment is the separate step that compares it
 * and limits the notice's age. sendPaymentNotice runs connect, send and receive on a non-blocking
 * socket against a single deadline, and takes nothing but an exact success answer as success.
 */
#include "devauth/PaymentNotice.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devauth {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The length makes field borders unambiguous: "a;b" becomes "3:a;b;", so text inside a value
// cannot pass for the start of the next field.
void appendField(std::string& m, std::string_view value) {
    m += std::to_string(value.size());
    m += ':';
    m.append(value.data(), value.size());
    m += ';';
}

// The order of the fields is part of what is signed. Changing it, or adding a field, on one side
// alone makes each signature fail on the other.
std::string paymentMessage(const PaymentNotice& n) {
    std::string m = "pay:";
    appendField(m, n.memberId);
    appendField(m, n.orderId);
    appendField(m, n.product);
    appendField(m, n.price);
    appendField(m, n.extra);
    appendField(m, std::to_string(n.issuedAt));
    return m;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseTime(std::string_view text, std::int64_t* out) {
    // Eighteen digits reach at most 999999999999999999, which is below INT64_MAX, so the loop
    // needs no overflow test.
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

using Clock = std::chrono::steady_clock;

// A deadline already past gives 0, an immediate check. A negative value would make poll wait
// without limit.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each pass, so signals do not stretch the wait.
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, remainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        // poll also returns a positive count for an error or hang-up, so the caller has to repeat
        // its own call, or read SO_ERROR, to learn what happened.
        return r > 0;
    }
}

}  // namespace

// The price is signed as text, so 3 and 3.0 must both become "3.00" before signing.
std::string formatPrice(double price) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", price);
    return buf;
}

bool isOrderIdText(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string signPayment(const Secret& secret, const PaymentNotice& notice) {
    return secret.hmacHex(paymentMessage(notice));
}

bool verifyPayment(const Secret& secret, const PaymentNotice& notice, std::string_view sign, std::int64_t now,
                   std::int64_t maxAge) {
    // With now 1000 and maxAge 600, times from 400 to 1060 pass. The time is one of the signed
    // fields, so altering it to fit the window breaks the signature.
    if (notice.issuedAt > now + kClockSkewSeconds || now - notice.issuedAt > maxAge) return false;
    return equalSecretText(sign, signPayment(secret, notice));
}

std::string formEncode(std::string_view value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give an index from 8 to 15 in c >> 4 and not a negative
    // one.
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

// Takes both "+" and "%20" as a space, although formEncode writes only the latter. On failure *out
// keeps what was decoded up to the bad escape.
bool formDecode(std::string_view value, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            *out += ' ';
        } else if (c == '%') {
            // Two characters must follow the percent sign: for "%4" at i = 0, 2 >= 2 refuses it,
            // while "%41" passes and gives "A".
            if (i + 2 >= value.size()) return false;
            const int hi = hexValue(value[i + 1]);
            const int lo = hexValue(value[i + 2]);
            if (hi < 0 || lo < 0) return false;
            *out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            *out += c;
        }
    }
    return true;
}

std::string encodePaymentNotice(const Secret& secret, const PaymentNotice& notice) {
    std::string body;
    body += "member_id=" + formEncode(notice.memberId);
    body += "&order_id=" + formEncode(notice.orderId);
    body += "&product=" + formEncode(notice.product);
    body += "&price=" + formEncode(notice.price);
    body += "&extra=" + formEncode(notice.extra);
    body += "&ts=" + std::to_string(notice.issuedAt);
    body += "&sign=" + signPayment(secret, notice);
    return body;
}

// Values are gathered in local strings and copied out after the last check, so a refused body
// leaves *notice and *sign untouched.
bool decodePaymentNotice(std::string_view body, PaymentNotice* notice, std::string* sign,
                         std::string* error) {
    // These numbers index names, values and seen alike, so a new field needs the same position in
    // the enum and in names.
    enum { kMember, kOrder, kProduct, kPrice, kExtra, kTs, kSign, kCount };
    static const char* const names[kCount] = {"member_id", "order_id", "product", "price",
                                              "extra",     "ts",       "sign"};
    std::string values[kCount];
    bool seen[kCount] = {};
    std::size_t pos = 0;
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(pos, end - pos);
        pos = end + 1;
        // Stray separators are harmless: "a=1&&b=2" has an empty pair in the middle, which is
        // skipped.
        if (pair.empty()) {
            if (end == body.size()) break;
            continue;
        }
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            setError(error, "field without value");
            return false;
        }
        const std::string_view name = pair.substr(0, eq);
        int index = -1;
        for (int i = 0; i < kCount; ++i)
            if (name == names[i]) index = i;
        if (index < 0) continue;  // unknown fields are a channel's business
        // Refused because keeping the first or the last value would be a silent choice between two
        // statements.
        if (seen[index]) {
            setError(error, std::string("repeated field ") + names[index]);
            return false;
        }
        seen[index] = true;
        if (!formDecode(pair.substr(eq + 1), &values[index])) {
            setError(error, std::string("bad encoding in ") + names[index]);
            return false;
        }
        if (end == body.size()) break;
    }
    for (int i = 0; i < kCount; ++i) {
        // extra may be left out and then stays empty, which signs the same as an empty extra that
        // was sent.
        if (!seen[i] && i != kExtra) {
            setError(error, std::string("missing field ") + names[i]);
            return false;
        }
    }
    if (!isMemberIdText(values[kMember])) {
        setError(error, "bad member_id");
        return false;
    }
    if (!isOrderIdText(values[kOrder])) {
        setError(error, "bad order_id");
        return false;
    }
    std::int64_t ts = 0;
    if (!parseTime(values[kTs], &ts)) {
        setError(error, "bad ts");
        return false;
    }
    notice->memberId = values[kMember];
    notice->orderId = values[kOrder];
    notice->product = values[kProduct];
    notice->price = values[kPrice];
    notice->extra = values[kExtra];
    notice->issuedAt = ts;
    *sign = values[kSign];
    return true;
}

bool sendPaymentNotice(const std::string& address, std::uint16_t port, const Secret& secret,
                       const PaymentNotice& notice, int timeoutMs, std::string* error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        setError(error, "not a dotted IPv4 address: " + address);
        return false;
    }
    // One deadline covers the whole exchange, so a slow connect leaves less time for the answer.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(error, std::string("socket: ") + std::strerror(errno));
        return false;
    }
    // Closes the socket on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS) {
            setError(error, std::string("connect: ") + std::strerror(errno));
            return false;
        }
        // A socket turns writable when the connect ends, whether it worked or not; SO_ERROR below
        // tells which.
        if (!waitFor(fd, POLLOUT, deadline)) {
            setError(error, "connect timed out");
            return false;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            setError(error, std::string("connect: ") + std::strerror(soError));
            return false;
        }
    }

    const std::string body = encodePaymentNotice(secret, notice);
    std::string request = std::string("POST ") + kPaymentNoticePath + " HTTP/1.1\r\n";
    request += "Host: " + address + ":" + std::to_string(port) + "\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    request += body;

    std::size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
        // SIGPIPE would end the process.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline)) continue;
        setError(error, "sending the notice failed");
        return false;
    }

    std::string response;
    char buf[4096];
    // Reads until the server closes, as "Connection: close" asks it to. A server that keeps the
    // connection open runs into the deadline, and the call fails even if its answer has arrived.
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            response.append(buf, static_cast<std::size_t>(n));
            // Bounds the memory that a long answer can take.
            if (response.size() > 64 * 1024) break;
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline)) continue;
        setError(error, "no answer from the server");
        return false;
    }
    const std::size_t headEnd = response.find("\r\n\r\n");
    const std::size_t lineEnd = response.find("\r\n");
    if (headEnd == std::string::npos || lineEnd == std::string::npos) {
        setError(error, "malformed answer from the server");
        return false;
    }
    const std::string statusLine = response.substr(0, lineEnd);
    const std::string answer = response.substr(headEnd + 4);
    // The prefix "HTTP/1.1 200" is 12 characters long. The body must match exactly, so even
    // "success" with a newline after it counts as refused.
    if (statusLine.compare(0, 12, "HTTP/1.1 200") != 0 || answer != "success") {
        // The server's reason is plain text of our own making; it is shown, never used as a format.
        setError(error, "refused: " + statusLine + (answer.empty() ? "" : " (" + answer + ")"));
        return false;
    }
    return true;
}

}  // namespace devauth
