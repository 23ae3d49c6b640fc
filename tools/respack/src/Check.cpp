/*
 * Cross-checks file names written in C++ source against what a built package offers. packageNames
 * gathers the package side as one set holding both file paths and sheet frame names. checkSources
 * walks the sources, has extractResourceLiterals pull out candidate strings, and looks each one up
 * in that set, exactly or through a regular expression when it holds a printf conversion. The
 * package set is passed in ready-made, so it has to be built before the sources are checked.
 */
#include "Check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>

#include "Pack.h"
#include "Sheet.h"

namespace respack {

namespace {
const char* const kExts[] = {".png", ".jpg", ".plist", ".mp3", ".wav", ".ogg", ".xml", ".json", ".ccz"};

bool endsWith(const std::string& s, const std::string& suf) {
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// The first matching extension decides. The leading dot test also turns away compound suffixes
// such as ".pvr.ccz", which is longer than ".ccz" and would otherwise pass as a name.
bool isResourceName(const std::string& s) {
    for (const char* e : kExts) {
        if (endsWith(s, e)) return s.size() > std::strlen(e) && s[0] != '.';
    }
    return false;
}

bool isSourceFile(const std::string& f) {
    for (const char* e : {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl"})
        if (endsWith(f, e)) return true;
    return false;
}
}  // namespace

// A small state machine over the raw text, with one character of lookahead in n. Comment markers
// count only in Code, so a "//" inside a string stays part of the string, and a quote inside a
// comment opens nothing.
std::vector<SourceLiteral> extractResourceLiterals(const std::string& src, const std::string& fileName) {
    std::vector<SourceLiteral> out;
    enum { Code, Str, Chr, Line, Block } state = Code;
    std::string cur;
    int line = 1, startLine = 1;
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        const char n = i + 1 < src.size() ? src[i + 1] : '\0';
        if (c == '\n') ++line;
        switch (state) {
            case Code:
                if (c == '/' && n == '/') {
                    state = Line;
                    ++i;
                } else if (c == '/' && n == '*') {
                    state = Block;
                    ++i;
                } else if (c == '"') {
                    state = Str;
                    cur.clear();
                    // The reported line is where the literal opens, since line may move on before
                    // the closing quote.
                    startLine = line;
                } else if (c == '\'') {
                    // Character literals need their own state so that '"' does not open a string.
                    state = Chr;
                }
                break;
            case Str:
                if (c == '\\' && i + 1 < src.size()) {
                    if (n == 'n')
                        cur += '\n';
                    else if (n == 't')
                        cur += '\t';
                    else
                        cur += n;
                    // An escaped newline is consumed here by the extra ++i, so the count at the
                    // top of the loop never sees it.
                    if (n == '\n') ++line;
                    ++i;
                } else if (c == '"') {
                    state = Code;
                    if (isResourceName(cur)) out.push_back({cur, fileName, startLine});
                } else if (c == '\n') {
                    state = Code;  // unterminated: give up on it
                } else {
                    cur += c;
                }
                break;
            case Chr:
                if (c == '\\')
                    ++i;
                else if (c == '\'' || c == '\n')
                    state = Code;
                break;
            case Line:
                if (c == '\n') state = Code;
                break;
            case Block:
                if (c == '*' && n == '/') {
                    state = Code;
                    ++i;
                }
                break;
        }
    }
    return out;
}

// "%%" is a literal percent sign and is skipped as a pair, so "50%%.png" has no conversion while
// "a%d.png" has one. A lone percent at the very end does not count either.
bool hasConversion(const std::string& name) {
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '%') {
            if (name[i + 1] == '%') {
                ++i;
                continue;
            }
            return true;
        }
    }
    return false;
}

// Turns each conversion into a character class and escapes the rest. "head/0000%d_5_80x80.png"
// becomes "head/0000-?[0-9]+_5_80x80\.png". Flags, width and precision are read past but not
// enforced, so "%02d" also accepts a single digit.
std::string conversionPattern(const std::string& name) {
    std::string re;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '%' && i + 1 < name.size()) {
            if (name[i + 1] == '%') {
                re += "%";
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < name.size() && std::strchr("-+ #0123456789.", name[j]))
                ++j;                                                         // flags, width, precision
            while (j < name.size() && std::strchr("hlLqjzt", name[j])) ++j;  // length
            // The name ended before a conversion letter came, so the percent is kept as plain text
            // and the characters after it go through the loop as ordinary ones.
            if (j >= name.size()) {
                re += "%";
                continue;
            }
            switch (name[j]) {
                case 'd':
                case 'i':
                    re += "-?[0-9]+";
                    break;
                case 'u':
                    re += "[0-9]+";
                    break;
                case 'x':
                case 'X':
                    re += "[0-9a-fA-F]+";
                    break;
                case 's':
                    re += ".+";
                    break;
                case 'c':
                    re += ".";
                    break;
                default:
                    re += ".*";
                    break;
            }
            // Resumes at the conversion letter; the loop's own ++i then moves past it.
            i = j;
            continue;
        }
        if (std::strchr(".^$|()[]{}*+?\\", c)) re += '\\';
        re += c;
    }
    return re;
}

// The set mixes package paths and frame names, because code may refer to either. A plist that
// cannot be read or parsed still contributes its own path, just no frames.
std::set<std::string> packageNames(const std::string& dir, std::uint8_t mask) {
    std::set<std::string> names;
    for (auto& f : listFiles(dir)) {
        names.insert(f);
        if (!endsWith(f, ".plist")) continue;
        Bytes b;
        if (!readFile(dir + "/" + f, b)) continue;
        // The mask has to come off before parsing, as the XML is not readable through it. Only the
        // copy in memory changes.
        applyMask(b, mask);
        std::vector<PlistFrame> frames;
        if (parseSheetPlist(std::string(b.begin(), b.end()), frames))
            for (auto& fr : frames) names.insert(fr.name);
    }
    return names;
}

CheckReport checkSources(const std::set<std::string>& names, const std::vector<std::string>& sourceDirs) {
    CheckReport rep;
    // Results are kept by literal text, so a pattern used in many places is compiled and run over
    // the names once. This holds because names does not change during the call.
    std::map<std::string, bool> patternCache;
    for (auto& dir : sourceDirs) {
        std::vector<std::string> files;
        struct stat st {};
        if (stat(dir.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // An entry may be a single file instead of a folder. The empty relative name stands
            // for the entry itself and makes path equal dir below.
            files.push_back("");
        } else {
            files = listFiles(dir);
        }
        for (auto& rel : files) {
            const std::string path = rel.empty() ? dir : dir + "/" + rel;
            if (!isSourceFile(path)) continue;
            Bytes b;
            if (!readFile(path, b)) continue;
            for (auto& lit : extractResourceLiterals(std::string(b.begin(), b.end()), path)) {
                // Counts occurrences, not distinct names: a literal used three times adds three
                // here, and three entries to missing if it is absent.
                ++rep.checked;
                bool found;
                if (hasConversion(lit.text)) {
                    auto it = patternCache.find(lit.text);
                    if (it == patternCache.end()) {
                        const std::regex re(conversionPattern(lit.text));
                        found = std::any_of(names.begin(), names.end(),
                                            [&](const std::string& n) { return std::regex_match(n, re); });
                        patternCache[lit.text] = found;
                    } else {
                        found = it->second;
                    }
                } else {
                    found = names.count(lit.text) > 0;
                }
                if (!found) rep.missing.push_back(lit);
            }
        }
    }
    return rep;
}

}  // namespace respack
