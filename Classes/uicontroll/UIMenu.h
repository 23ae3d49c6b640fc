#pragma once
// A menu whose selection sticks, like a tab: the touched item keeps its selected look after it is
// activated. Items may have a hot rectangle (in their own coordinates) instead of their full size.

#include <map>

#include "engine/ui/Menu.h"

class UIMenu : public engine::Menu {
public:
    static UIMenu* create(bool swallow);

    // Selected look, raised to z-order 1, made current; nothing is activated. Returns the last
    // child with the tag (null: none).
    engine::MenuItem* selectItem(int tag);
    void unselectAll();
    void addChildWithHotRect(engine::MenuItem* item, const engine::Rect& hotRect);
    engine::MenuItem* getCurrentItem() const { return m_currentItem; }
    engine::MenuItem* getTrackedItem() const { return m_trackedItem; }
    bool isMoved() const { return m_moved; }
    bool isSwallow() const { return m_swallow; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;

protected:
    UIMenu() = default;
    engine::MenuItem* itemAt(engine::Touch* touch);
    void finishTouch();

    engine::MenuItem* m_trackedItem = nullptr;  // one of the children
    bool m_moved = false;
    engine::MenuItem* m_currentItem = nullptr;  // one of the children
    bool m_swallow = true;
    std::map<engine::MenuItem*, engine::Rect> m_hotRects;
};
