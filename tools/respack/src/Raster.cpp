#include "Raster.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace respack {

Image::Image(int w, int h, Rgba fill) : w_(std::max(w, 0)), h_(std::max(h, 0)) {
  px_.resize(static_cast<size_t>(w_) * h_ * 4);
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = fill.r;
    px_[i + 1] = fill.g;
    px_[i + 2] = fill.b;
    px_[i + 3] = fill.a;
  }
}

Rgba Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  const std::uint8_t* p = row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Image::fillRect(int x, int y, int w, int h, Rgba c) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, w_), y1 = std::min(y + h, h_);
  for (int yy = y0; yy < y1; ++yy) {
    std::uint8_t* p = row(yy) + x0 * 4;
    for (int xx = x0; xx < x1; ++xx, p += 4) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
}

void Image::frameRect(int x, int y, int w, int h, int t, Rgba c) {
  t = std::max(1, std::min(t, std::min(w, h) / 2));
  fillRect(x, y, w, t, c);
  fillRect(x, y + h - t, w, t, c);
  fillRect(x, y, t, h, c);
  fillRect(x + w - t, y, t, h, c);
}

void Image::blend(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || c.a == 0) return;
  std::uint8_t* p = row(y) + x * 4;
  const float sa = c.a / 255.0f, da = p[3] / 255.0f;
  const float oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto mix = [&](std::uint8_t s, std::uint8_t d) {
    return static_cast<std::uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
  };
  p[0] = mix(c.r, p[0]);
  p[1] = mix(c.g, p[1]);
  p[2] = mix(c.b, p[2]);
  p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

void Image::fillEllipse(int cx, int cy, int rx, int ry, Rgba c) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = -ry; y <= ry; ++y) {
    const double fy = static_cast<double>(y) / ry;
    const int half = static_cast<int>(std::floor(rx * std::sqrt(std::max(0.0, 1 - fy * fy))));
    for (int x = -half; x <= half; ++x) blend(cx + x, cy + y, c);
  }
}

void Image::blit(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= h_) continue;
    for (int sx = 0; sx < src.width(); ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= w_) continue;
      std::copy_n(src.row(sy) + sx * 4, 4, row(dy) + dx * 4);
    }
  }
}

Rgba parseColour(const std::string& hex, Rgba fallback) {
  std::string h = hex;
  if (!h.empty() && h[0] == '#') h = h.substr(1);
  if (h.size() != 6 && h.size() != 8) return fallback;
  for (char ch : h)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return fallback;
  auto byte = [&](size_t i) { return static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)); };
  Rgba c{byte(0), byte(2), byte(4), 255};
  if (h.size() == 8) c.a = byte(6);
  return c;
}

Rgba darker(Rgba c, float f) {
  auto d = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f, 0.0f, 255.0f)); };
  return {d(c.r), d(c.g), d(c.b), c.a};
}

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
    const std::uint8_t* p = static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch;
    for (int x = 0; x < conv->w; ++x) {
      const std::uint8_t a = p[x * 4 + 3];
      if (a) img.blend(x0 + x, y0 + y, {colour.r, colour.g, colour.b, static_cast<std::uint8_t>(a * colour.a / 255)});
    }
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
}

}  // namespace respack
