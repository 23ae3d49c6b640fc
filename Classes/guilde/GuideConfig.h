#pragma once
// The tutorial's three tables: the points (highlight rectangles, speaker and arrow positions), the
// speakers and the steps in order. Loaded by the controller when it is built; each Loading() empties
// what an earlier one read.

#include <map>
#include <string>
#include <vector>

#include "Singleton.h"

struct sPointInfo {
    int id = 0;
    int xPos = 0;  // centre
    int yPos = 0;
    int width = 0;
    int height = 0;
    std::string maskImage;  // the cut-out's frame; empty when absent
};

struct sNpcInfo {
    int id = 0;
    int npcPointId = 0;
    std::string npcImage;  // always kNpcPicture
    std::string npcWord;
};

struct sGuideStepInfo {
    int id = 0;
    int touchPoint = 0;
    int npcInfoId = 0;
    int arrowPointId = 0;
    int arrowRotation = 0;
};

class CGuideConfigManager : public CSingleton<CGuideConfigManager> {
public:
    static constexpr const char* kPointFile = "config/enablePoint.xml";
    static constexpr const char* kNpcFile = "config/npcInfo.xml";
    static constexpr const char* kStepFile = "config/guideStep.xml";
    static constexpr const char* kNpcPicture = "ui/loading/npc.png";

    void Loading();
    bool isLoaded() const { return m_loaded; }

    const sPointInfo* getPoint(int id) const;
    const sNpcInfo* getNpc(int id) const;
    const std::map<int, sPointInfo>& getPoints() const { return m_points; }
    const std::map<int, sNpcInfo>& getNpcs() const { return m_npcs; }
    const std::vector<sGuideStepInfo>& getSteps() const { return m_steps; }
    int getStepCount() const { return static_cast<int>(m_steps.size()); }

private:
    std::map<int, sPointInfo> m_points;
    std::map<int, sNpcInfo> m_npcs;
    std::vector<sGuideStepInfo> m_steps;
    bool m_loaded = false;
};
