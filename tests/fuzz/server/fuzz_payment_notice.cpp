// The payment channel's notice on arbitrary bytes: the form decoder, the signature check and the
// game's crediting (fresh in-memory database with one role, the real gem table).
// Raw mode: any body. When it decodes, its fields are valid, re-encoding gives the same notice, the
// signature it carries verifies only if it is the notice's own, and the game credits nothing unless
// it does. Built mode: a notice from fuzzed fields, signed; it decodes back unchanged exactly when
// its fields are valid, and a known product is credited once per order, the gems of its price.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzServerCommon.h"
#include "Game.h"
#include "Store.h"
#include "Tables.h"
#include "devauth/DevAuth.h"
#include "devauth/PaymentNotice.h"

namespace {

using devauth::PaymentNotice;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

class NullTransport : public devserver::Transport {
public:
    void send(devserver::SessionId, std::int32_t, const std::string&) override {}
    void close(devserver::SessionId) override {}
};

using fuzzsrv::ManualClock;
using fuzzsrv::secret;
using fuzzsrv::tables;

constexpr std::int64_t kMember = 1001;

bool sameNotice(const PaymentNotice& a, const PaymentNotice& b) {
    return a.memberId == b.memberId && a.orderId == b.orderId && a.product == b.product &&
           a.price == b.price && a.extra == b.extra && a.issuedAt == b.issuedAt;
}

struct World {
    ManualClock clock;
    NullTransport net;
    devserver::Store store;
    std::unique_ptr<devserver::Game> game;
    std::uint64_t roleId = 0;

    World() {
        store.open(":memory:");
        store.touchAccount(kMember, clock.t);
        devserver::RoleRow role;
        role.memberId = kMember;
        role.name = "Payer";
        role.createdAt = clock.t;
        roleId = store.insertRole(role);
        game = std::make_unique<devserver::Game>(store, tables(), clock, net, secret(),
                                                 devserver::GameOptions{});
    }
    std::int64_t gems() { return store.role(roleId)->gems; }
};

// Credits through the game and checks what the role got.
void credit(World& w, const PaymentNotice& n, const std::string& sign) {
    const std::int64_t before = w.gems();
    const devserver::Game::PayStatus status = w.game->onPaymentNotice(n, sign);
    const std::int64_t after = w.gems();
    const bool signedOk = devauth::verifyPayment(secret(), n, sign, w.clock.t);
    if (status == devserver::Game::PayStatus::kCredited) {
        check(signedOk);
        const devserver::GemInfo* gem = tables().gemByName(n.product);
        check(gem != nullptr);
        check(n.memberId == std::to_string(kMember));
        check(after - before == devserver::Game::gemsForPrice(gem->price));
        // A resent notice is acknowledged, never credited twice.
        check(w.game->onPaymentNotice(n, sign) == devserver::Game::PayStatus::kAlreadyCredited);
        check(w.gems() == after);
    } else {
        check(after == before);
        if (!signedOk)
            check(status == devserver::Game::PayStatus::kBadSignature ||
                  status == devserver::Game::PayStatus::kExpired);
    }
}

std::string pickText(FuzzedDataProvider& fdp, const std::vector<std::string>& known, std::size_t maxLen) {
    // A spent input picks the first known value, so short inputs already reach the crediting.
    if (known.empty() || fdp.ConsumeBool()) return fdp.ConsumeRandomLengthString(maxLen);
    return known[fdp.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    World w;
    w.clock.t += fdp.ConsumeIntegralInRange<std::int64_t>(-1000, 1000);

    if (fdp.ConsumeBool()) {
        const std::string body = fdp.ConsumeRemainingBytesAsString();
        PaymentNotice n;
        std::string sign, error;
        if (!devauth::decodePaymentNotice(body, &n, &sign, &error)) {
            check(!error.empty());
            return 0;
        }
        check(devauth::isMemberIdText(n.memberId));
        check(devauth::isOrderIdText(n.orderId));
        check(n.issuedAt >= 0);
        PaymentNotice again;
        std::string sign2, error2;
        check(
            devauth::decodePaymentNotice(devauth::encodePaymentNotice(secret(), n), &again, &sign2, &error2));
        check(sameNotice(n, again));
        check(sign2 == devauth::signPayment(secret(), n));
        if (devauth::verifyPayment(secret(), n, sign, w.clock.t)) check(sign == sign2);
        credit(w, n, sign);
        return 0;
    }

    std::vector<std::string> products, prices;
    for (const auto& [id, gem] : tables().gems()) {
        products.push_back(gem.name);
        prices.push_back(devauth::formatPrice(gem.price));
        prices.push_back(gem.priceText);
    }
    PaymentNotice n;
    n.memberId = pickText(fdp, {std::to_string(kMember), "1002"}, 24);
    n.orderId = pickText(fdp, {"order-1", "o:2.x_y"}, 80);
    n.product = pickText(fdp, products, 64);
    n.price = pickText(fdp, prices, 24);
    n.extra = fdp.ConsumeRandomLengthString(128);
    n.issuedAt = w.clock.t + devauth::kClockSkewSeconds - fdp.ConsumeIntegralInRange<std::int64_t>(0, 1320);
    const std::string body = devauth::encodePaymentNotice(secret(), n);
    PaymentNotice back;
    std::string sign, error;
    const bool valid = devauth::isMemberIdText(n.memberId) && devauth::isOrderIdText(n.orderId);
    const bool decoded = devauth::decodePaymentNotice(body, &back, &sign, &error);
    check(decoded == valid);
    if (!decoded) return 0;
    check(sameNotice(n, back));
    check(devauth::verifyPayment(secret(), back, sign, w.clock.t) ==
          (n.issuedAt <= w.clock.t + devauth::kClockSkewSeconds &&
           w.clock.t - n.issuedAt <= devauth::kPaymentNoticeMaxAge));
    // Any other signature is refused.
    std::string forged = sign;
    if (!forged.empty()) forged[fdp.ConsumeIntegralInRange<std::size_t>(0, forged.size() - 1)] ^= 1;
    check(!devauth::verifyPayment(secret(), back, forged, w.clock.t));
    credit(w, back, forged);
    credit(w, back, sign);

    // Form values survive the encoding, whatever their bytes.
    const std::string value = fdp.ConsumeRemainingBytesAsString();
    std::string decodedValue;
    check(devauth::formDecode(devauth::formEncode(value), &decodedValue) && decodedValue == value);
    return 0;
}
