/*
 * Lays out a character's values, skills and story in fixed places, then fills them on request. The
 * labels are made once in initSheet, and show() only changes their texts. It draws on two sources:
 * the role table, by template id, for skills and story, and the player's data, by character id,
 * for the values. The story and skills therefore appear for a character the player does not own as
 * well.
 */
#include "view/team/RoleSheet.h"

#include "TextFormat.h"
#include "data/PlayerDataManager.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"

namespace {
constexpr float kValueSize = 18;
constexpr float kTextSize = 15;
constexpr float kColumnX = 190;
constexpr float kRowStep = 28;
// Comes to 400 - 84 - 8 = 308, just below the three value rows.
constexpr float kSkillTop = CRoleSheet::kHeight - 3 * kRowStep - 8;
constexpr float kSkillStep = 62;
const engine::Color3B kInk(34, 30, 43);
const engine::Color3B kBrown(122, 62, 24);

// In the order of the Row enum, which initSheet uses as the index.
const char* const kRowKeys[CRoleSheet::kRowCount] = {"shengming", "gongji", "fangyu",
                                                     "shanbi",    "baoji",  "czleixing"};

GUILabelFont* textLabel(float size, float width, const engine::Color3B& color) {
    GUILabelFont* label = GUILabelFont::create("", "", size);
    label->setFontSize(size);
    label->setDimensions(width, 0);
    label->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    // Anchored at the top left corner, so the y given to a label is the top of its text and longer
    // texts run downward.
    label->setAnchorPoint(engine::Vec2(0, 1));
    label->setColor(color);
    return label;
}
}  // namespace

CRoleSheet* CRoleSheet::create(float descriptionWidth) {
    auto* sheet = new CRoleSheet();
    if (!sheet->initSheet(descriptionWidth)) {
        delete sheet;
        return nullptr;
    }
    sheet->autorelease();
    return sheet;
}

bool CRoleSheet::initSheet(float descriptionWidth) {
    if (!engine::Node::init()) return false;
    setContentSize(engine::Size(kWidth, kHeight));
    // Two columns of three: the values on the left, the hundredths and the growth on the right.
    for (int row = 0; row < kRowCount; ++row) {
        CColorfulLable* label = roletext::keyValueLabel(tableString(kRowKeys[row]), kValueSize, true);
        // Rows 0 to 2 fill the left column and 3 to 5 the right, at heights 388, 360 and 332. Row
        // 4, critical, lands at x 190 and y 360.
        label->setPosition(row < 3 ? 0 : kColumnX, kHeight - 12 - kRowStep * static_cast<float>(row % 3));
        addChild(label, 1);
        m_rows[row] = label;
    }
    // Written only here: show() leaves this row alone, so its text is the same for every
    // character.
    m_rows[kGrowth]->setValue(tableString("czleixing1"));
    // Each skill: its caption and name in the left column, its description beside them.
    for (int k = 1; k <= roletext::kSkillCount; ++k) {
        // The three blocks start at 308, 246 and 184, which keeps them above the story's caption
        // at 96.
        const float top = kSkillTop - kSkillStep * static_cast<float>(k - 1);
        // The left column takes what the description leaves, less a gap of 6: a description width
        // of 220 gives 360 - 220 - 6 = 134, with the description starting at x 140.
        GUILabelFont* key = textLabel(kTextSize, kWidth - descriptionWidth - 6, kBrown);
        key->updateData(tableString(roletext::skillKey(k)));
        key->setPosition(0, top);
        addChild(key, 1);
        GUILabelFont* name = textLabel(kValueSize, kWidth - descriptionWidth - 6, kInk);
        name->setPosition(0, top - 20);
        addChild(name, 1);
        m_skillNames[k - 1] = name;
        GUILabelFont* text = textLabel(kTextSize, descriptionWidth, kInk);
        text->setPosition(kWidth - descriptionWidth, top);
        addChild(text, 1);
        m_skillTexts[k - 1] = text;
    }
    GUILabelFont* caption = GUILabelFont::create(tableString("juesemiaoshu"), "", kValueSize);
    caption->setFontSize(kValueSize);
    caption->setColor(kBrown);
    caption->setPosition(kWidth / 2, 96);
    addChild(caption, 1);
    m_description = textLabel(kTextSize, kWidth, kInk);
    m_description->setPosition(0, 80);
    addChild(m_description, 1);
    return true;
}

void CRoleSheet::show(int templateId, int characterId) {
    const sRoleInfo* role = roletext::roleEntry(templateId);
    for (int k = 1; k <= roletext::kSkillCount; ++k) {
        const sSkillInfo* skill = roletext::skillOf(role, k);
        // A missing skill empties both its labels, so a role with fewer skills does not keep texts
        // of the role shown before. The description's prefix is left out too.
        m_skillNames[k - 1]->updateData(skill != nullptr ? skill->name : std::string());
        m_skillTexts[k - 1]->updateData(skill != nullptr ? tableString("jinengshuoming") + skill->desc
                                                         : std::string());
    }
    m_description->updateData(role != nullptr ? role->Character_Des : std::string());

    const net_protocol::G2CCharacter* c = CPlayerDataManager::getHinstance()->getMyRoleByCharId(characterId);
    if (c == nullptr) return;
    // Widened before adding, because base and bonus may together pass the range of int: 2000000000
    // + 200000000 gives 2200000000, above the limit of 2147483647.
    m_rows[kHp]->setValue(std::to_string(static_cast<long long>(c->hp()) + c->hp_change()));
    m_rows[kAttack]->setValue(std::to_string(static_cast<long long>(c->atk()) + c->atk_change()));
    m_rows[kDefence]->setValue(std::to_string(static_cast<long long>(c->def()) + c->def_change()));
    // In floating point: whole hundredths lost every fraction of a percent.
    m_rows[kDodge]->setValue(
        roletext::hundredths(static_cast<double>(c->dodge()) + c->dodge_change(), "%.2f%%"));
    m_rows[kCritical]->setValue(
        roletext::hundredths(static_cast<double>(c->crit()) + c->crit_change(), "%.2f%%"));
}
