#pragma once
// The hub's header: portrait, level, name, gold, gems, experience and action points, redrawn from the
// player data whenever its head part changes.

#include <string>

#include "Singleton.h"
#include "engine/scene/Node.h"

class GUIKeyValueLabel;
class GUILabelFont;
class GUIProgressBar;
class TouchableSprite;

class CPlayerHeadInfo : public engine::Node, public CSingleton<CPlayerHeadInfo> {
public:
    CPlayerHeadInfo();
    ~CPlayerHeadInfo() override;

    void updateShow();

    // What the header shows for the given numbers (percentages 0 to 100; a divisor of 0 or less gives 0).
    static float percentOf(double value, double whole);
    static std::string actionPointText(int points, int buff);
    static std::string portraitPicture(int roleType);
    // The level shown: within 1 and the experience table's highest level (1 when it has none).
    static int shownLevel(int level);
    // Widest values on the plate: a longer one is shrunk to this width, never runs over its neighbour.
    static constexpr float kCurrencyWidth = 95;
    // Action points and their buff are shown up to five digits each.
    static constexpr int kMaxActionShown = 99999;
    // From its place to the inner edge of the plate's frame.
    static constexpr float kActionTextWidth = 38;

    TouchableSprite* getPortrait() const { return m_portrait; }
    GUIKeyValueLabel* getLevelLabel() const { return m_level; }
    GUILabelFont* getNameLabel() const { return m_name; }
    GUILabelFont* getGoldLabel() const { return m_gold; }
    GUILabelFont* getGemLabel() const { return m_gems; }
    GUILabelFont* getActionLabel() const { return m_actionText; }
    GUIProgressBar* getExpBar() const { return m_expBar; }
    GUIProgressBar* getActionBar() const { return m_actionBar; }

    void onEnter() override;
    void onExit() override;

private:
    void stopListening();

    TouchableSprite* m_portrait = nullptr;  // children
    GUIKeyValueLabel* m_level = nullptr;
    GUILabelFont* m_name = nullptr;
    GUILabelFont* m_gold = nullptr;
    GUILabelFont* m_gems = nullptr;
    GUILabelFont* m_actionText = nullptr;
    GUIProgressBar* m_expBar = nullptr;
    GUIProgressBar* m_actionBar = nullptr;
    int m_listener = 0;
};
