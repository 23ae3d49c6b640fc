// The development secret file, login tokens and payment notices.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "devauth/DevAuth.h"
#include "devauth/PaymentNotice.h"

namespace {

using devauth::Secret;

// A fixed key held in memory keeps the token and payment tests independent of any secret file.
const Secret kSecret = Secret::fromKey(std::string(32, '\x5a'));

TEST(DevAuthSecret, CreatedPrivateOnceAndReused) {
    test::TempDir dir;
    // Neither of the two folders in this path exists yet, so loadOrCreate() has to make them along
    // with the file.
    const std::string path = dir.path() + "/deep/er/dev-secret";
    std::string error;
    std::optional<Secret> first = Secret::loadOrCreate(path, &error);
    ASSERT_TRUE(first) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves only the permission bits, as st_mode also holds the file type. The owner may
    // read and write, and nobody else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir.path() + "/deep").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::optional<Secret> second = Secret::loadOrCreate(path, &error);
    ASSERT_TRUE(second) << error;
    // The secrets are compared through what they sign: equal codes for the same text mean that the
    // second call read the stored key and did not make a new one.
    EXPECT_EQ(first->hmacHex("x"), second->hmacHex("x"));
    EXPECT_NE(first->hmacHex("x"), kSecret.hmacHex("x"));
}

TEST(DevAuthSecret, RefusesFilesOthersMayReadOrThatHoldNoSecret) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* content;
        mode_t mode;
    };
    // Each file has one defect: the first holds a full 64 hex digits but is readable by the group,
    // the second has the right mode but too few digits, and the third has the right length but
    // starts with two characters that are not hex.
    const Case cases[] = {
        {"group-readable", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n", 0640},
        {"too-short", "0011\n", 0600},
        {"not-hex", "zz112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n", 0600},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + c.name;
        std::ofstream(path) << c.content;
        // The mode is set after writing because the stream creates the file with whatever
        // permissions the umask allows. The temporary stream is closed at the end of its
        // statement, so the content is on disk before the load.
        chmod(path.c_str(), c.mode);
        std::string error;
        EXPECT_FALSE(Secret::loadOrCreate(path, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(error.find(c.content), std::string::npos) << "the error shows the file's content";
    }
    const std::string link = dir.path() + "/link";
    ASSERT_EQ(symlink((dir.path() + "/too-short").c_str(), link.c_str()), 0);
    // A null error pointer is allowed for callers that need no reason.
    EXPECT_FALSE(Secret::loadOrCreate(link, nullptr));
}

TEST(DevAuthSecret, EnvironmentNamesTheFile) {
    test::TempDir dir;
    const std::string path = dir.path() + "/from-env";
    setenv(devauth::kSecretFileEnv, path.c_str(), 1);
    EXPECT_EQ(devauth::secretFilePath(), path);
    // This form takes no secret and finds it through the environment. The file does not exist yet,
    // so the call also creates it, as the access() check at the end confirms.
    const std::optional<std::string> token = devauth::makeLoginToken("10001", 1000);
    ASSERT_TRUE(token);
    EXPECT_TRUE(devauth::verifyLoginToken(*token, 1000, 60));
    // Removed so that the setting does not reach later tests in the same process.
    unsetenv(devauth::kSecretFileEnv);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

TEST(DevAuthToken, RoundTripGivesTheMember) {
    const std::string token = devauth::makeLoginToken(kSecret, "10001", 5000);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // member, then time of issue, with the code after the second colon.
    EXPECT_EQ(token.rfind("10001:5000:", 0), 0u);
    std::string member;
    // The token is 100 seconds old here, within the allowed 600.
    EXPECT_TRUE(devauth::verifyLoginToken(kSecret, token, 5100, 600, &member));
    EXPECT_EQ(member, "10001");
}

TEST(DevAuthToken, RefusesAlteredStaleAndMalformedTokens) {
    const std::string good = devauth::makeLoginToken(kSecret, "10001", 5000);
    const std::string mac = good.substr(good.rfind(':') + 1);
    std::string flipped = good;
    // The last character is replaced by one that is sure to differ: 0 becomes 1, and anything else
    // becomes 0.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string token;
        std::int64_t now;
    };
    // Apart from the two age cases, now equals the token's time, so age cannot be the reason for a
    // refusal. 05000 has the same value as 5000 and must still fail, so a token has one valid
    // spelling. The expired one is 601 seconds old where 600 are allowed, and the 20-digit member
    // does not fit into 64 bits.
    const Case cases[] = {
        {"altered mac", flipped, 5000},
        {"other member, same mac", "10002:5000:" + mac, 5000},
        {"other time, same mac", "10001:5001:" + mac, 5001},
        {"time spelled differently", "10001:05000:" + mac, 5000},
        {"expired", good, 5000 + 601},
        {"issued far in the future", good, 5000 - devauth::kClockSkewSeconds - 1},
        {"other secret", devauth::makeLoginToken(Secret::fromKey("other"), "10001", 5000), 5000},
        {"no separators", "10001", 5000},
        {"empty member", ":5000:" + mac, 5000},
        {"member not a number", "abc:5000:" + mac, 5000},
        {"member too large", "99999999999999999999:5000:" + mac, 5000},
        {"empty", "", 5000},
        {"mac missing", "10001:5000:", 5000},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(devauth::verifyLoginToken(kSecret, c.token, c.now, 600)) << c.what;
    // The limit itself still counts: a token from exactly kClockSkewSeconds ahead is accepted, one
    // second more is refused above.
    EXPECT_TRUE(devauth::verifyLoginToken(kSecret, good, 5000 - devauth::kClockSkewSeconds, 600));
}

devauth::PaymentNotice sampleNotice() {
    devauth::PaymentNotice n;
    n.memberId = "10001";
    n.orderId = "dev-10001-1700000000-1";
    n.product = "Pouch of 60 Gems";
    n.price = devauth::formatPrice(6);
    // Contains the characters that separate or escape fields in the encoded body, so it survives
    // the round trip only if they are escaped.
    n.extra = "a&b=c %";
    n.issuedAt = 1700000000;
    return n;
}

TEST(DevAuthPayment, EncodedNoticeDecodesAndVerifies) {
    const devauth::PaymentNotice n = sampleNotice();
    const std::string body = devauth::encodePaymentNotice(kSecret, n);
    devauth::PaymentNotice back;
    std::string sign, error;
    // Decoding takes no secret: it only splits the body into the notice and its signature. Nothing
    // is authenticated until verifyPayment() is called with both.
    ASSERT_TRUE(devauth::decodePaymentNotice(body, &back, &sign, &error)) << error;
    EXPECT_EQ(back.memberId, n.memberId);
    EXPECT_EQ(back.orderId, n.orderId);
    EXPECT_EQ(back.product, n.product);
    EXPECT_EQ(back.price, "6.00");
    EXPECT_EQ(back.extra, n.extra);
    EXPECT_EQ(back.issuedAt, n.issuedAt);
    EXPECT_TRUE(devauth::verifyPayment(kSecret, back, sign, n.issuedAt + 10));
    // One second beyond the maximum age is refused although the signature still matches.
    EXPECT_FALSE(devauth::verifyPayment(kSecret, back, sign, n.issuedAt + devauth::kPaymentNoticeMaxAge + 1));
}

TEST(DevAuthPayment, EveryFieldIsSigned) {
    const devauth::PaymentNotice n = sampleNotice();
    const std::string sign = devauth::signPayment(kSecret, n);
    // Six copies, one for each field, and each differs from the signed notice in that field alone.
    std::vector<devauth::PaymentNotice> altered(6, n);
    altered[0].memberId = "10002";
    altered[1].orderId += "x";
    altered[2].product = "Bag of 300 Gems";
    altered[3].price = "60.00";
    altered[4].extra = "";
    altered[5].issuedAt += 1;
    for (const auto& a : altered) EXPECT_FALSE(devauth::verifyPayment(kSecret, a, sign, n.issuedAt));
    // Moving bytes between two fields changes the signature too.
    devauth::PaymentNotice shifted = n;
    // Product and price joined give "Pouch of 60 Gems6.00" before and after the shift. The
    // signature therefore has to cover where each field ends and not just the joined text.
    shifted.product = n.product + n.price;
    shifted.price = "";
    EXPECT_NE(devauth::signPayment(kSecret, shifted), sign);
}

TEST(DevAuthPayment, MalformedBodiesAreRefused) {
    const std::string good = devauth::encodePaymentNotice(kSecret, sampleNotice());
    // The repeated field is added to a body that is otherwise correct, so the repetition alone
    // must cause the refusal. The hand-written bodies carry a dummy signature, which does not
    // matter here because decoding never checks it.
    const std::string cases[] = {
        "",
        "member_id=10001",
        good + "&member_id=10002",                                     // repeated field
        "member_id=10001&order_id=a%2&product=p&price=1&ts=1&sign=s",  // cut escape
        "member_id=10001&order_id=a%zz&product=p&price=1&ts=1&sign=s",
        "member_id=x1&order_id=a&product=p&price=1&ts=1&sign=s",
        "member_id=1&order_id=a/../b&product=p&price=1&ts=1&sign=s",  // order id outside its alphabet
        "member_id=1&order_id=a&product=p&price=1&ts=-5&sign=s",
        "member_id=1&order_id&product=p&price=1&ts=1&sign=s",
    };
    for (const std::string& body : cases) {
        devauth::PaymentNotice n;
        std::string sign, error;
        EXPECT_FALSE(devauth::decodePaymentNotice(body, &n, &sign, &error)) << body;
    }
}

}  // namespace
