#include "view/map/TaskPosPanel.h"

#include <vector>

#include <algorithm>

#include "engine/scene/Layer.h"
#include "uicontroll/GUILabelFont.h"

namespace {
GUILabelFont* addLabel(engine::Node* strip, float x, const engine::Vec2& anchor) {
    GUILabelFont* label = GUILabelFont::create("", "", 25);
    label->setColor(engine::Color3B(255, 255, 255));
    label->setAnchorPoint(anchor);
    label->setPosition(x, CTaskPosPanel::kHeight / 2);
    strip->addChild(label);
    return label;
}
}  // namespace

CTaskPosPanel* CTaskPosPanel::create() {
    auto* panel = new CTaskPosPanel();
    panel->initPanel();
    panel->autorelease();
    return panel;
}

bool CTaskPosPanel::initPanel() {
    init();
    // The panel's position is the strip's bottom left corner.
    m_strip = engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), kWidth, kHeight);
    addChild(m_strip);
    // All three start at the left margin; relayout spreads them out once they have text.
    m_earth = addLabel(m_strip, kMargin, engine::Vec2(0, 0.5f));
    m_city = addLabel(m_strip, kMargin, engine::Vec2(0, 0.5f));
    m_point = addLabel(m_strip, kMargin, engine::Vec2(0, 0.5f));
    return true;
}

void CTaskPosPanel::relayout() {
    // The texts follow one another on a line while they fit it at their size; a text that does not
    // fit starts the next line, and a text longer than a whole line is made smaller to fit it, so
    // nothing shrinks out of reading. The strip grows downwards, its top staying where it was.
    const float room = kWidth - 2 * kMargin;
    std::vector<std::vector<GUILabelFont*>> lines(1);
    float used = 0;
    for (GUILabelFont* label : {m_earth, m_city, m_point}) {
        label->setScale(1.f);
        if (label->getString().empty()) continue;
        const float w = label->getContentSize().width;
        if (!lines.back().empty() && used + kGap + w > room) {
            lines.emplace_back();
            used = 0;
        }
        used += (lines.back().empty() ? 0 : kGap) + w;
        lines.back().push_back(label);
    }
    m_lines = static_cast<int>(lines.size());
    m_strip->setContentSize(engine::Size(kWidth, kHeight * m_lines));
    m_strip->setPosition(kLeft, -kHeight * (m_lines - 1));
    for (int i = 0; i < m_lines; ++i) {
        const float y = kHeight * (m_lines - 1 - i) + kHeight / 2;
        float width = 0;
        for (GUILabelFont* label : lines[i]) width += label->getContentSize().width;
        width += kGap * std::max(0, static_cast<int>(lines[i].size()) - 1);
        const float scale = width > room && width > 0 ? room / width : 1.f;
        float x = kMargin;
        for (GUILabelFont* label : lines[i]) {
            label->setScale(scale);
            label->setPosition(x, y);
            x += (label->getContentSize().width + kGap) * scale;
        }
    }
    // Empty labels wait at the first line's start.
    for (GUILabelFont* label : {m_earth, m_city, m_point})
        if (label->getString().empty()) label->setPosition(kMargin, kHeight * (m_lines - 1) + kHeight / 2);
}

void CTaskPosPanel::setEarthPos(const std::string& text) {
    m_earth->updateData(text);
    relayout();
}
void CTaskPosPanel::setCityName(const std::string& text) {
    m_city->updateData(text);
    relayout();
}
void CTaskPosPanel::setPointName(const std::string& text) {
    m_point->updateData(text);
    relayout();
}
