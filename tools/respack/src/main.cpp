// respack: builds the installed package from Resources/, update packages for the update server, and
// checks that the game code's resource names exist in a package.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Check.h"
#include "Pack.h"
#include "Update.h"
#include "deployment/Deployment.h"

namespace {

// Every option main() takes is listed here.
void usage(std::FILE* to) {
    // The caller picks the stream: stdout when help was asked for, stderr when the command line
    // was wrong, so an error never mixes into piped output.
    std::fputs(
        "usage:\n"
        "  respack [--mask N] [--label-names] SRC_DIR OUT_DIR\n"
        "      pack the content sources SRC_DIR (Resources/) into the package OUT_DIR\n"
        "  respack --update --old OLD_PKG --new NEW_PKG --version V --id N [--next-id M] --out DIR\n"
        "      write DIR/version.txt (V) and DIR/package_N.zip with the files of NEW_PKG that differ from\n"
        "      OLD_PKG plus a plain ver.txt \"V#M\" (M defaults to N + 1); NEW_PKG may also be a source\n"
        "      folder, which is packed first\n"
        "  respack --check [--mask N] PKG_DIR SOURCE_DIR...\n"
        "      list every resource name spelled in the sources that PKG_DIR lacks; exit 1 when any is\n"
        "      missing\n"
        "options:\n"
        "  --mask N         the one-byte resource mask (0 to 255; default: the deployment's)\n"
        "  --label-names    draw each generated picture's name on it (to find pictures on screen)\n"
        "  --update         build an update package (with --old, --new, --version, --id, --next-id, --out)\n"
        "  --check          check resource names spelled in sources against a package\n"
        "  --old DIR        the package the players have\n"
        "  --new DIR        the package (or source folder) to update to\n"
        "  --version V      the version text of the update\n"
        "  --id N           the update package's number\n"
        "  --next-id M      the number the next update will have (default N + 1)\n"
        "  --out DIR        where the update files go\n"
        "  --help, -h       this text\n",
        to);
}

// Accepts the whole text or nothing, and writes mask only on success, so a rejected value leaves
// the caller's default alone.
bool parseMask(const char* s, std::uint8_t& mask) {
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: "90" and "0x5A" both give 90, while "010" is
    // octal and gives 8.
    const unsigned long v = std::strtoul(s, &end, 0);
    // A leftover character rejects input such as "12x". The range test must come before the cast,
    // which would turn 256 into 0. "-1" wraps to a huge unsigned value and fails here too.
    if (!end || *end || v > 255) return false;
    mask = static_cast<std::uint8_t>(v);
    return true;
}

// A folder counts as content sources when its art list can be read; the bytes themselves are
// thrown away. main() uses this to decide whether --new must be packed first.
bool isSourceDir(const std::string& dir) {
    respack::Bytes b;
    return respack::readFile(dir + "/art/artlist.txt", b);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::uint8_t mask = deployment::kResourceMask;
    // Packing is the default. --update and --check overwrite this, so the last one given wins.
    std::string mode = "pack";
    std::vector<std::string> pos;
    respack::UpdateOptions up;
    bool labelNames = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the current option and moves i onto it, so the loop doesn't read it
        // again as an option or a folder. Whatever follows is taken, even a word starting with
        // '-'. Ends the program with status 2 when nothing follows.
        auto next = [&]() -> const char* {
            if (i + 1 >= args.size()) {
                std::cerr << "respack: " << a << " needs a value\n";
                std::exit(2);
            }
            return args[++i].c_str();
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--mask") {
            if (!parseMask(next(), mask)) {
                std::cerr << "respack: bad mask\n";
                return 2;
            }
        } else if (a == "--label-names") {
            labelNames = true;
        } else if (a == "--update") {
            mode = "update";
        } else if (a == "--check") {
            mode = "check";
        } else if (a == "--old") {
            up.oldDir = next();
        } else if (a == "--new") {
            up.newDir = next();
        } else if (a == "--version") {
            up.version = next();
        } else if (a == "--id") {
            up.id = std::atoi(next());
        } else if (a == "--next-id") {
            up.nextId = std::atoi(next());
        } else if (a == "--out") {
            // Must stay behind the known options, since it catches whatever else starts with '-'.
            // An empty argument falls through to the folders.
            up.outDir = next();
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "respack: unknown option " << a << "\n";
            usage(stderr);
            return 2;
        } else {
            pos.push_back(a);
        }
    }

    if (mode == "pack") {
        if (pos.size() != 2) {
            usage(stderr);
            return 2;
        }
        respack::PackOptions opt;
        opt.srcDir = pos[0];
        opt.outDir = pos[1];
        opt.mask = mask;
        opt.labelNames = labelNames;
        // The packer's result becomes the exit status: 0 for success, while 2 is used here for a
        // wrong command line.
        return respack::runPack(opt);
    }
    if (mode == "update") {
        if (up.oldDir.empty() || up.newDir.empty() || up.version.empty() || up.outDir.empty()) {
            usage(stderr);
            return 2;
        }
        std::string staging;
        if (isSourceDir(up.newDir)) {
            // mkdtemp writes the unique name into this buffer, so it has to be a writable array
            // and not a pointer to a literal.
            char tmpl[] = "/tmp/respack_update_XXXXXX";
            const char* d = mkdtemp(tmpl);
            if (!d) {
                std::cerr << "respack: cannot create a staging folder\n";
                return 1;
            }
            // d points into tmpl, which ends with this block, so the path is copied. A non-empty
            // staging also marks that there is a folder to remove later.
            staging = d;
            respack::PackOptions opt;
            opt.srcDir = up.newDir;
            opt.outDir = staging;
            // The staged package needs the same mask as the old one, because the update carries
            // files in the form the package holds them.
            opt.mask = mask;
            opt.labelNames = labelNames;
            if (respack::runPack(opt) != 0) return 1;
            up.newDir = staging;
        }
        respack::UpdateResult res;
        const std::string err = respack::buildUpdate(up, &res);
        // Runs before err is looked at, so the temporary folder goes away whether or not the build
        // worked. It must come after buildUpdate, which reads from it. A package folder passed by
        // the user is never removed, as staging is then empty.
        if (!staging.empty()) respack::removeTree(staging);
        if (!err.empty()) {
            std::cerr << "respack: " << err << "\n";
            return 1;
        }
        std::fprintf(stderr, "respack: %s with %zu changed files; version.txt = %s\n", res.zipPath.c_str(),
                     res.changed.size(), up.version.c_str());
        // These are notes only; the exit status stays 0.
        for (auto& r : res.removed)
            std::fprintf(stderr,
                         "respack: note: %s is gone from the new package but stays on updated devices\n",
                         r.c_str());
        return 0;
    }
    // check
    if (pos.size() < 2) {
        usage(stderr);
        return 2;
    }
    const auto names = respack::packageNames(pos[0], mask);
    // Stops here because an empty set of names would make every name in the sources look missing.
    if (names.empty()) {
        std::cerr << "respack: no package at " << pos[0] << "\n";
        return 1;
    }
    const auto rep = respack::checkSources(names, std::vector<std::string>(pos.begin() + 1, pos.end()));
    // Findings go to stdout as file:line and the summary to stderr, so the list can be piped on
    // its own.
    for (auto& m : rep.missing)
        std::printf("%s:%d: missing resource \"%s\"\n", m.file.c_str(), m.line, m.text.c_str());
    std::fprintf(stderr, "respack: %d resource names checked, %zu missing\n", rep.checked,
                 rep.missing.size());
    // Status 1 lets a build script stop on a missing resource.
    return rep.missing.empty() ? 0 : 1;
}
