/*
 * Turns label font names into font files and keeps one opened SDL_ttf font per face. A name goes
 * through faceFor(), which yields a FontFace, and open() turns that into a TTF_Font at the wanted
 * size, starting SDL_ttf when first needed. Chosen faces, opened fonts and the bytes behind
 * resource fonts are cached on the single instance, and so are failed opens. shutdown() drops
 * these caches, so a TTF_Font pointer obtained before it must not be used afterwards.
 */
#include "engine/text/FontLibrary.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

FontLibrary& FontLibrary::getInstance() {
    static FontLibrary* lib = new FontLibrary();  // lives for the process; shutdown() frees what it holds
    return *lib;
}

FontLibrary::~FontLibrary() { shutdown(); }

// The flag is set only on success, so a failed start is tried again at the next open().
bool FontLibrary::ensureInit() {
    if (!m_ttfReady) {
        if (TTF_Init() != 0) {
            log("text: font library unavailable: %s", TTF_GetError());
            return false;
        }
        m_ttfReady = true;
    }
    return true;
}

FontFace FontLibrary::lookup(const char* family, const char* lang) {
    FontFace face;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return face;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* got = nullptr;
        int index = 0;
        // Only take the face when fontconfig really has the family asked for.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch) {
            std::string want(family), have(reinterpret_cast<const char*>(got));
            auto lower = [](std::string s) {
                std::transform(s.begin(), s.end(), s.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                return s;
            };
            // FcFontMatch() offers the nearest font even when the family is not installed, hence
            // the comparison, which ignores case. A prefix is enough: "DejaVu Sans Mono" would
            // pass for "DejaVu Sans".
            if (lower(have).find(lower(want)) == 0) {
                // `file` points into `match`, so the path has to be copied before the pattern is
                // destroyed.
                face.path = reinterpret_cast<const char*>(file);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcConfigDestroy(config);
    return face;
}

FontFace FontLibrary::defaultFace() {
    if (!m_looked) {
        // Set before the search, so a machine with neither font is searched and logged only once.
        // shutdown() leaves the flag and both faces as they are.
        m_looked = true;
        m_default = lookup("DejaVu Sans", nullptr);
        m_fallback = lookup("Noto Sans CJK SC", "zh-cn");
        if (!m_default.valid()) m_default = m_fallback;
        if (!m_default.valid()) log("text: no usable font found (DejaVu Sans, Noto Sans CJK)");
    }
    return m_default;
}

FontFace FontLibrary::fallbackFace() {
    defaultFace();
    return m_fallback;
}

// Results are cached under the exact name, including the default face given for a font file that
// was not found; a file that turns up later is noticed only after shutdown().
FontFace FontLibrary::faceFor(const std::string& fontName) {
    auto it = m_byName.find(fontName);
    if (it != m_byName.end()) return it->second;
    FontFace face;
    std::string lower = fontName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".ttf") || endsWith(".ttc") || endsWith(".otf")) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty()) {
            face.path = full;
            face.resource = true;
        }
    }
    if (!face.valid()) face = defaultFace();
    m_byName[fontName] = face;
    return face;
}

TTF_Font* FontLibrary::open(const FontFace& face, int pixelSize) {
    if (!face.valid() || !ensureInit()) return nullptr;
    const std::string key = face.path + "#" + std::to_string(face.index);
    auto it = m_open.find(key);
    if (it != m_open.end()) {
        Opened& o = it->second;
        if (o.font && o.size != pixelSize) {
            // Resizing changes the one shared TTF_Font, so it also affects callers still holding
            // the pointer from an earlier open(). On failure o.size keeps its old value and the
            // next request tries again.
            if (TTF_SetFontSize(o.font, pixelSize) != 0) {
                log("text: cannot size font %s to %d: %s", face.path.c_str(), pixelSize, TTF_GetError());
                return nullptr;
            }
            o.size = pixelSize;
        }
        return o.font;
    }
    TTF_Font* f = nullptr;
    if (face.resource) {
        // Resources are stored masked: their bytes come through the file loader.
        auto it2 = m_bytes.find(face.path);
        if (it2 == m_bytes.end()) {
            std::vector<unsigned char> data;
            FileUtils::getInstance()->getFileData(face.path, data);
            it2 = m_bytes.emplace(face.path, std::move(data)).first;
        }
        if (!it2->second.empty()) {
            // The stream reads the vector in place and SDL_ttf goes on reading it while the font
            // is open, so the bytes stay in m_bytes until shutdown(). The argument 1 below makes
            // SDL_ttf close the stream itself.
            SDL_RWops* rw = SDL_RWFromConstMem(it2->second.data(), static_cast<int>(it2->second.size()));
            if (rw) f = TTF_OpenFontIndexRW(rw, 1, pixelSize, face.index);
        }
    } else {
        f = TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
    }
    if (!f) {
        log("text: cannot open font %s: %s", face.path.c_str(), TTF_GetError());
    } else {
        // Metrics are the sum of the advances, so wrapping and drawing always agree.
        TTF_SetFontKerning(f, 0);
        TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
    }
    // A null font is stored as well: later calls for this face return null at once, without
    // another file access or log line.
    m_open[key] = Opened{f, pixelSize};
    return f;
}

// Fonts are closed first, because they still read from m_bytes and need SDL_ttf running. Calling
// it twice does no harm, and a later open() starts SDL_ttf again.
void FontLibrary::shutdown() {
    for (auto& kv : m_open)
        if (kv.second.font) TTF_CloseFont(kv.second.font);
    m_open.clear();
    m_bytes.clear();
    m_byName.clear();
    if (m_ttfReady) {
        TTF_Quit();
        m_ttfReady = false;
    }
}

}  // namespace engine
