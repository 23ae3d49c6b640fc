#pragma once
// The hero description beside the carousel: the description text and the growth values of the hero's
// growth type.

#include "engine/scene/Node.h"

class GUILabelFont;
class GUIKeyValueLabel;
struct sRoleInfo;

class CRoleIntroNode : public engine::Node {
public:
    static constexpr float kWidth = 220;
    static constexpr float kHeight = 320;

    static CRoleIntroNode* create();

    // Without a growth entry only the description and the growth type change.
    void updateInfo(const sRoleInfo& hero);

    GUILabelFont* getDescriptionLabel() const { return m_description; }
    GUIKeyValueLabel* getLife() const { return m_life; }
    GUIKeyValueLabel* getAttack() const { return m_attack; }
    GUIKeyValueLabel* getDefence() const { return m_defence; }
    GUIKeyValueLabel* getDodge() const { return m_dodge; }
    GUIKeyValueLabel* getCritical() const { return m_critical; }
    GUIKeyValueLabel* getGrowthType() const { return m_growthType; }

protected:
    CRoleIntroNode() = default;
    bool init() override;
    GUIKeyValueLabel* addValueLabel(const char* key, float y);

    GUILabelFont* m_description = nullptr;     // child
    GUIKeyValueLabel* m_life = nullptr;        // child
    GUIKeyValueLabel* m_attack = nullptr;      // child
    GUIKeyValueLabel* m_defence = nullptr;     // child
    GUIKeyValueLabel* m_dodge = nullptr;       // child
    GUIKeyValueLabel* m_critical = nullptr;    // child
    GUIKeyValueLabel* m_growthType = nullptr;  // child
};
