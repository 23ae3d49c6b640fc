// Replays a fuzz target's corpus as a plain test: every file of the folder given on the command line
// goes through the target once (a failed check traps and fails the test).

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Targets without a set-up of their own leave it undefined.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    DIR* dir = opendir(argv[1]);
    if (!dir) {
        std::fprintf(stderr, "no corpus folder %s\n", argv[1]);
        return 1;
    }
    int files = 0;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        std::vector<std::uint8_t> bytes;
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++files;
    }
    closedir(dir);
    std::printf("%d passed, 0 failed\n", files);
    return files > 0 ? 0 : 1;
}
