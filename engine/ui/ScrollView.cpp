/*
 * Scrolls a container node inside a fixed view rectangle by dragging, gliding and timed moves. The
 * scroll offset is simply the container's position, and clamp gives the nearest offset within
 * bounds. A drag records its last step in m_scrollDistance; after the finger lifts, update repeats
 * that step with decreasing size and, if the container ends up outside, starts a timed move back.
 * m_decelerating and m_animating tell update which motion is running, and it unschedules itself
 * when neither is. The delegate is told about position changes through notifyScroll.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/IntervalActions.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderInterface.h"

namespace engine {

namespace {
// Applied once per update call, whatever dt is. A glide starting at 20 points per update falls to
// kStopSpeed or below after 59 updates.
constexpr float kDeceleration = 0.95f;
// In points per update, like m_scrollDistance.
constexpr float kStopSpeed = 1.0f;
constexpr float kBounceDuration = 0.15f;
// Lets the view find and stop its own move without touching other actions on the container.
constexpr int kMoveActionTag = 0x5c011;
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    ScrollView* s = new ScrollView();
    s->initWithViewSize(viewSize, container);
    s->autorelease();
    return s;
}

ScrollView::~ScrollView() = default;

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    Layer::init();
    m_touchEnabled = true;
    m_touchMode = TouchMode::OneByOne;
    // Touches are left for other delegates too, so buttons inside the container can still be
    // pressed while the view watches for a drag.
    m_swallowsTouches = false;
    m_touchPriority = 0;
    if (!container) {
        container = Layer::create();
        container->setContentSize(Size());
    }
    setContainer(container);
    setViewSize(viewSize);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    // Calls the Node version directly, because this class's setContentSize resizes the container
    // instead of the view.
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    if (m_container) removeChild(m_container, true);
    if (container->getParent()) container->removeFromParentAndCleanup(false);
    m_container = container;
    m_container->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the bottom-left corner, the position is that corner's offset in the view,
    // which the bounds arithmetic assumes.
    m_container->setAnchorPoint(Vec2(0, 0));
    addChild(m_container);
    m_container->setPosition(Vec2(0, 0));
}

// Sets the size of the scrolled content. Only while there is no container does the size go to the
// view itself.
void ScrollView::setContentSize(const Size& size) {
    if (!m_container) {
        Node::setContentSize(size);
        return;
    }
    m_container->setContentSize(size);
}

Size ScrollView::getContainerSize() const { return m_container ? m_container->getContentSize() : Size(); }

// The offset at which the container's top-right corner meets the view's. A 300x250 container in a
// 100x100 view gives (-200, -150), so x may run from -200 to 0. The container's scale counts.
Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2();
    const Size c = m_container->getContentSize();
    return Vec2(m_viewSize.width - c.width * m_container->getScaleX(),
                m_viewSize.height - c.height * m_container->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::clamp(const Vec2& o) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // A container smaller than the view sits at the view's top-left.
    const float x = lo.x > hi.x ? hi.x : std::clamp(o.x, lo.x, hi.x);
    // When the container is smaller, the lower bound exceeds the upper one, which std::clamp does
    // not allow. A 60x40 container in a 100x100 view has bounds starting at (40, 60) and is placed
    // at (0, 60).
    const float y = lo.y > hi.y ? lo.y : std::clamp(o.y, lo.y, hi.y);
    return Vec2(x, y);
}

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2(); }

// Ends both a glide and a timed move, leaving the container where it is. The methods that set a
// new offset call it first, so that an old motion cannot pull against the new one.
void ScrollView::stopMotion() {
    m_decelerating = false;
    if (m_animating && m_container) m_container->stopActionByTag(kMoveActionTag);
    m_animating = false;
    if (!m_decelerating && !m_animating && isRunning()) unscheduleUpdate();
}

void ScrollView::notifyScroll() {
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (!m_container) return;
    stopMotion();
    // A bounceable view accepts an offset outside the bounds; otherwise it is clamped.
    m_container->setPosition(m_bounceable ? offset : clamp(offset));
    notifyScroll();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (!m_container) return;
    stopMotion();
    if (seconds <= 0) {
        // Passing false avoids coming back here through the animated branch.
        setContentOffset(offset, false);
        return;
    }
    MoveTo* move = MoveTo::create(seconds, offset);
    move->setTag(kMoveActionTag);
    m_container->runAction(move);
    m_animating = true;
    m_animLeft = seconds;
    scheduleUpdate();
}

void ScrollView::relocateContainer(bool animated) {
    if (!m_container) return;
    const Vec2 now = m_container->getPosition();
    const Vec2 target = clamp(now);
    // Already in range: no move starts and the delegate hears nothing.
    if (target == now) return;
    setContentOffset(target, animated);
}

void ScrollView::update(float dt) {
    if (m_animating) {
        m_animLeft -= dt;
        // The action moves the container without telling the delegate, so each update reports the
        // progress.
        notifyScroll();
        // Ends when the time is up or when the action has disappeared, for example because
        // something else stopped it.
        if (m_animLeft <= 0 || !m_container || !m_container->getActionByTag(kMoveActionTag)) {
            m_animating = false;
            notifyScroll();
        }
    }
    if (m_decelerating && m_container) {
        // Continues with the last drag step, so the glide starts at the speed the finger had.
        Vec2 next = m_container->getPosition() + m_scrollDistance;
        if (!m_bounceable) next = clamp(next);
        m_container->setPosition(next);
        m_scrollDistance = m_scrollDistance * kDeceleration;
        notifyScroll();
        const Vec2 clamped = clamp(next);
        // Can be true only for a bounceable view, since otherwise the position was clamped above.
        // The glide then stops at once and a short move brings the container back.
        const bool outside = clamped != next;
        if (m_scrollDistance.length() <= kStopSpeed || outside) {
            m_decelerating = false;
            if (outside) {
                setContentOffsetInDuration(clamped, kBounceDuration);
                return;
            }
        }
    }
    if (!m_animating && !m_decelerating) unscheduleUpdate();
}

Rect ScrollView::getViewRect() const {
    return nodeToWorldTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
}

bool ScrollView::hasVisibleParents() const {
    for (const Node* p = m_parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                       m_swallowsTouches);
    m_touchRegistered = true;
}

bool ScrollView::touchBegan(Touch* touch) {
    // A touch id of -1 means no finger is being followed; a second finger is refused.
    if (!m_visible || !hasVisibleParents() || m_touchId >= 0) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    m_touchId = touch->getId();
    m_touchPoint = convertToNodeSpace(touch->getLocation());
    m_touchMoved = false;
    m_dragging = true;
    m_scrollDistance = Vec2();
    // Touching the view catches a moving container where it is. The update stays scheduled and
    // removes itself on its next call, as both flags are now false.
    m_decelerating = false;
    if (m_animating && m_container) {
        m_container->stopActionByTag(kMoveActionTag);
        m_animating = false;
    }
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (touch->getId() != m_touchId || !m_container) return;
    // Measured in the view's space, not the container's, which moves along with the finger.
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    Vec2 delta = p - m_touchPoint;
    if (!m_touchMoved) {
        const Vec2 fromStart = p - convertToNodeSpace(touch->getStartLocation());
        // Returns before m_touchPoint is updated, so the first step past the threshold includes
        // the distance covered so far and the container catches up with the finger.
        if (fromStart.length() < kMoveThreshold) return;
        m_touchMoved = true;
    }
    // Updated even when dragging is disabled, so enabling it during a touch does not make the
    // container jump.
    m_touchPoint = p;
    if (!m_dragEnabled) return;
    switch (m_direction) {
        case Direction::HORIZONTAL:
            delta.y = 0;
            break;
        case Direction::VERTICAL:
            delta.x = 0;
            break;
        case Direction::NONE:
            delta = Vec2();
            break;
        case Direction::BOTH:
            break;
    }
    Vec2 next = m_container->getPosition() + delta;
    if (!m_bounceable) {
        next = clamp(next);
    } else {
        // Past the bounds the container follows the finger at half speed.
        const Vec2 c = clamp(next);
        // From the edge at 0, a finger step of 10 outwards moves the container by 5.
        next = c + (next - c) * 0.5f;
    }
    // Taken after clamping and damping, so the glide inherits the step the container really made.
    m_scrollDistance = next - m_container->getPosition();
    m_container->setPosition(next);
    notifyScroll();
}

void ScrollView::touchEnded(Touch* touch) {
    if (touch->getId() != m_touchId) return;
    m_touchId = -1;
    m_dragging = false;
    if (m_touchMoved && m_dragEnabled && m_container) {
        // An overshoot needs no handling here: the first update that finds the container outside
        // starts the move back.
        m_decelerating = true;
        scheduleUpdate();
    } else if (m_container) {
        // A tap may have caught the container halfway through its move back, so it is sent into
        // range again.
        relocateContainer(true);
    }
}

// No glide follows, even after a drag; the container only returns into range if it is outside.
void ScrollView::touchCancelled(Touch* touch) {
    if (touch->getId() != m_touchId) return;
    m_touchId = -1;
    m_dragging = false;
    relocateContainer(true);
}

void ScrollView::onExit() {
    m_touchId = -1;
    m_dragging = false;
    m_decelerating = false;
    m_animating = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!m_visible) return;
    if (!m_clipToBounds) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    const AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    // The clip rectangle is given in world space, so the view's own transform is applied to it
    // first. Each push needs its pop after the children are drawn, or the clipping would carry
    // over to nodes drawn later.
    renderer.pushClipRect(toWorld.apply(Rect(0, 0, m_viewSize.width, m_viewSize.height)));
    Layer::visit(renderer, parentToWorld);
    renderer.popClipRect();
}

}  // namespace engine
