/*
 * Turns touches into a value between a minimum and a maximum and shows it with three child
 * sprites. Touches and the limit setters go through setValue, which clamps the value, lays out the
 * sprites and then sends VALUE_CHANGED. needsLayout maps the value to a position and valueForTouch
 * maps a position back to a value, so both must use the same track geometry. m_activeTouch holds
 * the id of the finger being followed, or -1 for none.
 */
#include "engine/ui/ControlSlider.h"

#include <algorithm>

#include "engine/input/Touch.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

namespace {
// A loaded sprite frame wins over a file of the same name.
Sprite* picture(const std::string& name) {
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}
}  // namespace

ControlSlider* ControlSlider::create(const std::string& trackFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
    Sprite* track = picture(trackFile);
    Sprite* progress = picture(progressFile);
    Sprite* thumb = picture(thumbFile);
    if (!track || !progress || !thumb) return nullptr;
    return create(track, progress, thumb);
}

ControlSlider* ControlSlider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!track || !progress || !thumb) return nullptr;
    ControlSlider* s = new ControlSlider();
    s->initWithSprites(track, progress, thumb);
    s->autorelease();
    return s;
}

bool ControlSlider::initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb) {
    Control::init();
    m_touchPriority = kDefaultTouchPriority;
    m_track = track;
    m_progress = progress;
    m_thumb = thumb;
    // Kept before the first layout narrows the progress picture; every later cut is measured from
    // this full rectangle.
    m_progressFullRect = progress->getTextureRect();
    const Size ts = track->getContentSize();
    const Size th = thumb->getContentSize();
    // Tall enough for the larger picture: a 200x10 track with a 30x30 thumb gives a 200x30 slider.
    setContentSize(Size(ts.width, std::max(ts.height, th.height)));
    track->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Anchored at its left edge, so a change of width moves only the right end.
    progress->setAnchorPoint(Vec2(0, 0.5f));
    thumb->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(track, 0);
    addChild(progress, 1);
    addChild(thumb, 2);
    m_min = 0;
    m_max = 1;
    m_value = 0;
    needsLayout();
    return true;
}

// Pushes the maximum up when needed, because std::clamp in setValue requires m_min <= m_max. With
// a range of 0 to 1, a new minimum of 5 makes the range 5 to 5 and the value 5. VALUE_CHANGED is
// sent even if the value stays the same.
void ControlSlider::setMinimumValue(float v) {
    m_min = v;
    if (m_max < m_min) m_max = m_min;
    setValue(m_value);
}

void ControlSlider::setMaximumValue(float v) {
    m_max = v;
    if (m_min > m_max) m_min = m_max;
    setValue(m_value);
}

void ControlSlider::setValue(float v) {
    m_value = std::clamp(v, m_min, m_max);
    // Laid out before the event goes out, so handlers find the thumb already at the new value.
    needsLayout();
    sendActionsForControlEvents(VALUE_CHANGED);
}

void ControlSlider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    for (Sprite* s : {m_track, m_progress, m_thumb})
        if (s) s->setOpacity(enabled ? 255 : 128);
}

void ControlSlider::needsLayout() {
    if (!m_track || !m_progress || !m_thumb) return;
    const Size size = getContentSize();
    // An empty range would divide by zero, so it counts as 0 and puts the thumb at the left end.
    const float fraction = m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.f;
    m_track->setPosition(Vec2(size.width / 2, size.height / 2));
    const float left = size.width / 2 - m_track->getContentSize().width / 2;
    m_progress->setPosition(Vec2(left, size.height / 2));
    Rect r = m_progressFullRect;
    r.size.width = m_progressFullRect.size.width * fraction;
    m_progress->setTextureRect(r, m_progress->isTextureRectRotated(), r.size);
    // At the minimum the cut has no width, so the sprite is hidden instead of drawn empty.
    m_progress->setVisible(r.size.width > 0);
    m_thumb->setPosition(Vec2(left + m_track->getContentSize().width * fraction, size.height / 2));
    m_thumb->setColor(m_highlighted ? Color3B(166, 166, 166) : Color3B::white());
}

bool ControlSlider::isTouchInside(Touch* touch) const {
    // The thumb sticks out at both ends; it counts as part of the slider.
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const float half = m_thumb ? m_thumb->getContentSize().width / 2 : 0;
    // With a width of 200 and a thumb 30 wide, x from -15 to 215 is accepted.
    return Rect(-half, 0, m_contentSize.width + 2 * half, m_contentSize.height).containsPoint(p);
}

// The inverse of needsLayout. Positions beyond the track are clamped to its ends, so a finger
// dragged past the right end gives m_max.
float ControlSlider::valueForTouch(Touch* touch) const {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const float w = m_track ? m_track->getContentSize().width : m_contentSize.width;
    const float left = m_contentSize.width / 2 - w / 2;
    const float fraction = w > 0 ? std::clamp((p.x - left) / w, 0.f, 1.f) : 0.f;
    return m_min + fraction * (m_max - m_min);
}

bool ControlSlider::touchBegan(Touch* touch) {
    if (m_activeTouch >= 0 || !m_enabled || !m_visible || !hasVisibleParents() || !isTouchInside(touch))
        return false;
    m_activeTouch = touch->getId();
    setHighlighted(true);
    sendActionsForControlEvents(TOUCH_DOWN);
    // The thumb jumps to the finger at once, so a tap sends TOUCH_DOWN and then VALUE_CHANGED.
    setValue(valueForTouch(touch));
    return true;
}

void ControlSlider::touchMoved(Touch* touch) {
    if (touch->getId() != m_activeTouch || !m_enabled) return;
    setValue(valueForTouch(touch));
}

// A slider disabled during the drag keeps its value but still ends the touch and sends the
// touch-up event.
void ControlSlider::touchEnded(Touch* touch) {
    if (touch->getId() != m_activeTouch) return;
    m_activeTouch = -1;
    setHighlighted(false);
    if (m_enabled) setValue(valueForTouch(touch));
    sendActionsForControlEvents(isTouchInside(touch) ? TOUCH_UP_INSIDE : TOUCH_UP_OUTSIDE);
}

// The value reached so far stays; it does not return to the one before the touch.
void ControlSlider::touchCancelled(Touch* touch) {
    if (touch->getId() != m_activeTouch) return;
    m_activeTouch = -1;
    setHighlighted(false);
    sendActionsForControlEvents(TOUCH_CANCEL);
}

void ControlSlider::onExit() {
    m_activeTouch = -1;
    m_highlighted = false;
    Control::onExit();
}

}  // namespace engine
