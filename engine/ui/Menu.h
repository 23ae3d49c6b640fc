#pragma once
// A layer of menu items. A touch that begins on an enabled, visible item selects it; moving
// over another item selects that one instead; lifting the finger activates the selected item.
// One touch at a time (targeted delegate, swallowing, priority -128 by default).

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // Items placed in a column or a row centred on the menu's origin, `padding` points apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);

    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    State getState() const { return m_state; }
    MenuItem* getSelectedItem() const { return m_selectedItem; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    Menu() = default;
    // The topmost enabled, visible item under the touch (children from last to first).
    virtual MenuItem* itemForTouch(Touch* touch);
    bool hasVisibleAncestors() const;

    State m_state = State::WAITING;
    MenuItem* m_selectedItem = nullptr;  // one of the children
    bool m_enabled = true;
};

}  // namespace engine
