/*
 * Reads, writes, lists and clears files for the packer, on top of POSIX calls and standard
 * streams. Two tests decide what may be read: whether a path, once resolved, still lies below its
 * root (realPath feeding inside), and whether a folder was entered before (the set in Walk).
 * listFiles sets up a Walk and lets it recurse, while readSource makes the same root test for one
 * file before readFile loads it. Failures in reading and writing come back as false or an empty
 * list, and readSource adds a reason.
 */
#include "Files.h"

#include <dirent.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace respack {

bool readFile(const std::string& path, Bytes& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Works one component at a time because mkdir makes a single level: "a/b/c" tries "a", then "a/b",
// then "a/b/c". Empty parts are skipped, so doubled or trailing slashes make no difference.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    std::string cur;
    std::stringstream ss(dir);
    std::string part;
    if (dir[0] == '/') cur = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += part;
        struct stat st {};
        if (stat(cur.c_str(), &st) != 0) {
            // EEXIST is accepted because another process may create the folder between stat and
            // mkdir.
            if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        } else if (!S_ISDIR(st.st_mode)) {
            return false;
        }
        cur += "/";
    }
    return true;
}

bool writeFile(const std::string& path, const Bytes& data) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && !makeDirs(path.substr(0, slash))) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

namespace {

// nftw stops at the first non-zero result, so one entry that cannot be removed ends the whole
// removal.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

// Both paths must already be resolved. The slash test keeps siblings out: "/a/bc" begins with
// "/a/b" but has 'c' where the slash must be. The root "/" already ends in its slash, so it is
// handled apart.
bool inside(const std::string& realRoot, const std::string& realTarget) {
    if (realRoot.empty() || realTarget.empty()) return false;
    if (realRoot == "/") return true;
    return realTarget == realRoot ||
           (realTarget.size() > realRoot.size() && realTarget.compare(0, realRoot.size(), realRoot) == 0 &&
            realTarget[realRoot.size()] == '/');
}

struct Walk {
    std::string root, realRoot;
    std::set<std::pair<dev_t, ino_t>> walked;
    std::vector<std::string> out;

    void into(const std::string& rel, const struct stat& dirStat) {
        // Device and inode stay the same whichever link led here, which a comparison of paths
        // would miss.
        if (!walked.insert({dirStat.st_dev, dirStat.st_ino}).second) return;
        DIR* d = opendir((root + (rel.empty() ? "" : "/" + rel)).c_str());
        if (!d) return;
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        // Closed before recursing, so a deep tree does not pile up open folder streams.
        closedir(d);
        for (auto& n : names) {
            const std::string r = rel.empty() ? n : rel + "/" + n;
            const std::string full = root + "/" + r;
            struct stat st {};
            if (lstat(full.c_str(), &st) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                // stat overwrites the link's own data with its target's, so the type tests below
                // see what the link points to.
                if (!inside(realRoot, realPath(full)) || stat(full.c_str(), &st) != 0) continue;
            }
            if (S_ISDIR(st.st_mode))
                into(r, st);
            else if (S_ISREG(st.st_mode))
                out.push_back(r);
        }
    }
};

}  // namespace

void removeTree(const std::string& dir) {
    // FTW_DEPTH visits the contents before their folder, which must be empty before it can be
    // removed.
    if (!dir.empty()) nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> listFiles(const std::string& dir) {
    Walk w;
    w.root = dir;
    w.realRoot = realPath(dir);
    struct stat st {};
    if (w.realRoot.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    w.into("", st);
    std::sort(w.out.begin(), w.out.end());
    return w.out;
}

bool readSource(const std::string& root, const std::string& rel, std::string& text, std::string& err) {
    const std::string full = root + "/" + rel;
    const std::string target = realPath(full);
    if (target.empty()) {
        // errno still holds the reason from realpath; a call placed in between could overwrite it.
        err = std::strerror(errno);
        return false;
    }
    if (!inside(realPath(root), target)) {
        err = "it leads out of " + root;
        return false;
    }
    struct stat st {};
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        err = "not a regular file";
        return false;
    }
    Bytes b;
    if (!readFile(target, b)) {
        err = "read failed";
        return false;
    }
    text.assign(b.begin(), b.end());
    return true;
}

}  // namespace respack
