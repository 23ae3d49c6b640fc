#pragma once
// The attribute panel of the team view: hit points, attack, defence, critical and dodge with their
// bonuses, and the names of the character's three skills. Centred on the node's origin.

#include <string>

#include "engine/scene/Node.h"
#include "view/team/RoleTexts.h"

class CColorfulLable;
namespace engine {
class Scale9Sprite;
}

class CMemberAttribute : public engine::Node {
public:
    static constexpr float kWidth = 520, kHeight = 170;
    enum Row { kHp = 0, kAttack, kDefence, kCritical, kDodge, kRowCount };

    static CMemberAttribute* create();

    // The character of the player data with that id; an unknown id shows zeros and no skills.
    void updateShowByRoleId(int characterId);

    CColorfulLable* getRow(int row) const { return row >= 0 && row < kRowCount ? m_rows[row] : nullptr; }
    CColorfulLable* getSkill(int k) const {
        return k >= 1 && k <= roletext::kSkillCount ? m_skills[k - 1] : nullptr;
    }

protected:
    CMemberAttribute() = default;
    bool initPanel();
    CColorfulLable* addLabel(const std::string& key, float x, float y);

    engine::Scale9Sprite* m_bg = nullptr;                  // child
    CColorfulLable* m_rows[kRowCount] = {};                // children of the panel
    CColorfulLable* m_skills[roletext::kSkillCount] = {};  // children of the panel
};
