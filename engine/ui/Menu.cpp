/*
 * Builds a window-sized layer of items, lays them out in a column or row and tracks one finger
 * over them. touchBegan moves the state from WAITING to TRACKING_TOUCH, touchMoved changes the
 * selection, and touchEnded or touchCancelled returns to WAITING. itemForTouch decides which item
 * is hit, while m_selectedItem remembers the one to unselect or activate. Leaving the scene or
 * removing children also updates this shared state, since the pointer refers to a child.
 */
#include "engine/ui/Menu.h"

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray(item ? std::vector<MenuItem*>{item} : std::vector<MenuItem*>{});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = new Menu();
    m->initWithArray(items);
    m->autorelease();
    return m;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    m_touchEnabled = true;
    m_touchMode = TouchMode::OneByOne;
    m_touchPriority = kDefaultTouchPriority;
    m_swallowsTouches = true;
    m_enabled = true;
    const Size win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(Vec2(win.width / 2, win.height / 2));
    // Rising z-orders keep the array order, so later items lie above earlier ones; itemForTouch
    // relies on this by searching backwards. Null entries are skipped and use up no z-order.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    m_selectedItem = nullptr;
    m_state = State::WAITING;
    m_cascadeColor = true;
    m_cascadeOpacity = true;
    return true;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds a padding for every child, one more than
    // there are gaps. Two items 40 high with padding 5 give 85, so y starts at 42.5 and the
    // centres land at 22.5 and -22.5.
    float height = -padding;
    for (Node* c : m_children) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : m_children) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

// Works like the column, but from left to right. Widths of 100 and 50 with padding 10 total 160: x
// starts at -80 and the centres land at -30 and 55.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* c : m_children) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : m_children) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                       m_swallowsTouches);
    m_touchRegistered = true;
}

bool Menu::hasVisibleAncestors() const {
    // Starts at the parent; touchBegan checks the menu's own visibility separately.
    for (const Node* p = m_parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const Vec2 world = touch->getLocation();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        MenuItem* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Tested in the item's own space, so its scale and rotation are taken into account.
        const Vec2 local = item->convertToNodeSpace(world);
        const Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // The state check turns away a second finger while the first is being tracked.
    if (m_state != State::WAITING || !m_visible || !m_enabled || !hasVisibleAncestors()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_selectedItem = item;
    m_state = State::TRACKING_TOUCH;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    ENGINE_ASSERT(m_state == State::TRACKING_TOUCH, "[Menu touchMoved] -- invalid state");
    if (m_state != State::TRACKING_TOUCH) return;
    MenuItem* item = itemForTouch(touch);
    // Moving within the same item, or over empty space with nothing selected, must not repeat the
    // selection calls.
    if (item == m_selectedItem) return;
    if (m_selectedItem) m_selectedItem->unselected();
    // Null when the finger has left the items; lifting it there activates nothing, and sliding
    // back selects again.
    m_selectedItem = item;
    if (m_selectedItem) m_selectedItem->selected();
}

void Menu::touchEnded(Touch* touch) {
    ENGINE_ASSERT(m_state == State::TRACKING_TOUCH, "[Menu touchEnded] -- invalid state");
    // Reset before the handler runs, so the menu is ready for a new touch whatever the handler
    // does.
    m_state = State::WAITING;
    MenuItem* item = m_selectedItem;
    if (item) {
        // The handler may tear the menu down: keep both alive through the call.
        retain();
        item->retain();
        item->unselected();
        item->activate();
        item->release();
        // Comes last, since this may drop the final reference to the menu.
        release();
    }
}

void Menu::touchCancelled(Touch* touch) {
    ENGINE_ASSERT(m_state == State::TRACKING_TOUCH, "[Menu touchCancelled] -- invalid state");
    if (m_selectedItem) m_selectedItem->unselected();
    m_state = State::WAITING;
}

// Ends a touch in progress without activating, so the item does not still look pressed when the
// menu is shown again.
void Menu::onExit() {
    if (m_state == State::TRACKING_TOUCH) {
        if (m_selectedItem) {
            m_selectedItem->unselected();
            m_selectedItem = nullptr;
        }
        m_state = State::WAITING;
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Forgotten before the child goes, or a later touch event would call unselected() on a node
    // that may be gone.
    if (child == m_selectedItem) m_selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

}  // namespace engine

namespace engine {

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    m_selectedItem = nullptr;
    m_state = State::WAITING;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

}  // namespace engine
