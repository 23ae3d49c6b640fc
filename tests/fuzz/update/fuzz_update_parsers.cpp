// The texts the update reads from outside: the version file's fields, package entry names and package
// ids. Checked: no crash or undefined behaviour, and an entry name taken as safe can never leave the
// storage folder (no "..", no absolute name, no backslash, no NUL, at most 512 bytes).
#include <cstdint>
#include <cstring>
#include <string>

#include "VersionFile.h"
#include "update/AssetsManager.h"
#include "update/ResUpdate.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string first = versionCodeOf(text);
    const std::string second = downloadedVersionTextOf(text);
    check(first.size() <= text.size() && second.size() <= text.size());
    (void)downloadedVersionOf(text);

    if (qdz::AssetsManager::isSafeEntryName(text.data(), text.size())) {
        check(!text.empty() && text.size() <= qdz::AssetsManager::kMaxEntryName);
        check(text[0] != '/' && text.find('\\') == std::string::npos && text.find('\0') == std::string::npos);
        check(("/" + text + "/").find("/../") == std::string::npos);
    }
    if (CResUpdate::isSafePackageId(text))
        for (unsigned char c : text)
            check((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    return 0;
}
