/*
 * Keeps a process-wide table of callable host methods, keyed by kind, class, name and signature
 * text, and calls them with checked types. A registration parses its signature once; each call
 * then compares its arguments with the parsed parameters, runs the method and compares the result
 * type. The free functions at the end wrap the shared table and narrow the result to one C++ type.
 * Failures come back as an empty optional or false. One mutex guards the entries, the call log and
 * the recording flag, and it is released before a method runs.
 */
#include "host/bridge/HostMethods.h"

#include <utility>

namespace host {

// The case numbers are positions in the JValue variant, so reordering its alternatives means
// renumbering them here. Index 0 falls to the default and counts as Void.
JType typeOf(const JValue& v) {
    switch (v.index()) {
        case 1:
            return JType::Boolean;
        case 2:
            return JType::Int;
        case 3:
            return JType::Long;
        case 4:
            return JType::Float;
        case 5:
            return JType::Double;
        case 6:
            return JType::String;
        case 7:
            return JType::Object;
        default:
            return JType::Void;
    }
}

const char* typeName(JType t) {
    switch (t) {
        case JType::Void:
            return "void";
        case JType::Boolean:
            return "boolean";
        case JType::Int:
            return "int";
        case JType::Long:
            return "long";
        case JType::Float:
            return "float";
        case JType::Double:
            return "double";
        case JType::String:
            return "String";
        case JType::Object:
            return "Object";
    }
    return "?";
}

namespace {
// Reads one type at `pos`; advances `pos`. Void only where `allowVoid`.
std::optional<JType> readType(std::string_view s, size_t& pos, bool allowVoid) {
    // Also catches a signature that ends right after ')', where the result type is due.
    if (pos >= s.size()) return std::nullopt;
    char c = s[pos++];
    switch (c) {
        case 'Z':
            return JType::Boolean;
        case 'I':
            return JType::Int;
        case 'J':
            return JType::Long;
        case 'F':
            return JType::Float;
        case 'D':
            return JType::Double;
        case 'V':
            if (!allowVoid) return std::nullopt;
            return JType::Void;
        case 'L': {
            size_t end = s.find(';', pos);
            // Refuses a class name without its closing ';' and the empty name in "L;".
            if (end == std::string_view::npos || end == pos) return std::nullopt;
            std::string_view cls = s.substr(pos, end - pos);
            pos = end + 1;
            // Without this, "(Lfoo)V;" would be read as a class called "foo)V", because the search
            // for ';' runs past the parenthesis.
            if (cls.find_first_of("();[") != std::string_view::npos) return std::nullopt;
            // Only String keeps its identity; other class names are dropped, so two different
            // classes both become Object.
            return cls == "java/lang/String" ? JType::String : JType::Object;
        }
        // Array types and the byte, char and short codes end here, so a signature using them is
        // rejected.
        default:
            return std::nullopt;
    }
}
}  // namespace

// Takes the whole text or nothing. "(IJ)Z" gives the parameters Int and Long with the result
// Boolean, while "(V)I" fails because void is refused as a parameter.
std::optional<MethodSignature> parseSignature(std::string_view s) {
    if (s.empty() || s[0] != '(') return std::nullopt;
    MethodSignature sig;
    size_t pos = 1;
    while (pos < s.size() && s[pos] != ')') {
        auto t = readType(s, pos, false);
        if (!t) return std::nullopt;
        sig.params.push_back(*t);
    }
    if (pos >= s.size()) return std::nullopt;  // no ')'
    ++pos;
    auto r = readType(s, pos, true);
    // Text left over after the result type, as in "()II", makes the signature invalid.
    if (!r || pos != s.size()) return std::nullopt;
    sig.result = *r;
    return sig;
}

// Types must be equal, with no widening: an Int argument does not satisfy a 'J' parameter.
bool argumentsMatch(const MethodSignature& sig, const JArgs& args) {
    if (sig.params.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (typeOf(args[i]) != sig.params[i]) return false;
    return true;
}

HostMethods& HostMethods::instance() {
    static HostMethods registry;
    return registry;
}

// Takes no lock itself, so the caller must hold m_mutex, and the returned pointer is good only
// while that lock is held.
const HostMethods::Entry* HostMethods::find(MethodKind kind, const std::string& className,
                                            const std::string& name, const std::string& signature) const {
    for (const Entry& e : m_entries)
        if (e.kind == kind && e.className == className && e.name == name && e.signature == signature)
            return &e;
    return nullptr;
}

bool HostMethods::add(MethodKind kind, const std::string& className, const std::string& name,
                      const std::string& signature, HostMethod method) {
    auto parsed = parseSignature(signature);
    // An empty method is refused here, so an empty one in call() means that no entry was found.
    if (!parsed || !method) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Entry& e : m_entries) {
        if (e.kind == kind && e.className == className && e.name == name && e.signature == signature) {
            // Registering the same key again replaces the method and keeps the entry unique. The
            // parsed form stays, since the signature text is identical.
            e.method = std::move(method);
            return true;
        }
    }
    m_entries.push_back(Entry{kind, className, name, signature, *parsed, std::move(method)});
    return true;
}

bool HostMethods::remove(MethodKind kind, const std::string& className, const std::string& name,
                         const std::string& signature) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->kind == kind && it->className == className && it->name == name &&
            it->signature == signature) {
            // The erase invalidates the iterator, so the loop must end here; one match is enough
            // because add() keeps keys unique.
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool HostMethods::has(MethodKind kind, const std::string& className, const std::string& name,
                      const std::string& signature) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return find(kind, className, name, signature) != nullptr;
}

void HostMethods::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

// Locks the mutex itself and so must be called without it held, since std::mutex is not recursive.
void HostMethods::record(HostCall call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording) m_calls.push_back(std::move(call));
}

std::optional<JValue> HostMethods::call(MethodKind kind, const JObject* self, const std::string& className,
                                        const std::string& name, const std::string& signature,
                                        const JArgs& args) {
    HostMethod method;
    MethodSignature parsed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const Entry* e = find(kind, className, name, signature)) {
            method = e->method;  // copied: the entry may be replaced while the method runs
            parsed = e->parsed;
        }
    }
    const bool callable = method && argumentsMatch(parsed, args);
    // Logged before the method runs, so calls it makes in turn appear after this one. Failed
    // lookups and mismatched arguments are logged too, with callable false.
    record(HostCall{kind, className, name, signature, args, callable});
    if (!callable) return std::nullopt;
    // Runs unlocked, which lets the method use this registry itself, even to replace or remove its
    // own entry.
    JValue result = method(self, args);
    // A method breaking its declared result type has already run by now; the caller gets no value,
    // though the log says callable.
    if (typeOf(result) != parsed.result) return std::nullopt;
    return result;
}

std::optional<JValue> HostMethods::callStatic(const std::string& className, const std::string& name,
                                              const std::string& signature, const JArgs& args) {
    return call(MethodKind::Static, nullptr, className, name, signature, args);
}

std::optional<JValue> HostMethods::callInstance(const JObject& self, const std::string& name,
                                                const std::string& signature, const JArgs& args) {
    // The lookup uses the class name carried by the object.
    return call(MethodKind::Instance, &self, self.className, name, signature, args);
}

// Switching off keeps the calls logged so far; clearCalls() drops them.
void HostMethods::setRecording(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recording = on;
}

std::vector<HostCall> HostMethods::calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<HostCall> HostMethods::callsOf(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<HostCall> out;
    for (const HostCall& c : m_calls)
        if (c.name == name) out.push_back(c);
    return out;
}

void HostMethods::clearCalls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

namespace {
template <typename T>
std::optional<T> callStaticAs(const std::string& className, const std::string& name,
                              const std::string& signature, const JArgs& args) {
    auto v = HostMethods::instance().callStatic(className, name, signature, args);
    if (!v) return std::nullopt;
    // The result already fits the signature, but the signature may not fit T: "()J" asked for as
    // jint runs the method and still gives nothing.
    if (const T* p = std::get_if<T>(&*v)) return *p;
    return std::nullopt;
}
}  // namespace

std::optional<jboolean> callStaticBoolean(const std::string& className, const std::string& name,
                                          const std::string& signature, const JArgs& args) {
    return callStaticAs<jboolean>(className, name, signature, args);
}

std::optional<jint> callStaticInt(const std::string& className, const std::string& name,
                                  const std::string& signature, const JArgs& args) {
    return callStaticAs<jint>(className, name, signature, args);
}

std::optional<jstring> callStaticString(const std::string& className, const std::string& name,
                                        const std::string& signature, const JArgs& args) {
    return callStaticAs<jstring>(className, name, signature, args);
}

bool callStaticVoid(const std::string& className, const std::string& name, const std::string& signature,
                    const JArgs& args) {
    // Success means the call went through with its declared result type, void or not; a returned
    // value is discarded.
    return HostMethods::instance().callStatic(className, name, signature, args).has_value();
}

std::optional<JObject> getObject(const std::string& className, const std::string& getterName) {
    return callStaticAs<JObject>(className, getterName, kObjectGetterSignature, {});
}

// Two steps: the static getter supplies the object, then the method is looked up under that
// object's own class name, which may differ from className. False if either step fails.
bool callObjectVoid(const std::string& className, const std::string& getterName,
                    const std::string& methodName, const std::string& signature, const JArgs& args) {
    auto self = getObject(className, getterName);
    if (!self) return false;
    return HostMethods::instance().callInstance(*self, methodName, signature, args).has_value();
}

}  // namespace host
