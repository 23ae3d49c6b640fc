/*
 * Turns a UTF-8 string and a style into a measured, optionally wrapped RGBA picture. layoutText()
 * decodes the text, picks the main or the fallback font for each character, breaks paragraphs into
 * lines, sizes the picture and then blends the glyphs into it, strokes before fills. Measuring and
 * drawing both split a line into runs of one font, so the positions they compute agree. The fonts
 * belong to FontLibrary and are shared, so outline settings made while drawing are undone straight
 * away. The UTF-8 helpers at the top also work on their own.
 */
#include "engine/text/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/text/FontLibrary.h"

namespace engine {

// Each byte that does not start a valid sequence becomes one U+FFFD and decoding resumes at the
// next byte, so bad input cannot stall the loop. Example: C3 A9 gives 0x03, then (0x03 << 6) |
// 0x29 = 0xE9, while a cut-off E2 82 gives two U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f;
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The last byte needed is at i + extra, so this keeps the loop below from reading past the
        // end.
        bool ok = i + extra < n;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (p[i + k] & 0x3f);
            }
        }
        if (!ok || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Does not check cp; the caller must pass a valid code point, as decodeUtf8() produces. Example:
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xe0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

std::size_t lastUtf8CharLength(const std::string& s) {
    if (s.empty()) return 0;
    std::size_t i = s.size() - 1;
    std::size_t len = 1;
    // Walk back over continuation bytes, at most three.
    while (i > 0 && len < 4 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) {
        --i;
        ++len;
    }
    // The lead byte states how long the sequence should be, and only an exact match with the bytes
    // walked over counts as a whole character. After "a" E2 82 the walk finds len 2 but E2 wants
    // 3, so the result is 1.
    const unsigned lead = static_cast<unsigned char>(s[i]);
    const std::size_t want = lead < 0x80             ? 1
                             : (lead & 0xe0) == 0xc0 ? 2
                             : (lead & 0xf0) == 0xe0 ? 3
                             : (lead & 0xf8) == 0xf0 ? 4
                                                     : 0;
    return want == len ? len : 1;  // a broken sequence is removed one byte at a time
}

namespace {

struct Glyph {
    std::uint32_t cp;
    int font;  // 0 main, 1 fallback
};

// Neighbouring glyphs of the same font, joined so that they are measured and rendered in one call.
struct Run {
    int font;
    std::string text;
};

struct Line {
    std::vector<Glyph> glyphs;
    int width = 0;
};

// True for characters, mainly East Asian, that allow a line break before and after them without a
// space.
bool breaksAnywhere(std::uint32_t cp) {
    return (cp >= 0x2e80 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7af) ||
           (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xff00 && cp <= 0xffef) || (cp >= 0x3000 && cp <= 0x303f);
}

// Keeps only a pointer to the caller's font array, which must outlive it and hold a usable font at
// each index the glyphs use.
class Measurer {
public:
    explicit Measurer(TTF_Font* const* fonts) : m_fonts(fonts) {}
    std::vector<Run> runs(const std::vector<Glyph>& g, std::size_t from, std::size_t to) const {
        std::vector<Run> out;
        for (std::size_t i = from; i < to; ++i) {
            if (out.empty() || out.back().font != g[i].font) out.push_back({g[i].font, {}});
            appendUtf8(out.back().text, g[i].cp);
        }
        return out;
    }
    int width(const std::vector<Glyph>& g, std::size_t from, std::size_t to) const {
        int w = 0;
        for (const Run& r : runs(g, from, to)) {
            int rw = 0, rh = 0;
            // A run that cannot be measured adds nothing to the width.
            if (TTF_SizeUTF8(m_fonts[r.font], r.text.c_str(), &rw, &rh) == 0) w += rw;
        }
        return w;
    }

private:
    TTF_Font* const* m_fonts;
};

// Straight-alpha "over" of a glyph surface (any format) onto the RGBA canvas, tinted by colour.
void compose(RawImage& dst, SDL_Surface* src, int ox, int oy, const std::uint8_t* colour) {
    // RGBA32 means bytes in R, G, B, A order on any endianness, which the indexing below relies
    // on. Rows are stepped by pitch, as they may be padded.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return;
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        const int dy = oy + y;
        if (dy < 0 || dy >= dst.height) continue;
        const auto* row = static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x) {
            const int dx = ox + x;
            if (dx < 0 || dx >= dst.width) continue;
            const unsigned sa = row[4 * x + 3] * colour[3] / 255u;
            if (sa == 0) continue;
            std::uint8_t* d = &dst.rgba[(static_cast<std::size_t>(dy) * dst.width + dx) * 4];
            const unsigned da = d[3];
            // Colours are weighted by alpha and divided by the resulting alpha, so an edge pixel
            // on an empty canvas keeps its full colour and only its alpha is low. Example: white
            // at alpha 128 over opaque black gives alpha 255 and colour 255 * 128 / 255 = 128.
            const unsigned oa = sa + da * (255 - sa) / 255;
            for (int c = 0; c < 3; ++c) {
                const unsigned sc = row[4 * x + c] * colour[c] / 255u;
                const unsigned v = oa ? (sc * sa + d[c] * da * (255 - sa) / 255) / oa : 0;
                d[c] = static_cast<std::uint8_t>(std::min(255u, v));
            }
            d[3] = static_cast<std::uint8_t>(std::min(255u, oa));
        }
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
}

}  // namespace

// Returns false only when neither font opens; `out` then has the box size and no picture. True can
// also come without a picture, as for an empty string with no box.
bool layoutText(const std::string& utf8, const TextStyle& style, TextLayoutResult& out) {
    out = TextLayoutResult();
    const int size =
        std::clamp(static_cast<int>(std::lround(style.fontSize > 0 ? style.fontSize : 12)), 1, 512);
    FontLibrary& lib = FontLibrary::getInstance();
    TTF_Font* fonts[2] = {lib.open(lib.faceFor(style.fontName), size), nullptr};
    const FontFace fb = lib.fallbackFace();
    if (fb.valid()) fonts[1] = lib.open(fb, size);
    const float boxW = style.width > 0 ? style.width : 0;
    const float boxH = style.height > 0 ? style.height : 0;
    // From here both slots hold a font, possibly the same one, so any Glyph::font index can be
    // used without a null check.
    if (!fonts[0]) fonts[0] = fonts[1];
    if (!fonts[0]) {
        out.width = boxW;
        out.height = boxH;
        return false;
    }
    if (!fonts[1]) fonts[1] = fonts[0];
    const int outline = style.stroke ? std::clamp(static_cast<int>(std::lround(style.strokeSize)), 0, 32) : 0;

    // Characters with their face; line feeds split paragraphs.
    std::vector<std::vector<Glyph>> paragraphs(1);
    std::size_t characters = 0;
    for (std::uint32_t cp : decodeUtf8(utf8)) {
        // Text past the bound is not shown: a label is never a book, whatever a server sends.
        if (++characters > kMaxLabelCharacters) break;
        // Dropping it makes "\r\n" count as a single line break.
        if (cp == '\r') continue;
        if (cp == '\n') {
            paragraphs.emplace_back();
            continue;
        }
        if (cp == '\t') cp = ' ';
        // The fallback is used only when the main font lacks the character and the fallback has
        // it. A character missing from both stays with the main font.
        int f = 0;
        if (cp > 0x7f && !TTF_GlyphIsProvided32(fonts[0], cp) && fonts[1] != fonts[0] &&
            TTF_GlyphIsProvided32(fonts[1], cp))
            f = 1;
        paragraphs.back().push_back({cp, f});
    }

    Measurer m(fonts);
    // The stroke needs room on both sides: a box 100 wide with an outline of 2 wraps at 96.
    const int wrapW = boxW > 0 ? static_cast<int>(std::floor(boxW)) - 2 * outline : 0;
    std::vector<Line> lines;
    for (auto& para : paragraphs) {
        if (wrapW <= 0) {
            lines.push_back({para, m.width(para, 0, para.size())});
            continue;
        }
        std::size_t start = 0;
        // The second condition lets an empty paragraph in once, so a blank line between two line
        // feeds keeps its height.
        while (start < para.size() || (start == 0 && para.empty())) {
            if (para.empty()) {
                lines.push_back({});
                break;
            }
            // Longest prefix from start that fits, preferring to end at a break opportunity.
            std::size_t end = start;
            std::size_t lastBreak = start;
            while (end < para.size()) {
                const std::size_t next = end + 1;
                // The `end > start` test accepts the first glyph even when it is too wide, so each
                // line takes at least one glyph and the loop ends.
                if (m.width(para, start, next) > wrapW && end > start) break;
                end = next;
                const std::uint32_t cp = para[end - 1].cp;
                if (cp == ' ' || breaksAnywhere(cp) || (end < para.size() && breaksAnywhere(para[end].cp)))
                    lastBreak = end;
            }
            // A word with no break opportunity is split where the room ends. Otherwise, with room
            // for five equal characters, "aaa bbb" fits up to "aaa b", is cut after the space at
            // 4, shows "aaa" and goes on with "bbb".
            std::size_t cut = end;
            if (end < para.size() && lastBreak > start) cut = lastBreak;
            // Trailing spaces of a wrapped line take no room; leading spaces of the next line are dropped.
            std::size_t visibleEnd = cut;
            while (visibleEnd > start && para[visibleEnd - 1].cp == ' ' && cut < para.size()) --visibleEnd;
            Line line;
            line.glyphs.assign(para.begin() + static_cast<long>(start),
                               para.begin() + static_cast<long>(visibleEnd));
            line.width = m.width(line.glyphs, 0, line.glyphs.size());
            lines.push_back(std::move(line));
            start = cut;
            while (start < para.size() && para[start].cp == ' ') ++start;
        }
    }

    // Line spacing and ascent come from the main font alone, so lines with fallback characters
    // stay evenly spaced.
    const int lineSkip = std::max(TTF_FontLineSkip(fonts[0]), 1);
    const int ascent = TTF_FontAscent(fonts[0]);
    int textW = 0;
    for (const Line& l : lines) textW = std::max(textW, l.width);
    const bool blank = utf8.empty();
    const int textH = blank ? 0 : static_cast<int>(lines.size()) * lineSkip;
    // The picture needs whole pixels, but the reported size keeps the fraction: a box 100.5 wide
    // gives a 101 pixel picture and a width of 100.5. Once either side is clipped, the picture's
    // own size is reported.
    int imgW = boxW > 0 ? static_cast<int>(std::ceil(boxW)) : (blank ? 0 : textW + 2 * outline);
    int imgH = boxH > 0 ? static_cast<int>(std::ceil(boxH)) : (blank ? 0 : textH + 2 * outline);
    // The picture is clipped to the bounds (what lies beyond is not drawn), so no label costs more
    // than kMaxLabelWidth x kMaxLabelHeight pixels.
    const bool clipped = imgW > kMaxLabelWidth || imgH > kMaxLabelHeight;
    imgW = std::min(imgW, kMaxLabelWidth);
    imgH = std::min(imgH, kMaxLabelHeight);
    out.width = boxW > 0 && !clipped ? boxW : static_cast<float>(imgW);
    out.height = boxH > 0 && !clipped ? boxH : static_cast<float>(imgH);
    out.lineCount = blank ? 0 : static_cast<int>(lines.size());
    if (imgW <= 0 || imgH <= 0) return true;

    RawImage& img = out.image;
    img.width = imgW;
    img.height = imgH;
    // Zero bytes are transparent pixels, the empty canvas compose() expects. An empty string with
    // a box ends here with a fully transparent picture.
    img.rgba.assign(static_cast<std::size_t>(imgW) * imgH * 4, 0);
    if (blank) return true;

    const int innerW = imgW - 2 * outline;
    const int innerH = imgH - 2 * outline;
    int top = outline;
    // Text taller than the box gives a negative offset: innerH 40 and textH 60 without outline
    // start at -10, and compose() discards the rows outside.
    if (style.vAlign == TextVAlignment::CENTER) top = outline + (innerH - textH) / 2;
    if (style.vAlign == TextVAlignment::BOTTOM) top = outline + innerH - textH;
    const SDL_Color white{255, 255, 255, 255};
    // Pass 0 draws the strokes of all lines and pass 1 the fills, so no stroke covers a
    // neighbour's fill. Without an outline only pass 1 runs.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        const std::uint8_t* colour = pass == 0 ? style.strokeColor : style.fill;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& l = lines[li];
            int x = outline;
            if (style.hAlign == TextHAlignment::CENTER) x = outline + (innerW - l.width) / 2;
            if (style.hAlign == TextHAlignment::RIGHT) x = outline + innerW - l.width;
            const int baseline = top + static_cast<int>(li) * lineSkip + ascent;
            if (baseline - ascent >= imgH) break;  // below the picture
            for (const Run& r : m.runs(l.glyphs, 0, l.glyphs.size())) {
                if (x >= imgW) break;  // right of the picture
                TTF_Font* f = fonts[r.font];
                int rw = 0, rh = 0;
                // Measured while the outline is off, so both passes advance by the same amount and
                // each fill lands on its stroke.
                TTF_SizeUTF8(f, r.text.c_str(), &rw, &rh);
                if (pass == 0) TTF_SetFontOutline(f, outline);
                SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.text.c_str(), white);
                // The font is shared with other labels and with measuring, so an outline left on
                // would change their results.
                if (pass == 0) TTF_SetFontOutline(f, 0);
                if (s) {
                    // An outlined surface is larger by the outline on each side. With x at 10 and
                    // an outline of 2 the stroke goes to 8 and the fill to 10, which centres them
                    // on each other.
                    const int shift = pass == 0 ? outline : 0;
                    // Subtracting the run's own ascent puts both fonts on one baseline: with a
                    // baseline at 20, a fallback font of ascent 24 starts at -4.
                    compose(img, s, x - shift, baseline - TTF_FontAscent(f) - shift, colour);
                    SDL_FreeSurface(s);
                }
                // Advances even when rendering failed, so the rest of the line keeps its place.
                x += rw;
            }
        }
    }
    return true;
}

}  // namespace engine
