/*
 * Compares two package folders file by file and zips those that are new or whose bytes differ,
 * along with a freshly written ver.txt. buildUpdate collects the entries in memory, hands the map
 * to writeZip and writes version.txt only once the archive is closed, so a failed archive never
 * announces the new version. readZip goes the other way and fills the same kind of map. The zip
 * helpers report failure as false, buildUpdate as a text.
 */
#include "Update.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "Pack.h"

namespace respack {

bool writeZip(const std::string& path, const std::map<std::string, Bytes>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    // The map is sorted by name, so the order of entries does not depend on how they were
    // collected.
    for (const auto& [name, data] : entries) {
        zip_fileinfo zi;
        std::memset(&zi, 0, sizeof zi);
        // Fixed time stamps keep the archive the same for the same content.
        zi.tmz_date.tm_year = 2024;
        // Months count from 0 here, so this is 1 January.
        zi.tmz_date.tm_mon = 0;
        zi.tmz_date.tm_mday = 1;
        if (zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        // An empty file needs no write call but still gets its entry.
        if (!data.empty() &&
            zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK)
            ok = false;
        if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    // Closing writes the archive's central directory, so a failure here spoils the whole zip. It
    // also runs after a break, to release the handle.
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

bool readZip(const std::string& path, std::map<std::string, Bytes>& entries) {
    unzFile uf = unzOpen64(path.c_str());
    if (!uf) return false;
    bool ok = true;
    int r = unzGoToFirstFile(uf);
    while (r == UNZ_OK) {
        char name[513];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(uf) != UNZ_OK) {
            ok = false;
            break;
        }
        Bytes data;
        char buf[8192];
        int n;
        while ((n = unzReadCurrentFile(uf, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
        // The read returns 0 at the end of an entry and a negative value on error; a partly read
        // entry is not stored.
        if (n < 0) ok = false;
        unzCloseCurrentFile(uf);
        if (!ok) break;
        entries[name] = std::move(data);
        r = unzGoToNextFile(uf);
    }
    unzClose(uf);
    return ok && (r == UNZ_END_OF_LIST_OF_FILE || r == UNZ_OK);
}

std::string buildUpdate(const UpdateOptions& opt, UpdateResult* result) {
    // '#' separates version and id in ver.txt, so the version itself must not contain it.
    if (opt.version.empty() || opt.version.find('#') != std::string::npos ||
        opt.version.find('\n') != std::string::npos)
        return "the version must be a non-empty text without '#' or line breaks";
    if (opt.id < 0) return "the package id must not be negative";
    const auto oldFiles = listFiles(opt.oldDir), newFiles = listFiles(opt.newDir);
    if (newFiles.empty()) return "no files in " + opt.newDir;
    const std::set<std::string> oldSet(oldFiles.begin(), oldFiles.end()),
        newSet(newFiles.begin(), newFiles.end());
    UpdateResult res;
    std::map<std::string, Bytes> entries;
    for (auto& f : newFiles) {
        if (f == "ver.txt" || f == ".respack") continue;
        Bytes nb, ob;
        if (!readFile(opt.newDir + "/" + f, nb)) return "cannot read " + opt.newDir + "/" + f;
        // An old copy that cannot be read counts as different, so the new file is shipped.
        if (oldSet.count(f) && readFile(opt.oldDir + "/" + f, ob) && ob == nb) continue;
        res.changed.push_back(f);
        entries[f] = std::move(nb);  // already masked as the package stores it
    }
    for (auto& f : oldFiles)
        if (f != ".respack" && !newSet.count(f)) res.removed.push_back(f);
    // With version "1.0.1", id 3 and nextId -1, next is 4 and ver.txt holds "1.0.1#4". An explicit
    // 0 is kept.
    const int next = opt.nextId >= 0 ? opt.nextId : opt.id + 1;
    const std::string ver = opt.version + "#" + std::to_string(next);
    entries["ver.txt"] = Bytes(ver.begin(), ver.end());

    if (!makeDirs(opt.outDir)) return "cannot create " + opt.outDir;
    res.zipPath = opt.outDir + "/package_" + std::to_string(opt.id) + ".zip";
    std::remove(res.zipPath.c_str());
    if (!writeZip(res.zipPath, entries)) return "cannot write " + res.zipPath;
    if (!writeFile(opt.outDir + "/version.txt", Bytes(opt.version.begin(), opt.version.end())))
        return "cannot write " + opt.outDir + "/version.txt";
    // The caller's result is filled only on success; after an error it is left as it was.
    if (result) *result = std::move(res);
    return "";
}

}  // namespace respack
