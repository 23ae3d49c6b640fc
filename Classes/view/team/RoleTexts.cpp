/*
 * Small helpers over the role and skill tables that turn table text and raw numbers into what the
 * screens print. Both look-ups can come back null, and the helpers that take a role accept that
 * null, so callers can chain them without testing in between.
 */
#include "view/team/RoleTexts.h"

#include <cstdio>

#include "data/PlayerDataManager.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"

namespace roletext {

const sRoleInfo* roleEntry(int templateId) {
    return CRoleConfig::getHinstance()->getRoleConfigById(templateId);
}

// Skill ids are stored as text in the role entry, so the chosen field is converted before the
// skill table is asked. A k outside 1 to 3 ends before any look-up.
const sSkillInfo* skillOf(const sRoleInfo* role, int k) {
    if (role == nullptr) return nullptr;
    const std::string* id = k == 1   ? &role->Character_Skill1
                            : k == 2 ? &role->Character_Skill2
                            : k == 3 ? &role->Character_Skill3
                                     : nullptr;
    if (id == nullptr) return nullptr;
    return CSkillConfig::getHinstance()->getSkillById(resconfig::toInt(id->c_str()));
}

std::string skillKey(int k) {
    char key[32];
    std::snprintf(key, sizeof key, "jinnengleixing%d", k);
    return key;
}

int rareMax(const sRoleInfo* role) { return role != nullptr ? resconfig::toInt(role->Rare_Max.c_str()) : 0; }

// `format` must hold exactly one floating-point conversion, because a double is passed to it.
std::string hundredths(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value / 100.0);
    return text;
}

std::string bonusText(int bonus) {
    if (bonus == 0) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "+%d", bonus);
    return text;
}

std::string hundredthsBonus(int bonus) { return bonus == 0 ? std::string() : hundredths(bonus, "+%.1f"); }

// The role is read only in the last case: template 3 gives the player's name even with a null
// role, while template 6 with a null role gives an empty string.
std::string displayName(const sRoleInfo* role, int templateId, bool isLeader) {
    if (isLeader || (templateId >= 0 && templateId <= kLastAvatarTemplate))
        return CPlayerDataManager::getHinstance()->getRoleProfile().name();
    return role != nullptr ? role->Character_Name_Name : std::string();
}

CColorfulLable* keyValueLabel(const std::string& keyText, float size, bool onPage) {
    CColorfulLable* label = CColorfulLable::create(keyText, "0", "");
    for (GUILabelFont* part : {label->getKeyLabel(), label->getValueLabel(), label->getAppendLabel()})
        part->setFontSize(size);
    label->setKeyColor(onPage ? engine::Color3B(122, 62, 24) : engine::Color3B(255, 226, 150));
    label->setValueColor(onPage ? engine::Color3B(34, 30, 43) : engine::Color3B(255, 255, 255));
    label->setAppendValueColor(onPage ? engine::Color3B(40, 120, 50) : engine::Color3B(120, 230, 110));
    return label;
}

}  // namespace roletext
