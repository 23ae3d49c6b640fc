#pragma once
// The bars of the battle: the quest bar (task, wave, round and what was picked up) and the challenge
// bar (round and the two players' names), built from icon-and-value widgets.

#include <string>

#include "engine/scene/Node.h"

class GUILabelFont;
namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

// An icon with a value beside it.
class CImageItemNode : public engine::Node {
public:
    static CImageItemNode* create(const engine::Size& valueSize);
    void setTitleImage(const std::string& frameName);
    void setString(const std::string& text);
    const std::string& getString() const;
    void setTextBgVisible(bool visible);
    void setValPosX(int x);
    engine::Sprite* getIcon() const { return m_icon; }
    GUILabelFont* getValueLabel() const { return m_value; }

private:
    CImageItemNode() = default;
    bool initWithSize(const engine::Size& valueSize);
    void placeValue();
    engine::Sprite* m_icon = nullptr;
    engine::Scale9Sprite* m_valueBg = nullptr;
    GUILabelFont* m_value = nullptr;
};

class CFightUI : public engine::Node {
public:
    static constexpr int kRoundsShown = 30;
    // The highest current round the plate shows (a larger or negative counter is clamped into 0 to this).
    static constexpr int kMaxRoundShown = 999;
    // Room for the task name on its plate: the plate starts 10 points beyond the screen's left edge, so
    // a name centred on it keeps clear of that edge only up to this width.
    static constexpr float kTaskWidth = 148.f;
    static CFightUI* create();

    void setTaskName(const std::string& name);
    void setTotalWave(int total);
    void setCurrentWave(int current);
    void setTotalRound(int total);
    void setCurrentRound(int round);
    void setGold(int gold);
    void setGem(int exp);
    void setBoxCount(int count);
    void addGold(int gold);
    void addGem(int exp);
    void addBoxCount(int count);
    // Texts "0" and counters 0, current wave 1 (leaving the battle).
    void reset();

    int getGold() const { return m_gold; }
    int getGem() const { return m_exp; }
    int getBoxCount() const { return m_boxes; }
    int getCurrentWave() const { return m_currentWave; }
    int getTotalWave() const { return m_totalWave; }
    int getTotalRound() const { return m_totalRound; }
    CImageItemNode* waveItem() const { return m_wave; }
    CImageItemNode* roundItem() const { return m_round; }
    CImageItemNode* goldItem() const { return m_goldItem; }
    CImageItemNode* expItem() const { return m_expItem; }
    CImageItemNode* boxItem() const { return m_boxItem; }
    GUILabelFont* taskLabel() const { return m_task; }

private:
    CFightUI() = default;
    bool init() override;
    void showWave();

    GUILabelFont* m_task = nullptr;
    CImageItemNode *m_wave = nullptr, *m_round = nullptr, *m_goldItem = nullptr, *m_expItem = nullptr,
                   *m_boxItem = nullptr;
    int m_currentWave = 1, m_totalWave = 0, m_totalRound = 0;
    int m_gold = 0, m_exp = 0, m_boxes = 0;
};

class CChallengeUi : public engine::Node {
public:
    static CChallengeUi* create();
    void setCurrentRound(int round);
    void setPlayerName(const std::string& own, const std::string& opponent);
    CImageItemNode* roundItem() const { return m_round; }

private:
    CChallengeUi() = default;
    bool init() override;
    CImageItemNode* m_round = nullptr;
    GUILabelFont* m_own = nullptr;
    GUILabelFont* m_opponent = nullptr;
};

// "%d/%d" and "%d" as the bars show them.
std::string fractionText(int a, int b);
