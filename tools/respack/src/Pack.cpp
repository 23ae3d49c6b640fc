/*
 * Builds the package in one pass, runPack. The plan and the fonts are checked before clearOutput
 * touches the old package; then come pictures, sheets, sounds, armatures, tables and ver.txt.
 * Drawing and encoding go through parallelFor, where each task fills its own slot of a result
 * vector, and the calling thread writes the slots out in order afterwards. Package files pass
 * through writePackageFile, which applies the mask, while the .respack marker is written directly.
 */
#include "Pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include "Draw.h"
#include "Sheet.h"

namespace respack {

namespace {

bool endsWith(const std::string& s, const std::string& suf) {
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

}  // namespace

// ---------------------------------------------------------------- the whole package

namespace {

// The suffix picks the format, for pictures and sheet textures alike. A name that matches none of
// the tests becomes a PNG, even without an extension.
bool encodeFor(const std::string& name, const Image& img, Bytes& out) {
    if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) return encodeJpeg(img, 85, out);
    if (endsWith(name, ".pvr.ccz")) return wrapCcz(encodePvr3Rgba8888(img), out);
    return encodePng(img, out);
}

// Runs fn(i, worker) for i in [0, n) on up to `workers` threads.
template <class Fn>
void parallelFor(size_t n, unsigned workers, Fn fn) {
    // A shared counter hands out one index at a time, so a slow item does not hold up the others.
    // The calling thread is worker 0: with n = 3 and 8 workers, two threads are started. Items
    // finish in no fixed order, so fn must not depend on one.
    std::atomic<size_t> next{0};
    auto run = [&](unsigned worker) {
        for (size_t i = next++; i < n; i = next++) fn(i, worker);
    };
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers && w < n; ++w) threads.emplace_back(run, w);
    run(0);
    for (auto& t : threads) t.join();
}

// A folder that holds files is cleared only when it carries the .respack marker, which protects a
// wrongly chosen output path. Files are removed, the marker among them, but subfolders stay.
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

// XOR undoes itself: 0x41 with mask 0x0f gives 0x4e, and the same mask turns that back into 0x41.
// A mask of 0 changes nothing.
void applyMask(Bytes& data, std::uint8_t mask) {
    for (auto& b : data) b ^= mask;
}

// The bytes are taken by value, so masking works on this function's own copy. The exemption
// compares the whole relative path, so "config/ver.txt" would be masked.
bool writePackageFile(const std::string& outDir, const std::string& rel, Bytes data, std::uint8_t mask) {
    if (rel != "ver.txt") applyMask(data, mask);
    return writeFile(outDir + "/" + rel, data);
}

std::vector<std::string> checkDrawable(const ArtPlan& plan) {
    std::vector<std::string> errors;
    for (const PicSpec& p : plan.pictures) {
        if (!drawableKind(p.kind)) {
            std::string known;
            for (auto& k : drawableKinds()) known += " " + k;
            errors.push_back(p.origin + ": unknown kind '" + p.kind + "' for " + p.name + " (kinds:" + known +
                             ")");
        } else if ((p.kind == "caption" || p.kind == "title" || p.kind == "badge") && p.label.empty()) {
            errors.push_back(p.origin + ": " + p.name + " is a " + p.kind + " and needs label=TEXT");
        }
    }
    return errors;
}

int runPack(const PackOptions& opt, PackStats* stats) {
    const auto t0 = std::chrono::steady_clock::now();
    PackStats st;
    ArtPlan plan = readArtLists(opt.srcDir);
    // Added to the plan's own errors, so that one run prints all the problems found before it
    // stops.
    for (auto& e : checkDrawable(plan)) plan.errors.push_back(e);
    for (auto& e : plan.errors) std::cerr << "respack: " << e << "\n";
    if (!plan.errors.empty()) return 1;

    // One typesetter per worker, all made here: pango's font maps are not shared between threads.
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // Indexed by the worker number that parallelFor passes, so there must be an entry for each
    // possible worker. hardware_concurrency may report 0, hence the lower bound of 1 above.
    std::vector<std::unique_ptr<Typesetter>> texts;
    for (unsigned i = 0; i < workers; ++i) texts.push_back(std::make_unique<Typesetter>());
    if (!texts[0]->ok()) {
        // Other fonts would change the pixels from one machine to the next.
        std::cerr << "respack: the project's fonts are missing (found: " << texts[0]->fontFiles()
                  << "); run scripts/install-deps.sh\n";
        return 1;
    }
    // Comes after the checks, so a faulty list or a missing font leaves the previous package in
    // place.
    if (!clearOutput(opt.outDir)) return 1;
    DrawOptions drawOptions;
    drawOptions.labelNames = opt.labelNames;
    prepareEncoders();
    bool ok = true;
    // A failed write is reported and remembered but does not stop the run; the remaining files are
    // still tried and runPack returns 1 at the end.
    auto put = [&](const std::string& rel, Bytes data) {
        st.bytes += data.size();
        ++st.files;
        if (!writePackageFile(opt.outDir, rel, std::move(data), opt.mask)) {
            std::cerr << "respack: cannot write " << opt.outDir << "/" << rel << "\n";
            ok = false;
        }
    };

    // Pictures are drawn (and stand-alone ones encoded) in parallel; the results are written in the
    // plan's order, so the package is the same whatever the scheduling.
    const size_t n = plan.pictures.size();
    std::vector<Image> images(n);
    std::vector<Bytes> encoded(n);
    // char rather than bool: vector<bool> packs its flags into shared words, and threads setting
    // neighbouring flags would race.
    std::vector<char> failed(n, 0);
    parallelFor(n, workers, [&](size_t i, unsigned worker) {
        const PicSpec& p = plan.pictures[i];
        images[i] = drawPicture(p, *texts[worker], drawOptions);
        // A stand-alone picture is encoded here and its pixels are dropped at once to save memory.
        // A sheet's frame keeps its pixels until the sheet is packed.
        if (p.sheet.empty()) {
            failed[i] = !encodeFor(p.name, images[i], encoded[i]);
            images[i] = Image();
        }
    });
    std::map<std::string, std::vector<SheetFrame>> frames;
    for (size_t i = 0; i < n; ++i) {
        const PicSpec& p = plan.pictures[i];
        if (!p.sheet.empty()) {
            frames[p.sheet].push_back(SheetFrame{p.name, std::move(images[i])});
            continue;
        }
        if (failed[i]) {
            std::cerr << "respack: cannot encode " << p.name << "\n";
            return 1;
        }
        put(p.name, std::move(encoded[i]));
        ++st.pictures;
    }
    // Sheets: packed and encoded in parallel too.
    std::vector<const SheetSpec*> sheets;
    // The pointers collected here lead into plan.sheets, so the plan must stay unchanged until the
    // sheets are written.
    for (auto& [path, desc] : plan.sheets) {
        if (!frames.count(path)) {
            std::cerr << "respack: sheet " << path << " has no frames\n";
            return 1;
        }
        sheets.push_back(&desc);
    }
    struct SheetOut {
        std::string plist, error;
        Bytes texture;
        int frames = 0;
    };
    std::vector<SheetOut> sheetOut(sheets.size());
    parallelFor(sheets.size(), workers, [&](size_t i, unsigned) {
        const SheetSpec& desc = *sheets[i];
        SheetOut& out = sheetOut[i];
        // at looks up without ever inserting, unlike operator[], so the tasks can share the map.
        // The frames are counted before the list is moved away.
        std::vector<SheetFrame>& list = frames.at(desc.path);
        out.frames = static_cast<int>(list.size());
        PackedSheet sheet;
        if (!packSheet(std::move(list), 2048, sheet)) {
            out.error = "the frames of " + desc.path + " do not fit a 2048 x 2048 texture";
            return;
        }
        // The plist names its texture without the folder: "ui/a.png" becomes "a.png".
        const auto slash = desc.texture.rfind('/');
        out.plist =
            sheetPlist(sheet, slash == std::string::npos ? desc.texture : desc.texture.substr(slash + 1));
        if (!encodeFor(desc.texture, sheet.texture, out.texture)) out.error = "cannot encode " + desc.texture;
    });
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (!sheetOut[i].error.empty()) {
            std::cerr << "respack: " << sheetOut[i].error << "\n";
            return 1;
        }
        st.frames += sheetOut[i].frames;
        put(sheets[i]->path + ".plist", Bytes(sheetOut[i].plist.begin(), sheetOut[i].plist.end()));
        put(sheets[i]->texture, std::move(sheetOut[i].texture));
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
    // Line ends at the end of the text are cut off: "1.2\r\n" ships as "1.2".
    Bytes ver(verText.begin(), verText.end());
    while (!ver.empty() && (ver.back() == '\n' || ver.back() == '\r')) ver.pop_back();
    put("ver.txt", std::move(ver));
    // Tells the next run's clearOutput that this folder may be cleared. It bypasses put, so it is
    // neither masked nor counted.
    writeFile(opt.outDir + "/.respack", Bytes{'o', 'k', '\n'});

    st.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The early returns above leave the caller's stats untouched.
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
