/*
 * Lines up three labels on a dark strip. Each setter changes one text and then calls relayout,
 * which places all three again, because a new width shifts the labels after it and may change the
 * common scale.
 */
#include "view/map/TaskPosPanel.h"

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
    // The texts follow one another; when they are longer than the strip they are made smaller to fit.
    float width = 0;
    int shown = 0;
    for (GUILabelFont* label : {m_earth, m_city, m_point}) {
        // An empty text takes neither width nor gap, so the others close up.
        if (label->getString().empty()) continue;
        width += label->getContentSize().width;
        ++shown;
    }
    // Three texts leave 330 - 16 - 28 = 286 for the letters, a single one 314.
    const float room = kWidth - 2 * kMargin - kGap * static_cast<float>(std::max(0, shown - 1));
    // Texts 400 wide in a room of 286 are scaled to 0.715; short texts are not enlarged. The gaps
    // keep their full size.
    const float scale = width > room && width > 0 ? room / width : 1.f;
    float x = kMargin;
    for (GUILabelFont* label : {m_earth, m_city, m_point}) {
        label->setScale(scale);
        label->setPositionX(x);
        if (!label->getString().empty()) x += label->getContentSize().width * scale + kGap;
    }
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
