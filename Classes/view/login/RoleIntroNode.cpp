/*
 * Shows one hero's description above six key and value rows on a panel of fixed size. init() makes
 * the labels once with empty values, and updateInfo() refills them for each hero, so switching
 * heroes creates no new nodes. The numbers come from the config row of the hero's growth type, not
 * from the hero itself.
 */
#include "view/login/RoleIntroNode.h"
#include "TextFormat.h"

#include <cstdio>
#include <cstdlib>

#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"

namespace {
constexpr float kFontSize = 18;
constexpr float kMargin = 14;
constexpr float kFirstValueY = 150;
constexpr float kValueStep = 23;
const engine::Color3B kTextColor(0, 0, 0);
const engine::Color3B kKeyColor(252, 159, 0);

std::string text(const char* key) { return tableString(key); }

// Hundredths of a percent as "12.34%"; table text that is not a number shows as 0.
std::string percentOf(const std::string& hundredths) {
    // Tiny for any sane value, and snprintf cuts longer text instead of running over the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", std::strtod(hundredths.c_str(), nullptr) / 100.0);
    return buf;
}
}  // namespace

CRoleIntroNode* CRoleIntroNode::create() {
    auto* node = new CRoleIntroNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// The panel picture is optional: without it the labels are still made, so updateInfo() can rely on
// them.
bool CRoleIntroNode::init() {
    if (!engine::Node::init()) return false;
    setContentSize(engine::Size(kWidth, kHeight));
    if (engine::Scale9Sprite* panel = CTools::createScale9("jucexinxi.png")) {
        panel->setContentSize(engine::Size(kWidth, kHeight));
        panel->setPosition(kWidth / 2, kHeight / 2);
        addChild(panel);
    }

    CTools::setFontSize(kFontSize);
    CTools::setFontColor(kTextColor);
    m_description = GUILabelFont::create("");
    m_description->setDimensions(kWidth - 2 * kMargin, 0);
    m_description->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    m_description->setVerticalAlignment(engine::TextVAlignment::TOP);
    // Anchored at its top left corner, (14, 306), so that a longer text grows downwards. It wraps
    // at 220 - 28 = 192.
    m_description->setAnchorPoint(engine::Vec2(0.f, 1.f));
    m_description->setPosition(kMargin, kHeight - kMargin);
    addChild(m_description, 1);

    // Each call lowers y before passing it on, which puts the rows at 150, 127, 104, 81, 58 and
    // 35.
    float y = kFirstValueY;
    m_life = addValueLabel("shengming", y);
    m_attack = addValueLabel("gongji", y -= kValueStep);
    m_defence = addValueLabel("fangyu", y -= kValueStep);
    m_dodge = addValueLabel("shanbi", y -= kValueStep);
    m_critical = addValueLabel("baoji", y -= kValueStep);
    m_growthType = addValueLabel("czleixing", y -= kValueStep);
    return true;
}

GUIKeyValueLabel* CRoleIntroNode::addValueLabel(const char* key, float y) {
    GUIKeyValueLabel* label = GUIKeyValueLabel::create(text(key), "");
    label->setKeyColor(kKeyColor);
    label->setPosition(kMargin, y);
    addChild(label, 1);
    return label;
}

void CRoleIntroNode::updateInfo(const sRoleInfo& hero) {
    m_description->updateData(text("juesemiaoshu") + ":" + hero.Character_Des);
    // The growth type is part of the text key: type "2" looks up "czleixing2", while the bare
    // "czleixing" is the row's caption.
    m_growthType->updateData(text(("czleixing" + hero.Growth_Type).c_str()));
    const sBaseAttrValue* growth = CBaseAttrValueConfig::getHinstance()->getBaseAttrValue(hero.Growth_Type);
    // The five values of the hero shown before stay in place here.
    if (growth == nullptr) return;
    m_life->updateData(growth->Character_HP);
    m_attack->updateData(growth->Character_Atk);
    m_defence->updateData(growth->Character_Def);
    m_dodge->updateData(percentOf(growth->Character_Dodge));
    m_critical->updateData(percentOf(growth->Character_Crit));
}
