/*
 * Builds a row of page dots and marks the current one with a separate sprite drawn above them, so
 * changing the page moves that sprite and leaves the row as it is.
 */
#include "view/login/LevelPointShow.h"

#include <algorithm>

#include "Tools.h"
#include "engine/render/Sprite.h"

LevelPointShow* LevelPointShow::create(int count, int index) {
    auto* row = new LevelPointShow();
    if (!row->initWith(count, index)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool LevelPointShow::initWith(int count, int index) {
    if (!init()) return false;
    m_count = std::max(0, count);
    for (int k = 0; k < m_count; ++k) {
        engine::Sprite* dot = CTools::createSprite("pageDot_2.png");
        dot->setPosition(k * (dot->getContentSize().width + kDotGap), 0);
        addChild(dot);
        m_dots.push_back(dot);
    }
    m_current = CTools::createSprite("pageDot_1.png");
    addChild(m_current, 1);
    setShowIndex(index);
    return true;
}

void LevelPointShow::setShowIndex(int index) {
    m_index = static_cast<std::int16_t>(index);
    const float step =
        (m_dots.empty() ? m_current->getContentSize().width : m_dots.front()->getContentSize().width) +
        kDotGap;
    // With 6 dots, index 9 puts the mark on dot 5 while m_index keeps 9; an empty row leaves the
    // mark at x 0.
    const int shown = m_count > 0 ? std::clamp(index, 0, m_count - 1) : 0;
    m_current->setPosition(shown * step, 0);
}
