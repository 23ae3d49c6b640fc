/*
 * Runs a touch from hit test to activation while leaving the chosen item in its selected look.
 * touchBegan picks and tracks an item, and finishTouch clears the other selections, makes the
 * tracked item current and activates it. Items are held as plain pointers to children, so the
 * removal methods clear those kept here before the base class lets the children go.
 */
#include "uicontroll/UIMenu.h"

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

using namespace engine;

UIMenu* UIMenu::create(bool swallow) {
    auto* menu = new UIMenu();
    menu->init();
    menu->m_swallow = swallow;
    menu->setSwallowsTouches(swallow);
    menu->setTouchPriority(kDefaultTouchPriority);
    menu->autorelease();
    return menu;
}

void UIMenu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), m_swallow);
    m_touchRegistered = true;
}

MenuItem* UIMenu::itemAt(Touch* touch) {
    const auto& children = getChildren();
    // Goes from the last child to the first, so of overlapping items the later one wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 local = item->convertTouchToNodeSpace(touch);
        auto hot = m_hotRects.find(item);
        if (hot != m_hotRects.end()) {
            if (hot->second.containsPoint(local)) return item;
            // A hot rectangle replaces the full size. With a hot width of 50 on an item 100 wide,
            // a touch at x 70 misses and the search goes on to items beneath.
            continue;
        }
        const Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool UIMenu::touchBegan(Touch* touch) {
    m_moved = false;
    if (!isVisible() || !isEnabled() || !hasVisibleAncestors()) return false;
    MenuItem* item = itemAt(touch);
    if (item == nullptr) return false;
    m_trackedItem = item;
    m_selectedItem = item;
    m_state = State::TRACKING_TOUCH;
    item->selected();
    // Raises the item above siblings at z-order 0.
    reorderChild(item, 1);
    return true;
}

void UIMenu::touchMoved(Touch* touch) {
    ENGINE_ASSERT(m_state == State::TRACKING_TOUCH, "[Menu touchMoved] -- invalid state");
    // The tracked item stays the one first touched, wherever the finger goes.
    m_moved = true;
}

// Where the finger was lifted does not matter: the item first touched is activated. If it was
// removed during the touch, selections are cleared and nothing is activated.
void UIMenu::finishTouch() {
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item != nullptr && item->isSelected()) item->unselected();
    }
    MenuItem* item = m_trackedItem;
    m_state = State::WAITING;
    if (item == nullptr) return;
    // The callback may remove the item or the whole menu, so both are held until it returns. The
    // current item is set beforehand and is already the new one inside the callback.
    retain();
    item->retain();
    item->selected();
    m_currentItem = item;
    item->activate();
    item->release();
    release();
}

void UIMenu::touchEnded(Touch* touch) { finishTouch(); }

void UIMenu::touchCancelled(Touch* touch) { finishTouch(); }

// Other items keep their selected look, so call unselectAll first if just one should show it. When
// several children share the tag, all are selected and the last becomes current.
MenuItem* UIMenu::selectItem(int tag) {
    MenuItem* last = nullptr;
    // Reordering changes the child list: collect first.
    std::vector<MenuItem*> matches;
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item != nullptr && item->getTag() == tag) matches.push_back(item);
    }
    for (MenuItem* item : matches) {
        item->selected();
        reorderChild(item, 1);
        m_currentItem = item;
        last = item;
    }
    return last;
}

// Only the look changes; the current item and the z-order stay.
void UIMenu::unselectAll() {
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item != nullptr && item->isSelected()) item->unselected();
    }
}

void UIMenu::addChildWithHotRect(MenuItem* item, const Rect& hotRect) {
    if (item == nullptr) return;
    addChild(item);
    m_hotRects[item] = hotRect;
}

void UIMenu::removeChild(Node* child, bool cleanup) {
    auto* item = dynamic_cast<MenuItem*>(child);
    if (item != nullptr) {
        // The map is keyed by address, so a stale entry could apply to a new item allocated at the
        // same place.
        m_hotRects.erase(item);
        if (item == m_trackedItem) m_trackedItem = nullptr;
        if (item == m_currentItem) m_currentItem = nullptr;
    }
    Menu::removeChild(child, cleanup);
}

void UIMenu::removeAllChildrenWithCleanup(bool cleanup) {
    m_hotRects.clear();
    m_trackedItem = nullptr;
    m_currentItem = nullptr;
    m_selectedItem = nullptr;
    Menu::removeAllChildrenWithCleanup(cleanup);
}

void UIMenu::onExit() {
    // Drops a touch in progress, while the current item survives leaving the stage.
    m_trackedItem = nullptr;
    m_state = State::WAITING;
    Menu::onExit();
}
