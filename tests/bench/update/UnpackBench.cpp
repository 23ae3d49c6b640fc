// Unpacking a package of the game's whole data (every file of the installed package, deflated) with the
// updater, against `unzip -o` of the same file into an empty folder, in the same run. Run by hand on a
// release build; the figures go in the notes (goal: at most 1.25 times unzip's time).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/AssetsManager.h"

namespace fs = std::filesystem;

namespace {

// The archive that all four benchmarks unpack, in a temporary folder that also takes their output.
// files and bytes describe the unpacked data.
struct Fixture {
    std::string root, zip;
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    Fixture() {
        char tmpl[] = "/tmp/bench_unpack_XXXXXX";
        // The trailing slash lets the benchmarks form their paths by plain concatenation.
        root = std::string(mkdtemp(tmpl)) + "/";
        zip = root + "whole.zip";
        zipFile zf = zipOpen64(zip.c_str(), APPEND_STATUS_CREATE);
        const fs::path package(GAME_PACKAGE_DIR);
        for (const auto& e : fs::recursive_directory_iterator(package)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            const std::string data = ss.str();
            // Names are stored relative to the package folder, so that unpacking rebuilds the same
            // tree under the output folder.
            const std::string name = fs::relative(e.path(), package).string();
            zip_fileinfo zi;
            std::memset(&zi, 0, sizeof zi);
            // The last argument turns zip64 off for the entry, which limits each file to less than
            // 4 GiB.
            zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0);
            // An empty file still gets its entry and is counted; only the write is left out.
            if (!data.empty()) zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(zf);
            ++files;
            bytes += data.size();
        }
        // Writes the central directory at the end of the archive, without which it could not be
        // opened for reading.
        zipClose(zf, nullptr);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call and shared from then on. The library may call a benchmark function
// several times while it settles the iteration count, and compressing the package each time would
// be slow. It is destroyed at program exit, which removes the folder.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_UpdaterUncompress(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string out = f.root + "updater/";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        // Emptied before every pass with the clock stopped, so each timed pass creates all files
        // anew and the removal is not measured.
        fs::remove_all(out, ec);
        fs::create_directories(out);
        state.ResumeTiming();
        if (!qdz::AssetsManager::uncompress(f.zip, out)) state.SkipWithError("unpacking failed");
    }
    state.counters["files"] = static_cast<double>(f.files);
    // Counts unpacked bytes, not archive bytes, as the unzip benchmarks do, so the throughputs
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_UpdaterUncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_UnzipOverwrite(benchmark::State& state) {
    Fixture& f = fixture();
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    const std::string out = f.root + "unzip/";
    // With -o unzip replaces files without asking, which would otherwise block on input; -q saves
    // it from printing a line per file.
    const std::string command = "unzip -o -q " + f.zip + " -d " + out;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(out, ec);
        fs::create_directories(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    state.counters["files"] = static_cast<double>(f.files);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
// Real time matters here: unzip runs in a child process, whose work does not appear in this
// process's CPU time.
BENCHMARK(BM_UnzipOverwrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same over a folder that holds the whole data already (every file replaced, folders merged).
void BM_UpdaterUncompressOverInstalled(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string out = f.root + "installed/";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    // An untimed first pass fills the folder, so that even the first timed pass replaces existing
    // files. Each pass leaves the same full folder behind, so the loop needs no clean-up or pause.
    qdz::AssetsManager::uncompress(f.zip, out);
    for (auto _ : state)
        if (!qdz::AssetsManager::uncompress(f.zip, out)) state.SkipWithError("unpacking failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_UpdaterUncompressOverInstalled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_UnzipOverwriteOverInstalled(benchmark::State& state) {
    Fixture& f = fixture();
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    const std::string out = f.root + "unzip-installed/";
    const std::string command = "unzip -o -q " + f.zip + " -d " + out;
    // Fills the folder before the clock starts, as the updater's counterpart does.
    std::system(command.c_str());
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_UnzipOverwriteOverInstalled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
