/*
 * Loads the game's XML tables into typed, in-memory records and answers lookups on them.
 * loadingTables pairs each table singleton with its file; a table must be given that path before
 * Loading runs, and Loading drops the previous contents first. For the record tables, forEachRow
 * reads and parses the file, fill copies attributes into a new record through a field list, and
 * the record then goes into a keyed map or a plain list. Strings instead go into one shared buffer
 * with a hash index, while sheets and armatures are registered with the engine. Links between
 * tables are ids, resolved at lookup time.
 */
#include "res/ResConfig.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/ResEngine.h"

namespace resconfig {

// Reads leniently: leading blanks and one sign are skipped, and reading stops at the first
// character that is not a digit. So " 12px" gives 12, while "-", "abc" and null give 0. Values
// outside the int range are clamped to the nearest limit instead of wrapping.
int toInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    long long v = 0;
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        any = true;
        // Once v reaches 2147483648 further digits are read but no longer added, so v cannot
        // overflow however long the text is: the largest possible value is 2147483647 * 10 + 9.
        // The limit is INT_MAX + 1, not INT_MAX, so that "-2147483648" still comes out exactly.
        if (v < static_cast<long long>(INT_MAX) + 1) v = v * 10 + (*p - '0');
    }
    if (!any) return 0;
    if (neg) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Trailing text after a number is ignored ("1.5x" gives 1.5). Null, text with no number and values
// outside the range of double give 0.
float toFloat(const char* text) {
    if (!text) return 0.0f;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // turn a good value into 0.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || errno == ERANGE) return 0.0f;
    return static_cast<float>(v);
}

// Only the exact text "0" and a null pointer are false. An empty attribute, "00" and "false" all
// count as true.
bool toFlag(const char* text) { return text != nullptr && std::strcmp(text, "0") != 0; }

// The loaders here do not look at the result: they start with an empty buffer and leave it to
// parseRoot to report one that is still empty.
bool readFile(const std::string& path, std::string& out) { return engineReadFile(path, out); }

// docPtr must point to a tinyxml2::XMLDocument, since the cast is unchecked. The element returned
// belongs to that document, so the caller has to keep the document alive for as long as it walks
// the rows.
tinyxml2::XMLElement* parseRoot(void* docPtr, const std::string& data, const char* root, const char* function,
                                int line) {
    auto* doc = static_cast<tinyxml2::XMLDocument*>(docPtr);
    tinyxml2::XMLElement* r = nullptr;
    // An empty buffer is not parsed at all. It ends in the same null result as a syntax error or a
    // top-level element with another name.
    if (!data.empty() && doc->Parse(data.data(), data.size()) == tinyxml2::XML_SUCCESS)
        r = doc->FirstChildElement(root);
    // All failures are reported here once, with the function and line of the calling loader;
    // callers then only need to test for null.
    if (!r) engineAssert("Classes/res/ResConfig", function, line);
    return r;
}

}  // namespace resconfig

namespace {

using tinyxml2::XMLElement;

// A missing attribute and an empty one both give an empty string. The null test is needed because
// a std::string must not be built from a null pointer.
std::string txt(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? std::string(v) : std::string();
}

// Builds the key for tables whose ids are kept as text. The key has no padding or plus sign: 7
// looks for "7" and does not match a row written as "07". The longest result, "-2147483648", takes
// 12 bytes with its terminator.
std::string decimal(int id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", id);
    return buf;
}

// Reads the file and hands every row element under the root to `row`, in file order. A missing file,
// an unparsable one or a missing root logs one assertion line (with the caller's line) and loads nothing.
template <class Fn>
void forEachRow(const std::string& path, const char* root, const char* rowName, int line, Fn&& row) {
    std::string data;
    resconfig::readFile(path, data);
    // The document lives only until this function returns, so `row` must copy what it wants to
    // keep and must not store the element or its attribute pointers.
    tinyxml2::XMLDocument doc;
    XMLElement* r = resconfig::parseRoot(&doc, data, root, "Loading", line);
    std::string().swap(data);  // the file buffer goes at once; the document keeps its own copy
    if (!r) return;
    // Only direct children of the root named rowName are visited; elements with other names are
    // passed over without a message.
    for (XMLElement* e = r->FirstChildElement(rowName); e; e = e->NextSiblingElement(rowName)) row(e);
}

// One attribute of a row and the record field it fills. Rows are read in one pass over their
// attributes; files usually list them in field order, so the next field is tried first.
template <class Rec>
struct Field {
    const char* name;
    // One of these five member pointers is set per field and the others stay null. The one that is
    // set tells fill both where the value goes and which conversion to use.
    std::string Rec::*text = nullptr;
    int Rec::*integer = nullptr;
    short Rec::*shortInt = nullptr;
    float Rec::*real = nullptr;
    bool Rec::*flag = nullptr;
};
// The overloads of F are chosen by the member's type, so a field list needs no separate type tag
// and changing a member's type also changes its conversion. A member of a type without an overload
// does not compile.
template <class Rec>
Field<Rec> F(const char* n, std::string Rec::*m) {
    Field<Rec> f{n};
    f.text = m;
    return f;
}
template <class Rec>
Field<Rec> F(const char* n, int Rec::*m) {
    Field<Rec> f{n};
    f.integer = m;
    return f;
}
template <class Rec>
Field<Rec> F(const char* n, short Rec::*m) {
    Field<Rec> f{n};
    f.shortInt = m;
    return f;
}
template <class Rec>
Field<Rec> F(const char* n, float Rec::*m) {
    Field<Rec> f{n};
    f.real = m;
    return f;
}
template <class Rec>
Field<Rec> F(const char* n, bool Rec::*m) {
    Field<Rec> f{n};
    f.flag = m;
    return f;
}

// Fills r from the attributes present in e. A field whose attribute is missing keeps the value the
// record was constructed with, so defaults belong in the record type.
template <class Rec>
void fill(const std::vector<Field<Rec>>& fields, const XMLElement* e, Rec& r) {
    // Index of the field expected next. With fields id, name, price and a row holding only id and
    // price, id matches at 0 and next becomes 1; price does not match name, the scan finds it at 2
    // and next becomes 3. Order in the file therefore affects speed, not the result.
    size_t next = 0;
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const Field<Rec>* f = nullptr;
        // The size test comes first because next equals fields.size() after the last field has
        // matched.
        if (next < fields.size() && std::strcmp(fields[next].name, name) == 0) {
            f = &fields[next];
        } else {
            for (const auto& x : fields) {
                if (std::strcmp(x.name, name) == 0) {
                    f = &x;
                    break;
                }
            }
        }
        if (!f) continue;  // an attribute the record does not keep
        // f points into the vector's own storage, so the subtraction gives its index. Continuing
        // after it brings the quick path back in step after a gap or a reordered attribute.
        next = static_cast<size_t>(f - fields.data()) + 1;
        const char* v = a->Value();
        if (f->text) {
            r.*(f->text) = v;
        } else if (f->integer) {
            r.*(f->integer) = resconfig::toInt(v);
        } else if (f->shortInt) {
            r.*(f->shortInt) = static_cast<short>(resconfig::toInt(v));
        } else if (f->real) {
            r.*(f->real) = resconfig::toFloat(v);
        } else if (f->flag) {
            r.*(f->flag) = resconfig::toFlag(v);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- sheets and armatures

void CImageConfig::Loading() {
    // Tries three places for each sheet: the writable folder, then the folder where the search
    // paths find the plist, and last the bare relative names. m_sheets keeps the paths the engine
    // accepted; a sheet it refuses is left out of the list.
    m_sheets.clear();
    forEachRow(m_loadingFile, "root", "image", __LINE__, [&](XMLElement* e) {
        const std::string base = txt(e, "filePath");
        // Without a base name the row would ask for a file called just ".plist".
        if (base.empty()) return;
        const std::string plist = base + ".plist", texture = base + ".pvr.ccz";
        std::string plistPath = plist, texturePath = texture;
        // The path is joined to the file name as it comes, so it has to end in a separator. When
        // it is empty this step is skipped, since the test would then look at the bare relative
        // name.
        const std::string writable = resconfig::engineWritablePath();
        if (!writable.empty() && resconfig::engineFileExists(writable + plist)) {
            plistPath = writable + plist;
            texturePath = writable + texture;
        } else {
            // Wherever the search paths find the sheet (the data folder comes first), its texture is taken
            // from the same folder, so an updated sheet is never cut out of the old texture.
            const std::string full = resconfig::engineFullPath(plist);
            // Checks that the full path really ends in the name asked for before cutting it off.
            // With plist "ui/a.plist" and full "/data/ui/a.plist" the folder is "/data/". If the
            // path came back unchanged, or names another file, there is no folder to derive and
            // the relative names stay.
            if (full.size() > plist.size() &&
                full.compare(full.size() - plist.size(), plist.size(), plist) == 0) {
                const std::string folder = full.substr(0, full.size() - plist.size());
                // Both paths change together or not at all: when the texture is not beside the
                // plist, the engine gets the two relative names.
                if (resconfig::engineFileExists(folder + texture)) {
                    plistPath = full;
                    texturePath = folder + texture;
                }
            }
        }
        if (resconfig::engineAddSpriteSheet(plistPath, texturePath))
            m_sheets.emplace_back(plistPath, texturePath);
    });
}

// Unlike the sheets, every row is kept, including one the engine refuses; the registered flag
// records the outcome.
void CArmatureConfig::Loading() {
    m_rows.clear();
    forEachRow(m_loadingFile, "root", "Armature", __LINE__, [&](XMLElement* e) {
        sArmatureFiles a;
        a.pngFile = txt(e, "pngFile");
        a.plistFiles = txt(e, "plistFiles");
        a.jsonFile = txt(e, "jsonFile");
        a.registered = resconfig::engineAddArmature(a.pngFile, a.plistFiles, a.jsonFile);
        m_rows.push_back(a);
    });
}

// ---------------------------------------------------------------- strings

namespace {
// FNV-1a: keys are short words, for which it beats a general-purpose hash.
std::size_t keyHash(std::string_view key) {
    std::uint64_t h = 14695981039346656037ull;
    // The bytes are taken as unsigned: a signed char of 0x80 or more, as in UTF-8 text, would be
    // sign-extended and flip the upper bits of h as well.
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    // The index uses only the low bits of the hash, and a multiplication does not carry high bits
    // downwards, so the upper part is folded in here.
    return static_cast<std::size_t>(h ^ (h >> 29));
}
}  // namespace

// The three must be emptied together: slots hold row numbers and rows hold offsets into m_chars.
// With m_slots empty, findRow reports no match at once and the next indexFor builds a new index.
void CStringConfig::clear() {
    m_chars.clear();
    m_rows.clear();
    m_slots.clear();
}

// Makes the index large enough for the given number of rows, as a power of two of at least twice
// that number: 8 rows need 16 slots, 9 rows need 32. At least half the slots stay free, which is
// what lets the probing loops end.
void CStringConfig::indexFor(std::size_t rows) {
    std::size_t n = 16;
    while (n < rows * 2) n *= 2;
    // The index does not shrink here, and one that is already large enough is left as it is.
    if (n <= m_slots.size()) return;
    m_slots.assign(n, 0);
    // Works as a modulo only because n is a power of two.
    const std::size_t mask = n - 1;
    // Changing the size changes every key's position, so all existing rows are placed again. Their
    // keys are already distinct, so the first free slot will do and no comparison is needed.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const auto [key, text] = entry(r);
        std::size_t s = keyHash(key) & mask;
        while (m_slots[s]) s = (s + 1) & mask;
        // Row numbers are stored plus one because 0 marks a free slot.
        m_slots[s] = static_cast<std::uint32_t>(r + 1);
    }
}

// Rows store offsets, not pointers, because m_chars may move as it grows. The views returned here
// are valid only until the next append to it.
std::pair<std::string_view, std::string_view> CStringConfig::entry(std::size_t row) const {
    const Row& r = m_rows[row];
    return {std::string_view(m_chars.data() + r.key, r.keyLength),
            std::string_view(m_chars.data() + r.text, r.textLength)};
}

std::size_t CStringConfig::findRow(std::string_view key) const {
    // Without this test the mask would come from a size of 0 and wrap round to the largest value,
    // and the loop would read a slot that does not exist.
    if (m_slots.empty()) return kNoRow;
    const std::size_t mask = m_slots.size() - 1;
    // Linear probing: keys that collide sit in the following slots, wrapping at the end, so the
    // first free slot proves the key is absent. Removing a single row by zeroing its slot would
    // break that for keys stored after it.
    for (std::size_t s = keyHash(key) & mask; m_slots[s]; s = (s + 1) & mask) {
        const Row& r = m_rows[m_slots[s] - 1];
        if (std::string_view(m_chars.data() + r.key, r.keyLength) == key) return m_slots[s] - 1;
    }
    return kNoRow;
}

// key and text must not point into m_chars, since an append can move the buffer under them; set
// makes copies for that reason.
void CStringConfig::add(std::string_view key, std::string_view text) {
    // Must come before the probe: growing rebuilds the index, and a slot number found earlier
    // would then be wrong.
    indexFor(m_rows.size() + 1);
    // One probe finds the key or the free slot it goes into.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t s = keyHash(key) & mask;
    for (; m_slots[s]; s = (s + 1) & mask) {
        Row& r = m_rows[m_slots[s] - 1];
        // The new text is appended and the row pointed at it; the old bytes stay in the buffer
        // unused until clear.
        if (std::string_view(m_chars.data() + r.key, r.keyLength) == key) {
            // Of equal keys the last text wins; the row keeps its place.
            r.text = static_cast<std::uint32_t>(m_chars.size());
            r.textLength = static_cast<std::uint32_t>(text.size());
            m_chars.append(text);
            return;
        }
    }
    // Key and text are stored back to back. In an empty table, "ok" with "Yes" gives key offset 0
    // and length 2, text offset 2 and length 3; the next key starts at 5.
    const auto at = static_cast<std::uint32_t>(m_chars.size());
    const auto keyLength = static_cast<std::uint32_t>(key.size());
    m_chars.append(key);
    m_chars.append(text);
    m_rows.push_back(Row{at, keyLength, at + keyLength, static_cast<std::uint32_t>(text.size())});
    // The size after the push is the new row's number plus one, the form the slots use.
    m_slots[s] = static_cast<std::uint32_t>(m_rows.size());
}

void CStringConfig::Loading() {
    clear();
    // Looked up by key only: one buffer for every text and a flat index sized for every row before it
    // fills, so a row costs its bytes and one hash (no allocation per row).
    std::string data;
    resconfig::readFile(m_loadingFile, data);
    tinyxml2::XMLDocument doc;
    XMLElement* root = resconfig::parseRoot(&doc, data, "root", "Loading", __LINE__);
    // Taken before the swap below empties data; it is needed later to reserve the text buffer.
    const std::size_t fileSize = data.size();
    std::string().swap(data);  // the document keeps its own copy
    if (!root) return;
    std::size_t rows = 0;  // every element: an upper bound, counted without comparing names
    for (XMLElement* r = root->FirstChildElement(); r; r = r->NextSiblingElement()) ++rows;
    m_rows.reserve(rows);
    // Done while m_rows is still empty, so nothing has to be placed again and the adds below do
    // not trigger a rebuild.
    indexFor(rows);
    m_chars.reserve(fileSize);  // decoded texts are never longer than the file's
    for (XMLElement* e = root->FirstChildElement("string"); e; e = e->NextSiblingElement("string")) {
        // The two attributes may come in either order. A missing value is stored as an empty text,
        // and a row without a key goes under the empty key.
        const char* keyText = nullptr;
        const char* value = nullptr;
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "key") == 0)
                keyText = a->Value();
            else if (std::strcmp(a->Name(), "value") == 0)
                value = a->Value();
        }
        // Calls add directly, without the copies made by set, because these strings belong to the
        // document and do not move when m_chars grows.
        add(keyText ? keyText : "", value ? value : "");
    }
}

// The text is not terminated at its end, since the next key follows directly in the buffer, so
// callers need the length. Null means the key is missing, while an empty text gives a non-null
// pointer and length 0. On a miss *length is left untouched. The pointer is good only until the
// table next changes.
const char* CStringConfig::find(std::string_view key, std::size_t* length) const {
    const std::size_t r = findRow(key);
    if (r == kNoRow) return nullptr;
    if (length) *length = m_rows[r].textLength;
    return m_chars.data() + m_rows[r].text;
}

// Adds a new key or replaces its text. Pointers obtained from find before this call must not be
// used after it.
void CStringConfig::set(std::string_view key, std::string_view text) {
    // Copied first: either may be a view of this table's own buffer, which the add may move.
    const std::string k(key), t(text);
    add(k, t);
}

// A missing key comes back as its own text, so a gap in the table shows up as the key's name. A
// key with an empty text gives an empty string.
std::string CStringConfig::operator[](const std::string& key) const {
    std::size_t n = 0;
    const char* t = find(key, &n);
    return t ? std::string(t, n) : key;
}

// Reduces a printf format to its conversion letters in order, so that two formats can be compared
// by the arguments they take: "%-5i of %s" gives "ds" and "%d/%5.2f%%" gives "df". Anything it
// does not accept adds a '?', so "%ld" gives "?" and so does a lone '%' at the end.
std::string CStringConfig::conversionsOf(const std::string& f) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        // "%%" prints a percent sign and takes no argument. Both characters are skipped so that
        // the second does not start a conversion.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < f.size() && std::strchr("-+ #0", f[j])) ++j;  // flags
        while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;  // width (no '*')
        if (j < f.size() && f[j] == '.') {
            ++j;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
        }
        if (j < f.size() && std::strchr("diufFeEgGxXsc", f[j])) {
            // 'i' and 'd' take the same argument and mean the same when printing, so they are
            // folded into one letter.
            out += f[j] == 'i' ? 'd' : f[j];
        } else {
            out += '?';  // length modifiers, '*', %n, %p and the like are never accepted
        }
        // The loop's own increment then steps past the conversion letter, or past the character
        // that was refused.
        i = j;
    }
    return out;
}

// Returns a text that can be used as a format with the arguments the caller describes. conversions
// lists their letters in order, with 'd' for 'i'; null means no arguments.
std::string CStringConfig::getFormat(const std::string& key, const char* conversions) const {
    std::size_t n = 0;
    if (const char* t = find(key, &n)) {
        std::string text(t, n);
        // The table's text is used only if it takes exactly the expected arguments. A text with
        // "%s" where "d" is expected would make the formatter read a number as a pointer, so it is
        // passed over for the key.
        if (conversionsOf(text) == (conversions ? conversions : "")) return text;
    }
    // Fallback for a missing or mismatched text: the key with each '%' doubled, so formatting
    // prints it literally and reads no argument. The key "50%" becomes "50%%" and is printed as
    // "50%".
    std::string safe;
    for (char c : key) {
        safe += c;
        if (c == '%') safe += '%';
    }
    return safe;
}

// ---------------------------------------------------------------- items, equipment, gems

void CItemConfig::Loading() {
    clearRecords();
    // Built on the first load and reused by later ones. The entries should follow the order of the
    // attributes in the file, as that lets fill match each at the first try. The other tables'
    // field lists work the same way.
    static const std::vector<Field<sItemConfigInfo>> kFields = {
        F("id", &sItemConfigInfo::id),
        F("name", &sItemConfigInfo::name),
        F("desc1", &sItemConfigInfo::desc1),
        F("desc2", &sItemConfigInfo::desc2),
        F("Item_Type", &sItemConfigInfo::Item_Type),
        F("Item_Keep", &sItemConfigInfo::Item_Keep),
        F("Icon", &sItemConfigInfo::Icon),
        F("levelLimit", &sItemConfigInfo::levelLimit),
        F("Item_Level", &sItemConfigInfo::Item_Level),
        F("Effect_NV", &sItemConfigInfo::Effect_NV),
        F("price", &sItemConfigInfo::price),
        F("moneyType", &sItemConfigInfo::moneyType),
        F("SellingPrice", &sItemConfigInfo::SellingPrice),
        F("Item_Function", &sItemConfigInfo::Item_Function),
    };
    forEachRow(m_loadingFile, "item", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sItemConfigInfo;
        fill(kFields, e, *r);
        // The key comes from the record itself, so the insert has to follow fill.
        insertRecord(r->id, r);
    });
}

sItemConfigInfo* CItemConfig::getItemInfoByTemplateId(int id) const { return find(decimal(id)); }

void CEquipConfig::Loading() {
    clearRecords();
    // The cached list and its flag are reset with the records; otherwise getAllTuJianEquips would
    // go on returning entries from the previous load.
    m_tuJian.clear();
    m_tuJianBuilt = false;
    static const std::vector<Field<sEquipInfo>> kFields = {
        F("id", &sEquipInfo::id),
        F("name", &sEquipInfo::name),
        F("Equip_Type", &sEquipInfo::Equip_Type),
        F("quality", &sEquipInfo::quality),
        F("Suit_ID", &sEquipInfo::Suit_ID),
        F("levelLimit", &sEquipInfo::levelLimit),
        F("EquipS_Max", &sEquipInfo::EquipS_Max),
        F("Equip_HP", &sEquipInfo::Equip_HP),
        F("Equip_Atk", &sEquipInfo::Equip_Atk),
        F("Equip_Def", &sEquipInfo::Equip_Def),
        F("Equip_dodge", &sEquipInfo::Equip_dodge),
        F("Equip_Crit", &sEquipInfo::Equip_Crit),
        F("Equip_Water", &sEquipInfo::Equip_Water),
        F("Equip_Fire", &sEquipInfo::Equip_Fire),
        F("Equip_Wood", &sEquipInfo::Equip_Wood),
        F("Equip_Light", &sEquipInfo::Equip_Light),
        F("Equip_Dark", &sEquipInfo::Equip_Dark),
        F("Equip_Skill", &sEquipInfo::Equip_Skill),
        F("price", &sEquipInfo::price),
        F("moneyType", &sEquipInfo::moneyType),
        F("SellingPrice", &sEquipInfo::SellingPrice),
        F("Equip_Res", &sEquipInfo::Equip_Res),
        F("desc1", &sEquipInfo::desc1),
        F("desc2", &sEquipInfo::desc2),
        F("Atlas", &sEquipInfo::Atlas),
    };
    forEachRow(m_loadingFile, "equip", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sEquipInfo;
        fill(kFields, e, *r);
        // Derived from another field, so it can only be set after fill: an Equip_Res of "sword"
        // gives "equip/sword.png".
        r->icon = "equip/" + r->Equip_Res + ".png";
        insertRecord(r->id, r);
    });
}

sEquipInfo* CEquipConfig::getEquipById(int id) const { return find(decimal(id)); }

// Equip_Type is kept as text and converted on each call. An unknown id gives 5, while a known item
// whose type is not a number gives 0.
int CEquipConfig::getEquipTypeById(int id) const {
    const sEquipInfo* e = getEquipById(id);
    return e ? resconfig::toInt(e->Equip_Type.c_str()) : 5;
}

// The list is built on the first call after a load and returned by value, so callers may change
// their copy. The flag, not an empty list, marks it as built; a table without matching items is
// therefore not searched again.
std::vector<sTuJianItemInfo> CEquipConfig::getAllTuJianEquips() {
    if (!m_tuJianBuilt) {
        for (const auto& kv : m_map) {
            const sEquipInfo* e = kv.second;
            // Compared as text, so only exactly "1" counts; "01" does not.
            if (e->Atlas != "1") continue;
            // These entries carry -1 in the last field, where getTuJianRoles puts a picture index
            // from 0 up.
            m_tuJian.push_back({resconfig::toInt(e->id.c_str()), e->icon, e->name, -1});
        }
        m_tuJianBuilt = true;
    }
    return m_tuJian;
}

void CGemConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sGemInfo>> kFields = {
        F("id", &sGemInfo::id),       F("name", &sGemInfo::name),
        F("Price", &sGemInfo::Price), F("moneyType", &sGemInfo::moneyType),
        F("Icon", &sGemInfo::Icon),
    };
    forEachRow(m_loadingFile, "gem", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sGemInfo;
        fill(kFields, e, *r);
        insertRecord(r->id, r);
    });
}

sGemInfo* CGemConfig::getGemById(int id) const { return find(decimal(id)); }

// ---------------------------------------------------------------- battle

void CSkillConfig::Loading() {
    // effectId and Hit_EffectID are stored as read; nothing here checks that the effect table has
    // such rows.
    clearRecords();
    static const std::vector<Field<sSkillInfo>> kFields = {
        F("id", &sSkillInfo::id),
        F("name", &sSkillInfo::name),
        F("effectId", &sSkillInfo::effectId),
        F("Hit_EffectID", &sSkillInfo::Hit_EffectID),
        F("moveStrategy", &sSkillInfo::moveStrategy),
        F("desc", &sSkillInfo::desc),
        F("ATK_Type", &sSkillInfo::ATK_Type),
        F("ATK_Times", &sSkillInfo::ATK_Times),
        F("Skill_Type", &sSkillInfo::Skill_Type),
        F("ActionStrategy", &sSkillInfo::ActionStrategy),
        F("Skill_Sound", &sSkillInfo::Skill_Sound),
    };
    forEachRow(m_loadingFile, "skill", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sSkillInfo;
        fill(kFields, e, *r);
        insertRecord(r->id, r);
    });
}

void CEffectConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sEffectInfo>> kFields = {
        F("id", &sEffectInfo::id),
        F("plistFiles", &sEffectInfo::plistFiles),
        F("imageFile", &sEffectInfo::imageFile),
        F("frameName", &sEffectInfo::frameName),
        F("startFramNum", &sEffectInfo::startFramNum),
        F("frameCount", &sEffectInfo::frameCount),
        F("speed", &sEffectInfo::speed),
        F("repet", &sEffectInfo::repet),
        F("PlayTime", &sEffectInfo::PlayTime),
        F("Coordinate", &sEffectInfo::Coordinate),
        F("E_Rotate", &sEffectInfo::E_Rotate),
        F("E_FlipX", &sEffectInfo::E_FlipX),
    };
    forEachRow(m_loadingFile, "effect", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sEffectInfo;
        fill(kFields, e, *r);
        insertRecord(r->id, r);
    });
}

void CMonsterConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sMonsterInfo>> kFields = {
        F("Monster_ID", &sMonsterInfo::Monster_ID),
        F("Monster_Name", &sMonsterInfo::Monster_Name),
        F("Monster_Icon", &sMonsterInfo::Monster_Icon),
    };
    forEachRow(m_loadingFile, "monsterinfo", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sMonsterInfo;
        fill(kFields, e, *r);
        // The key attribute is Monster_ID, not id as in many of the other tables.
        insertRecord(r->Monster_ID, r);
    });
}

// ---------------------------------------------------------------- world

void CCityMapConfig::Loading() {
    // The taskPoint fields hold ids only. findTask resolves them when asked, so this table may be
    // loaded before the task points.
    clearRecords();
    static const std::vector<Field<sCityMapInfo>> kFields = {
        F("id", &sCityMapInfo::id),
        F("name", &sCityMapInfo::name),
        F("mapPosX", &sCityMapInfo::mapPosX),
        F("mapPosY", &sCityMapInfo::mapPosY),
        F("icon", &sCityMapInfo::icon),
        F("pos", &sCityMapInfo::pos),
        F("mapBackground", &sCityMapInfo::mapBackground),
        F("taskPoint1", &sCityMapInfo::taskPoint1),
        F("taskPoint2", &sCityMapInfo::taskPoint2),
        F("taskPoint3", &sCityMapInfo::taskPoint3),
        F("taskPoint4", &sCityMapInfo::taskPoint4),
    };
    forEachRow(m_loadingFile, "map", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sCityMapInfo;
        fill(kFields, e, *r);
        insertRecord(r->id, r);
    });
}

namespace {
// Walks the cities in id order and their four points in walking order; calls found(city, index) for the
// first point holding the task.
template <class Fn>
bool findTask(const CCityMapConfig& cities, int taskId, Fn&& found) {
    // Ids above the last task are treated as the last task, so a player who is past the end still
    // gets that task's place.
    if (taskId > CCityMapConfig::kLastTaskId) taskId = CCityMapConfig::kLastTaskId;
    // The search needs both tables loaded; while the task points are empty, no task is found.
    const CTaskPointConfig* points = CSingleton<CTaskPointConfig>::getHinstance();
    for (const auto& kv : cities.getMap()) {
        const sCityMapInfo* city = kv.second;
        // The position in this array is the point index reported to the caller, 0 for taskPoint1
        // up to 3 for taskPoint4.
        const int ids[4] = {city->taskPoint1, city->taskPoint2, city->taskPoint3, city->taskPoint4};
        for (int i = 0; i < 4; ++i) {
            const sTaskPointInfo* p = points->getTaskPointById(ids[i]);
            // An id without a task point is skipped, and the city's remaining points are still
            // tried.
            if (!p) continue;
            if (p->task1 == taskId || p->task2 == taskId || p->task3 == taskId) {
                found(*city, i);
                return true;
            }
        }
    }
    return false;
}
}  // namespace

// Gives -1 when no city holds the task, because the callback that sets the result is then not
// called.
int CCityMapConfig::getCityIdByTaskId(int taskId) const {
    int result = -1;
    findTask(*this, taskId, [&](const sCityMapInfo& city, int) { result = city.id; });
    return result;
}

// Uses the same walk as getCityIdByTaskId, so for one task the index belongs to the city returned
// there, even if several cities list the task. It counts from 0 and is -1 when nothing is found.
int CCityMapConfig::getCityPointIndexByTaskId(int taskId) const {
    int result = -1;
    findTask(*this, taskId, [&](const sCityMapInfo&, int index) { result = index; });
    return result;
}

void CTaskPointConfig::Loading() {
    // Reloading affects the city lookups too, since findTask reads these records on each call.
    clearRecords();
    static const std::vector<Field<sTaskPointInfo>> kFields = {
        F("id", &sTaskPointInfo::id),
        F("taskPosX", &sTaskPointInfo::taskPosX),
        F("taskPosY", &sTaskPointInfo::taskPosY),
        F("name", &sTaskPointInfo::name),
        F("task1", &sTaskPointInfo::task1),
        F("task2", &sTaskPointInfo::task2),
        F("task3", &sTaskPointInfo::task3),
        F("storyId", &sTaskPointInfo::storyId),
    };
    forEachRow(m_loadingFile, "taskpoint", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sTaskPointInfo;
        fill(kFields, e, *r);
        insertRecord(r->id, r);
    });
}

void CStoryConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sStoryInfo>> kFields = {
        F("id", &sStoryInfo::id),
        F("desc", &sStoryInfo::desc),
    };
    forEachRow(m_loadingFile, "story", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sStoryInfo;
        fill(kFields, e, *r);
        insertRecord(r->id, r);
    });
}

void CTaskConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sTaskInfo>> kFields = {
        F("Quest_ID", &sTaskInfo::Quest_ID),
        F("taskName", &sTaskInfo::taskName),
        F("needAction", &sTaskInfo::needAction),
        F("Quest_LV", &sTaskInfo::Quest_LV),
        F("Chapter_Type", &sTaskInfo::Chapter_Type),
        F("turn", &sTaskInfo::turn),
        F("taskIcon", &sTaskInfo::taskIcon),
        F("loopImagId", &sTaskInfo::loopImagId),
        F("Battle_Scenes_ID", &sTaskInfo::Battle_Scenes_ID),
        F("Chapter_ID1", &sTaskInfo::Chapter_ID1),
        F("Chapter_ID2", &sTaskInfo::Chapter_ID2),
        F("Chapter_ID3", &sTaskInfo::Chapter_ID3),
    };
    forEachRow(m_loadingFile, "task", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sTaskInfo;
        fill(kFields, e, *r);
        // Keyed by Quest_ID, so that attribute must keep its name in the file for the row to be
        // found.
        insertRecord(r->Quest_ID, r);
    });
}

void CChapterConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sChapterConfig>> kFields = {
        F("Chapter_ID", &sChapterConfig::Chapter_ID), F("Loot_Item1", &sChapterConfig::Loot_Item1),
        F("Loot_Item2", &sChapterConfig::Loot_Item2), F("Loot_Item3", &sChapterConfig::Loot_Item3),
        F("Loot_Item4", &sChapterConfig::Loot_Item4), F("Loot_Item5", &sChapterConfig::Loot_Item5),
        F("Loot_Item6", &sChapterConfig::Loot_Item6), F("Loot_Item7", &sChapterConfig::Loot_Item7),
        F("Loot_Item8", &sChapterConfig::Loot_Item8),
    };
    forEachRow(m_loadingFile, "chapter", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sChapterConfig;
        fill(kFields, e, *r);
        insertRecord(r->Chapter_ID, r);
    });
}

// The id is turned into text because Chapter_ID is the table's key in that form; see decimal for
// how ids must be written.
sChapterConfig* CChapterConfig::getChapterInfoById(int id) const { return find(decimal(id)); }

// ---------------------------------------------------------------- progression

void CAchieveConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sAchieveInfo>> kFields = {
        F("id", &sAchieveInfo::id),
        F("name", &sAchieveInfo::name),
        F("desc", &sAchieveInfo::desc),
        F("Award1_icon", &sAchieveInfo::Award1_icon),
        F("Award1_Num", &sAchieveInfo::Award1_Num),
        F("Award2_icon", &sAchieveInfo::Award2_icon),
        F("Award2_Num", &sAchieveInfo::Award2_Num),
        F("Award3_icon", &sAchieveInfo::Award3_icon),
        F("Award3_Num", &sAchieveInfo::Award3_Num),
    };
    forEachRow(m_loadingFile, "achieve", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sAchieveInfo;
        fill(kFields, e, *r);
        // Achievements go into a list in file order, not into a keyed map, so rows with equal ids
        // are all kept.
        m_list.push_back(r);
    });
}

void CLoginAwardConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sLoginAward>> kFields = {
        F("day", &sLoginAward::day),
        F("Icon", &sLoginAward::Icon),
        F("itemCount", &sLoginAward::itemCount),
    };
    forEachRow(m_loadingFile, "loginaward", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sLoginAward;
        fill(kFields, e, *r);
        // The position in the list follows the file, not the day field; the rows are not sorted or
        // checked for gaps.
        m_list.push_back(r);
    });
}

void CExpConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sExpInfo>> kFields = {
        F("Lv", &sExpInfo::Lv),
        F("ExpNext", &sExpInfo::ExpNext),
        F("ExpTotal", &sExpInfo::ExpTotal),
    };
    forEachRow(m_loadingFile, "exp", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sExpInfo;
        fill(kFields, e, *r);
        // This table is keyed by a short, the level itself, not by text.
        insertRecord(r->Lv, r);
    });
}

sExpInfo* CExpConfig::getExpByLevel(int level) const {
    // The key is a short, and the cast below would wrap a larger level: 65537 would become 1 and
    // return the record of level 1.
    if (level < SHRT_MIN || level > SHRT_MAX) return nullptr;
    return find(static_cast<short>(level));
}

// ---------------------------------------------------------------- characters

void CRoleConfig::Loading() {
    clearRecords();
    // Resets the cached picture list with the records, so getTuJianRoles builds it again from the
    // new rows.
    m_tuJian.clear();
    m_tuJianBuilt = false;
    static const std::vector<Field<sRoleInfo>> kFields = {
        F("Character_ID", &sRoleInfo::Character_ID),
        F("Character_Name_Title", &sRoleInfo::Character_Name_Title),
        F("Character_Name_Name", &sRoleInfo::Character_Name_Name),
        F("Rare_Max", &sRoleInfo::Rare_Max),
        F("Character_Gender", &sRoleInfo::Character_Gender),
        F("Growth_Type", &sRoleInfo::Growth_Type),
        F("Character_Match", &sRoleInfo::Character_Match),
        F("Character_Skill1", &sRoleInfo::Character_Skill1),
        F("Skill1_Level", &sRoleInfo::Skill1_Level),
        F("Character_Skill2", &sRoleInfo::Character_Skill2),
        F("Skill2_Level", &sRoleInfo::Skill2_Level),
        F("Character_Skill3", &sRoleInfo::Character_Skill3),
        F("Skill_Level", &sRoleInfo::Skill_Level),
        F("Character_Exp", &sRoleInfo::Character_Exp),
        F("Character_Icon", &sRoleInfo::Character_Icon),
        F("Atlas", &sRoleInfo::Atlas),
        F("Character_Des", &sRoleInfo::Character_Des),
        F("Character_Icon1", &sRoleInfo::Character_Icon1),
        F("Character_Icon2", &sRoleInfo::Character_Icon2),
        F("Character_Icon3", &sRoleInfo::Character_Icon3),
        F("Character_Icon4", &sRoleInfo::Character_Icon4),
        F("Character_Icon5", &sRoleInfo::Character_Icon5),
    };
    forEachRow(m_loadingFile, "character", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sRoleInfo;
        fill(kFields, e, *r);
        insertRecord(r->Character_ID, r);
    });
}

sRoleInfo* CRoleConfig::getRoleConfigById(int id) const { return find(decimal(id)); }

// Gives one entry per picture, not per character: a Rare_Max of 3 adds three entries with the same
// id and name, Character_Icon1 to Character_Icon3, and indexes 0 to 2. The list is cached until
// the next load and returned by value.
std::vector<sTuJianItemInfo> CRoleConfig::getTuJianRoles() {
    if (!m_tuJianBuilt) {
        for (const auto& kv : m_map) {
            const sRoleInfo* r = kv.second;
            // Read as a number here, so "01" also counts, unlike in the equipment list.
            if (resconfig::toInt(r->Atlas.c_str()) != 1) continue;
            // Points at the strings inside the record, so a picture can be chosen by index and
            // only those used are copied.
            const std::string* icons[5] = {&r->Character_Icon1, &r->Character_Icon2, &r->Character_Icon3,
                                           &r->Character_Icon4, &r->Character_Icon5};
            // Five pictures per character: a Rare_Max above five must not read past them.
            int stars = resconfig::toInt(r->Rare_Max.c_str());
            if (stars > 5) stars = 5;
            // A Rare_Max that is zero, negative or not a number adds no entry for the character.
            for (int i = 0; i < stars; ++i)
                m_tuJian.push_back(
                    {resconfig::toInt(r->Character_ID.c_str()), *icons[i], r->Character_Name_Name, i});
        }
        m_tuJianBuilt = true;
    }
    return m_tuJian;
}

void CEvoConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sEvoInfo>> kFields = {
        F("SR_Current", &sEvoInfo::SR_Current),   F("SR_Need1", &sEvoInfo::SR_Need1),
        F("SR_Need1_NO", &sEvoInfo::SR_Need1_NO), F("SR_Need2", &sEvoInfo::SR_Need2),
        F("SR_Need2_NO", &sEvoInfo::SR_Need2_NO), F("SR_Need3", &sEvoInfo::SR_Need3),
        F("SR_Need3_NO", &sEvoInfo::SR_Need3_NO), F("SR_Need4", &sEvoInfo::SR_Need4),
        F("SR_Need4_NO", &sEvoInfo::SR_Need4_NO), F("SR_Need5", &sEvoInfo::SR_Need5),
        F("SR_Need5_NO", &sEvoInfo::SR_Need5_NO), F("SR_Cost", &sEvoInfo::SR_Cost),
    };
    forEachRow(m_loadingFile, "characterevo", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sEvoInfo;
        fill(kFields, e, *r);
        // The key is SR_Current, so there is one lookup per current id; the needed ids and counts
        // are plain data of the record.
        insertRecord(r->SR_Current, r);
    });
}

sEvoInfo* CEvoConfig::getEvoInfo(int id) const { return find(decimal(id)); }

void CBaseAttrValueConfig::Loading() {
    clearRecords();
    static const std::vector<Field<sBaseAttrValue>> kFields = {
        F("Growth_type", &sBaseAttrValue::Growth_type),
        F("Character_HP", &sBaseAttrValue::Character_HP),
        F("Character_Atk", &sBaseAttrValue::Character_Atk),
        F("Character_Def", &sBaseAttrValue::Character_Def),
        F("Character_Dodge", &sBaseAttrValue::Character_Dodge),
        F("Character_Crit", &sBaseAttrValue::Character_Crit),
    };
    forEachRow(m_loadingFile, "charactergrowth", "item", __LINE__, [&](XMLElement* e) {
        auto* r = new sBaseAttrValue;
        fill(kFields, e, *r);
        insertRecord(r->Growth_type, r);
    });
}

// The argument is a growth type, not a character id; characters with the same growth type share
// one record.
sBaseAttrValue* CBaseAttrValueConfig::getBaseAttrValue(int growthType) const {
    return find(decimal(growthType));
}

// Only builds the list and loads nothing: the caller has to pass each path to its table and then
// call Loading. A new table must be added here to be part of that list. The paths must match the
// files' letter case, as in "Armature.xml" and "loginAward.xml", because some platforms' file
// systems tell case apart.
std::vector<sLoadingTable> loadingTables() {
    return {
        {CImageConfig::getHinstance(), "config/image.xml"},
        {CArmatureConfig::getHinstance(), "config/Armature.xml"},
        {CStringConfig::getHinstance(), "config/string.xml"},
        {CItemConfig::getHinstance(), "config/item.xml"},
        {CEquipConfig::getHinstance(), "config/equip.xml"},
        {CGemConfig::getHinstance(), "config/gem.xml"},
        {CSkillConfig::getHinstance(), "config/skill.xml"},
        {CCityMapConfig::getHinstance(), "config/map.xml"},
        {CTaskPointConfig::getHinstance(), "config/taskpoint.xml"},
        {CStoryConfig::getHinstance(), "config/story.xml"},
        {CTaskConfig::getHinstance(), "config/task.xml"},
        {CChapterConfig::getHinstance(), "config/chapter.xml"},
        {CAchieveConfig::getHinstance(), "config/achieve.xml"},
        {CLoginAwardConfig::getHinstance(), "config/loginAward.xml"},
        {CExpConfig::getHinstance(), "config/exp.xml"},
        {CEffectConfig::getHinstance(), "config/effect.xml"},
        {CRoleConfig::getHinstance(), "config/character.xml"},
        {CEvoConfig::getHinstance(), "config/characterevo.xml"},
        {CBaseAttrValueConfig::getHinstance(), "config/charactergrowth.xml"},
        {CMonsterConfig::getHinstance(), "config/monsterinfo.xml"},
    };
}
