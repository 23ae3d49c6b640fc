#pragma once
// A view of `viewSize` onto a larger container that the finger drags (horizontally, vertically
// or both), with deceleration after a flick and a bounce back inside the bounds. Drawing is
// clipped to the view. Offsets can be set at once or animated over a duration. The delegate
// hears every change of the offset.
//
// The scroll view claims touches that begin inside it but does not swallow them, so widgets in
// the container still get them.

#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };
    // A finger must move this far (points) before the touch counts as a drag rather than a tap.
    static constexpr float kMoveThreshold = 7.f;

    // Without a container an empty layer is made. The container is placed by its bottom-left.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~ScrollView() override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }
    // Sets the container's size (the scrollable area).
    void setContentSize(const Size& size) override;
    Size getContainerSize() const;

    // The container's position. Not animated: placed at once (clamped unless bounceable).
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Moves the container back inside its bounds.
    void relocateContainer(bool animated);

    void setDirection(Direction d) { m_direction = d; }
    Direction getDirection() const { return m_direction; }
    void setBounceable(bool b) { m_bounceable = b; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool clip) { m_clipToBounds = clip; }
    bool isClippingToBounds() const { return m_clipToBounds; }
    // Off: the finger no longer moves the container (taps still count).
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool isDragEnabled() const { return m_dragEnabled; }
    bool isDragging() const { return m_dragging; }
    // The current touch moved beyond the tap threshold.
    bool isTouchMoved() const { return m_touchMoved; }

    void setDelegate(ScrollViewDelegate* d) { m_delegate = d; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // The view rectangle in world coordinates (axis-aligned bounds).
    Rect getViewRect() const;

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ScrollView() = default;
    void stopMotion();
    void notifyScroll();
    Vec2 clamp(const Vec2& offset) const;
    bool hasVisibleParents() const;

    Node* m_container = nullptr;  // child, retained as child
    Size m_viewSize;
    Direction m_direction = Direction::BOTH;
    bool m_bounceable = true;
    bool m_clipToBounds = true;
    bool m_dragEnabled = true;
    bool m_dragging = false;
    bool m_touchMoved = false;
    int m_touchId = -1;
    Vec2 m_touchPoint;      // where the current touch was last seen, node space
    Vec2 m_scrollDistance;  // last drag step, for deceleration
    bool m_decelerating = false;
    bool m_animating = false;
    float m_animLeft = 0;
    ScrollViewDelegate* m_delegate = nullptr;
};

}  // namespace engine
