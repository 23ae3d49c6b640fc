/*
 * Checks how the desktop client turns its argument list into options. Each test hands a vector of
 * strings to parseClientOptions and looks at the ok flag, the error text and the options that come
 * back. The cases run from an empty list, through a long valid one, to values that must be
 * rejected and the usage text. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "deployment/Deployment.h"
#include "host/desktop/Options.h"

using host::desktop::ClientOptions;
using host::desktop::parseClientOptions;

namespace {

TEST(OptionsTest, DefaultsLeaveTheDeploymentSettingsAlone) {
    auto r = parseClientOptions(std::vector<std::string>{});
    // The fields below mean nothing after a failed parse, so the test stops here and prints the
    // parser's own error.
    ASSERT_TRUE(r.ok) << r.error;
    const ClientOptions& o = r.options;
    EXPECT_FALSE(o.headless);
    // -1 can only mean that no frame count was given, because "--frames -1" is itself rejected as
    // a bad value.
    EXPECT_EQ(o.frames, -1);
    EXPECT_TRUE(o.host.gateAddress.empty());
    // Port 0 stands for "not given" without ambiguity, since "--gate-port 0" is refused.
    EXPECT_EQ(o.host.gatePort, 0);
    EXPECT_TRUE(o.host.updateUrl.empty());
    EXPECT_TRUE(o.host.externalStorage.empty());
    // Payments are confirmed by the development server's default notice port.
    EXPECT_EQ(o.host.paymentNotice.address, deployment::kGlobalServerIp);
    // Derived from the constant, so the test follows a change of the server port but fails if the
    // offset of one is lost.
    EXPECT_EQ(o.host.paymentNotice.port, deployment::kGameServerPort + 1);

    // With only --gate given, the payment notice address follows the gate, so one option points
    // both at the same host.
    auto gate = parseClientOptions(std::vector<std::string>{"--gate", "127.0.0.9"});
    EXPECT_EQ(gate.options.host.paymentNotice.address, "127.0.0.9");
    auto none = parseClientOptions(std::vector<std::string>{"--payment-notice", "none"});
    ASSERT_TRUE(none.ok);
    // "none" is a valid value that parses without error; it is stored as port 0 in place of the
    // default port.
    EXPECT_EQ(none.options.host.paymentNotice.port, 0);
}

TEST(OptionsTest, EveryOptionIsRead) {
    // Both spellings are mixed on purpose: "--name value" for most options and "--name=value" for
    // --screenshots and --gate-port.
    auto r = parseClientOptions(std::vector<std::string>{"--headless",
                                                         "--frames",
                                                         "120",
                                                         "--script",
                                                         "demo.script",
                                                         "--screenshots=/tmp/shots",
                                                         "--writable",
                                                         "/tmp/w",
                                                         "--resources",
                                                         "/tmp/pkg",
                                                         "--external",
                                                         "/tmp/sd",
                                                         "--gate",
                                                         "127.0.0.1",
                                                         "--gate-port=19999",
                                                         "--update-url",
                                                         "http://127.0.0.1:19080",
                                                         "--size",
                                                         "1280x720",
                                                         "--account",
                                                         "42",
                                                         "--switch-account",
                                                         "43",
                                                         "--payment",
                                                         "error",
                                                         "--payment-notice",
                                                         "127.0.0.1:19101",
                                                         "--location",
                                                         "48.85,2.35",
                                                         "--scan-code",
                                                         "QR-1"});
    ASSERT_TRUE(r.ok) << r.error;
    const ClientOptions& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.script, "demo.script");
    EXPECT_EQ(o.screenshots, "/tmp/shots");
    EXPECT_EQ(o.writable, "/tmp/w");
    EXPECT_EQ(o.resources, "/tmp/pkg");
    EXPECT_EQ(o.host.externalStorage, "/tmp/sd");
    EXPECT_EQ(o.host.gateAddress, "127.0.0.1");
    EXPECT_EQ(o.host.gatePort, 19999);
    // The argument had no trailing slash; the parser adds one, so code that appends a path to the
    // URL can rely on it.
    EXPECT_EQ(o.host.updateUrl, "http://127.0.0.1:19080/");
    EXPECT_EQ(o.host.screenWidth, 1280);
    EXPECT_EQ(o.host.screenHeight, 720);
    EXPECT_EQ(o.host.memberId, "42");
    EXPECT_EQ(o.host.switchMemberId, "43");
    // "error" is a legal choice that makes payments fail, unlike "maybe", which is a parse error.
    EXPECT_FALSE(o.host.paymentSucceeds);
    EXPECT_EQ(o.host.paymentNotice.address, "127.0.0.1");
    // The notice address equals the gate's here, so it is the port, 19101 and not the default,
    // that shows the explicit value was read.
    EXPECT_EQ(o.host.paymentNotice.port, 19101);
    EXPECT_TRUE(o.host.locationAvailable);
    EXPECT_DOUBLE_EQ(o.host.latitude, 48.85);
    EXPECT_EQ(o.host.scanCode, "QR-1");

    // Options apply from left to right: --no-external clears the path that --external has just
    // set.
    auto none = parseClientOptions(
        std::vector<std::string>{"--external", "/x", "--no-external", "--location", "none"});
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.options.host.externalStorage.empty());
    EXPECT_FALSE(none.options.host.locationAvailable);
}

TEST(OptionsTest, BadValuesNameTheOption) {
    // Each row breaks one rule: a missing value, trailing characters ("12x"), a port outside 1 to
    // 65535, a host name where an address is needed, a notice without a port, or a value on a
    // plain flag. "nan,0" has its own row because NaN compares false with both bounds, so a check
    // that only looks for latitudes below -90 or above 90 would let it pass.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--gate", "example.org"}, "--gate"},
        {{"--gate-port", "0"}, "--gate-port"},
        {{"--gate-port", "70000"}, "--gate-port"},
        {{"--update-url", "ftp://x/"}, "--update-url"},
        {{"--size", "100"}, "--size"},
        {{"--account", "12a"}, "--account"},
        {{"--payment", "maybe"}, "--payment"},
        {{"--payment-notice", "127.0.0.1"}, "--payment-notice"},
        {{"--location", "91,0"}, "--location"},
        {{"--location", "nan,0"}, "--location"},
        {{"--headless=yes"}, "--headless"},
        {{"--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        auto r = parseClientOptions(c.args);
        EXPECT_FALSE(r.ok) << c.args[0];
        // Only the option's name is required in the message, so the rest of the wording can change
        // freely.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

TEST(OptionsTest, HelpDocumentsEveryOption) {
    auto h = parseClientOptions(std::vector<std::string>{"--help"});
    // Asking for help counts as a successful parse, so a caller has to look at the help flag as
    // well as at ok.
    ASSERT_TRUE(h.ok);
    EXPECT_TRUE(h.options.help);
    std::string text = host::desktop::clientUsage("client");
    // This list is kept by hand: a new option is only checked against the usage text once it is
    // added here.
    for (const char* opt :
         {"--headless",  "--frames",         "--script",   "--screenshots",    "--size",
          "--writable",  "--resources",      "--external", "--no-external",    "--gate",
          "--gate-port", "--update-url",     "--account",  "--switch-account", "--login-fails",
          "--payment",   "--payment-notice", "--location", "--scan-code",      "--help"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
}

}  // namespace
