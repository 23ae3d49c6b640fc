// Font files and opened fonts for text labels. Fonts are looked up once through fontconfig:
// DejaVu Sans is the default face, Noto Sans CJK the fallback for characters it lacks.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct FontFace {
    std::string path;
    long index = 0;         // face index inside a collection file
    bool resource = false;  // a game resource: read through FileUtils (the decode hook applies)
    bool valid() const { return !path.empty(); }
};

class FontLibrary {
public:
    static FontLibrary& getInstance();

    // Face for a label font name: a font file reachable through the search paths (".ttf", ".ttc",
    // ".otf") is used as it is; any other name gives the default face, so text metrics do not
    // depend on which fonts a machine happens to have under other names.
    FontFace faceFor(const std::string& fontName);
    FontFace defaultFace();
    FontFace fallbackFace();  // for CJK characters; may be invalid when not installed

    // Opened font set to a pixel size (owned by the library). Null when the file cannot be opened.
    // One font per face, resized as asked: a face's tables are loaded once, not once per size (a CJK
    // face holds about a megabyte). The font keeps that size until the next open of its face.
    TTF_Font* open(const FontFace& face, int pixelSize);

    // Closes every font and shuts the font library down (tests call it to stay leak-clean).
    void shutdown();

private:
    FontLibrary() = default;
    ~FontLibrary();
    bool ensureInit();
    static FontFace lookup(const char* family, const char* lang);

    bool m_ttfReady = false;
    bool m_looked = false;
    FontFace m_default, m_fallback;
    std::map<std::string, FontFace> m_byName;
    struct Opened {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    std::map<std::string, Opened> m_open;                       // key: path#index
    std::map<std::string, std::vector<unsigned char>> m_bytes;  // resource fonts, alive while open
};

}  // namespace engine
