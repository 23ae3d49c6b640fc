/*
 * Decides the fate of each touch when it begins. A touch inside a rectangle runs the begin
 * callback and is refused, which leaves it to the controls behind; one outside is claimed and its
 * moves and end come back here.
 */
#include "guilde/GUITouchFilter.h"

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "uicontroll/NodeCallback.h"

GUITouchFilter::GUITouchFilter() {
    init();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

GUITouchFilter::~GUITouchFilter() {
    // Cleared only when it still points here, since the pointer may have been emptied already or
    // belong to a newer gate.
    if (CSingleton<GUITouchFilter>::m_this == this) CSingleton<GUITouchFilter>::m_this = nullptr;
    // The delegate leaves the dispatcher by itself.
    uictl::replaceCallback(m_beginCall, nullptr);
    uictl::replaceCallback(m_moveCall, nullptr);
    uictl::replaceCallback(m_endCall, nullptr);
}

void GUITouchFilter::addTouchableRect(const engine::Vec2& centre, const engine::Size& size) {
    addTouchableRect(static_cast<int>(centre.x), static_cast<int>(centre.y), static_cast<int>(size.width),
                     static_cast<int>(size.height));
}

void GUITouchFilter::addTouchableRect(int x, int y, int w, int h) {
    // Integer halves: centre 100 with width 51 gives the origin 100 - 25 = 75, so the rectangle
    // spans 75 to 126.
    m_rects.emplace_back(static_cast<float>(x - w / 2), static_cast<float>(y - h / 2), static_cast<float>(w),
                         static_cast<float>(h));
}

void GUITouchFilter::setTouchBeginCall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_beginCall, callback);
}
void GUITouchFilter::setTouchMoveCall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_moveCall, callback);
}
void GUITouchFilter::setTouchEndCall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_endCall, callback);
}

bool GUITouchFilter::touchBegan(engine::Touch* touch) {
    if (!m_active) return false;
    const engine::Vec2 at = touch->getLocation();
    for (const engine::Rect& rect : m_rects) {
        // The first match ends the search, so overlapping rectangles run the callback once.
        if (rect.containsPoint(at)) {
            uictl::runCallback(m_beginCall, this, this);
            return false;
        }
    }
    return true;
}

void GUITouchFilter::touchMoved(engine::Touch*) { uictl::runCallback(m_moveCall, this, this); }

void GUITouchFilter::touchEnded(engine::Touch*) { uictl::runCallback(m_endCall, this, this); }
