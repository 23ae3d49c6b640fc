/*
 * Turns line-based art lists, and the XML and JSON sources they name, into one ArtPlan of sheets,
 * pictures, sounds, armatures and errors. readArtLists feeds the lists to a single ArtListReader,
 * which splits a line into tokens and picks a handler by the first word. Pictures and sounds then
 * pass through place and define, where a name asked for again is merged, replaced or reported.
 * State carries over between lines and lists, so a sheet must be known before a picture uses it.
 * Problems become texts in the plan, and reading goes on.
 */
#include "ArtList.h"

#include <dirent.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <type_traits>

#include "Files.h"

namespace respack {

// The fallback stands in for a missing key only; an option given with an empty value returns that
// empty value.
std::string PicSpec::opt(const std::string& key, const std::string& fallback) const {
    auto it = opts.find(key);
    return it == opts.end() ? fallback : it->second;
}

// Accepts paths that stay below the folder they are joined to: "a/b.png" passes, while "/a",
// "../a", "a/./b" and "a//b" do not. This is a test of the text alone and does not look at links
// on disk.
bool safeRelative(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos)
        return false;
    std::stringstream ss(p);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part == ".." || part == "." || part.empty()) return false;
    // getline yields no empty last part for "a/", so a slash at the end needs its own test.
    return p.back() != '/';
}

namespace {

using Row = std::map<std::string, std::string>;
using Options = std::map<std::string, std::string>;

// Quotes may open in the middle of a word, so label="two words" is one token. A quote that is
// never closed runs to the end of the line.
std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // any tells an empty quoted token from no token at all: a pair of quotes with nothing inside
    // gives one empty token, and two blanks in a row give none.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        // A # begins a comment only where a token would start, so color=#ff0000 keeps its value.
        if (!quoted && c == '#' && !any) break;  // comment
        cur += c;
        any = true;
    }
    if (any) out.push_back(cur);
    return out;
}

// Whole decimal integers only: "12", "-3"; nothing after the digits, and within [lo, hi].
bool parseInt(const std::string& s, long lo, long hi, int& out) {
    // The length limit stops long digit strings before strtol. lo and hi have to fit an int,
    // because the cast below relies on them.
    if (s.empty() || s.size() > 12) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    const long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Text after the number is refused, so "1.5s" fails. out is written only on success, which lets
// callers keep their default.
bool parseReal(const std::string& s, double lo, double hi, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // strtod accepts "nan" and "inf". NaN would get through both range comparisons, since each is
    // false for it, so isfinite is needed.
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

constexpr int kMaxSide = 4096;  // no picture or strip wider or taller

// "64x32" gives 64 and 32. w may already be set when the second half fails, so callers must not
// use either side after false.
bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    return x != std::string::npos && parseInt(s.substr(0, x), 1, kMaxSide, w) &&
           parseInt(s.substr(x + 1), 1, kMaxSide, h);
}

// Splits at the first equals sign, so "a=b=c" stores "b=c" under "a". When a key is repeated, the
// last value wins.
Options options(const std::vector<std::string>& t, size_t from,
                std::vector<std::string>* positional = nullptr) {
    Options o;
    for (size_t i = from; i < t.size(); ++i) {
        const auto eq = t[i].find('=');
        if (eq == std::string::npos) {
            if (positional) positional->push_back(t[i]);
            // A bare word is also stored as a switch with value "1", so the KIND of a pic line
            // shows up among its options too.
            o[t[i]] = "1";
        } else {
            o[t[i].substr(0, eq)] = t[i].substr(eq + 1);
        }
    }
    return o;
}

// Empty parts are dropped: "a,,b" gives two names.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string p;
    while (std::getline(ss, p, ','))
        if (!p.empty()) out.push_back(p);
    return out;
}

bool endsWith(const std::string& s, const std::string& suf) {
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// 48 by 48 is used for a bone whose source gives no usable size, and for one the source does not
// list.
struct BoneSize {
    int w = 48, h = 48;
};

// Where a name was first asked for. Names that tables (and effect, body-part, armature and sound
// rows) produce are shared: many rows may name one icon, and a hand definition may replace them. A name
// written out by hand is defined once.
struct Definition {
    // Empty for a picture that is a file of its own, and for sounds.
    std::string sheet;
    std::string origin;
    bool shared = false;
    size_t index = 0;    // in the plan's pictures or sounds
    bool sound = false;  // which of the two
};

// Equipment type -> the bones its pieces dress (weapon, helmet, chest, pants, jewellery).
const std::map<int, std::vector<int>> kEquipBones = {
    {0, {15}}, {1, {14}}, {2, {5, 6, 3, 4, 2}}, {3, {9, 7, 10, 8, 11}}};

// Holds the state of one run over the lists. Handlers take the tokens of a line and its origin,
// "file:line", which starts the message of each error they report. take() moves the plan out, so
// it is the last call on a reader.
class ArtListReader {
public:
    explicit ArtListReader(std::string srcDir) : m_srcDir(std::move(srcDir)) {}

    void readList(const std::string& rel) {
        std::string text, err;
        if (!readSource(m_srcDir, rel, text, err)) {
            m_plan.errors.push_back("cannot read art list " + rel + ": " + err);
            return;
        }
        std::stringstream in(text);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            // Blank and comment lines are counted too, so the number in an error matches the line
            // in the file.
            ++lineNo;
            const auto t = tokenize(line);
            if (!t.empty()) directive(t, rel + ":" + std::to_string(lineNo));
        }
    }

    ArtPlan take() { return std::move(m_plan); }

private:
    using Handler = void (ArtListReader::*)(const std::vector<std::string>&, const std::string&);

    // t must not be empty, which readList checks. Some directives share a handler, and that
    // handler reads t[0] again to tell them apart.
    void directive(const std::vector<std::string>& t, const std::string& origin) {
        static const std::map<std::string, Handler> kDirectives = {
            {"sheet", &ArtListReader::sheet},         {"pic", &ArtListReader::picture},
            {"digits", &ArtListReader::picture},      {"stars", &ArtListReader::picture},
            {"table", &ArtListReader::table},         {"effectsize", &ArtListReader::effectSize},
            {"effects", &ArtListReader::effects},     {"bodyparts", &ArtListReader::bodyParts},
            {"armatures", &ArtListReader::armatures}, {"sound", &ArtListReader::sound},
            {"music", &ArtListReader::sound},         {"tablesound", &ArtListReader::tableSound},
        };
        auto it = kDirectives.find(t[0]);
        if (it == kDirectives.end())
            error(origin, "unknown directive '" + t[0] + "'");
        else
            (this->*(it->second))(t, origin);
    }

    void error(const std::string& origin, const std::string& text) {
        m_plan.errors.push_back(origin + ": " + text);
    }

    // ---- names

    // Where a new definition goes: a new entry, nowhere (a repeat of a shared name), or in place of the
    // shared entry at `replace` (a hand definition overrides what a table asked for).
    enum class Place { New, Skip, Replace };
    // index is the place the item will get if it is new, so the caller must append it right after
    // Place::New. replace is set for Place::Replace alone.
    Place define(const std::string& name, const std::string& sheet, const std::string& origin, bool shared,
                 bool sound, size_t index, size_t& replace) {
        auto it = m_seen.find(name);
        if (it == m_seen.end()) {
            m_seen.emplace(name, Definition{sheet, origin, shared, index, sound});
            return Place::New;
        }
        Definition& first = it->second;
        // Tested ahead of the shared rule, so two table rows that ask for one name in different
        // sheets are reported and not merged.
        if (first.sheet != sheet) {
            // One name in two places would leave one sheet without its frame.
            error(origin, "'" + name + "' is asked for in " + (sheet.empty() ? "a file" : sheet) +
                              " and in " + (first.sheet.empty() ? "a file" : first.sheet) + " (" +
                              first.origin + ")");
            return Place::Skip;
        }
        if (first.sound != sound) {
            error(origin, "'" + name + "' is already defined at " + first.origin);
            return Place::Skip;
        }
        // Covers a table row that meets a hand definition as well: the hand definition stays,
        // whichever of the two came first.
        if (shared) return Place::Skip;
        if (!first.shared) {
            error(origin, "'" + name + "' is already defined at " + first.origin);
            return Place::Skip;
        }
        // The old index is kept because the new item overwrites the old one in place. With shared
        // now false, a second hand definition is reported as a repeat.
        first = Definition{sheet, origin, false, first.index, sound};
        replace = first.index;
        return Place::Replace;
    }

    // Serves the picture and the sound list alike. The item type decides the sound flag, which
    // keeps an index into one list from being used on the other.
    template <class T>
    void place(std::vector<T>& list, T item, const std::string& name, const std::string& sheet,
               const std::string& origin, bool shared) {
        size_t at = 0;
        const bool sound = std::is_same<T, SoundSpec>::value;
        switch (define(name, sheet, origin, shared, sound, list.size(), at)) {
            case Place::New:
                list.push_back(std::move(item));
                break;
            case Place::Replace:
                list[at] = std::move(item);
                break;
            case Place::Skip:
                break;
        }
    }

    void addPic(PicSpec p, bool shared) {
        if (!safeRelative(p.name)) {
            error(p.origin, "unsafe picture name '" + p.name + "'");
            return;
        }
        // An empty sheet name means a loose file and needs no sheet entry.
        if (!p.sheet.empty() && !m_plan.sheets.count(p.sheet)) {
            error(p.origin, "unknown sheet '" + p.sheet + "'");
            return;
        }
        // Copied first, because p is moved from in the same call that needs these three texts.
        const std::string name = p.name, sheet = p.sheet, origin = p.origin;
        place(m_plan.pictures, std::move(p), name, sheet, origin, shared);
    }

    void addSound(SoundSpec s, const std::string& origin, bool shared) {
        if (!safeRelative(s.name)) {
            error(origin, "unsafe sound name '" + s.name + "'");
            return;
        }
        const std::string name = s.name;
        // The empty sheet puts a sound in the same group as loose pictures, so define reports a
        // sound and a picture that share a name.
        place(m_plan.sounds, std::move(s), name, "", origin, shared);
    }

    // A sheet named by a table row: its paths pass the same check as the art list's.
    bool addSheet(const std::string& path, const std::string& texture, const std::string& origin,
                  const std::string& what) {
        if (!safeRelative(path) || !safeRelative(texture)) {
            error(origin, what + ": unsafe sheet path '" + path + "' or texture '" + texture + "'");
            return false;
        }
        // Many rows may name one sheet as long as they agree on its texture. A different texture
        // is an error, since a sheet has just one.
        auto it = m_plan.sheets.find(path);
        if (it == m_plan.sheets.end()) {
            m_plan.sheets[path] = SheetSpec{path, texture};
        } else if (it->second.texture != texture) {
            error(origin,
                  what + " names texture " + texture + " but sheet " + path + " uses " + it->second.texture);
            return false;
        }
        return true;
    }

    // Turns each child element of the root into a map of its attributes. Element names are ignored
    // and deeper levels are not read. A table without rows succeeds and adds nothing.
    bool rowsOf(const std::string& rel, std::vector<Row>& rows, const std::string& origin) {
        std::string text, err;
        if (!safeRelative(rel)) {
            error(origin, "unsafe table path '" + rel + "'");
            return false;
        }
        if (!readSource(m_srcDir, rel, text, err)) {
            error(origin, "cannot read " + rel + ": " + err);
            return false;
        }
        tinyxml2::XMLDocument doc;
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
            error(origin, "cannot parse " + rel);
            return false;
        }
        for (const auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
            Row r;
            for (const auto* a = e->FirstAttribute(); a; a = a->Next()) r[a->Name()] = a->Value();
            rows.push_back(std::move(r));
        }
        return true;
    }

    // A whole number from a table row; a message naming the row and column when it is not one.
    bool rowInt(const Row& r, const std::string& column, long lo, long hi, int& out,
                const std::string& origin, const std::string& what) {
        // A missing column is treated as empty text, which parseInt refuses, so a missing and a
        // malformed number share one message.
        auto it = r.find(column);
        const std::string v = it == r.end() ? "" : it->second;
        if (parseInt(v, lo, hi, out)) return true;
        error(origin, what + ": " + column + " '" + v + "' is not a whole number from " + std::to_string(lo) +
                          " to " + std::to_string(hi));
        return false;
    }

    // Reads each source once and keeps the result. The reference stays valid when other sources
    // are added, because a std::map does not move its elements.
    std::map<std::string, BoneSize>& boneSizes(const std::string& rel, const std::string& origin) {
        auto it = m_boneSizes.find(rel);
        if (it != m_boneSizes.end()) return it->second;
        // The entry exists before the file is read, so a failed source is remembered too: later
        // calls get the empty map, their bones take the default size, and the error is not
        // repeated.
        auto& m = m_boneSizes[rel];
        std::string text, err;
        if (!safeRelative(rel) || !readSource(m_srcDir, rel, text, err)) {
            error(origin, "cannot read " + rel + (err.empty() ? "" : ": " + err));
            return m;
        }
        // With exceptions switched off, bad JSON comes back as a discarded value, which the next
        // test catches.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("bones") || !j["bones"].is_array()) {
            error(origin, "bad armature source " + rel);
            return m;
        }
        for (auto& bone : j["bones"]) {
            if (!bone.is_object()) continue;
            BoneSize s;
            if (bone.contains("size")) {
                const auto& sz = bone["size"];
                // The type is tested before the value is read, so 48.0 or "48" is refused just
                // like 0 or 4097.
                const auto side = [](const nlohmann::json& v) {
                    return v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= kMaxSide;
                };
                if (!sz.is_array() || sz.size() != 2 || !side(sz[0]) || !side(sz[1])) {
                    error(origin, rel + ": bone " + bone.value("name", std::string("?")) + " has a bad size");
                    // The bone gets no entry, so whoever looks it up falls back to the default
                    // size.
                    continue;
                }
                s.w = sz[0].get<int>();
                s.h = sz[1].get<int>();
            }
            if (bone.contains("name") && bone["name"].is_string()) m[bone["name"].get<std::string>()] = s;
        }
        return m;
    }

    // A bad colour is reported, but the picture stays in the plan without one.
    void colourOption(PicSpec& p, const Options& o, const std::string& origin) {
        auto it = o.find("color");
        if (it == o.end()) return;
        if (!parseColour(it->second, p.colour)) {
            error(origin, "bad color '" + it->second + "' (expected #rrggbb or #rrggbbaa)");
            return;
        }
        p.hasColour = true;
    }

    // points=FILE:XCOLUMN:YCOLUMN becomes "x:y x:y ..." from the table's rows (places drawn on a map).
    bool resolvePoints(std::string& value, const std::string& origin) {
        std::stringstream ss(value);
        std::string file, xs, ys;
        // The third getline has no separator, so the Y column takes the rest of the text.
        if (!std::getline(ss, file, ':') || !std::getline(ss, xs, ':') || !std::getline(ss, ys)) {
            error(origin, "points= expects FILE:XCOLUMN:YCOLUMN");
            return false;
        }
        std::vector<Row> rows;
        if (!rowsOf(file, rows, origin)) return false;
        std::string out;
        // Rows with 10, 20 and 30, 40 give "10:20 30:40". One bad cell fails the whole option, and
        // picture() then drops the picture.
        for (auto& r : rows) {
            int x = 0, y = 0;
            if (!rowInt(r, xs, -kMaxSide, kMaxSide, x, origin, file) ||
                !rowInt(r, ys, -kMaxSide, kMaxSide, y, origin, file))
                return false;
            out += (out.empty() ? "" : " ") + std::to_string(x) + ":" + std::to_string(y);
        }
        value = out;
        return true;
    }

    // ---- directives

    void sheet(const std::vector<std::string>& t, const std::string& origin) {
        if (t.size() < 2) return error(origin, "sheet needs a path");
        auto o = options(t, 2);
        // Without texture=, a sheet "ui/main" uses "ui/main.pvr.ccz".
        const std::string texture = o.count("texture") ? o["texture"] : t[1] + ".pvr.ccz";
        // addSheet would accept a repeat with the same texture. A sheet line is stricter and is
        // also refused when a table row has already brought the sheet in.
        if (m_plan.sheets.count(t[1])) return error(origin, "sheet " + t[1] + " is already defined");
        addSheet(t[1], texture, origin, "sheet");
    }

    // pic NAME WxH KIND [...] / digits NAME CELLWxCELLH [...] / stars NAME CELLWxCELLH [count=N]
    void picture(const std::vector<std::string>& t, const std::string& origin) {
        const std::string& d = t[0];
        PicSpec p;
        p.origin = origin;
        if (t.size() < 3 || !parseSize(t[2], p.w, p.h))
            return error(
                origin, "expected '" + d + " NAME WxH ...' with sides from 1 to " + std::to_string(kMaxSide));
        p.name = t[1];
        std::vector<std::string> pos;
        p.opts = options(t, 3, &pos);
        // For pic, the first bare word after the size is the kind, or "small" if there is none.
        // digits and stars are kinds of their own.
        p.kind = d == "pic" ? (pos.empty() ? "small" : pos[0]) : d;
        if (p.opts.count("sheet")) p.sheet = p.opts["sheet"];
        if (p.opts.count("label")) p.label = p.opts["label"];
        colourOption(p, p.opts, origin);
        if (p.opts.count("points") && !resolvePoints(p.opts["points"], origin)) return;
        if (d == "digits") {
            p.digitsCellW = p.w;
            p.digitsCellH = p.h;
            p.chars = p.opts.count("chars") ? p.opts["chars"] : "0123456789";
            // Multiplied as long and tested before p.w grows. The default ten characters in cells
            // of 20x30 give a strip of 200x30; cells 410 wide would need 4100 and are refused.
            if (p.chars.empty() || static_cast<long>(p.chars.size()) * p.w > kMaxSide)
                return error(origin, "digits: " + std::to_string(p.chars.size()) + " cells of " +
                                         std::to_string(p.w) + " pixels do not fit " +
                                         std::to_string(kMaxSide));
            p.w *= static_cast<int>(p.chars.size());
        } else if (d == "stars") {
            p.stars = 5;
            // With cells 100 pixels wide, count= may go up to 40, since 4096 / 100 rounds down.
            const int most = kMaxSide / p.w;
            if (p.opts.count("count") && !parseInt(p.opts["count"], 1, most, p.stars))
                return error(origin, "stars: count '" + p.opts["count"] +
                                         "' is not a whole number from 1 to " + std::to_string(most));
            p.w *= p.stars;
        }
        // Not shared: a second hand-written line with this name is an error, while a table entry
        // of that name is replaced.
        addPic(std::move(p), false);
    }

    // table FILE ATTR[,ATTR] WxH KIND [sheet=] [name=PATTERN] [color=] [OPTION=@COLUMN ...]
    void table(const std::vector<std::string>& t, const std::string& origin) {
        int w = 0, h = 0;
        if (t.size() < 5 || !parseSize(t[3], w, h))
            return error(origin, "expected 'table FILE ATTRS WxH KIND ...'");
        std::vector<Row> rows;
        if (!rowsOf(t[1], rows, origin)) return;
        const Options o = options(t, 5);
        for (auto& row : rows) {
            for (auto& attr : splitComma(t[2])) {
                auto it = row.find(attr);
                // A missing, empty or "0" cell means that the row wants no picture for this
                // column, so it is passed over without an error.
                if (it == row.end() || it->second.empty() || it->second == "0") continue;
                PicSpec p;
                p.origin = origin;
                p.w = w;
                p.h = h;
                p.kind = t[4];
                p.name = it->second;
                for (auto& [k, v] : o) {
                    // "@COLUMN" takes the value from the row, so that one line can draw by quality or type.
                    if (!v.empty() && v[0] == '@') {
                        auto c = row.find(v.substr(1));
                        p.opts[k] = c == row.end() ? "" : c->second;
                    } else {
                        p.opts[k] = v;
                    }
                }
                // Set after the loop, so it wins over a column= option on the line.
                p.opts["column"] = attr;
                if (o.count("name")) {
                    std::string pat = o.at("name");
                    const auto at = pat.find("%s");
                    // Replaces the first %s only: "icon/%s.png" with cell 1042 gives
                    // "icon/1042.png". A pattern without %s gives each row the same name, and the
                    // first row's picture is kept.
                    if (at != std::string::npos) pat.replace(at, 2, it->second);
                    p.name = pat;
                }
                // The sheet is taken from the line as written, as are the name pattern and the
                // colour. The label comes from the resolved options, so it may be an @COLUMN.
                if (o.count("sheet")) p.sheet = o.at("sheet");
                if (o.count("label")) p.label = p.opts["label"];
                colourOption(p, o, origin);
                addPic(std::move(p), true);
            }
        }
    }

    void effectSize(const std::vector<std::string>& t, const std::string& origin) {
        int id = 0, w = 0, h = 0;
        if (t.size() < 3 || !parseInt(t[1], 0, 999999999, id) || !parseSize(t[2], w, h))
            return error(origin, "expected 'effectsize ID WxH'");
        // Must come before the effects line it is meant for, since effects reads the size while it
        // builds the frames. A later line for the same id overwrites this one.
        m_effectSizes[id] = {w, h};
        const Options o = options(t, 3);
        if (o.count("label")) m_effectLabels[id] = o.at("label");
    }

    // effects FILE WxH: the frames of every effect row, in the sheets the rows name.
    void effects(const std::vector<std::string>& t, const std::string& origin) {
        int w = 0, h = 0;
        if (t.size() < 3 || !parseSize(t[2], w, h)) return error(origin, "expected 'effects FILE WxH'");
        std::vector<Row> rows;
        if (!rowsOf(t[1], rows, origin)) return;
        const Options o = options(t, 3);
        for (auto& row : rows) {
            // Indexing the row creates a missing column as empty text, so the test below catches
            // absent and empty columns alike.
            const std::string what = "effect " + row["id"];
            const std::string plist = row["plistFiles"], tex = row["imageFile"], prefix = row["frameName"];
            int id = 0, start = 0, count = 0;
            if (!endsWith(plist, ".plist") || tex.empty() || prefix.empty()) {
                error(origin, what + " lacks plistFiles/imageFile/frameName");
                continue;
            }
            // A bad number skips this effect alone; the rows after it are still read.
            if (!rowInt(row, "id", 0, 999999999, id, origin, what) ||
                !rowInt(row, "startFramNum", 0, 9999, start, origin, what) ||
                !rowInt(row, "frameCount", 1, 64, count, origin, what))
                continue;
            // ".plist" has 6 characters, so "fx/fire.plist" becomes the sheet "fx/fire".
            const std::string sheet = plist.substr(0, plist.size() - 6);
            if (!addSheet(sheet, tex, origin, what)) continue;
            // A size from an effectsize line wins over the WxH of the effects line.
            auto sz = m_effectSizes.count(id) ? m_effectSizes[id] : std::make_pair(w, h);
            // File names count from startFramNum, frameIndex from 0. With prefix "hit_", start 3
            // and count 2, hit_3.png has index 0 and hit_4.png index 1.
            for (int n = start; n < start + count; ++n) {
                PicSpec p;
                p.origin = origin;
                p.name = prefix + std::to_string(n) + ".png";
                p.w = sz.first;
                p.h = sz.second;
                p.kind = "effect";
                p.sheet = sheet;
                p.frameIndex = n - start;
                p.frameCount = count;
                p.opts = o;
                // Written after the line's options are copied in, so the row's own id and family
                // win over options of the same name.
                p.opts["id"] = std::to_string(id);
                p.opts["family"] = prefix;
                if (m_effectLabels.count(id)) p.label = m_effectLabels[id];
                addPic(std::move(p), true);
            }
        }
    }

    // bodyparts EQUIP CHARACTER ARMATURE: the body-part files fighters dress their bones with.
    void bodyParts(const std::vector<std::string>& t, const std::string& origin) {
        if (t.size() < 4) return error(origin, "expected 'bodyparts EQUIP CHARACTER ARMATURE'");
        auto& sizes = boneSizes(t[3], origin);
        auto addPart = [&](int bone, const std::string& number, const std::string& piece,
                           const std::string& gender = "") {
            PicSpec p;
            p.origin = origin;
            // Bone 5 with number 20001 gives "bodypart/5/5_20001.png".
            p.name = "bodypart/" + std::to_string(bone) + "/" + std::to_string(bone) + "_" + number + ".png";
            auto it = sizes.find(std::to_string(bone));
            const BoneSize s = it == sizes.end() ? BoneSize{} : it->second;
            p.w = s.w;
            p.h = s.h;
            p.kind = "body";
            p.opts["bone"] = std::to_string(bone);
            p.opts["piece"] = piece;
            p.opts["id"] = number;
            if (!gender.empty()) p.opts["gender"] = gender;
            addPic(std::move(p), true);
        };
        // These are added first and are shared, so an equipment row that leads to the same file
        // name does not change the piece from "base".
        for (int bone : {5, 3, 2, 9, 7, 10, 8}) addPart(bone, "20001", "base");  // the default body
        std::vector<Row> equips, roles;
        if (rowsOf(t[1], equips, origin)) {
            for (auto& e : equips) {
                const std::string what = "equipment " + e["id"];
                int type = 0, res = 0;
                if (!rowInt(e, "Equip_Type", 0, 99, type, origin, what) ||
                    !rowInt(e, "Equip_Res", 0, 999999999, res, origin, what))
                    continue;
                auto bit = kEquipBones.find(type);
                // Types without an entry in kEquipBones, and a resource number of 0, have no body
                // parts. Neither is an error.
                if (bit == kEquipBones.end() || res <= 0) continue;
                for (int bone : bit->second) addPart(bone, std::to_string(res), "equip");
            }
        }
        // Runs even when the equipment table could not be read, so one pass reports the problems
        // of both tables.
        if (rowsOf(t[2], roles, origin)) {
            for (auto& r : roles) {
                int id = 0;
                if (!rowInt(r, "Character_ID", 0, 99999, id, origin, "character")) continue;
                char num[16];
                // Pads to five digits, so 123 becomes "00123". The limit of 99999 above keeps the
                // number from growing a sixth.
                std::snprintf(num, sizeof num, "%05d", id);
                addPart(1, num, "character", r["Character_Gender"]);
                addPart(14, num, "character", r["Character_Gender"]);
            }
        }
    }

    // armatures FILE: the armature files and their skin sheets.
    void armatures(const std::vector<std::string>& t, const std::string& origin) {
        std::vector<Row> rows;
        if (t.size() < 2) return error(origin, "expected 'armatures FILE'");
        if (!rowsOf(t[1], rows, origin)) return;
        for (auto& r : rows) {
            // The jsonFile column fills both the json and the source path.
            ArmatureSpec a{r["jsonFile"], r["jsonFile"], r["plistFiles"], r["pngFile"]};
            // Only the ending of plistFiles matters here; addSheet checks the path without it,
            // together with the texture.
            if (!safeRelative(a.json) || !endsWith(a.plist, ".plist")) {
                error(origin, "bad Armature row: unsafe or missing jsonFile '" + a.json +
                                  "' or plistFiles '" + a.plist + "'");
                continue;
            }
            const std::string sheet = a.plist.substr(0, a.plist.size() - 6);
            if (!addSheet(sheet, a.texture, origin, "armature " + a.json)) continue;
            std::string src, err;
            if (!readSource(m_srcDir, a.source, src, err)) {
                error(origin, "cannot read armature source " + a.source + ": " + err);
                continue;
            }
            // Has to pass before the loop below, which converts display and name without testing
            // them.
            err = checkArmatureJson(src);
            if (!err.empty()) {
                error(origin, a.source + ": " + err);
                continue;
            }
            auto& sizes = boneSizes(a.source, origin);
            auto j = nlohmann::json::parse(src, nullptr, false);
            for (auto& bone : j["bones"]) {
                const std::string disp = bone["display"], name = bone["name"];
                // A bone with an empty display shows nothing and needs no picture.
                if (disp.empty()) continue;
                PicSpec p;
                p.origin = origin;
                p.name = disp;
                // boneSizes keys its map by bone name, here the name from this same source.
                auto it = sizes.find(name);
                const BoneSize s = it == sizes.end() ? BoneSize{} : it->second;
                p.w = s.w;
                p.h = s.h;
                p.kind = "body";
                p.sheet = sheet;
                p.opts["bone"] = name;
                p.opts["piece"] = "base";
                p.opts["id"] = "20001";
                addPic(std::move(p), true);
            }
            // Reached only when the source passed its checks. A row that fails after addSheet
            // leaves its sheet in the plan, but no armature.
            m_plan.armatures.push_back(a);
        }
    }

    // sound NAME SECONDS F0 [F1] [volume=] / music NAME SECONDS F0
    void sound(const std::vector<std::string>& t, const std::string& origin) {
        const std::string& d = t[0];
        if (t.size() < 4) return error(origin, "expected '" + d + " NAME SECONDS FREQ [FREQ2]'");
        SoundSpec s;
        s.name = t[1];
        // The fifth token is the end frequency only if it has no equals sign, so volume=0.5 may
        // stand directly after the first frequency.
        const bool hasEnd = t.size() > 4 && t[4].find('=') == std::string::npos;
        if (!parseReal(t[2], 0.01, 10, s.tone.seconds))
            return error(origin, "sound length '" + t[2] + "' is not a number of seconds from 0.01 to 10");
        if (!parseReal(t[3], 20, 20000, s.tone.freqStart) ||
            (hasEnd && !parseReal(t[4], 20, 20000, s.tone.freqEnd)))
            return error(origin, "sound frequency is not a number of hertz from 20 to 20000");
        // Without an end frequency the pitch stays the same from start to end.
        if (!hasEnd) s.tone.freqEnd = s.tone.freqStart;
        // Starts at index 4, where a bare end frequency may stand. It becomes an option named
        // after the number, which nothing here looks up.
        auto o = options(t, 4);
        if (o.count("volume") && !parseReal(o["volume"], 0, 1, s.tone.volume))
            return error(origin, "volume '" + o["volume"] + "' is not a number from 0 to 1");
        s.tone.melody = d == "music";
        addSound(std::move(s), origin, false);
    }

    // tablesound FILE ATTR SECONDS F0 F1
    void tableSound(const std::vector<std::string>& t, const std::string& origin) {
        ToneSpec tone;
        if (t.size() < 6) return error(origin, "expected 'tablesound FILE ATTR SECONDS F0 F1'");
        if (!parseReal(t[3], 0.01, 10, tone.seconds) || !parseReal(t[4], 20, 20000, tone.freqStart) ||
            !parseReal(t[5], 20, 20000, tone.freqEnd))
            return error(origin, "tablesound: bad length (0.01 to 10 s) or frequency (20 to 20000 Hz)");
        std::vector<Row> rows;
        if (!rowsOf(t[1], rows, origin)) return;
        // Counts rows that name a sound, including names already in the plan, so adding a row to
        // the table shifts the pitch of those after it.
        int i = 0;
        for (auto& r : rows) {
            auto it = r.find(t[2]);
            if (it == r.end() || it->second.empty()) continue;
            SoundSpec s;
            s.name = it->second;
            s.tone = tone;
            // Each sound a little different in pitch.
            s.tone.freqStart *= 1.0 + 0.07 * (i % 7);
            s.tone.freqEnd *= 1.0 + 0.07 * (i % 7);
            ++i;
            addSound(std::move(s), origin, true);
        }
    }

    std::string m_srcDir;
    ArtPlan m_plan;
    // Pictures and sounds share this map, so a name is unique across both lists.
    std::map<std::string, Definition> m_seen;
    // Effect id to frame width and height, filled by effectsize lines.
    std::map<int, std::pair<int, int>> m_effectSizes;
    std::map<int, std::string> m_effectLabels;  // a word every frame of the effect carries
    std::map<std::string, std::map<std::string, BoneSize>> m_boneSizes;  // armature source -> bone -> size
};

}  // namespace

std::vector<std::string> artListFiles(const std::string& srcDir) {
    // Every entry, links included: a list that leads out of the folder is reported when it is read,
    // not skipped without a word.
    std::vector<std::string> out;
    // If the folder cannot be opened, the result is still art/artlist.txt, and the failure shows
    // up as an error when that list is read.
    if (DIR* d = opendir((srcDir + "/art").c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string f = e->d_name;
            if (endsWith(f, ".txt") && f != "artlist.txt" && f[0] != '.') out.push_back("art/" + f);
        }
        closedir(d);
    }
    // readdir has no fixed order. Sorting makes the order of the lists, and so which shared
    // definition comes first, the same on each run.
    std::sort(out.begin(), out.end());
    // Put first so that the sheets and effect sizes it sets are known to the lists after it. The
    // loop above leaves its name out, so it is not read twice.
    out.insert(out.begin(), "art/artlist.txt");
    return out;
}

ArtPlan readArtLists(const std::string& srcDir, const std::vector<std::string>& lists) {
    // One reader for all lists, so that repeated names are noticed across files and a sheet from
    // one list can be used in a later one.
    ArtListReader reader(srcDir);
    for (auto& l : lists) reader.readList(l);
    return reader.take();
}

ArtPlan readArtLists(const std::string& srcDir) { return readArtLists(srcDir, artListFiles(srcDir)); }

// ---------------------------------------------------------------- armature format

std::string checkArmatureJson(const std::string& json, std::vector<std::string>* displayNames) {
    // Returns the first problem found, or an empty text for a good file. displayNames grows while
    // the bones are checked, so after a failure it may hold part of the names.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "not a JSON object";
    if (!j.contains("armature") || !j["armature"].is_string()) return "missing \"armature\"";
    if (!j.contains("fps") || !j["fps"].is_number() || j["fps"].get<double>() <= 0) return "missing \"fps\"";
    if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty()) return "missing \"bones\"";
    std::set<std::string> bones;
    for (auto& b : j["bones"]) {
        if (!b.is_object()) return "bone is not an object";
        for (const char* k : {"name", "parent", "display"})
            if (!b.contains(k) || !b[k].is_string()) return std::string("bone lacks \"") + k + "\"";
        for (const char* k : {"x", "y", "rotation", "scaleX", "scaleY", "z"})
            if (!b.contains(k) || !b[k].is_number()) return std::string("bone lacks \"") + k + "\"";
        const std::string name = b["name"], parent = b["parent"];
        if (name.empty() || bones.count(name)) return "bone name empty or repeated: " + name;
        // A parent has to be listed before its children. The name is inserted after this test, so
        // a bone cannot be its own parent and the chain cannot form a loop.
        if (!parent.empty() && !bones.count(parent))
            return "bone " + name + " comes before its parent " + parent;
        bones.insert(name);
        if (displayNames && !b["display"].get<std::string>().empty()) displayNames->push_back(b["display"]);
    }
    if (!j.contains("movements") || !j["movements"].is_array()) return "missing \"movements\"";
    for (auto& m : j["movements"]) {
        if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) return "movement lacks \"name\"";
        const std::string mn = m["name"];
        if (!m.contains("duration") || !m["duration"].is_number() || m["duration"].get<double>() <= 0)
            return "movement " + mn + " lacks \"duration\"";
        if (!m.contains("loop") || !m["loop"].is_boolean()) return "movement " + mn + " lacks \"loop\"";
        if (!m.contains("tracks") || !m["tracks"].is_object()) return "movement " + mn + " lacks \"tracks\"";
        for (auto& [bone, keys] : m["tracks"].items()) {
            // Tracks may cover some of the bones only, but each one must name a bone from the list
            // above.
            if (!bones.count(bone)) return "movement " + mn + " animates unknown bone " + bone;
            if (!keys.is_array() || keys.empty())
                return "movement " + mn + " bone " + bone + " has no key frames";
            double last = -1;
            for (auto& k : keys) {
                // contains is false on a value that is not an object, so such a key is reported as
                // lacking "frame".
                for (const char* f : {"frame", "x", "y", "rotation", "scaleX", "scaleY"})
                    if (!k.contains(f) || !k[f].is_number())
                        return "movement " + mn + " bone " + bone + " key lacks \"" + f + "\"";
                const double fr = k["frame"].get<double>();
                // Frames may repeat but not go back, and none may pass the duration: with duration
                // 10, the frames 0, 5, 5, 10 pass, while 0, 5, 3 and 0, 12 fail.
                if (fr < last || fr > m["duration"].get<double>())
                    return "movement " + mn + " bone " + bone + " key frames out of order";
                last = fr;
            }
        }
    }
    return "";
}

}  // namespace respack
