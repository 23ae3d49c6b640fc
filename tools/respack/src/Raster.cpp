/*
 * Finds a font file through fontconfig, opens it with SDL_ttf and blends text into an Image pixel
 * by pixel. The constructor resolves the pattern to a file and test-opens it at size 12, which
 * decides whether measure and drawCentred do any work. Both take their fonts from one cache keyed
 * by size, so trying several sizes while shrinking opens each only once. Two colour helpers stand
 * apart from the text code.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace respack {

// The product is clamped and then truncated, so 201 at f = 0.5 gives 100; alpha is kept.
Rgba darker(Rgba c, float f) {
    auto d = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f, 0.0f, 255.0f)); };
    return {d(c.r), d(c.g), d(c.b), c.a};
}

// The weights sum to 1000, so lum stays in 0..255: (200, 100, 50) gives 124 and therefore white
// text.
Rgba textColourOn(Rgba c) {
    const int lum = (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
    return lum > 140 ? Rgba{20, 20, 20, 255} : Rgba{255, 255, 255, 255};
}

struct TextRenderer::Impl {
    std::string file;
    std::map<int, TTF_Font*> bySize;
    ~Impl() {
        for (auto& [s, f] : bySize) TTF_CloseFont(f);
    }
    TTF_Font* font(int size) {
        auto it = bySize.find(size);
        if (it != bySize.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(file.c_str(), size);
        bySize[size] = f;
        return f;
    }
};

static std::string findFontFile(const std::string& pattern) {
    std::string out;
    if (!FcInit()) return out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return out;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to match, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            out = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

TextRenderer::TextRenderer(const std::string& pattern) : impl_(std::make_unique<Impl>()) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return;
    file_ = findFontFile(pattern);
    impl_->file = file_;
    ok_ = !file_.empty() && impl_->font(12) != nullptr;
}

TextRenderer::~TextRenderer() {
    // Fonts must be closed while SDL_ttf is still running, so the cache goes before TTF_Quit.
    impl_.reset();
    if (TTF_WasInit() > 0) TTF_Quit();
    FcFini();
}

int TextRenderer::measure(const std::string& text, int size) {
    if (!ok_) return 0;
    int w = 0, h = 0;
    TTF_Font* f = impl_->font(size);
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

void TextRenderer::drawCentred(Image& img, const std::string& text, int cx, int cy, int size, int maxWidth,
                               Rgba colour, int minSize) {
    if (!ok_ || text.empty()) return;
    // Stops at minSize even if the text is still too wide.
    size = std::max(size, minSize);
    while (size > minSize && measure(text, size) > maxWidth) --size;
    TTF_Font* f = impl_->font(size);
    if (!f) return;
    SDL_Color fg{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), fg);
    if (!s) return;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
    SDL_FreeSurface(s);
    if (!conv) return;
    SDL_LockSurface(conv);
    const int x0 = cx - conv->w / 2, y0 = cy - conv->h / 2;
    for (int y = 0; y < conv->h; ++y) {
        // Rows are stepped by pitch, which may be larger than 4 * w.
        const std::uint8_t* p = static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x) {
            // The text was rendered white, so only its alpha matters: it is the glyph coverage,
            // scaled by the colour's own alpha (128 with 128 gives 64).
            const std::uint8_t a = p[x * 4 + 3];
            if (a)
                img.blend(x0 + x, y0 + y,
                          {colour.r, colour.g, colour.b, static_cast<std::uint8_t>(a * colour.a / 255)});
        }
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
}

}  // namespace respack
