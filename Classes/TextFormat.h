#pragma once
// String-table texts used as printf formats. A text from the table is used as a format only when its
// conversions are exactly the ones the caller expects (one letter each, in order: "d" int, "u"/"x"/"X"/"c"
// for the other integer conversions, "f"/"e"/"g" for reals, "s" for text; "%%" is always fine); otherwise
// the key itself is shown. The arguments are checked against the expected letters too, so a caller cannot
// pass a text where the table expects a number. Server text is never a format: pass it as an "s" argument.
//
//   formatFromTable("jinhuajieguo", "d", result)       -> "Evolution result 3" (or "jinhuajieguo")
//   formatFromTable("gengxinzhong", "d", percent)

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace textformat {

// One argument, already promoted to what printf takes.
struct Arg {
    enum class Kind { Int, Unsigned, Real, Text } kind = Kind::Int;
    long long i = 0;
    unsigned long long u = 0;
    double r = 0;
    const char* s = "";
};

template <class T>
Arg makeArg(const T& v) {
    Arg a;
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::string>) {
        a.kind = Arg::Kind::Text;
        a.s = v.c_str();
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        a.kind = Arg::Kind::Text;
        a.s = v != nullptr ? v : "";
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = Arg::Kind::Real;
        a.r = static_cast<double>(v);
    } else if constexpr (std::is_enum_v<D>) {
        a.kind = Arg::Kind::Int;
        a.i = static_cast<long long>(v);
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = Arg::Kind::Int;
        a.i = static_cast<long long>(v);
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = Arg::Kind::Unsigned;
        a.u = static_cast<unsigned long long>(v);
    } else {
        static_assert(sizeof(D) == 0, "formatFromTable takes numbers and texts only");
    }
    return a;
}

// Whether the arguments are exactly what the letters ask for (logs an assertion when not).
bool argumentsFit(const char* conversions, const std::vector<Arg>& args);

// Formats `format`, which must hold exactly the conversions `conversions`, with `args`. Returns false
// (and leaves `out` empty) when the format, the letters and the arguments do not agree.
bool formatChecked(const std::string& format, const char* conversions, const std::vector<Arg>& args,
                   std::string& out);

// The conversion letters of a format in order ('i' read as 'd'); '?' for anything but a plain conversion
// (length modifiers, '*', %n, %p ...), so such formats never pass.
std::string conversionsOf(const std::string& format);

// The table text of `key` through CStringConfig; false when the table has no such key.
bool tableText(const std::string& key, std::string& text);

}  // namespace textformat

// The string-table text of `key`, or the key itself when the table has none (CStringConfig's rule).
std::string tableString(const std::string& key);

// The string-table text of `key` formatted with `args` when its conversions are `conversions`; the key
// itself when the table has no such text, or its text does not fit. A mismatch between `conversions` and
// the arguments is a programming error: it is logged as an assertion and the key is returned.
template <class... Args>
std::string formatFromTable(const std::string& key, const char* conversions, const Args&... args) {
    const std::vector<textformat::Arg> list{textformat::makeArg(args)...};
    std::string text, out;
    if (textformat::argumentsFit(conversions, list) && textformat::tableText(key, text) &&
        textformat::formatChecked(text, conversions, list, out))
        return out;
    return key;
}
