// The bridge to the Java host on the screen fixture, whose client runs the desktop stand-ins:
// every host callback reaches the main thread through the post queue and runs only in a later frame; the
// member id is a decimal 64-bit number or nothing; login, payment and account switch through the stand-ins.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ScreenFixture.h"
#include "engine/base/CallFunc.h"
#include "engine/base/MessageBox.h"
#include "engine/scene/Node.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeCallbacks.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/Options.h"
#include "platform/GameSdk.h"
#include "platform/JavaHelper.h"
#include "platform/LocationServer.h"
#include "platform/NativeBridge.h"

namespace {

using testsupport::ScreenTest;

// What a callback saw when it ran.
struct Seen {
    // A count instead of a flag, so a callback delivered twice shows as 2 and fails the checks for
    // exactly 1.
    int runs = 0;
    bool onMainThread = false;
    bool hadNode = false;
};

class PlatformBridgeTest : public ScreenTest {
protected:
    // A fatal failure in ScreenTest::SetUp ends only that function, so HasFatalFailure is asked
    // before the set-up goes on without a working client.
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // GoogleTest runs SetUp and the test body on one thread, the one that later calls
        // client().step(), so this id stands for the main thread in the checks.
        mainThread = std::this_thread::get_id();
        sdk = CGameSdk::getHinstance();
    }

    void TearDown() override {
        // A handler installed by a test refers to that test's locals by reference. Clearing it
        // before the base tear-down keeps a late scan result from writing to variables that no
        // longer exist.
        setScanResultHandler(nullptr);
        ScreenTest::TearDown();
    }

    // A node callback that notes how it ran.
    engine::CallFuncN* recorder(Seen& seen) {
        // The id is copied into the closure, so the callback needs no pointer to the fixture.
        // `seen` is captured by reference and must outlive every frame in which the callback can
        // still run.
        const std::thread::id main = mainThread;
        return engine::CallFuncN::create([&seen, main](engine::Node* node) {
            ++seen.runs;
            seen.onMainThread = std::this_thread::get_id() == main;
            seen.hadNode = node != nullptr;
        });
    }

    // Runs `call` on a thread of its own, as the phone's host may, and waits for it.
    static void fromHostThread(const std::function<void()>& call) { std::thread(call).join(); }

    std::thread::id mainThread;
    CGameSdk* sdk = nullptr;
};

// ---------------------------------------------------------------- the member id

struct MemberIdCase {
    const char* text;
    bool accepted;
    // Compared only for accepted texts; the 0 in the refused rows is a filler.
    std::int64_t value;
};

// Built on the plain parameterised test and not on ScreenTest, because parseMemberId is static and
// is called here without a client.
class MemberIdTest : public ::testing::TestWithParam<MemberIdCase> {};

TEST_P(MemberIdTest, OnlyDigitsThatFitASigned64BitNumberAreAMemberId) {
    // A minus sign is refused, so no accepted text can give a negative number, and a -7 still in
    // place proves that nothing was written.
    std::int64_t out = -7;
    EXPECT_EQ(CGameSdk::parseMemberId(GetParam().text, out), GetParam().accepted)
        << '"' << GetParam().text << '"';
    // For "12a", a parser that stored 12 before meeting the letter would fail here even if it
    // returned false.
    EXPECT_EQ(out, GetParam().accepted ? GetParam().value : -7) << "refused ids leave the value alone";
}

// The largest signed value is paired with the next number up, to pin the overflow border.
// 18446744073709551615 would still fit an unsigned 64-bit number, and the twenty nines fit
// neither. The sign, space and trailing-character rows are forms that strtoll-style parsing would
// let through, so they hold the parser to digits from first character to last.
INSTANTIATE_TEST_SUITE_P(Texts, MemberIdTest,
                         ::testing::Values(MemberIdCase{"10001", true, 10001}, MemberIdCase{"0", true, 0},
                                           MemberIdCase{"007", true, 7},
                                           MemberIdCase{"9223372036854775807", true, INT64_MAX},
                                           MemberIdCase{"9223372036854775808", false, 0},
                                           MemberIdCase{"18446744073709551615", false, 0},
                                           MemberIdCase{"99999999999999999999", false, 0},
                                           MemberIdCase{"", false, 0}, MemberIdCase{"-1", false, 0},
                                           MemberIdCase{"+1", false, 0}, MemberIdCase{" 1", false, 0},
                                           MemberIdCase{"1 ", false, 0}, MemberIdCase{"12a", false, 0},
                                           MemberIdCase{"0x10", false, 0}, MemberIdCase{"1e5", false, 0},
                                           MemberIdCase{"\xef\xbc\x91", false, 0} /* fullwidth one */,
                                           MemberIdCase{"12\n", false, 0}));

TEST_F(PlatformBridgeTest, ARefusedMemberIdIsLoggedAndGivesNoValue) {
    // The setter takes any text; the refusal shows when the number is asked for. The later "20002"
    // proves that a refused id does not block the next one.
    sdk->setMemberId("12ab");
    std::int64_t out = 5;
    EXPECT_FALSE(sdk->getMemberIdValue(out));
    EXPECT_EQ(out, 5);
    EXPECT_TRUE(client().logContains("CGameSdk: member id \"12ab\" refused: not a decimal 64-bit number"));
    sdk->setMemberId("20002");
    EXPECT_TRUE(sdk->getMemberIdValue(out));
    EXPECT_EQ(out, 20002);
}

// ---------------------------------------------------------------- callbacks on the main thread

TEST_F(PlatformBridgeTest, LoginSuccessFromAHostThreadRunsOnTheMainThreadInTheNextFrame) {
    Seen seen;
    sdk->setLoginSuccessCallback(recorder(seen));
    // fromHostThread joins its thread before returning, so the host call is complete when runs is
    // checked. A 0 there means the work is queued, not that the thread is still on its way.
    fromHostThread(
        [] { Java_com_varnok_qdz_TestGame_onLoginSuccess(nullptr, nullptr, "31337", 0, 0, "token-text"); });
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(sdk->getMemberId(), "") << "nothing is stored off the main thread";
    client().step(1);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_TRUE(seen.hadNode);
    EXPECT_EQ(sdk->getMemberId(), "31337");
    EXPECT_EQ(sdk->getToken(), "token-text");
    // The token is kept for getToken, but its text must not reach the log.
    EXPECT_FALSE(client().logContains("token-text"));
}

// The callbacks of CGameSdk that the host can raise, each through its exported function.
struct SdkCallbackCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*raise)();
    void (CGameSdk::*install)(engine::CallFuncN*);
};

// PlatformBridgeTest already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class SdkCallbackTest : public PlatformBridgeTest, public ::testing::WithParamInterface<SdkCallbackCase> {};

TEST_P(SdkCallbackTest, RunsOnlyAfterAFrameOnTheMainThread) {
    Seen seen;
    (sdk->*GetParam().install)(recorder(seen));
    fromHostThread(GetParam().raise);
    EXPECT_EQ(seen.runs, 0);
    client().step(1);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_TRUE(seen.onMainThread);
    // Three more frames with no new host call: a callback left in the queue or scheduled to repeat
    // would raise the count above 1.
    client().step(3);
    EXPECT_EQ(seen.runs, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, SdkCallbackTest,
    ::testing::Values(
        SdkCallbackCase{"SwitchAccount",
                        [] { Java_com_varnok_qdz_TestGame_onSwitchAccount(nullptr, nullptr); },
                        &CGameSdk::setSwitchAccountCallback},
        SdkCallbackCase{"PaySuccess",
                        [] { Java_com_varnok_qdz_TestGame_onPaymentSuccess(nullptr, nullptr, "order-1"); },
                        &CGameSdk::setPaySuccessCallback},
        SdkCallbackCase{"PayError", [] { Java_com_varnok_qdz_TestGame_onPaymentError(nullptr, nullptr); },
                        &CGameSdk::setPayErrorCallback}),
    [](const ::testing::TestParamInfo<SdkCallbackCase>& info) { return std::string(info.param.name); });

// onLoginError must not even reach the failure callback, which is installed here to prove it.
// Three frames leave room for a delivery that comes late.
TEST_F(PlatformBridgeTest, AFailedChannelLoginRunsNothing) {
    Seen success, failed;
    sdk->setLoginSuccessCallback(recorder(success));
    sdk->setLoginFaildCallback(recorder(failed));
    fromHostThread([] { Java_com_varnok_qdz_TestGame_onLoginError(nullptr, nullptr); });
    client().step(3);
    EXPECT_EQ(success.runs, 0);
    EXPECT_EQ(failed.runs, 0);
}

TEST_F(PlatformBridgeTest, TheLocationIsStoredNextFrameAndDeliveredOneFrameLater) {
    int runs = 0;
    bool onMain = false;
    const std::thread::id main = mainThread;
    CLocationServer* location = CLocationServer::getHinstance();
    location->setLocationSuccessCallback(engine::CallFunc::create([&, main] {
        ++runs;
        onMain = std::this_thread::get_id() == main;
    }));
    // Differs from the setters of CGameSdk, where null empties the slot, as the
    // setPaySuccessCallback test shows.
    location->setLocationSuccessCallback(nullptr);  // ignored: the callback stays
    fromHostThread([] { Java_com_varnok_qdz_TestGame_onGetLocationSuccess(nullptr, nullptr, 48.85, 2.35); });
    EXPECT_EQ(location->getLatitude(), 0.0);
    // The first frame runs the queued store, so the coordinates are there while runs is still 0.
    // The second frame makes the delivery, so the callback finds both values already set.
    client().step(1);
    EXPECT_DOUBLE_EQ(location->getLatitude(), 48.85);
    EXPECT_DOUBLE_EQ(location->getLongitude(), 2.35);
    EXPECT_EQ(runs, 0);
    client().step(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onMain);
    client().step(3);
    EXPECT_EQ(runs, 1) << "the delivery unschedules itself";
}

TEST_F(PlatformBridgeTest, AFailedLocationStoresItsMessageOnly) {
    int runs = 0;
    CLocationServer* location = CLocationServer::getHinstance();
    location->setLocationSuccessCallback(engine::CallFunc::create([&] { ++runs; }));
    fromHostThread([] { Java_com_varnok_qdz_TestGame_onGetLocationFaild(nullptr, nullptr, "no fix"); });
    EXPECT_EQ(location->getErrorMessage(), "");
    // Two frames are what a successful location needs to reach its callback, so a runs of 0 here
    // is a real absence and not a check made too early.
    client().step(2);
    EXPECT_EQ(location->getErrorMessage(), "no fix");
    EXPECT_EQ(runs, 0);
}

TEST_F(PlatformBridgeTest, AScanResultReachesTheScanHandlerOnTheMainThreadNextFrame) {
    std::vector<std::string> results;
    bool onMain = false;
    const std::thread::id main = mainThread;
    setScanResultHandler([&, main](const std::string& r) {
        results.push_back(r);
        onMain = std::this_thread::get_id() == main;
    });
    fromHostThread([] { Java_com_varnok_qdz_TestGame_onScanEnd(nullptr, nullptr, "QR-123"); });
    EXPECT_TRUE(results.empty());
    client().step(1);
    EXPECT_EQ(results, std::vector<std::string>{"QR-123"});
    EXPECT_TRUE(onMain);
}

TEST_F(PlatformBridgeTest, AHostErrorShowsTheEngineMessageBoxNextFrame) {
    // The list of boxes belongs to the engine and not to this test, so it is emptied first to make
    // the later count of 1 exact.
    engine::clearMessageBoxes();
    fromHostThread([] { Java_com_varnok_qdz_TestGame_onError(nullptr, nullptr, "SDK broke"); });
    EXPECT_TRUE(engine::getMessageBoxes().empty());
    client().step(1);
    ASSERT_EQ(engine::getMessageBoxes().size(), 1u);
    EXPECT_EQ(engine::getMessageBoxes()[0].text, "SDK broke");
    EXPECT_EQ(engine::getMessageBoxes()[0].title, "");
}

// ---------------------------------------------------------------- callbacks kept

TEST_F(PlatformBridgeTest, ASetterRetainsTheNewCallbackAndReleasesTheOld) {
    engine::CallFuncN* first = engine::CallFuncN::create([](engine::Node*) {});
    engine::CallFuncN* second = engine::CallFuncN::create([](engine::Node*) {});
    // The test's own references keep both objects alive after the setter lets go of them, so the
    // counts can still be read.
    first->retain();
    second->retain();
    // Taken after the retain and compared only as a difference: base + 1 while the SDK holds the
    // callback, base again once it is replaced. What create() itself leaves on the count does not
    // matter.
    const unsigned base = first->getReferenceCount();
    sdk->setPaySuccessCallback(first);
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    sdk->setPaySuccessCallback(second);
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(sdk->getPaySuccessCallback(), second);
    // Null empties the slot, so nothing is left installed when the test drops its own references.
    sdk->setPaySuccessCallback(nullptr);
    EXPECT_EQ(sdk->getPaySuccessCallback(), nullptr);
    first->release();
    second->release();
}

// ---------------------------------------------------------------- through the desktop stand-ins

class DesktopAccountTest : public PlatformBridgeTest {
protected:
    // The options go through the parser of the desktop command line, so these tests cover the two
    // account switches as well.
    testsupport::ClientConfig clientConfig() override {
        host::desktop::OptionsResult parsed = host::desktop::parseClientOptions(
            std::vector<std::string>{"--account", "20002", "--switch-account", "30003"});
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this
        // one must return a config.
        EXPECT_TRUE(parsed.ok) << parsed.error;
        testsupport::ClientConfig config;
        config.host = parsed.options.host;
        return config;
    }
};

TEST_F(DesktopAccountTest, TheLoginDialogEntersTheAccountGivenWithAccount) {
    Seen seen;
    sdk->setLoginSuccessCallback(recorder(seen));
    ASSERT_TRUE(sdk->doLogin());
    // The login takes an unstated number of frames, so up to 10 are allowed. Asserting the result
    // stops the test before it reads a member id that never came.
    ASSERT_TRUE(client().stepUntil([&] { return seen.runs > 0; }, 10));
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_EQ(sdk->getMemberId(), "20002");
    EXPECT_FALSE(sdk->getToken().empty());
    std::int64_t member = 0;
    EXPECT_TRUE(sdk->getMemberIdValue(member));
    EXPECT_EQ(member, 20002);
}

TEST_F(DesktopAccountTest, TheUserCentreSwitchesAccountsAndTheNextLoginEntersTheOtherOne) {
    Seen switched, login;
    sdk->setSwitchAccountCallback(recorder(switched));
    sdk->setLoginSuccessCallback(recorder(login));
    ASSERT_TRUE(sdk->showUserCenter());
    ASSERT_TRUE(client().stepUntil([&] { return switched.runs > 0; }, 10));
    EXPECT_TRUE(switched.onMainThread);
    // The switch callback only reports the change. The id of the second account, 30003, is checked
    // after a fresh login has been answered.
    ASSERT_TRUE(sdk->doLogin());
    ASSERT_TRUE(client().stepUntil([&] { return login.runs > 0; }, 10));
    EXPECT_EQ(sdk->getMemberId(), "30003");
}

TEST_F(PlatformBridgeTest, PaymentSucceedsWithTheOrderAsResultOrReportsItsError) {
    Seen paid, failed;
    sdk->setPaySuccessCallback(recorder(paid));
    sdk->setPayErrorCallback(recorder(failed));
    // HostMethods is one shared instance, so old calls are dropped first and recording is on only
    // around this payment. The calls are copied out before it is switched off.
    host::HostMethods::instance().setRecording(true);
    host::HostMethods::instance().clearCalls();
    ASSERT_TRUE(sdk->payment("Gem pack", 6.f, ""));
    const std::vector<host::HostCall> calls = host::HostMethods::instance().callsOf("paymentForItem");
    host::HostMethods::instance().setRecording(false);
    ASSERT_EQ(calls.size(), 1u);
    // The JNI signature says String, float, String and a void return. It has to match the Java
    // method exactly, and std::get<float> below throws if the price was passed as another type.
    EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;FLjava/lang/String;)V");
    EXPECT_EQ(std::get<std::string>(calls[0].args.at(0)), "Gem pack");
    EXPECT_EQ(std::get<float>(calls[0].args.at(1)), 6.f);
    ASSERT_TRUE(client().waitFor([&] { return paid.runs > 0; }, 120));
    EXPECT_TRUE(paid.onMainThread);
    EXPECT_EQ(failed.runs, 0);
    // rfind with start 0 can match only at the beginning, so the result is 0 for a text that
    // starts with "dev-" and npos otherwise.
    EXPECT_EQ(sdk->getPayResult().rfind("dev-", 0), 0u) << sdk->getPayResult();

    // Both callbacks stay installed for the second payment, so the final paid.runs of 1 shows that
    // the failure did not report a success as well.
    client().host().setPaymentSucceeds(false);
    ASSERT_TRUE(sdk->payment("Gem pack", 6.f, ""));
    ASSERT_TRUE(client().waitFor([&] { return failed.runs > 0; }, 120));
    EXPECT_TRUE(failed.onMainThread);
    EXPECT_EQ(paid.runs, 1);
}

TEST_F(PlatformBridgeTest, AMissingHostMethodIsSkipped) {
    // A host method is found by kind, class, name and signature together. With this one gone
    // doLogin returns false, while showAlert, which uses another method, still works.
    host::HostMethods::instance().remove(host::MethodKind::Instance, host::kActivityClass, "showLoginDialog",
                                         "()V");
    EXPECT_FALSE(sdk->doLogin());
    EXPECT_TRUE(CJavaHelper::showAlert("hello"));
    // Without the static getter no activity object can be had, so the showAlert that worked a
    // moment ago now fails, and requestLocation with it.
    host::HostMethods::instance().remove(host::MethodKind::Static, host::kActivityClass,
                                         host::kActivityGetter, host::kObjectGetterSignature);
    EXPECT_FALSE(CJavaHelper::showAlert("hello"));
    EXPECT_FALSE(CLocationServer::getHinstance()->requestLocation());
}

}  // namespace
