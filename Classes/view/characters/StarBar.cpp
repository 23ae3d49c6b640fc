/*
 * Shows star counts by cropping two strip pictures, so that n stars are the first n cells of a
 * strip. Both are anchored at their left edge, which keeps the first star in place as the count
 * changes. initBar has to run before the setters, because it records the uncut rectangles and the
 * capacity they rely on.
 */
#include "view/characters/StarBar.h"

#include <algorithm>

#include "Tools.h"
#include "engine/render/Sprite.h"

CStarBar* CStarBar::create() {
    auto* bar = new CStarBar();
    bar->initBar();
    bar->autorelease();
    return bar;
}

bool CStarBar::initBar() {
    setScale(kScale);
    m_background = CTools::createSprite("ui/loading/starBg.png");
    m_background->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(m_background, 0);
    m_progress = CTools::createSprite("ui/loading/starProg.png");
    m_progress->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(m_progress, 1);
    m_backgroundRect = m_background->getTextureRect();
    m_progressRect = m_progress->getTextureRect();
    // The shorter strip sets the limit, and a partial cell is dropped: widths of 204 and 180 give
    // 180 / 34 = 5.29, so 5 stars.
    const float width = std::min(m_backgroundRect.size.width, m_progressRect.size.width);
    m_capacity = static_cast<short>(std::max(0.f, width / kStarWidth));
    m_maxStar = m_capacity;
    m_curStar = m_capacity;
    return true;
}

short CStarBar::clamp(short count) const { return std::clamp<short>(count, 0, m_capacity); }

void CStarBar::cut(engine::Sprite* sprite, const engine::Rect& full, short count) {
    sprite->setTextureRect(engine::Rect(full.origin.x, full.origin.y, kStarWidth * count, kStarHeight));
}

void CStarBar::setMaxStar(short count) {
    m_maxStar = clamp(count);
    cut(m_background, m_backgroundRect, m_maxStar);
}

void CStarBar::setCurStar(short count) {
    m_curStar = clamp(count);
    cut(m_progress, m_progressRect, m_curStar);
}
