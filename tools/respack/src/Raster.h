// In-memory RGBA pictures and the few drawing operations the placeholder art needs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace respack {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Straight (not premultiplied) RGBA, rows top to bottom.
class Image {
 public:
  Image() = default;
  Image(int w, int h, Rgba fill = {0, 0, 0, 0});
  int width() const { return w_; }
  int height() const { return h_; }
  std::uint8_t* row(int y) { return px_.data() + static_cast<size_t>(y) * w_ * 4; }
  const std::uint8_t* row(int y) const { return px_.data() + static_cast<size_t>(y) * w_ * 4; }
  const std::vector<std::uint8_t>& pixels() const { return px_; }
  Rgba at(int x, int y) const;

  void fillRect(int x, int y, int w, int h, Rgba c);
  // Border of thickness t drawn inside the rectangle.
  void frameRect(int x, int y, int w, int h, int t, Rgba c);
  // Source-over blend of one pixel.
  void blend(int x, int y, Rgba c);
  void fillEllipse(int cx, int cy, int rx, int ry, Rgba c);
  // Copies src into this picture at (x, y), no blending.
  void blit(const Image& src, int x, int y);

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint8_t> px_;
};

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

Rgba parseColour(const std::string& hex, Rgba fallback);
Rgba darker(Rgba c, float f);
// Black or white, whichever reads better on c.
Rgba textColourOn(Rgba c);

}  // namespace respack
