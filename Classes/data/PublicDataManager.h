#pragma once
// Process-wide public data: the game log file, the version code, the data folder, the fight scene of the
// moment, flags and values passed between views, the fixed battle formations, the shop's offer lists,
// and picture lookups that span several configuration tables.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Singleton.h"
#include "engine/base/Geometry.h"

class CFightScene;

// One shop offer: a template id; the second value stays 0.
struct sSellItemInfo {
    int id = 0;
    int value = 0;
};

class CPublicDataManager : public CSingleton<CPublicDataManager> {
public:
    static constexpr const char* kLogFileName = "gamelog.txt";
    static constexpr int kTeamSize = 5;
    static constexpr int kLastTaskId = 70359;

    CPublicDataManager();
    ~CPublicDataManager();

    // Makes the game log take its file from this manager (creating it on the first line if needed).
    static void installAsLogProvider();

    FILE* getLogFile() const { return m_logFile; }

    // The current fight scene, created (and kept) when there is none; none while no factory is set.
    CFightScene* getFightScene();
    // Lets the fight scene go: the slot's reference is dropped (the scene lives on while it runs).
    void releaseFightScene();
    // How getFightScene() makes a scene (set by the battle code): `factory` returns a scene holding one
    // reference for the slot, which `release` gives back when the slot lets it go.
    static void setFightSceneFactory(std::function<CFightScene*()> factory,
                                     std::function<void(CFightScene*)> release = {});

    const std::vector<engine::Point>& getMyTeamMemberPos() const { return m_myTeamPos; }
    const std::vector<engine::Point>& getEnemyTeamMemberPos() const { return m_enemyTeamPos; }

    // The id of the city holding the quest reached, or -1.
    int getOpenCityIndex() const;
    // The task point shown open in `city`: a city before the open one shows its fourth point, the open
    // city the point holding the quest reached, a later city none (-1).
    int getOpenPointIndex(int city) const;
    // The same for a given quest id (what the two above use with the player's quest progress).
    static int openCityFor(int questId);
    static int openPointFor(int city, int questId);
    // Where the quest reached comes from (the player data manager's quest progress); -1 means none yet.
    static void setQuestIdSource(std::function<int()> source);

    // The picture of any kind of thing by template id; "" (and a log line) for an unknown id.
    std::string getItemIconById(int id) const;

    // The shop's offers, built once on first request and kept for the process.
    const std::vector<sSellItemInfo>& getSellItems();
    const std::vector<sSellItemInfo>& getSellEquips();
    const std::vector<sSellItemInfo>& getSellGems();

    const std::string& getVersionCode() const { return m_versionCode; }
    void setVersionCode(const std::string& code) { m_versionCode = code; }
    const std::string& getStoragePath() const { return m_storagePath; }
    void setStoragePath(const std::string& path) { m_storagePath = path; }
    bool isExpectedDisconnect() const { return m_isExpectedDisconnect; }
    void setExpectedDisconnect(bool expected) { m_isExpectedDisconnect = expected; }

    // Fields other parts of the game read and write directly.
    int32_t m_challengeGold = 0;  // gold of the current challenge battle
    int32_t m_challengeExp = 0;   // experience of the current challenge battle
    std::string m_versionCode;    // current version code, shown as "v%s"
    std::string m_storagePath;    // data folder for downloads, ends in "/"
    bool m_isExpectedDisconnect = false;
    float m_speedFactor = 1.0f;  // battle speed kept between battles

private:
    FILE* m_logFile = nullptr;
    CFightScene* m_fightScene = nullptr;
    std::vector<engine::Point> m_myTeamPos;
    std::vector<engine::Point> m_enemyTeamPos;
    std::vector<sSellItemInfo> m_sellItems;
    std::vector<sSellItemInfo> m_sellEquips;
    std::vector<sSellItemInfo> m_sellGems;
};
