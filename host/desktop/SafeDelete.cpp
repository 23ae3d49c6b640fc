#include "host/desktop/SafeDelete.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host::desktop {

const char* toString(DeleteResult r) {
    switch (r) {
        case DeleteResult::Deleted:
            return "deleted";
        case DeleteResult::NothingThere:
            return "nothing there";
        case DeleteResult::Refused:
            return "refused";
        case DeleteResult::Failed:
            return "failed";
    }
    return "?";
}

namespace {
// True when `inner` lies strictly below `outer` (both canonical, without trailing separators).
bool strictlyInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return i != inner.end();
}

fs::path withoutTrailingSeparator(fs::path p) {
    // "a/b/" has an empty last element; drop it so element-wise comparison works.
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}
}  // namespace

DeleteResult deleteInsideRoots(const std::string& path, const std::vector<std::string>& roots,
                               std::string* error) {
    auto fail = [&](DeleteResult r, const std::string& why) {
        if (error) *error = why;
        return r;
    };
    if (path.empty() || path.find('\0') != std::string::npos)
        return fail(DeleteResult::Refused, "empty path");
    fs::path target(path);
    if (!target.is_absolute()) return fail(DeleteResult::Refused, "not an absolute path");

    std::error_code ec;
    // Resolves "..", "." and symbolic links of every existing component, so the check below sees where the
    // deletion would really happen. The last component is kept as a name (a link there is removed itself).
    fs::path lexical = withoutTrailingSeparator(target.lexically_normal());
    fs::path parent = fs::weakly_canonical(lexical.parent_path(), ec);
    if (ec) return fail(DeleteResult::Refused, "cannot resolve " + lexical.parent_path().string());
    if (lexical.filename().empty() || lexical.filename() == "." || lexical.filename() == "..")
        return fail(DeleteResult::Refused, "no folder name");
    fs::path resolved = parent / lexical.filename();

    bool inside = false;
    for (const std::string& r : roots) {
        if (r.empty()) continue;
        fs::path root = fs::canonical(fs::path(r), ec);
        if (ec) {
            ec.clear();
            continue;
        }
        if (strictlyInside(resolved, root)) {
            inside = true;
            break;
        }
    }
    if (!inside) return fail(DeleteResult::Refused, "outside the data roots");

    fs::file_status st = fs::symlink_status(resolved, ec);
    if (ec || !fs::exists(st)) return DeleteResult::NothingThere;
    fs::remove_all(resolved, ec);  // does not follow symbolic links
    if (ec) return fail(DeleteResult::Failed, ec.message());
    return DeleteResult::Deleted;
}

}  // namespace host::desktop
