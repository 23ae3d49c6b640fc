// In-memory RGBA pictures and the few drawing operations the placeholder art needs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"

namespace respack {

// Renders text with one TrueType face found through fontconfig.
class TextRenderer {
public:
    // Opens the face matching `pattern` (fontconfig syntax); ok() tells whether it worked.
    explicit TextRenderer(const std::string& pattern = "DejaVu Sans:style=Bold");
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    bool ok() const { return ok_; }
    const std::string& fontFile() const { return file_; }

    // Draws `text` centred on (cx, cy), shrinking the size until it fits maxWidth (down to minSize).
    void drawCentred(Image& img, const std::string& text, int cx, int cy, int size, int maxWidth, Rgba colour,
                     int minSize = 7);
    // Width in pixels of `text` at `size`.
    int measure(const std::string& text, int size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string file_;
};

Rgba darker(Rgba c, float f);
// Black or white, whichever reads better on c.
Rgba textColourOn(Rgba c);

}  // namespace respack
