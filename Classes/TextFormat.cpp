/*
 * Prints texts from the string table through snprintf, checking types at run time because the
 * compiler cannot see these formats. formatChecked first compares the arguments with the expected
 * letters, then the letters with the format, and only then cuts the format into pieces.
 * appendPiece prints each piece with its one argument and adds it to the shared output. Any
 * failure on the way empties that output, so a caller never sees half a text.
 */
#include "TextFormat.h"

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "res/ResConfig.h"

namespace textformat {
namespace {

// Upper limit in bytes for the whole formatted text, not for one piece.
constexpr size_t kMaxOutput = 64 * 1024;

// Signed and unsigned integers are interchangeable here because appendPiece casts them to the type
// the letter needs. Reals and texts must match exactly, and an unknown letter fits nothing.
bool fits(char letter, const Arg& a) {
    switch (letter) {
        case 'd':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            return a.kind == Arg::Kind::Int || a.kind == Arg::Kind::Unsigned;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            return a.kind == Arg::Kind::Real;
        case 's':
            return a.kind == Arg::Kind::Text;
        default:
            return false;
    }
}

// Formats one piece holding at most one conversion; appends to `out`.
bool appendPiece(const std::string& piece, char letter, const Arg* a, std::string& out) {
    char small[256];
    auto run = [&](char* buf, size_t size) -> int {
        // A piece without an argument holds plain text and perhaps "%%". It still goes through
        // snprintf so that "%%" becomes a single percent sign; the 0 is ignored.
        if (a == nullptr) return std::snprintf(buf, size, piece.c_str(), 0);
        switch (letter) {
            case 'd':
            case 'c': {
                // Length modifiers are refused earlier, so printf reads a plain int here and the
                // 64-bit value is narrowed to match.
                const int v = a->kind == Arg::Kind::Int ? static_cast<int>(a->i) : static_cast<int>(a->u);
                return std::snprintf(buf, size, piece.c_str(), v);
            }
            case 'u':
            case 'x':
            case 'X': {
                const unsigned v =
                    a->kind == Arg::Kind::Int ? static_cast<unsigned>(a->i) : static_cast<unsigned>(a->u);
                return std::snprintf(buf, size, piece.c_str(), v);
            }
            case 's':
                return std::snprintf(buf, size, piece.c_str(), a->s);
            default:
                return std::snprintf(buf, size, piece.c_str(), a->r);
        }
    };
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
#pragma clang diagnostic ignored "-Wformat-extra-args"
    // snprintf returns the full length even when the buffer is too small. A result of 255 fits in
    // the 256 bytes with its terminator; 256 or more needs the second run below.
    const int n = run(small, sizeof(small));
    if (n < 0 || static_cast<size_t>(n) + out.size() > kMaxOutput) return false;
    if (static_cast<size_t>(n) < sizeof(small)) {
        out.append(small, static_cast<size_t>(n));
        return true;
    }
    // One byte more than the text, for the terminator that snprintf writes; it is not appended to
    // the output.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    run(&big[0], big.size());
#pragma clang diagnostic pop
    out.append(big.data(), static_cast<size_t>(n));
    return true;
}

}  // namespace

std::string conversionsOf(const std::string& format) { return CStringConfig::conversionsOf(format); }

bool tableText(const std::string& key, std::string& text) {
    CStringConfig* table = CStringConfig::getHinstance();
    // A lookup of an unknown key yields the key itself, so only has() can tell a missing text from
    // a real one. On false, text keeps its old value.
    if (!table->has(key)) return false;
    text = (*table)[key];
    return true;
}

bool argumentsFit(const char* conversions, const std::vector<Arg>& args) {
    // Null letters count as none, which fits only an empty argument list.
    const std::string expected = conversions != nullptr ? conversions : "";
    if (expected.size() != args.size()) {
        engine::assertFailed("formatFromTable: conversions and arguments differ in number");
        return false;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (!fits(expected[i], args[i])) {
            engine::assertFailed("formatFromTable: an argument does not fit its conversion");
            return false;
        }
    }
    return true;
}

bool formatChecked(const std::string& format, const char* conversions, const std::vector<Arg>& args,
                   std::string& out) {
    out.clear();
    if (!argumentsFit(conversions, args)) return false;
    const std::string expected = conversions != nullptr ? conversions : "";
    if (conversionsOf(format) != expected) return false;

    // Cut the format after each conversion and print each piece with its own argument, so every call to
    // the C library sees exactly one conversion of a checked type.
    size_t start = 0, argIndex = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // Skips both percent signs and leaves them in the current piece. With "d", the format "Lv
        // %d, 50%%" is cut into "Lv %d" and ", 50%%".
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]) != nullptr) ++j;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
        }
        // conversionsOf() accepted it, so format[j] is a plain conversion letter.
        const char letter = format[j] == 'i' ? 'd' : format[j];
        // The argument index stays in range because the letters match both the format and the
        // argument list in number.
        if (!appendPiece(format.substr(start, j + 1 - start), letter, &args[argIndex++], out)) {
            out.clear();
            return false;
        }
        start = j + 1;
        // The loop's own increment then moves to the first character after the conversion.
        i = j;
    }
    if (start < format.size() && !appendPiece(format.substr(start), 0, nullptr, out)) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace textformat

std::string tableString(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }
