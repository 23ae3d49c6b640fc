/*
 * Checks how the core's calls by class, method name and signature text reach functions registered
 * by the host. A signature is parsed into parameter and result types, and a call runs its function
 * only when a matching entry exists and the arguments fit. Anything else yields no value instead
 * of an error, and the call is still recorded while recording is on. Calls on an object take two
 * steps: a static getter supplies the object, then the instance method runs on it. The registry is
 * one shared instance, so the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include "host/bridge/HostMethods.h"

using namespace host;

namespace {

// Clears functions and recorded calls on both sides of a test, because the registry is shared by
// the whole process. Recording is switched on here and off again afterwards; the tests that count
// calls depend on it.
class HostMethodsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg().clear();
        reg().clearCalls();
        reg().setRecording(true);
    }
    void TearDown() override {
        reg().clear();
        reg().clearCalls();
        reg().setRecording(false);
    }
    static HostMethods& reg() { return HostMethods::instance(); }
};

// Each row pairs a signature with the types it must parse to; "(DJ)D", for example, gives Double
// and Long parameters and a Double result.
TEST(SignatureTest, ParsesTheSignaturesTheCoreUses) {
    struct Case {
        const char* text;
        std::vector<JType> params;
        JType result;
    } cases[] = {
        {"()Z", {}, JType::Boolean},
        {"()I", {}, JType::Int},
        {"()V", {}, JType::Void},
        {"()Ljava/lang/String;", {}, JType::String},
        {"()Ljava/lang/Object;", {}, JType::Object},
        {"(Ljava/lang/String;)V", {JType::String}, JType::Void},
        {"(Ljava/lang/String;FLjava/lang/String;)V",
         {JType::String, JType::Float, JType::String},
         JType::Void},
        {"(IIII)V", {JType::Int, JType::Int, JType::Int, JType::Int}, JType::Void},
        {"(DJ)D", {JType::Double, JType::Long}, JType::Double},
    };
    for (const Case& c : cases) {
        auto sig = parseSignature(c.text);
        // Must stop the test on failure, since the next lines dereference the result.
        ASSERT_TRUE(sig) << c.text;
        EXPECT_EQ(sig->params, c.params) << c.text;
        EXPECT_EQ(sig->result, c.result) << c.text;
    }
}

TEST(SignatureTest, RefusesMalformedOrUnsupported) {
    // Covers missing parentheses or result, void as a parameter, text after the result, a class
    // name that is empty or lacks its semicolon, and unknown letters. Arrays and short are valid
    // in JNI but are refused here.
    for (const char* bad : {"", "V", "()", "(", "(V)V", "()VV", "(Ljava/lang/String)V", "(L;)V", "([I)V",
                            "()X", "(I", "(S)V"}) {
        EXPECT_FALSE(parseSignature(bad)) << bad;
    }
}

// A missing method is an ordinary case for the callers: they get a false result and can carry on.
// The attempts are recorded in call order with found = false, and their arguments are kept.
TEST_F(HostMethodsTest, MissingMethodIsNoValueAndIsRecorded) {
    EXPECT_FALSE(reg().callStatic(kActivityClass, "ExistSDCard", "()Z"));
    EXPECT_FALSE(callStaticBoolean(kActivityClass, "ExistSDCard", "()Z"));
    EXPECT_FALSE(callStaticVoid(kActivityClass, "deleteFiles", "(Ljava/lang/String;)V", {jstring("/x")}));
    auto calls = reg().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].found);
    EXPECT_EQ(calls[2].args.size(), 1u);
}

TEST_F(HostMethodsTest, KeyIsClassNameAndSignature) {
    ASSERT_TRUE(reg().addStatic(kActivityClass, "getScreenWidth", "()I",
                                [](const JObject*, const JArgs&) { return JValue{jint{1280}}; }));
    EXPECT_EQ(callStaticInt(kActivityClass, "getScreenWidth", "()I"), 1280);
    // Another signature, class or kind is another method.
    EXPECT_FALSE(callStaticInt(kActivityClass, "getScreenWidth", "()J"));
    EXPECT_FALSE(callStaticInt("com/other/Activity", "getScreenWidth", "()I"));
    // A static registration is not visible to an instance call, even with the same class, name and
    // signature.
    EXPECT_FALSE(reg().callInstance(JObject{kActivityClass, 1}, "getScreenWidth", "()I"));
}

TEST_F(HostMethodsTest, ReplaceAndRemove) {
    // Builds a function that returns a fixed number; v is captured by value because it is gone
    // once the lambda returns.
    auto returning = [](jint v) { return [v](const JObject*, const JArgs&) { return JValue{v}; }; };
    reg().addStatic(kActivityClass, "getScreenHeight", "()I", returning(640));
    // Registering the same key again replaces the earlier function, so the call below gives 720
    // and not 640.
    reg().addStatic(kActivityClass, "getScreenHeight", "()I", returning(720));
    EXPECT_EQ(callStaticInt(kActivityClass, "getScreenHeight", "()I"), 720);
    EXPECT_TRUE(reg().remove(MethodKind::Static, kActivityClass, "getScreenHeight", "()I"));
    // The replacement left no second entry behind, so there is nothing more to remove.
    EXPECT_FALSE(reg().remove(MethodKind::Static, kActivityClass, "getScreenHeight", "()I"));
    EXPECT_FALSE(callStaticInt(kActivityClass, "getScreenHeight", "()I"));
}

TEST_F(HostMethodsTest, RefusesBadRegistrations) {
    EXPECT_FALSE(
        reg().addStatic(kActivityClass, "f", "(", [](const JObject*, const JArgs&) { return JValue{}; }));
    // An empty function object is refused when registering, so a call never meets an entry it
    // cannot run.
    EXPECT_FALSE(reg().addStatic(kActivityClass, "f", "()V", HostMethod{}));
    // A refused registration must leave no entry behind.
    EXPECT_FALSE(reg().has(MethodKind::Static, kActivityClass, "f", "()V"));
}

TEST_F(HostMethodsTest, ArgumentsAndResultMustFitTheSignature) {
    int runs = 0;
    reg().addInstance(kActivityClass, "paymentForItem", "(Ljava/lang/String;FLjava/lang/String;)V",
                      [&](const JObject*, const JArgs&) {
                          ++runs;
                          return JValue{};
                      });
    JObject self{kActivityClass, 1};
    const char* sig = "(Ljava/lang/String;FLjava/lang/String;)V";
    EXPECT_TRUE(reg().callInstance(self, "paymentForItem", sig, {jstring("gems"), jfloat{6.f}, jstring("")}));
    // Wrong count or types: not called at all.
    EXPECT_FALSE(
        reg().callInstance(self, "paymentForItem", sig, {jstring("gems"), jdouble{6.0}, jstring("")}));
    EXPECT_FALSE(reg().callInstance(self, "paymentForItem", sig, {jstring("gems")}));
    // Only the fitting call got through. A double is not narrowed to the declared float, and
    // missing arguments are not filled in.
    EXPECT_EQ(runs, 1);

    // A method returning another type than declared yields no value.
    reg().addStatic(kActivityClass, "ExistSDCard", "()Z",
                    [](const JObject*, const JArgs&) { return JValue{jint{1}}; });
    // The integer 1 is not converted to true, even though it would be in plain C++.
    EXPECT_FALSE(callStaticBoolean(kActivityClass, "ExistSDCard", "()Z"));
}

TEST_F(HostMethodsTest, ObjectVoidCallGoesThroughTheActivityGetter) {
    std::vector<std::string> seen;
    // No getter yet: the two-step call fails before the method.
    EXPECT_FALSE(callObjectVoid(kActivityClass, kActivityGetter, "starScanView"));

    // The handle 7 is an arbitrary mark, looked for later to show that the getter's object is the
    // one the method receives.
    reg().addStatic(kActivityClass, kActivityGetter, kObjectGetterSignature,
                    [](const JObject*, const JArgs&) {
                        return JValue{JObject{kActivityClass, 7}};
                    });
    EXPECT_FALSE(callObjectVoid(kActivityClass, kActivityGetter, "starScanView"));  // method missing

    // `self` points to the object the call is made on; its class and handle are noted for the
    // check below.
    reg().addInstance(kActivityClass, "starScanView", "()V", [&](const JObject* self, const JArgs&) {
        seen.push_back(self ? self->className + "#" + std::to_string(self->handle) : "null");
        return JValue{};
    });
    EXPECT_TRUE(callObjectVoid(kActivityClass, kActivityGetter, "starScanView"));
    EXPECT_FALSE(callObjectVoid(kActivityClass, kActivityGetter, "showAlert", "(Ljava/lang/String;)V",
                                {jstring("hi")}));
    // Only the call made after registration ran the function; showAlert was never registered, so
    // it adds nothing.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::string(kActivityClass) + "#7");
    // The first attempt stopped at the getter; the method itself was tried twice.
    auto scans = reg().callsOf("starScanView");
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_EQ(scans[0].found, false);
    EXPECT_EQ(scans[1].found, true);
    EXPECT_EQ(scans[1].kind, MethodKind::Instance);
    // Every two-step call asks the getter first, whether or not it is registered: three times for
    // starScanView and once for showAlert.
    EXPECT_EQ(reg().callsOf(kActivityGetter).size(), 4u);
}

// The function removes its own entry while it is running. The registry must therefore keep the
// function alive until it returns, and must not block remove() during a call.
TEST_F(HostMethodsTest, MethodMayChangeTheRegistryWhileRunning) {
    reg().addStatic(kActivityClass, "once", "()V", [](const JObject*, const JArgs&) {
        HostMethods::instance().remove(MethodKind::Static, kActivityClass, "once", "()V");
        return JValue{};
    });
    EXPECT_TRUE(callStaticVoid(kActivityClass, "once", "()V"));
    EXPECT_FALSE(callStaticVoid(kActivityClass, "once", "()V"));
}

// The call fails because nothing is registered, and with recording off it leaves no trace either;
// SetUp() had turned recording on.
TEST_F(HostMethodsTest, RecordingOffRecordsNothing) {
    reg().setRecording(false);
    callStaticVoid(kActivityClass, "x", "()V");
    EXPECT_TRUE(reg().calls().empty());
}

}  // namespace
