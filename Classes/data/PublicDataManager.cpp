/*
 * Holds the game log file and one fight scene, works out which city and task point the quest
 * reached opens, and finds pictures and shop offers in the configuration tables. The battle code
 * and the quest progress come in through functions set from outside; until they are set there is
 * no scene to make and the quest id is -1. Both quest getters pass that id to the static lookups,
 * where the point lookup starts from the city lookup. Scene and offer lists are made on first
 * request and then kept.
 */
#include "data/PublicDataManager.h"

#include <cstdlib>

#include "GameLog.h"
#include "VersionFile.h"
#include "engine/platform/FileUtils.h"
#include "res/ResConfig.h"

namespace {
// A static inside a function is built on first use, so a setter that runs during the start-up of
// another source file still finds a constructed object.
std::function<CFightScene*()>& fightSceneFactory() {
    static std::function<CFightScene*()> factory;
    return factory;
}
std::function<void(CFightScene*)>& fightSceneRelease() {
    static std::function<void(CFightScene*)> release;
    return release;
}
std::function<int()>& questIdSource() {
    static std::function<int()> source;
    return source;
}
int currentQuestId() { return questIdSource() ? questIdSource()() : -1; }
}  // namespace

CPublicDataManager::CPublicDataManager() {
    const std::string logPath = engine::FileUtils::getInstance()->getWritablePath() + kLogFileName;
    // Mode "wt" empties the log of an earlier run. The pointer is null when the file cannot be
    // opened, which is why the destructor tests it.
    m_logFile = std::fopen(logPath.c_str(), "wt");

    m_myTeamPos = {{90, 160}, {190, 310}, {190, -40}, {-10, 310}, {-10, -40}};
    m_enemyTeamPos = {{250, 190}, {150, 340}, {150, -5}, {350, 340}, {350, -5}};

    std::string ver;
    readVersionFile("ver.txt", ver);
    m_versionCode = versionCodeOf(ver);
}

CPublicDataManager::~CPublicDataManager() {
    releaseFightScene();
    if (m_logFile != nullptr) {
        // The log must not keep a file that is about to close.
        setGameLogFileProvider(nullptr);
        std::fputs("end log file\n", m_logFile);
        std::fclose(m_logFile);
        m_logFile = nullptr;
    }
}

void CPublicDataManager::installAsLogProvider() {
    setGameLogFileProvider([] { return CPublicDataManager::getHinstance()->getLogFile(); });
}

void CPublicDataManager::setFightSceneFactory(std::function<CFightScene*()> factory,
                                              std::function<void(CFightScene*)> release) {
    fightSceneFactory() = std::move(factory);
    fightSceneRelease() = std::move(release);
}

void CPublicDataManager::releaseFightScene() {
    // The slot is emptied before the release function runs, so a call back into this method finds
    // nothing and the reference is given back only once.
    CFightScene* scene = m_fightScene;
    m_fightScene = nullptr;
    if (scene != nullptr && fightSceneRelease()) fightSceneRelease()(scene);
}

CFightScene* CPublicDataManager::getFightScene() {
    // A null result from the factory is not remembered as a failure: the next call asks the
    // factory again.
    if (m_fightScene == nullptr && fightSceneFactory()) m_fightScene = fightSceneFactory()();
    return m_fightScene;
}

void CPublicDataManager::setQuestIdSource(std::function<int()> source) {
    questIdSource() = std::move(source);
}

int CPublicDataManager::openCityFor(int questId) {
    // Quests past the last one count as the last, so 70360 is looked up as 70359 and the map stays
    // open at its end.
    if (questId > kLastTaskId) questId = kLastTaskId;
    return CCityMapConfig::getHinstance()->getCityIdByTaskId(questId);
}

int CPublicDataManager::openPointFor(int city, int questId) {
    if (questId > kLastTaskId) questId = kLastTaskId;
    if (city > kLastTaskId) city = kLastTaskId;
    const int open = openCityFor(questId);
    if (open == -1 || city > open) return -1;
    const sCityMapInfo* info = CCityMapConfig::getHinstance()->getCityMapById(city);
    if (info == nullptr) return -1;
    // The comparison relies on city ids rising in quest order. With city 3 open, city 2 shows its
    // fourth point, city 4 has already returned -1, and only city 3 needs the search below.
    if (city < open) return info->taskPoint4;
    CTaskPointConfig* points = CTaskPointConfig::getHinstance();
    for (int pointId : {info->taskPoint1, info->taskPoint2, info->taskPoint3, info->taskPoint4}) {
        const sTaskPointInfo* p = points->getTaskPointById(pointId);
        if (p != nullptr && (p->task1 == questId || p->task2 == questId || p->task3 == questId))
            return pointId;
    }
    return -1;
}

int CPublicDataManager::getOpenCityIndex() const { return openCityFor(currentQuestId()); }

int CPublicDataManager::getOpenPointIndex(int city) const { return openPointFor(city, currentQuestId()); }

std::string CPublicDataManager::getItemIconById(int id) const {
    // The id range alone picks the table, and the ranges do not overlap. An id inside a range but
    // absent from its table, or outside all of them like 5, falls through to the log line and the
    // empty string.
    if (id >= 30000 && id <= 30100) {
        if (const sItemConfigInfo* r = CItemConfig::getHinstance()->getItemInfoByTemplateId(id))
            return r->Icon;
    } else if (id >= 35000 && id <= 35009) {
        if (const sGemInfo* r = CGemConfig::getHinstance()->getGemById(id)) return r->Icon;
    } else if (id >= 20000 && id <= 20999) {
        if (const sEquipInfo* r = CEquipConfig::getHinstance()->getEquipById(id)) return r->icon;
    } else if (id >= 6 && id <= 999) {
        if (const sRoleInfo* r = CRoleConfig::getHinstance()->getRoleConfigById(id))
            return r->Character_Icon1;
    }
    CGameLog("CPublicDataManager::getItemIconById err:%d", id);
    return std::string();
}

const std::vector<sSellItemInfo>& CPublicDataManager::getSellItems() {
    // An empty list means not built yet. Once it has entries it is not filled again, so the
    // returned reference keeps its contents; a table without offers is walked again at each call.
    if (m_sellItems.empty()) {
        for (const auto& kv : CItemConfig::getHinstance()->getMap()) {
            // Table keys are texts, so atoi turns "30005" into the id 30005.
            if (kv.second->Item_Function != "9") m_sellItems.push_back({std::atoi(kv.first.c_str()), 0});
        }
    }
    return m_sellItems;
}

const std::vector<sSellItemInfo>& CPublicDataManager::getSellEquips() {
    if (m_sellEquips.empty()) {
        for (const auto& kv : CEquipConfig::getHinstance()->getMap()) {
            if (kv.second->quality != "0") m_sellEquips.push_back({std::atoi(kv.first.c_str()), 0});
        }
    }
    return m_sellEquips;
}

const std::vector<sSellItemInfo>& CPublicDataManager::getSellGems() {
    if (m_sellGems.empty()) {
        // Gems have no filter: each row of the table becomes an offer.
        for (const auto& kv : CGemConfig::getHinstance()->getMap())
            m_sellGems.push_back({std::atoi(kv.first.c_str()), 0});
    }
    return m_sellGems;
}
