/*
 * A push button that holds one background and one title per state, all as children, and shows the
 * pair for the current state. Every setter ends in needsLayout, which recomputes the size, centres
 * the children and switches their visibility. Touches drive the highlight, which may also zoom the
 * button, and are turned into control events. One touch is followed at a time, by its id in
 * m_activeTouch, from touchBegan until it ends, is cancelled or the button leaves the scene.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"

namespace engine {

ControlButton* ControlButton::create() { return create(nullptr, Scale9Sprite::create()); }

ControlButton* ControlButton::create(Scale9Sprite* background) { return create(nullptr, background); }

ControlButton* ControlButton::create(Node* title, Scale9Sprite* background) {
    ControlButton* b = new ControlButton();
    b->initWithTitleAndBackground(title, background);
    b->autorelease();
    return b;
}

ControlButton::~ControlButton() = default;

// Either argument may be null. Holding m_layingOut makes the two setters skip their layout, so it
// runs once, with both parts in place.
bool ControlButton::initWithTitleAndBackground(Node* title, Scale9Sprite* background) {
    Control::init();
    m_touchPriority = kDefaultTouchPriority;
    m_adjustBackground = true;
    m_layingOut = true;
    if (background) setBackgroundSpriteForState(background, State::NORMAL);
    if (title) setTitleLabelForState(title, State::NORMAL);
    m_layingOut = false;
    needsLayout();
    return true;
}

// Replaces the state's sprite, or just removes it when given null. Setting the same sprite again
// returns early, before it could be removed from the button.
void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state) {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) {
        if (it->second == sprite) return;
        removeChild(it->second, true);
        m_backgrounds.erase(it);
    }
    if (sprite) {
        if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
        addChild(sprite, 0);
        m_backgrounds[state] = sprite;
        // With a fixed size a new sprite must adopt it here, because needsLayout resizes
        // backgrounds only when they adjust to the title.
        if (!m_adjustBackground && m_preferredSize.width > 0 && m_preferredSize.height > 0)
            sprite->setPreferredSize(m_preferredSize);
    }
    needsLayout();
}

// States without their own sprite borrow the NORMAL one; the result is null only if that is absent
// too.
Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) return it->second;
    it = m_backgrounds.find(State::NORMAL);
    return it == m_backgrounds.end() ? nullptr : it->second;
}

Scale9Sprite* ControlButton::getBackgroundSprite() const { return getBackgroundSpriteForState(getState()); }

void ControlButton::setTitleLabelForState(Node* title, State state) {
    auto it = m_titles.find(state);
    if (it != m_titles.end()) {
        if (it->second == title) return;
        removeChild(it->second, true);
        m_titles.erase(it);
    }
    if (title) {
        if (title->getParent()) title->removeFromParentAndCleanup(false);
        // Titles use z-order 1 and backgrounds 0, so a background set later still lies below the
        // title.
        addChild(title, 1);
        m_titles[state] = title;
    }
    needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state) const {
    auto it = m_titles.find(state);
    if (it != m_titles.end()) return it->second;
    it = m_titles.find(State::NORMAL);
    return it == m_titles.end() ? nullptr : it->second;
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    m_adjustBackground = adjust;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    m_marginH = horizontal;
    m_marginV = vertical;
    needsLayout();
}

// A fixed size ends the fitting to the title until setAdjustBackgroundImage(true) turns it on
// again.
void ControlButton::setPreferredSize(const Size& size) {
    m_adjustBackground = false;
    m_preferredSize = size;
    for (auto& kv : m_backgrounds) kv.second->setPreferredSize(size);
    needsLayout();
}

// The flag stops nested calls while children are being resized. An adjusting button takes the
// scaled title plus margins: a title of 80 x 20 with margins 24 and 12 gives 128 x 44. Otherwise
// the background's preferred size is used.
void ControlButton::needsLayout() {
    if (m_layingOut) return;
    m_layingOut = true;
    Node* title = getTitleLabelForState(getState());
    Scale9Sprite* bg = getBackgroundSprite();
    Size titleSize = title ? title->getContentSize() : Size();
    if (title) titleSize = Size(titleSize.width * title->getScaleX(), titleSize.height * title->getScaleY());
    Size size;
    if (m_adjustBackground && title) {
        size = Size(titleSize.width + 2 * m_marginH, titleSize.height + 2 * m_marginV);
        // Hidden backgrounds are resized too, so they already fit when their state comes up.
        for (auto& kv : m_backgrounds) kv.second->setPreferredSize(size);
    } else if (bg) {
        size = bg->getPreferredSize();
    }
    // The button is never smaller than its title, even with a fixed size or no background.
    size.width = std::max(size.width, titleSize.width);
    size.height = std::max(size.height, titleSize.height);
    Layer::setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    for (auto& kv : m_backgrounds) {
        kv.second->setPosition(centre);
        kv.second->setVisible(kv.second == bg);
    }
    for (auto& kv : m_titles) {
        kv.second->setPosition(centre);
        kv.second->setVisible(kv.second == title);
    }
    m_layingOut = false;
}

// An unchanged value skips the zoom, since zooming twice would scale by 1.21 and save the enlarged
// scale as the one to restore.
void ControlButton::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) {
        Control::setHighlighted(highlighted);
        return;
    }
    if (m_zoomOnTouchDown) {
        if (highlighted) {
            m_scaleBeforeZoom = getScaleX();
            setScale(m_scaleBeforeZoom * 1.1f);
        } else {
            setScale(m_scaleBeforeZoom);
        }
    }
    Control::setHighlighted(highlighted);
}

void ControlButton::setEnabled(bool enabled) {
    // Done before the state changes, so that disabling a pressed button also undoes its zoom.
    if (!enabled && m_highlighted) setHighlighted(false);
    Control::setEnabled(enabled);
}

// A second finger is refused while one is followed. The fields and the highlight are set before
// the event goes out, so handlers see the pressed state.
bool ControlButton::touchBegan(Touch* touch) {
    if (m_activeTouch >= 0 || !isTouchInside(touch) || !m_enabled || !m_visible || !hasVisibleParents())
        return false;
    m_activeTouch = touch->getId();
    m_pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(TOUCH_DOWN);
    return true;
}

void ControlButton::touchMoved(Touch* touch) {
    if (touch->getId() != m_activeTouch) return;
    // A button disabled or selected during the press loses its highlight and sends no more drag
    // events, but still follows the touch to its end.
    if (!m_enabled || !m_pushed || m_selected) {
        if (m_highlighted) setHighlighted(false);
        return;
    }
    // The highlight records whether the touch was inside before, so comparing it with the new
    // position tells entering and leaving from moving on. Sliding off sends DRAG_EXIT once, then
    // DRAG_OUTSIDE for further moves.
    const bool inside = isTouchInside(touch);
    if (inside && !m_highlighted) {
        setHighlighted(true);
        sendActionsForControlEvents(DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(DRAG_INSIDE);
    } else if (m_highlighted) {
        setHighlighted(false);
        sendActionsForControlEvents(DRAG_EXIT);
    } else {
        sendActionsForControlEvents(DRAG_OUTSIDE);
    }
}

// The touch is forgotten and the highlight removed first, so the inside test uses the unzoomed
// size. Sending comes last because a handler may drop the button. One disabled or hidden during
// the press reports TOUCH_UP_OUTSIDE even if the finger is still on it.
void ControlButton::touchEnded(Touch* touch) {
    if (touch->getId() != m_activeTouch) return;
    m_activeTouch = -1;
    m_pushed = false;
    setHighlighted(false);
    if (isTouchInside(touch) && m_enabled && m_visible && hasVisibleParents())
        sendActionsForControlEvents(TOUCH_UP_INSIDE);
    else
        sendActionsForControlEvents(TOUCH_UP_OUTSIDE);
}

void ControlButton::touchCancelled(Touch* touch) {
    if (touch->getId() != m_activeTouch) return;
    m_activeTouch = -1;
    m_pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(TOUCH_CANCEL);
}

// Leaving the scene ends the press without an event. If the id stayed set, touchBegan would refuse
// touches after the button is added again.
void ControlButton::onExit() {
    m_activeTouch = -1;
    m_pushed = false;
    if (m_highlighted) setHighlighted(false);
    Control::onExit();
}

std::string ControlButton::getDescription() const {
    // Uses the NORMAL background whatever the current state, so the description doesn't change
    // during a press.
    const Scale9Sprite* bg = getBackgroundSpriteForState(State::NORMAL);
    return "ControlButton" +
           (bg && !bg->getPictureName().empty() ? " " + bg->getPictureName() : std::string());
}

}  // namespace engine
