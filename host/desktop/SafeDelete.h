#pragma once
// Folder deletion for the host's "deleteFiles": real recursive deletion, but only strictly inside one of
// the host's own data roots (the writable folder, the external-storage folder). Anything else - a relative
// path, a root itself, a path leaving the roots through ".." or a symbolic link - is refused.

#include <string>
#include <vector>

namespace host::desktop {

enum class DeleteResult {
    Deleted,       // the folder (or file) and everything in it is gone
    NothingThere,  // inside a root, but nothing exists at that path
    Refused,       // outside the data roots, a root itself, or not an absolute path
    Failed,        // inside a root, but the file system refused
};

const char* toString(DeleteResult r);

// `roots` are absolute folders; entries that do not exist are ignored. Symbolic links found while
// deleting are removed as links, never followed.
DeleteResult deleteInsideRoots(const std::string& path, const std::vector<std::string>& roots,
                               std::string* error = nullptr);

}  // namespace host::desktop
