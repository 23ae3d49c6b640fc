// The table loader on arbitrary bytes: the first byte picks the table kind, the rest is the file.
// Seeds: corpus/fuzz_res_tables/, made from the content tables by seed_corpus.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "res/ResConfig.h"

namespace {

// Ends with a slash in both outcomes of setUp, because file names are appended to it directly.
// Empty means setUp has not run yet.
std::string g_dir;

void setUp() {
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/fuzz_res_XXXXXX";
    const char* d = mkdtemp(tmpl);
    g_dir = d ? std::string(d) + "/" : "/tmp/";
    auto* fu = engine::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(g_dir);
    fu->setSearchPaths({""});
    fu->setWritablePath(g_dir + "w/");
    // The empty callback drops the messages it is handed, since malformed input can make a loader
    // log on every run.
    engine::setLogCapture([](engine::LogKind, const std::string&) {}, true);
}

template <class T>
void run(const std::string& file) {
    T table;  // a fresh table each time: no state carries over between inputs
    table.setLoadingFile(file);
    table.Loading();
}

// For tables that offer getMap(): after loading, it also visits every entry, so the walk covers
// whatever a damaged file left in the map.
template <class T>
void runKeyed(const std::string& file) {
    T table;
    table.setLoadingFile(file);
    table.Loading();
    for (auto& kv : table.getMap()) (void)kv.second;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Covers a driver that calls this entry point without the initializer; after one setUp the
    // test is false.
    if (g_dir.empty()) setUp();
    // The selector byte must exist before data[0] is read. A one-byte input passes and gives the
    // loader an empty file.
    if (size < 1) return 0;
    const std::string file = "in.xml";
    // Mode "wb" truncates, so no tail of a longer earlier input stays in the reused file.
    if (FILE* f = std::fopen((g_dir + file).c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    // Remainders 0 to 18 have their own case and 19 falls to default: byte 45 gives 5, the city
    // map, and byte 39 gives 19.
    switch (data[0] % 20) {
        case 0:
            run<CStringConfig>(file);
            break;
        case 1:
            runKeyed<CItemConfig>(file);
            break;
        case 2: {
            CEquipConfig t;
            t.setLoadingFile(file);
            t.Loading();
            t.getAllTuJianEquips();
            // The id is fixed, so the lookup takes its not-found path unless the input happens to
            // define it.
            t.getEquipTypeById(20101);
            break;
        }
        case 3:
            runKeyed<CGemConfig>(file);
            break;
        case 4:
            runKeyed<CSkillConfig>(file);
            break;
        case 5: {
            // City lookups walk the task point singleton too.
            CSingleton<CTaskPointConfig>::getHinstance()->setLoadingFile(file);
            // Both loads parse the same input bytes, and this one comes first so that the lookups
            // below find the singleton already filled.
            CSingleton<CTaskPointConfig>::getHinstance()->Loading();
            CCityMapConfig t;
            t.setLoadingFile(file);
            t.Loading();
            t.getCityIdByTaskId(70359);
            t.getCityPointIndexByTaskId(80000);
            break;
        }
        case 6:
            runKeyed<CStoryConfig>(file);
            break;
        case 7:
            runKeyed<CTaskConfig>(file);
            break;
        case 8:
            runKeyed<CChapterConfig>(file);
            break;
        case 9:
            run<CAchieveConfig>(file);
            break;
        case 10:
            run<CLoginAwardConfig>(file);
            break;
        case 11:
            runKeyed<CExpConfig>(file);
            break;
        case 12:
            runKeyed<CEffectConfig>(file);
            break;
        case 13: {
            CRoleConfig t;
            t.setLoadingFile(file);
            t.Loading();
            t.getTuJianRoles();
            break;
        }
        case 14:
            runKeyed<CEvoConfig>(file);
            break;
        case 15:
            runKeyed<CBaseAttrValueConfig>(file);
            break;
        case 16:
            runKeyed<CMonsterConfig>(file);
            break;
        case 17:
            run<CImageConfig>(file);
            break;
        case 18:
            run<CArmatureConfig>(file);
            break;
        default: {
            CStringConfig t;
            t.setLoadingFile(file);
            t.Loading();
            // Unlike case 0, which only loads the string table, this also formats every loaded
            // text, with input-controlled text as the format.
            for (const auto [key, text] : t.entries()) t.getFormat(std::string(key), "dd");
            break;
        }
    }
    return 0;
}
