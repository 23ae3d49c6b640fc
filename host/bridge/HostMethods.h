#pragma once
// The registry of host methods: what the core can call on its host. A method is keyed by its class
// name, its method name and its signature, as the Java activity's static and instance methods are named
// (e.g. "com/varnok/qdz/TestGame", "ExistSDCard", "()Z"). A method that is not registered is a normal
// "not found": calls return std::nullopt and callers treat that as "no value".
//
// The desktop host fills the registry with its stand-ins at start-up; tests remove or replace single
// methods and record every call. Thread-safe: methods are called outside the registry's lock, so a
// method may itself call or change the registry.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/JniTypes.h"

namespace host {

// The activity class every host method lives on, and its static getter of the running activity.
inline constexpr const char* kActivityClass = "com/varnok/qdz/TestGame";
inline constexpr const char* kActivityGetter = "GetMainAcivityObject";
inline constexpr const char* kObjectGetterSignature = "()Ljava/lang/Object;";

enum class MethodKind { Static, Instance };

using JArgs = std::vector<JValue>;
// A host method: gets the object it is called on (nullptr for static methods) and the arguments, already
// checked against the signature. It returns a value of the signature's return type (std::monostate for V).
using HostMethod = std::function<JValue(const JObject* self, const JArgs& args)>;

// A parsed method signature, e.g. "(Ljava/lang/String;FLjava/lang/String;)V".
struct MethodSignature {
    std::vector<JType> params;
    JType result = JType::Void;
};
// Supported letters: Z I J F D V, Ljava/lang/String; (string) and any other L...; (object).
// Returns std::nullopt for anything else (arrays, short/byte/char, malformed text).
std::optional<MethodSignature> parseSignature(std::string_view signature);

// Whether the arguments match the parameter types exactly.
bool argumentsMatch(const MethodSignature& sig, const JArgs& args);

// One recorded call (kept while recording is on). `found` is false when no such method was registered or
// the arguments did not fit its signature.
struct HostCall {
    MethodKind kind = MethodKind::Static;
    std::string className;
    std::string name;
    std::string signature;
    JArgs args;
    bool found = false;
};

class HostMethods {
public:
    static HostMethods& instance();

    // Registers (or replaces) a method. Returns false, registering nothing, when the signature cannot be
    // parsed.
    bool add(MethodKind kind, const std::string& className, const std::string& name,
             const std::string& signature, HostMethod method);
    bool addStatic(const std::string& className, const std::string& name, const std::string& signature,
                   HostMethod method) {
        return add(MethodKind::Static, className, name, signature, std::move(method));
    }
    bool addInstance(const std::string& className, const std::string& name, const std::string& signature,
                     HostMethod method) {
        return add(MethodKind::Instance, className, name, signature, std::move(method));
    }
    // Removes one method; false when it was not there.
    bool remove(MethodKind kind, const std::string& className, const std::string& name,
                const std::string& signature);
    bool has(MethodKind kind, const std::string& className, const std::string& name,
             const std::string& signature) const;
    // Removes every method (not the call record).
    void clear();

    // Calls a static method. std::nullopt: not found, arguments not fitting the signature, or the method
    // returned a value of another type than its signature says.
    std::optional<JValue> callStatic(const std::string& className, const std::string& name,
                                     const std::string& signature, const JArgs& args = {});
    // Calls an instance method on `self`, looked up by the object's class.
    std::optional<JValue> callInstance(const JObject& self, const std::string& name,
                                       const std::string& signature, const JArgs& args = {});

    // Call recording for tests.
    void setRecording(bool on);
    std::vector<HostCall> calls() const;
    // Recorded calls of one method name (any class, kind and signature).
    std::vector<HostCall> callsOf(const std::string& name) const;
    void clearCalls();

private:
    HostMethods() = default;
    struct Entry {
        MethodKind kind;
        std::string className, name, signature;
        MethodSignature parsed;
        HostMethod method;
    };
    std::optional<JValue> call(MethodKind kind, const JObject* self, const std::string& className,
                               const std::string& name, const std::string& signature, const JArgs& args);
    const Entry* find(MethodKind kind, const std::string& className, const std::string& name,
                      const std::string& signature) const;
    void record(HostCall call);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_recording = false;
    std::vector<HostCall> m_calls;
};

// Typed helpers for the core. Each returns std::nullopt when the method is missing or returned no value
// of that type.
std::optional<jboolean> callStaticBoolean(const std::string& className, const std::string& name,
                                          const std::string& signature, const JArgs& args = {});
std::optional<jint> callStaticInt(const std::string& className, const std::string& name,
                                  const std::string& signature, const JArgs& args = {});
std::optional<jstring> callStaticString(const std::string& className, const std::string& name,
                                        const std::string& signature, const JArgs& args = {});
// Calls a static void method; false when it could not be called.
bool callStaticVoid(const std::string& className, const std::string& name, const std::string& signature,
                    const JArgs& args = {});

// The running activity through the class's static getter (className's `getterName`, "()Ljava/lang/Object;").
std::optional<JObject> getObject(const std::string& className, const std::string& getterName);
// Calls an instance void method on the object the static getter returns: the two-step call the core makes
// for every activity method. False when either lookup fails.
bool callObjectVoid(const std::string& className, const std::string& getterName,
                    const std::string& methodName, const std::string& signature = "()V",
                    const JArgs& args = {});

}  // namespace host
