/*
 * Builds a panel of five value rows and three skill names once, then rewrites their texts for
 * whichever character id is passed in. The labels hang on the background, so their coordinates
 * count from the panel's lower left corner. Values come from the player's own character data,
 * while skill names come from the role table through the character's template id.
 */
#include "view/team/MemberAttribute.h"

#include "TextFormat.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"

namespace {
constexpr float kFontSize = 17;

struct RowPlace {
    const char* key;
    float x, y;  // from the panel's lower left corner
};
// Listed in the order of the Row enum, because initPanel uses one index for both; the rows sit 25
// apart, from 138 down to 38.
constexpr RowPlace kRows[CMemberAttribute::kRowCount] = {
    {"shengming", 27, 138}, {"gongji", 27, 113}, {"fangyu", 27, 88}, {"baoji", 27, 63}, {"shanbi", 27, 38}};
constexpr float kSkillX = 267;
// Skills 1 to 3 share their heights with the attack, defence and critical rows.
constexpr float kSkillY[roletext::kSkillCount] = {113, 88, 63};
}  // namespace

CMemberAttribute* CMemberAttribute::create() {
    auto* node = new CMemberAttribute();
    // A node that fails here has not been autoreleased yet, so it is deleted directly.
    if (!node->initPanel()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CMemberAttribute::initPanel() {
    if (!engine::Node::init()) return false;
    m_bg = CTools::createScale9("dakuangkuangbeijing.png");
    if (m_bg == nullptr) return false;
    m_bg->setPreferredSize(engine::Size(kWidth, kHeight));
    addChild(m_bg, 0);
    setContentSize(engine::Size(kWidth, kHeight));
    for (int row = 0; row < kRowCount; ++row)
        m_rows[row] = addLabel(kRows[row].key, kRows[row].x, kRows[row].y);
    for (int k = 1; k <= roletext::kSkillCount; ++k)
        m_skills[k - 1] = addLabel(roletext::skillKey(k), kSkillX, kSkillY[k - 1]);
    // Gives the labels their first texts; it has to follow both loops because the update writes to
    // every label.
    updateShowByRoleId(CPlayerDataManager::kEmptySlot);
    return true;
}

CColorfulLable* CMemberAttribute::addLabel(const std::string& key, float x, float y) {
    CColorfulLable* label = roletext::keyValueLabel(tableString(key), kFontSize);
    label->setPosition(x, y);
    m_bg->addChild(label, 1);
    return label;
}

void CMemberAttribute::updateShowByRoleId(int characterId) {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const net_protocol::G2CCharacter* c = data->getMyRoleByCharId(characterId);
    if (c == nullptr) {
        for (CColorfulLable* row : m_rows) {
            row->setValue("0");
            row->setAppendValue("");
        }
        for (CColorfulLable* skill : m_skills) skill->setValue("");
        return;
    }
    // Indexed by kHp, kAttack and kDefence below, so these three pairs must keep the order of the
    // enum.
    const struct {
        int value, bonus;
    } plain[] = {{c->hp(), c->hp_change()}, {c->atk(), c->atk_change()}, {c->def(), c->def_change()}};
    for (int row = kHp; row <= kDefence; ++row) {
        m_rows[row]->setValue(plain[row].value);
        m_rows[row]->setAppendValue(roletext::bonusText(plain[row].bonus));
    }
    // Critical comes before dodge in this enum and the other way round in CRoleSheet, so row
    // numbers cannot be carried from one class to the other.
    m_rows[kCritical]->setValue(roletext::hundredths(c->crit(), "%.1f%%"));
    m_rows[kCritical]->setAppendValue(roletext::hundredthsBonus(c->crit_change()));
    m_rows[kDodge]->setValue(roletext::hundredths(c->dodge(), "%.1f%%"));
    m_rows[kDodge]->setAppendValue(roletext::hundredthsBonus(c->dodge_change()));

    // Without a role entry the skill names stay as they were.
    const sRoleInfo* role = roletext::roleEntry(c->template_id());
    if (role == nullptr) return;
    for (int k = 1; k <= roletext::kSkillCount; ++k) {
        const sSkillInfo* skill = roletext::skillOf(role, k);
        // A missing skill writes an empty name, so the one of the character shown before does not
        // remain.
        m_skills[k - 1]->setValue(skill != nullptr ? skill->name : std::string());
    }
}
