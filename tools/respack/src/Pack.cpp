#include "Pack.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Sheet.h"

namespace respack {

namespace {

bool endsWith(const std::string& s, const std::string& suf) {
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

Rgba kindColour(const std::string& kind) {
    static const std::map<std::string, Rgba> k = {
        {"bg", {35, 60, 100, 255}},        {"scene", {70, 105, 60, 255}},   {"map", {60, 115, 75, 255}},
        {"panel", {115, 78, 45, 255}},     {"frame", {235, 205, 90, 255}},  {"button", {50, 140, 70, 255}},
        {"caption", {238, 208, 96, 255}},  {"nav", {60, 120, 175, 255}},    {"icon", {205, 125, 45, 255}},
        {"portrait", {140, 82, 165, 255}}, {"monster", {150, 60, 60, 255}}, {"bar", {175, 45, 45, 255}},
        {"marker", {210, 75, 75, 255}},    {"small", {95, 95, 150, 255}},   {"body", {226, 186, 146, 255}},
        {"effect", {250, 212, 60, 210}},   {"shadow", {0, 0, 0, 110}},      {"shade", {0, 0, 0, 190}},
        {"digits", {255, 255, 255, 255}},  {"stars", {250, 200, 40, 255}},  {"text", {238, 208, 96, 255}},
    };
    auto it = k.find(kind);
    return it == k.end() ? Rgba{128, 128, 128, 255} : it->second;
}

// Small colour shift derived from the name, so that neighbouring icons of one kind differ.
Rgba tint(Rgba c, const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
    auto shift = [&](std::uint8_t v, int s) { return static_cast<std::uint8_t>(std::clamp(v + s, 0, 255)); };
    return {shift(c.r, static_cast<int>(h & 63) - 32), shift(c.g, static_cast<int>((h >> 6) & 63) - 32),
            shift(c.b, static_cast<int>((h >> 12) & 63) - 32), c.a};
}

std::string shortName(const std::string& name) {
    std::string s = name;
    const auto slash = s.rfind('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    for (const char* ext : {".pvr.ccz", ".png", ".jpg", ".jpeg"}) {
        if (endsWith(s, ext)) {
            s.resize(s.size() - std::strlen(ext));
            break;
        }
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------- drawing

Image drawPicture(const PicSpec& desc, TextRenderer& text) {
    Rgba c = desc.hasColour ? desc.colour : kindColour(desc.kind);
    if (!desc.hasColour && (desc.kind == "icon" || desc.kind == "portrait" || desc.kind == "body" ||
                            desc.kind == "monster" || desc.kind == "scene" || desc.kind == "map"))
        c = tint(c, desc.name);
    const int w = desc.w, h = desc.h;
    const std::string label = desc.label.empty() ? shortName(desc.name) : desc.label;
    const int textSize = std::max(7, std::min(h * 2 / 5, 44));

    if (desc.kind == "digits") {
        Image img(w, h, {0, 0, 0, 0});
        for (size_t i = 0; i < desc.chars.size(); ++i) {
            const int cx = static_cast<int>(i) * desc.digitsCellW + desc.digitsCellW / 2;
            const std::string g(1, desc.chars[i]);
            // A dark copy one pixel off keeps the glyph readable on light backgrounds.
            text.drawCentred(img, g, cx + 1, h / 2 + 1, h * 9 / 10, desc.digitsCellW, {0, 0, 0, 200});
            text.drawCentred(img, g, cx, h / 2, h * 9 / 10, desc.digitsCellW, c);
        }
        return img;
    }
    if (desc.kind == "stars") {
        Image img(w, h, {0, 0, 0, 0});
        const int cell = w / std::max(desc.stars, 1);
        for (int i = 0; i < desc.stars; ++i) {
            const int cx = i * cell + cell / 2, cy = h / 2, r = std::min(cell, h) / 2 - 2;
            img.fillEllipse(cx, cy, r, r, darker(c, 0.6f));
            img.fillEllipse(cx, cy, r - 2, r - 2, c);
        }
        return img;
    }
    if (desc.kind == "shadow") {
        Image img(w, h, {0, 0, 0, 0});
        img.fillEllipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, c);
        return img;
    }
    if (desc.kind == "shade") {
        Image img(w, h, {0, 0, 0, 0});
        for (int y = 0; y < h; ++y) {
            const auto a = static_cast<std::uint8_t>(c.a * (h - y) / std::max(h, 1));
            img.fillRect(0, y, w, 1, {c.r, c.g, c.b, a});
        }
        return img;
    }
    if (desc.kind == "effect") {
        if (!desc.hasColour) {
            // One colour per animation (the frame number stripped), so that effects tell apart.
            std::string family = label;
            while (!family.empty() &&
                   (std::isdigit(static_cast<unsigned char>(family.back())) || family.back() == '_'))
                family.pop_back();
            c = tint(Rgba{240, 190, 70, 210}, family + family);
        }
        Image img(w, h, {0, 0, 0, 0});
        const int phase = desc.frameIndex < 0 ? 3 : desc.frameIndex % 4;
        const int rx = std::max(2, (w / 2 - 2) * (4 + phase) / 8),
                  ry = std::max(2, (h / 2 - 2) * (4 + phase) / 8);
        img.fillEllipse(w / 2, h / 2, rx, ry, c);
        img.fillEllipse(w / 2, h / 2, rx * 2 / 3, ry * 2 / 3, {255, 255, 255, 140});
        text.drawCentred(img, label, w / 2, h / 2, std::min(textSize, 16), w - 4, {60, 20, 0, 255});
        return img;
    }
    if (desc.kind == "frame") {
        Image img(w, h, {0, 0, 0, 0});
        const int t = std::clamp(std::min(w, h) / 12, 2, 6);
        img.frameRect(0, 0, w, h, t, c);
        img.frameRect(t, t, w - 2 * t, h - 2 * t, 1, darker(c, 0.5f));
        text.drawCentred(img, label, w / 2, t + 8, 11, w - 2 * t - 2, c);
        return img;
    }
    Image img(w, h, c);
    const int t = std::clamp(std::min(w, h) / 20, 1, 4);
    img.frameRect(0, 0, w, h, t, darker(c, 0.55f));
    const Rgba tc = textColourOn(c);
    if (w >= 200 && h >= 100) {
        text.drawCentred(img, label, w / 2, h / 2 - textSize / 3, textSize, w - 2 * t - 4, tc);
        text.drawCentred(img, std::to_string(w) + "x" + std::to_string(h), w / 2, h / 2 + textSize * 2 / 3,
                         std::max(10, textSize / 3), w - 8, tc);
    } else if (desc.kind == "bar" && w >= 4 * h) {
        // Widgets centre their own text on a bar; the name goes to the left end to stay clear of it.
        text.drawCentred(img, label, w / 8, h / 2, textSize, w / 4 - t, tc);
    } else {
        text.drawCentred(img, label, w / 2, h / 2, textSize, w - 2 * t - 2, tc);
    }
    return img;
}

// ---------------------------------------------------------------- the whole package

namespace {

bool encodeFor(const std::string& name, const Image& img, Bytes& out) {
    if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) return encodeJpeg(img, 85, out);
    if (endsWith(name, ".pvr.ccz")) return wrapCcz(encodePvr3Rgba8888(img), out);
    return encodePng(img, out);
}

bool clearOutput(const std::string& dir) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) return makeDirs(dir);
    const auto files = listFiles(dir);
    if (!files.empty() && stat((dir + "/.respack").c_str(), &st) != 0) {
        std::cerr << "respack: " << dir << " holds files that respack did not write; not clearing it\n";
        return false;
    }
    for (auto& f : files) std::remove((dir + "/" + f).c_str());
    return true;
}

}  // namespace

void applyMask(Bytes& data, std::uint8_t mask) {
    for (auto& b : data) b ^= mask;
}

bool writePackageFile(const std::string& outDir, const std::string& rel, Bytes data, std::uint8_t mask) {
    if (rel != "ver.txt") applyMask(data, mask);
    return writeFile(outDir + "/" + rel, data);
}

int runPack(const PackOptions& opt, PackStats* stats) {
    const auto t0 = std::chrono::steady_clock::now();
    PackStats st;
    ArtPlan plan = readArtLists(opt.srcDir);
    for (auto& e : plan.errors) std::cerr << "respack: " << e << "\n";
    if (!plan.errors.empty()) return 1;
    if (!clearOutput(opt.outDir)) return 1;

    TextRenderer text;
    if (!text.ok()) {
        std::cerr << "respack: no font found through fontconfig; names are not drawn\n";
    }
    bool ok = true;
    auto put = [&](const std::string& rel, Bytes data) {
        st.bytes += data.size();
        ++st.files;
        if (!writePackageFile(opt.outDir, rel, std::move(data), opt.mask)) {
            std::cerr << "respack: cannot write " << opt.outDir << "/" << rel << "\n";
            ok = false;
        }
    };

    // Stand-alone pictures, and frames grouped by sheet.
    std::map<std::string, std::vector<SheetFrame>> frames;
    for (auto& p : plan.pictures) {
        Image img = drawPicture(p, text);
        if (!p.sheet.empty()) {
            frames[p.sheet].push_back(SheetFrame{p.name, std::move(img)});
            continue;
        }
        Bytes enc;
        if (!encodeFor(p.name, img, enc)) {
            std::cerr << "respack: cannot encode " << p.name << "\n";
            return 1;
        }
        put(p.name, std::move(enc));
        ++st.pictures;
    }
    for (auto& [path, desc] : plan.sheets) {
        auto it = frames.find(path);
        if (it == frames.end()) {
            std::cerr << "respack: sheet " << path << " has no frames\n";
            return 1;
        }
        PackedSheet sheet;
        st.frames += static_cast<int>(it->second.size());
        if (!packSheet(std::move(it->second), 2048, sheet)) {
            std::cerr << "respack: the frames of " << path << " do not fit a 2048 x 2048 texture\n";
            return 1;
        }
        const auto slash = desc.texture.rfind('/');
        const std::string texName =
            slash == std::string::npos ? desc.texture : desc.texture.substr(slash + 1);
        const std::string plist = sheetPlist(sheet, texName);
        put(path + ".plist", Bytes(plist.begin(), plist.end()));
        Bytes tex;
        if (!encodeFor(desc.texture, sheet.texture, tex)) {
            std::cerr << "respack: cannot encode " << desc.texture << "\n";
            return 1;
        }
        put(desc.texture, std::move(tex));
        ++st.sheets;
    }
    for (auto& s : plan.sounds) {
        put(s.name, synthWav(s.tone));
        ++st.sounds;
    }
    for (auto& a : plan.armatures) {
        std::string src, err;
        if (!readSource(opt.srcDir, a.source, src, err)) {
            std::cerr << "respack: cannot read " << a.source << ": " << err << "\n";
            return 1;
        }
        put(a.json, Bytes(src.begin(), src.end()));
        ++st.armatures;
    }
    // Tables and texts as they are; ver.txt plain.
    for (auto& f : listFiles(opt.srcDir + "/config")) {
        std::string text, err;
        if (!readSource(opt.srcDir, "config/" + f, text, err)) {
            std::cerr << "respack: cannot read config/" << f << ": " << err << "\n";
            return 1;
        }
        put("config/" + f, Bytes(text.begin(), text.end()));
    }
    std::string verText, verErr;
    if (!readSource(opt.srcDir, "ver.txt", verText, verErr)) {
        std::cerr << "respack: no ver.txt in " << opt.srcDir << ": " << verErr << "\n";
        return 1;
    }
    Bytes ver(verText.begin(), verText.end());
    while (!ver.empty() && (ver.back() == '\n' || ver.back() == '\r')) ver.pop_back();
    put("ver.txt", std::move(ver));
    writeFile(opt.outDir + "/.respack", Bytes{'o', 'k', '\n'});

    st.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (stats) *stats = st;
    {
        std::fprintf(
            stderr,
            "respack: %d files (%d pictures, %d sheets with %d frames, %d sounds, %d armatures), %.1f KiB, "
            "%.2f s\n",
            st.files, st.pictures, st.sheets, st.frames, st.sounds, st.armatures, st.bytes / 1024.0,
            st.seconds);
    }
    return ok ? 0 : 1;
}

}  // namespace respack
