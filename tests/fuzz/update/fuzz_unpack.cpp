// The package unpacker on arbitrary archives. Checked: nothing is ever written outside the storage
// folder, the staging folder is gone afterwards, and a refused archive leaves the installed file as it
// was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "update/AssetsManager.h"

namespace fs = std::filesystem;

namespace {

std::string g_root;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void setUp() {
    char tmpl[] = "/tmp/fuzz_unpack_XXXXXX";
    const char* d = mkdtemp(tmpl);
    check(d != nullptr);
    g_root = std::string(d) + "/";
    // The scratch folder goes with the process (the corpus replay runs in every build).
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
}

std::set<std::string> rootEntries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(g_root)) names.insert(e.path().filename().string());
    return names;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_root.empty()) setUp();
    const std::string storage = g_root + "data/";
    std::error_code ec;
    fs::remove_all(storage, ec);
    fs::create_directories(storage + "config");
    {
        std::ofstream(storage + "config/a.txt", std::ios::binary) << "installed";
        std::ofstream(g_root + "in.zip", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const bool ok = qdz::AssetsManager::uncompress(g_root + "in.zip", storage);
    check(!fs::exists(qdz::AssetsManager::stagingPathFor(storage)));
    check(rootEntries() == std::set<std::string>({"data", "in.zip"}));
    if (!ok) check(readAll(storage + "config/a.txt") == "installed");
    return 0;
}
