#pragma once
// The tutorial's touch gate: ahead of every game control, it lets through only the touches that begin
// inside one of its rectangles and swallows the rest (their moves and ends go to its own callbacks).
// Inactive, it claims nothing.

#include <vector>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "uicontroll/TouchPriority.h"

class GUITouchFilter : public engine::Node, public engine::TouchDelegate, public CSingleton<GUITouchFilter> {
public:
    static constexpr int kTouchPriority = touchprio::kGuideGate;

    GUITouchFilter();
    ~GUITouchFilter() override;

    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // A rectangle given by its centre and size.
    void addTouchableRect(const engine::Vec2& centre, const engine::Size& size);
    // Centre (x, y) and size w by h; stored with the origin (x - w / 2, y - h / 2), halves toward zero.
    void addTouchableRect(int x, int y, int w, int h);
    void clearTouchableRect() { m_rects.clear(); }
    const std::vector<engine::Rect>& getTouchableRects() const { return m_rects; }

    // Each is retained until replaced; all are called with the gate as their node.
    void setTouchBeginCall(engine::CallFuncN* callback);
    void setTouchMoveCall(engine::CallFuncN* callback);
    void setTouchEndCall(engine::CallFuncN* callback);
    engine::CallFuncN* getTouchBeginCall() const { return m_beginCall; }
    engine::CallFuncN* getTouchMoveCall() const { return m_moveCall; }
    engine::CallFuncN* getTouchEndCall() const { return m_endCall; }

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

private:
    bool m_active = true;
    std::vector<engine::Rect> m_rects;
    engine::CallFuncN* m_beginCall = nullptr;
    engine::CallFuncN* m_moveCall = nullptr;
    engine::CallFuncN* m_endCall = nullptr;
};
