/*
 * Checks the exported callback functions that carry events from the platform side into the game.
 * Each callback looks up its entry in one shared table of handlers and forwards its arguments, or
 * does nothing when the entry is empty. setNativeHandlers() replaces the whole table at once, and
 * this may happen while another thread is inside a callback. Because the table outlives a test, it
 * is cleared after each one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/bridge/NativeCallbacks.h"

using namespace host;

namespace {

struct NativeCallbacksTest : ::testing::Test {
    // Handlers set by a test capture its locals by reference, so none may stay in the table once
    // the test has ended.
    void TearDown() override { clearNativeHandlers(); }
};

// Passes when none of the calls crashes: an empty handler has to be tested for before it is
// invoked, since calling an empty std::function throws.
TEST_F(NativeCallbacksTest, WithoutHandlersCallbacksDoNothing) {
    clearNativeHandlers();
    JniEnv env;
    JObject self{"com/varnok/qdz/TestGame", 1};
    Java_com_varnok_qdz_TestGame_onLoginSuccess(&env, &self, "1", 0, 0, "t");
    Java_com_varnok_qdz_TestGame_onLoginError(&env, &self);
    Java_com_varnok_qdz_TestGame_onSwitchAccount(&env, &self);
    Java_com_varnok_qdz_TestGame_onPaymentSuccess(&env, &self, "r");
    Java_com_varnok_qdz_TestGame_onPaymentError(&env, &self);
    Java_com_varnok_qdz_TestGame_onError(&env, &self, "m");
    Java_com_varnok_qdz_TestGame_onGetLocationSuccess(&env, &self, 1, 2);
    Java_com_varnok_qdz_TestGame_onGetLocationFaild(&env, &self, "m");
    Java_com_varnok_qdz_TestGame_onScanEnd(&env, &self, "c");
}

TEST_F(NativeCallbacksTest, EachCallbackForwardsItsArguments) {
    // Each handler appends its own text, so a callback wired to the wrong entry would show up in
    // the comparison at the end.
    std::vector<std::string> seen;
    NativeHandlers h;
    h.onLoginSuccess = [&](JniEnv*, jobject, const jstring& m, jint, jint, const jstring& t) {
        seen.push_back("login " + m + " " + t);
    };
    h.onLoginError = [&](JniEnv*, jobject) { seen.push_back("login error"); };
    h.onSwitchAccount = [&](JniEnv*, jobject) { seen.push_back("switch"); };
    h.onPaymentSuccess = [&](JniEnv*, jobject, const jstring& r) { seen.push_back("paid " + r); };
    h.onPaymentError = [&](JniEnv*, jobject) { seen.push_back("pay error"); };
    h.onError = [&](JniEnv*, jobject, const jstring& m) { seen.push_back("error " + m); };
    h.onGetLocationSuccess = [&](JniEnv*, jobject, jdouble a, jdouble b) {
        // int() cuts off the fraction, so 31.5 and 121.9 become "31,121". The two different values
        // also show that the order is kept.
        seen.push_back("at " + std::to_string(int(a)) + "," + std::to_string(int(b)));
    };
    h.onGetLocationFaild = [&](JniEnv*, jobject, const jstring& m) { seen.push_back("no location " + m); };
    h.onScanEnd = [&](JniEnv*, jobject self, const jstring& c) {
        seen.push_back("scan " + c + " on " + (self ? self->className : "null"));
    };
    setNativeHandlers(h);

    JniEnv env;
    JObject self{"A", 1};
    // The two integers are passed along, but the handler leaves them out of its text, so only the
    // member and the token are checked.
    Java_com_varnok_qdz_TestGame_onLoginSuccess(&env, &self, "42", 7, 8, "tok");
    Java_com_varnok_qdz_TestGame_onLoginError(&env, &self);
    Java_com_varnok_qdz_TestGame_onSwitchAccount(&env, &self);
    Java_com_varnok_qdz_TestGame_onPaymentSuccess(&env, &self, "order");
    Java_com_varnok_qdz_TestGame_onPaymentError(&env, &self);
    Java_com_varnok_qdz_TestGame_onError(&env, &self, "oops");
    Java_com_varnok_qdz_TestGame_onGetLocationSuccess(&env, &self, 31.5, 121.9);
    Java_com_varnok_qdz_TestGame_onGetLocationFaild(&env, &self, "off");
    Java_com_varnok_qdz_TestGame_onScanEnd(&env, &self, "QR1");
    std::vector<std::string> expected = {"login 42 tok", "login error",     "switch",
                                         "paid order",   "pay error",       "error oops",
                                         "at 31,121",    "no location off", "scan QR1 on A"};
    // Compares contents and order together, so a callback that ran twice or not at all fails as
    // well.
    EXPECT_EQ(seen, expected);
}

// One thread keeps calling while the other swaps the table 200 times. A callback has to work on a
// handler that stays alive even if the table is replaced in the middle of the call.
TEST_F(NativeCallbacksTest, ReplacingTheTableWhileAnotherThreadCallsIsSafe) {
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        // The calling thread uses an environment object of its own and passes no object, which the
        // handler must accept.
        JniEnv env;
        while (!stop) Java_com_varnok_qdz_TestGame_onScanEnd(&env, nullptr, "x");
    });
    for (int i = 0; i < 200; ++i) {
        NativeHandlers h;
        // Odd rounds set the handler and even rounds leave it empty, so the caller meets both
        // states. The count is not checked, because it depends on thread timing.
        if (i % 2) h.onScanEnd = [&](JniEnv*, jobject, const jstring&) { ++calls; };
        setNativeHandlers(h);
    }
    stop = true;
    // Must happen before the test returns, since the thread uses `stop` and the handlers use
    // `calls`, both locals of this function.
    caller.join();
    NativeHandlers h = nativeHandlers();
    EXPECT_TRUE(static_cast<bool>(h.onScanEnd));  // the last table set (i = 199) has it
}

}  // namespace
