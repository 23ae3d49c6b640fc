/*
 * Lays pictures side by side on one child node and slides that node behind the window, so a
 * falling x means the view travels right. Building the strip also fixes its content size, which
 * the percentage moves and the end test measure against the window. The distance, time and
 * percentage variants all end in move, whose sequence reports through the stored callback once the
 * slide is over.
 */
#include "view/fight/MapControl.h"

#include <algorithm>

#include "Tools.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "uicontroll/NodeCallback.h"

namespace {
engine::Size winSize() { return engine::Director::getInstance()->getWinSize(); }
}  // namespace

CMapControl* CMapControl::create() {
    auto* map = new CMapControl();
    map->init();
    map->autorelease();
    return map;
}

CMapControl::~CMapControl() { uictl::replaceCallback(m_moveEnd, nullptr); }

bool CMapControl::init() {
    m_map = engine::Node::create();
    m_map->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_map->setPosition(0, winSize().height / 2);
    addChild(m_map);
    return true;
}

void CMapControl::setMapImage(const std::string& loop, int count, const std::string& end) {
    // A slide still running would go on shifting the strip after its position has been reset, so
    // it is stopped first.
    m_map->stopAllActions();
    m_map->setPosition(0, winSize().height / 2);
    m_map->removeAllChildren();
    // A count of 3 lays loop, loop, end; a count of 1 lays the end picture alone.
    m_count = std::clamp(count, 1, kMaxLoopPictures + 1);
    float x = 0, height = 0;
    for (int i = 0; i < m_count; ++i) {
        const bool last = i == m_count - 1;
        engine::Sprite* picture = fightfx::sprite(last ? end : loop, last ? kEndFallback : kLoopFallback);
        if (picture == nullptr) continue;
        picture->setAnchorPoint(engine::Vec2(0, 0));
        picture->setPosition(x, 0);
        m_map->addChild(picture);
        x += picture->getContentSize().width;
        if (last) height = picture->getContentSize().height;
    }
    m_map->setContentSize(engine::Size(x, height));
    m_moves = 0;
}

void CMapControl::move(const engine::Vec2& by, float seconds) {
    ++m_moves;
    m_map->runAction(
        engine::Sequence::create(engine::MoveBy::create(std::max(0.f, seconds), by),
                                 engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapControl::onMoveEnd))));
}

void CMapControl::onMoveEnd(engine::Node*) { uictl::runCallback(m_moveEnd, this, this); }

// At speed 100, a distance of 300 takes 3 seconds. A negative distance shifts the strip right, but
// its negative duration is raised to 0 in move.
void CMapControl::moveHorizontalByDistance(int d) {
    move(engine::Vec2(-static_cast<float>(d), 0), d / m_speed);
}
void CMapControl::moveVerticalByDistance(int d) {
    move(engine::Vec2(0, -static_cast<float>(d)), d / m_speed);
}
void CMapControl::moveHorizontalByTime(float t) { move(engine::Vec2(-(t * m_speed), 0), t); }
void CMapControl::moveVerticalByTime(float t) { move(engine::Vec2(0, -(t * m_speed)), t); }

// Takes a share of the hidden width, relative to the current position: a strip of 2000 in a window
// of 800 moves 600 points for 50 percent.
void CMapControl::moveHorizontalByPercentage(float p) {
    const float d = (m_map->getContentSize().width - winSize().width) * p / 100.f;
    moveHorizontalByDistance(static_cast<int>(d));
}

void CMapControl::moveVerticalByByPercentage(float p) {
    const float d = (m_map->getContentSize().height - winSize().height) * p / 100.f;
    moveVerticalByDistance(static_cast<int>(d));
}

void CMapControl::setMoveEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_moveEnd, callback);
}

// True once the strip's right edge reaches the window's: width 2000 and window 800 give x <=
// -1200. A strip narrower than the window counts as ended already at x 0.
bool CMapControl::getIsMapEnd() const {
    return m_map->getPositionX() <= -(m_map->getContentSize().width - winSize().width);
}
