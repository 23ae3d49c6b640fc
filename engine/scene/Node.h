#pragma once
// The scene graph node. Coordinates: y up, points; rotation in degrees, clockwise.
// A node's transform: move the anchor point to the origin, scale, project the rotations about
// the x axis (y scaled by cos) and about the y axis (x scaled by cos), rotate, then translate
// to the position.

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

class Action;
class ActionManager;
class Renderer;
class Scheduler;
class SpriteFrame;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // Position of the anchor point in the parent's space.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    // Normalised (0..1 of the content size).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position places the node's bottom-left corner (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // Logs an assertion when x and y differ; returns x.
    float getScale() const;
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // Rotation about the x axis (180 flips vertically) and the y axis (180 mirrors).
    virtual void setRotationX(float degrees);
    virtual void setRotationY(float degrees);
    float getRotationX() const { return m_rotationX; }
    float getRotationY() const { return m_rotationY; }

    // Lower draws first; equal z draws in the order children were added (or last reordered).
    virtual void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }
    unsigned long getOrderOfArrival() const { return m_orderOfArrival; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    // Retained.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Opacity and colour; with cascading enabled on a parent, children show the product.
    virtual void setOpacity(unsigned char opacity) { m_opacity = opacity; }
    unsigned char getOpacity() const { return m_opacity; }
    unsigned char getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // Children. The child is retained; adding a child that already has a parent is refused
    // (logged). A child added to a running node enters the stage at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // Removing a running child sends its exit notices; cleanup stops its actions and timers.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // First child with the tag, or null.
    Node* getChildByTag(int tag) const;
    // In drawing order (z, then arrival).
    const std::vector<Node*>& getChildren() const { return m_children; }
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    virtual void reorderChild(Node* child, int zOrder);

    // Stage lifecycle. Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops actions and timers of this node and its whole subtree.
    virtual void cleanup();

    // Transforms.
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned bounds).
    Rect boundingBox() const;

    // Actions (through the director's action manager).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // Timers and updates (through the director's scheduler). While the node is off the stage
    // they are paused.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_Schedule selector) { schedule(selector, 0.f); }
    void schedule(SEL_Schedule selector, float interval);
    void schedule(SEL_Schedule selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_Schedule selector, float delay);
    void unschedule(SEL_Schedule selector);
    void unscheduleAllSelectors();
    bool isScheduled(SEL_Schedule selector) const;
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Drawing: visit composes the transform and draws children below (z < 0), the node, then the
    // rest. Invisible nodes draw nothing, children included.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld) {}

    // Hooks for actions; plain nodes ignore them. Sprites show sprite frames (SpriteFrame is a
    // Ref: getDisplayFrameObject returns the same frame as a Ref so holders can retain it).
    virtual void setDisplayFrame(SpriteFrame* frame) {}
    virtual SpriteFrame* getDisplayFrame() const { return nullptr; }
    virtual Ref* getDisplayFrameObject() const { return nullptr; }
    // Progress timers.
    virtual void setPercentage(float percent) {}
    virtual float getPercentage() const { return 0.f; }

    // Debug name for logs and test searches.
    virtual std::string getDescription() const;

protected:
    Node();
    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, std::size_t index, bool cleanup);
    Scheduler* scheduler() const;
    ActionManager* actionManager() const;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0, m_rotationX = 0, m_rotationY = 0;
    int m_zOrder = 0;
    unsigned long m_orderOfArrival = 0;
    int m_tag = kInvalidTag;
    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;
    bool m_visible = true;
    unsigned char m_opacity = 255;
    Color3B m_color;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_running = false;
    Node* m_parent = nullptr;
    std::vector<Node*> m_children;  // retained, sorted by (z, arrival)
};

}  // namespace engine
