/*
 * Turns raw touches on a picture into a touch-down report and a click report. On the stage the
 * dispatcher feeds it touches: a press inside the touch area sets m_pressed, a long step or
 * leaving the release area spoils the click, and lifting the finger reports a click that survived.
 * Both reports go through report(), which hands over the callback target or the sprite itself.
 * Grey mode is kept in flags so that it can be applied again after the picture is initialised
 * anew.
 */
#include "uicontroll/TouchableSprite.h"

#include "Tools.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/UIPictures.h"

using namespace engine;

namespace {
TouchDispatcher* dispatcher() { return Director::getInstance()->getTouchDispatcher(); }
}  // namespace

TouchableSprite::TouchableSprite() = default;

TouchableSprite::~TouchableSprite() {
    if (dispatcher() != nullptr) dispatcher()->removeDelegate(this);
    uictl::replaceCallback(m_touchEndCallback, nullptr);
    uictl::replaceCallback(m_touchBeginCallback, nullptr);
    if (m_normalFrame != nullptr) m_normalFrame->release();
    if (m_pressedFrame != nullptr) m_pressedFrame->release();
    if (m_callbackTarget != nullptr) m_callbackTarget->release();
}

TouchableSprite* TouchableSprite::create() {
    auto* sprite = new TouchableSprite();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

TouchableSprite* TouchableSprite::create(const std::string& name) {
    auto* sprite = new TouchableSprite();
    SpriteFrame* frame = CTools::getSpriteFrame(name, uictl::kFallbackPicture);
    // Without a frame the sprite is still initialised, so callers get an object and not null. This
    // form sets no m_normalFrame, so a release leaves the picture alone until setNormalSprite
    // gives one.
    if (frame == nullptr || !sprite->initWithSpriteFrame(frame)) sprite->init();
    sprite->m_normalName = name;
    sprite->autorelease();
    return sprite;
}

TouchableSprite* TouchableSprite::create(const std::string& normalName, const std::string& pressedName) {
    auto* sprite = new TouchableSprite();
    SpriteFrame* normal = CTools::getSpriteFrame(normalName, uictl::kFallbackPicture);
    SpriteFrame* pressed = CTools::getSpriteFrame(pressedName, uictl::kFallbackPicture);
    if (normal == nullptr || !sprite->initWithSpriteFrame(normal)) sprite->init();
    sprite->setFrames(normal, pressed);
    sprite->m_normalName = normalName;
    sprite->autorelease();
    return sprite;
}

TouchableSprite* TouchableSprite::createWithSpriteFrameName(const std::string& name) { return create(name); }

void TouchableSprite::setFrames(SpriteFrame* normal, SpriteFrame* pressed) {
    // Retain comes before release because a held frame may come in again: setNormalSprite passes
    // m_pressedFrame back, and with one owner its count goes 1, 2, 1 instead of reaching 0.
    if (normal != nullptr) normal->retain();
    if (pressed != nullptr) pressed->retain();
    if (m_normalFrame != nullptr) m_normalFrame->release();
    if (m_pressedFrame != nullptr) m_pressedFrame->release();
    m_normalFrame = normal;
    m_pressedFrame = pressed;
}

void TouchableSprite::setTouchEndCallback(CallFuncN* callback) {
    uictl::replaceCallback(m_touchEndCallback, callback);
}

void TouchableSprite::setTouchBeginCallBack(CallFuncN* callback) {
    uictl::replaceCallback(m_touchBeginCallback, callback);
}

void TouchableSprite::setCallbackTarget(Node* target) {
    if (target == m_callbackTarget) return;
    if (target != nullptr) target->retain();
    if (m_callbackTarget != nullptr) m_callbackTarget->release();
    m_callbackTarget = target;
}

void TouchableSprite::setEnabled(bool enabled) { m_disabled = !enabled; }

void TouchableSprite::setVisible(bool visible) {
    // Showing also undoes an earlier setEnabled(false); for a visible but disabled sprite, disable
    // it after showing it.
    setEnabled(visible);
    Sprite::setVisible(visible);
}

void TouchableSprite::setTouchable(bool touchable) {
    if (touchable == m_touchable) return;
    m_touchable = touchable;
    // Off the stage only the flag changes; onEnter registers later and acceptsTouches checks the
    // flag.
    if (!isRunning() || dispatcher() == nullptr) return;
    if (touchable)
        dispatcher()->addStandardDelegate(this, m_touchPriority);
    else
        dispatcher()->removeDelegate(this);
}

void TouchableSprite::setNormalSprite(SpriteFrame* frame) {
    if (frame == nullptr) return;
    setDisplayFrame(frame);
    setFrames(frame, m_pressedFrame);
}

void TouchableSprite::setNormalSprite(const std::string& name) {
    setNormalSprite(CTools::getSpriteFrame(name, uictl::kFallbackPicture));
}

void TouchableSprite::setEnableGray(bool grey, bool children) {
    m_greyMode = grey;
    m_greyChildren = children;
    // Children first get their plain look back; the sprite's own re-initialisation then greys them
    // again when the children flag is set.
    for (Node* child : getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite == nullptr) continue;
        auto* touchable = dynamic_cast<TouchableSprite*>(sprite);
        // A touchable child goes back to its own grey flag, a plain sprite to colour. applyGrey
        // greys children without changing their flags, so their own state survives.
        sprite->setGreyMode(touchable != nullptr && touchable->m_greyMode);
    }
    applyGrey();
}

void TouchableSprite::applyGrey() {
    setGreyMode(m_greyMode);
    if (!(m_greyMode && m_greyChildren)) return;
    for (Node* child : getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setGreyMode(true);
    }
}

bool TouchableSprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    const bool ok = Sprite::initWithTexture(texture, rect, rotated);
    applyGrey();
    return ok;
}

bool TouchableSprite::parentVisible() const {
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

void TouchableSprite::onEnter() {
    Sprite::onEnter();
    // Registered whatever the touchable flag says; setTouchable(false) takes it out again.
    if (dispatcher() != nullptr) dispatcher()->addStandardDelegate(this, m_touchPriority);
}

void TouchableSprite::onExit() {
    if (dispatcher() != nullptr) dispatcher()->removeDelegate(this);
    Sprite::onExit();
}

bool TouchableSprite::acceptsTouches() const {
    return isVisible() && !m_disabled && m_touchable && parentVisible();
}

bool TouchableSprite::hitPress(Touch* touch) const {
    const Vec2 p = convertTouchToNodeSpace(touch);
    const Size& s = getContentSize();
    const Rect& m = m_touchMargin;
    // A 100 x 50 sprite with margins left 10, bottom 10, right 20, top 20 gives width 130 and
    // height 80, so x runs from -10 to 120 and y from -10 to 70.
    return Rect(-m.origin.x, -m.origin.y, s.width + m.origin.x + m.size.width,
                s.height + m.origin.y + m.size.height)
        .containsPoint(p);
}

bool TouchableSprite::hitRelease(Touch* touch) const {
    // Only half of the left and bottom margins count when the finger lifts.
    const Vec2 p = convertTouchToNodeSpace(touch);
    const Size& s = getContentSize();
    // With a left margin of 10 a press at x = -8 counts, but a release there misses, since this
    // area starts at -5. The sizes below add the halved margins, which keeps the right and top
    // edges where hitPress has them.
    const float left = m_touchMargin.origin.x / 2, bottom = m_touchMargin.origin.y / 2;
    return Rect(-left, -bottom, s.width + left + m_touchMargin.size.width,
                s.height + bottom + m_touchMargin.size.height)
        .containsPoint(p);
}

void TouchableSprite::report(CallFuncN* callback) {
    uictl::runCallback(callback, m_callbackTarget != nullptr ? m_callbackTarget : this, this);
}

void TouchableSprite::touchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty() || !acceptsTouches()) return;
    Touch* touch = touches.front();
    m_moved = false;
    if (!hitPress(touch)) return;
    m_pressed = true;
    if (m_pressedFrame != nullptr) setDisplayFrame(m_pressedFrame);
    // The callback may remove the sprite, and report() holds it only for the call itself; this
    // hold covers the setScale that follows.
    retain();
    report(m_touchBeginCallback);
    if (m_scaleOnPress) setScale(1.2f);
    release();
}

void TouchableSprite::touchesMoved(const std::vector<Touch*>& touches) {
    if (touches.empty() || !acceptsTouches()) return;
    Touch* touch = touches.front();
    // Measured per step, not from the touch-down point: a step of (8, 0) gives 64 and ends the
    // click, (7, 3) gives 58 and does not.
    if (touch->getLocation().distanceSquared(touch->getPreviousLocation()) > kMoveThresholdSquared)
        m_moved = true;
    // Sliding back onto the sprite does not revive the press.
    if (m_pressed && !hitRelease(touch)) m_pressed = false;
}

void TouchableSprite::touchesEnded(const std::vector<Touch*>& touches) {
    if (touches.empty() || !acceptsTouches()) return;
    Touch* touch = touches.front();
    if (m_scaleOnPress) setScale(1.0f);
    if (m_normalFrame != nullptr) setDisplayFrame(m_normalFrame);
    // Worked out before m_pressed is cleared. The report comes last because the callback may
    // remove the sprite, and no member is used after it.
    const bool click = m_pressed && !m_moved && hitRelease(touch);
    m_pressed = false;
    if (click) report(m_touchEndCallback);
}
