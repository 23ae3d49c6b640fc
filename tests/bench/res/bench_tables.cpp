// Loading each table from the package (file loader, mask, parse, records) against tinyxml2's parse of the
// same unmasked bytes alone; once with the sample content and once with ten times as many rows. The last
// table printed gives each load over reading and parsing its file (bench_res_tables --benchmark_filter=
// 'Load|ReadParse' for that alone).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "deployment/Deployment.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "res/ResConfig.h"

#ifndef GAME_PACKAGE_DIR
#error "GAME_PACKAGE_DIR must name the built package"
#endif

namespace {

void maskHook(unsigned char* b, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) b[i] ^= deployment::kResourceMask;
}

struct TableKind {
    const char* file;
    const char* key;  // attribute made unique in the scaled copy; null for list tables
    std::function<void(benchmark::State&, const std::string&)> load;
};

// Loads a fresh table; freeing it is left out of the timing (the game never frees its tables).
template <class T>
std::function<void(benchmark::State&, const std::string&)> loader() {
    return [](benchmark::State& st, const std::string& file) {
        auto* t = new T;
        t->setLoadingFile(file);
        t->Loading();
        benchmark::DoNotOptimize(t);
        st.PauseTiming();
        delete t;
        st.ResumeTiming();
    };
}

// The two sheet and armature tables register with engine caches and are left out: their cost is the
// engine's, not the table's.
const std::vector<TableKind>& kinds() {
    static const std::vector<TableKind> k = {
        {"config/string.xml", "key", loader<CStringConfig>()},
        {"config/item.xml", "id", loader<CItemConfig>()},
        {"config/equip.xml", "id", loader<CEquipConfig>()},
        {"config/gem.xml", "id", loader<CGemConfig>()},
        {"config/skill.xml", "id", loader<CSkillConfig>()},
        {"config/map.xml", "id", loader<CCityMapConfig>()},
        {"config/taskpoint.xml", "id", loader<CTaskPointConfig>()},
        {"config/story.xml", "id", loader<CStoryConfig>()},
        {"config/task.xml", "Quest_ID", loader<CTaskConfig>()},
        {"config/chapter.xml", "Chapter_ID", loader<CChapterConfig>()},
        {"config/achieve.xml", nullptr, loader<CAchieveConfig>()},
        {"config/loginAward.xml", nullptr, loader<CLoginAwardConfig>()},
        {"config/exp.xml", "Lv", loader<CExpConfig>()},
        {"config/effect.xml", "id", loader<CEffectConfig>()},
        {"config/character.xml", "Character_ID", loader<CRoleConfig>()},
        {"config/characterevo.xml", "SR_Current", loader<CEvoConfig>()},
        {"config/charactergrowth.xml", "Growth_type", loader<CBaseAttrValueConfig>()},
        {"config/monsterinfo.xml", "Monster_ID", loader<CMonsterConfig>()},
    };
    return k;
}

std::string g_scaledRoot;  // ten-times copies, masked

std::string readPlain(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (auto& c : s) c = static_cast<char>(c ^ deployment::kResourceMask);
    return s;
}

// Ten copies of every row; each copy's key made unique (numbers shifted, texts suffixed). Exp levels
// stay within 16 bits.
std::string scaled(const std::string& xml, const char* key) {
    tinyxml2::XMLDocument in, out;
    in.Parse(xml.data(), xml.size());
    const tinyxml2::XMLElement* root = in.RootElement();
    tinyxml2::XMLElement* oroot = out.NewElement(root->Name());
    out.InsertEndChild(oroot);
    for (int copy = 0; copy < 10; ++copy) {
        for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            auto* c = e->DeepClone(&out)->ToElement();
            if (key && copy > 0) {
                const char* v = e->Attribute(key);
                const std::string val = v ? v : "";
                char* end = nullptr;
                const long n = std::strtol(val.c_str(), &end, 10);
                if (!val.empty() && *end == '\0')
                    c->SetAttribute(
                        key, std::to_string(n + copy * (std::string(key) == "Lv" ? 100 : 1000000)).c_str());
                else
                    c->SetAttribute(key, (val + "_" + std::to_string(copy)).c_str());
            }
            oroot->InsertEndChild(c);
        }
    }
    tinyxml2::XMLPrinter p;
    out.Print(&p);
    return p.CStr();
}

void setUp() {
    auto* fu = engine::FileUtils::getInstance();
    fu->setDecodeHook(maskHook);
    engine::setLogCapture([](engine::LogKind, const std::string&) {}, true);
    char tmpl[] = "/tmp/bench_res_XXXXXX";
    const char* d = mkdtemp(tmpl);
    g_scaledRoot = std::string(d ? d : "/tmp") + "/";
    fu->createDirectory(g_scaledRoot + "config");
    for (auto& k : kinds()) {
        std::string data = scaled(readPlain(std::string(GAME_PACKAGE_DIR) + "/" + k.file), k.key);
        for (auto& c : data) c = static_cast<char>(c ^ deployment::kResourceMask);
        std::ofstream(g_scaledRoot + k.file, std::ios::binary) << data;
    }
}

void useRoot(const std::string& root) {
    auto* fu = engine::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(root);
    fu->setSearchPaths({""});
}

void BM_Load(benchmark::State& st, size_t kind, bool ten) {
    const TableKind& k = kinds()[kind];
    useRoot(ten ? g_scaledRoot : std::string(GAME_PACKAGE_DIR) + "/");
    for (auto _ : st) k.load(st, k.file);
    st.SetLabel(ten ? "x10" : "sample");
}

void BM_ParseOnly(benchmark::State& st, size_t kind, bool ten) {
    const TableKind& k = kinds()[kind];
    const std::string plain = readPlain((ten ? g_scaledRoot : std::string(GAME_PACKAGE_DIR) + "/") + k.file);
    for (auto _ : st) {
        tinyxml2::XMLDocument doc;
        doc.Parse(plain.data(), plain.size());
        benchmark::DoNotOptimize(doc.RootElement());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(plain.size()));
    st.SetLabel(ten ? "x10" : "sample");
}

// The parse plus a visit of every attribute value (tinyxml2 decodes values only when asked): the least
// any reader of the rows has to do.
void BM_ParseWalk(benchmark::State& st, size_t kind, bool ten) {
    const TableKind& k = kinds()[kind];
    const std::string plain = readPlain((ten ? g_scaledRoot : std::string(GAME_PACKAGE_DIR) + "/") + k.file);
    for (auto _ : st) {
        tinyxml2::XMLDocument doc;
        doc.Parse(plain.data(), plain.size());
        size_t n = 0;
        for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            for (auto* a = e->FirstAttribute(); a; a = a->Next()) n += std::strlen(a->Value());
        benchmark::DoNotOptimize(n);
    }
    st.SetLabel(ten ? "x10" : "sample");
}

// What a table load is measured against: the table loader's read (search-path lookup, read, decode
// hook) and tinyxml2's parse of the bytes read.
void BM_ReadParse(benchmark::State& st, size_t kind, bool ten) {
    const TableKind& k = kinds()[kind];
    useRoot(ten ? g_scaledRoot : std::string(GAME_PACKAGE_DIR) + "/");
    std::string data;
    for (auto _ : st) {
        resconfig::readFile(k.file, data);
        tinyxml2::XMLDocument doc;
        doc.Parse(data.data(), data.size());
        benchmark::DoNotOptimize(doc.RootElement());
    }
    st.SetLabel(ten ? "x10" : "sample");
}

// Prints the runs as usual and then each table's load time over its read-and-parse time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_times[r.run_name.str()] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && !m_times.count(r.run_name.str()))
                m_times[r.run_name.str()] = r.GetAdjustedRealTime();
        }
    }
    void printRatios() const {
        std::printf("\n%-32s %10s %10s %8s\n", "table", "load", "read+parse", "ratio");
        for (const auto& [name, t] : m_times) {
            if (name.rfind("Load/", 0) != 0) continue;
            const std::string rest = name.substr(5);
            auto base = m_times.find("ReadParse/" + rest);
            if (base == m_times.end() || base->second <= 0) continue;
            std::printf("%-32s %10.1f %10.1f %8.2f\n", rest.c_str(), t, base->second, t / base->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

// The file loader alone: search-path lookup, read, decode hook.
void BM_ReadOnly(benchmark::State& st, size_t kind, bool ten) {
    const TableKind& k = kinds()[kind];
    useRoot(ten ? g_scaledRoot : std::string(GAME_PACKAGE_DIR) + "/");
    std::string data;
    for (auto _ : st) {
        engine::FileUtils::getInstance()->getStringFromFile(k.file, data);
        benchmark::DoNotOptimize(data.data());
    }
    st.SetLabel(ten ? "x10" : "sample");
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

}  // namespace

int main(int argc, char** argv) {
    setUp();
    for (size_t i = 0; i < kinds().size(); ++i) {
        std::string name = kinds()[i].file;
        name = name.substr(name.find('/') + 1);
        for (bool ten : {false, true}) {
            const std::string suffix = name + (ten ? "/x10" : "/sample");
            benchmark::RegisterBenchmark(("Load/" + suffix).c_str(), BM_Load, i, ten)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("ParseOnly/" + suffix).c_str(), BM_ParseOnly, i, ten)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("ParseWalk/" + suffix).c_str(), BM_ParseWalk, i, ten)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("ReadOnly/" + suffix).c_str(), BM_ReadOnly, i, ten)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("ReadParse/" + suffix).c_str(), BM_ReadParse, i, ten)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    nftw(g_scaledRoot.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
