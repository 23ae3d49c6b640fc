#pragma once
// A small JNI-like set of value types. The game core talks to its host (the phone's Java activity, or the
// desktop stand-ins) only in these terms, so the same core code runs against either.

#include <cstdint>
#include <string>
#include <variant>

namespace host {

using jint = std::int32_t;
using jlong = std::int64_t;
using jboolean = bool;
using jfloat = float;
using jdouble = double;
using jstring = std::string;  // strings travel as UTF-8 text, converted at the boundary

// A host object (the running activity). Instance methods are looked up by the object's class.
struct JObject {
    std::string className;
    std::uint64_t handle = 0;
};
using jobject = JObject*;

// The environment handed to every native callback. It carries nothing the callbacks need today (strings
// already arrive converted); it exists so the callbacks keep their usual shape.
struct JniEnv {
    int version = 0;
};

// The virtual machine handed to the library-load entry point.
struct JavaVm {
    JniEnv* env = nullptr;
};

constexpr jint kJniVersion1_4 = 0x00010004;

// One value crossing the bridge; std::monostate is "void" (no value).
using JValue = std::variant<std::monostate, jboolean, jint, jlong, jfloat, jdouble, jstring, JObject>;

// Types a method signature can name.
enum class JType { Void, Boolean, Int, Long, Float, Double, String, Object };

// The type a value holds (Void for std::monostate).
JType typeOf(const JValue& v);
const char* typeName(JType t);

}  // namespace host
