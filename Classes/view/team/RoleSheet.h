#pragma once
// The written half of a character's page, shared by the detail dialog and the scan's gain: hit points,
// attack, defence, dodge and critical with the growth type, the three skills with their descriptions,
// and the character's story. Laid out from the node's lower left corner in a column kWidth wide.

#include <string>

#include "engine/scene/Node.h"
#include "view/team/RoleTexts.h"

class CColorfulLable;
class GUILabelFont;

class CRoleSheet : public engine::Node {
public:
    static constexpr float kWidth = 360, kHeight = 400;
    enum Row { kHp = 0, kAttack, kDefence, kDodge, kCritical, kGrowth, kRowCount };

    // `descriptionWidth`: how wide a skill's description runs.
    static CRoleSheet* create(float descriptionWidth);

    // The role entry's skills and story; with an owned character also its values (base + bonus, dodge
    // and critical as "%.2f%%" of the hundredths).
    void show(int templateId, int characterId);

    CColorfulLable* getRow(int row) const { return row >= 0 && row < kRowCount ? m_rows[row] : nullptr; }
    // The skill's name, under its "jinnengleixing<k>" caption.
    GUILabelFont* getSkillName(int k) const {
        return k >= 1 && k <= roletext::kSkillCount ? m_skillNames[k - 1] : nullptr;
    }
    GUILabelFont* getSkillDescription(int k) const {
        return k >= 1 && k <= roletext::kSkillCount ? m_skillTexts[k - 1] : nullptr;
    }
    GUILabelFont* getStoryLabel() const { return m_description; }

protected:
    CRoleSheet() = default;
    bool initSheet(float descriptionWidth);

    CColorfulLable* m_rows[kRowCount] = {};                  // children
    GUILabelFont* m_skillNames[roletext::kSkillCount] = {};  // children
    GUILabelFont* m_skillTexts[roletext::kSkillCount] = {};  // children
    GUILabelFont* m_description = nullptr;                   // child
};
