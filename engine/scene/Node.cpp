#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderInterface.h"
#include "engine/scheduler/ActionManager.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
// Shared by all nodes; a higher number means inserted, or reordered, later.
unsigned long g_orderOfArrival = 0;

// Calls fn on each current child, tolerating children added or removed by the calls.
template <class F>
void forEachChild(Node* parent, const std::vector<Node*>& children, F fn) {
    if (children.empty()) return;
    // The copy keeps the walk valid when fn changes the list, and the retains keep removed nodes
    // alive until the end. A child that has left the parent by its turn is skipped; one added
    // during the walk is not visited.
    std::vector<Node*> copy(children);
    for (Node* c : copy) c->retain();
    for (Node* c : copy)
        if (c->getParent() == parent) fn(c);
    for (Node* c : copy) c->release();
}
}  // namespace

Node* Node::create() {
    Node* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::Node() = default;

Node::~Node() {
    for (Node* c : m_children) {
        // A child held elsewhere outlives this node and must not keep a pointer to it. No exit or
        // cleanup notices are sent here.
        c->m_parent = nullptr;
        c->release();
    }
    m_children.clear();
    if (m_userObject) m_userObject->release();
}

Scheduler* Node::scheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::actionManager() const { return Director::getInstance()->getActionManager(); }

void Node::setPosition(const Vec2& position) { m_position = position; }
void Node::setAnchorPoint(const Vec2& anchor) { m_anchorPoint = anchor; }
Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
}
void Node::setContentSize(const Size& size) { m_contentSize = size; }

void Node::setScale(float scale) {
    m_scaleX = scale;
    m_scaleY = scale;
}
void Node::setScaleX(float scaleX) { m_scaleX = scaleX; }
void Node::setScaleY(float scaleY) { m_scaleY = scaleY; }
float Node::getScale() const {
    ENGINE_ASSERT(m_scaleX == m_scaleY, "Node::getScale with different x and y scales");
    return m_scaleX;
}

void Node::setRotation(float degrees) { m_rotation = degrees; }
void Node::setRotationX(float degrees) { m_rotationX = degrees; }
void Node::setRotationY(float degrees) { m_rotationY = degrees; }

void Node::setZOrder(int z) {
    // The parent's list is sorted by z, so the child has to be moved in it; setting the value
    // alone would break the binary search in insertChild.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_zOrder = z;
}

void Node::setUserObject(Ref* object) {
    if (object == m_userObject) return;
    // Retained before the old object is released, in case the old one holds the last reference to
    // the new one.
    if (object) object->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = object;
}

unsigned char Node::getDisplayedOpacity() const {
    // Climbs the tree until a parent does not cascade. Opacity 128 under a parent showing 128
    // gives 128 * 128 / 255 = 64, rounded down.
    if (m_parent && m_parent->m_cascadeOpacity)
        return static_cast<unsigned char>(m_opacity * m_parent->getDisplayedOpacity() / 255);
    return m_opacity;
}

Color3B Node::getDisplayedColor() const {
    if (m_parent && m_parent->m_cascadeColor) {
        Color3B p = m_parent->getDisplayedColor();
        return Color3B(static_cast<uint8_t>(m_color.r * p.r / 255),
                       static_cast<uint8_t>(m_color.g * p.g / 255),
                       static_cast<uint8_t>(m_color.b * p.b / 255));
    }
    return m_color;
}

// --- children ---
void Node::insertChild(Node* child, int zOrder) {
    // Relies on the list being sorted: z 0 among children with z 0, 0, 1 goes in at index 2. The
    // parent pointer and the reference count are left alone, so reorderChild can use this as well.
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = ++g_orderOfArrival;
    // Newest arrival: after every child with z <= zOrder.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                                [](int z, const Node* n) { return z < n->m_zOrder; });
    m_children.insert(pos, child);
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        ENGINE_ASSERT(false, "Node::addChild: child is null");
        return;
    }
    if (child->m_parent) {
        ENGINE_ASSERT(false, "Node::addChild: child already added to a parent");
        return;
    }
    // Starts at this node, so adding a node to itself is caught too. A cycle would make
    // nodeToWorldTransform and visit run without end.
    for (Node* p = this; p; p = p->m_parent)
        if (p == child) {
            ENGINE_ASSERT(false, "Node::addChild: a node cannot be its own descendant");
            return;
        }
    child->retain();
    insertChild(child, zOrder);
    child->m_tag = tag;
    child->m_parent = this;
    // On a running parent the child enters at once; otherwise it enters later, together with the
    // parent.
    if (m_running) {
        child->onEnter();
        if (child->m_parent == this && m_running) child->onEnterTransitionDidFinish();
    }
}

// The index is ignored, since the callbacks below can shift positions.
void Node::detachChild(Node* child, std::size_t, bool cleanup) {
    // Keeps the child alive through its callbacks and past the release of the parent's reference.
    child->retain();
    // Sent while the child still has its parent, so its exit handlers can reach it.
    if (m_running && child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The notices may have moved things around; find it again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // Not found means a callback already removed the child and released the parent's reference,
    // which must not happen twice.
    if (it != m_children.end()) {
        m_children.erase(it);
        child->m_parent = nullptr;
        child->release();  // the parent's reference
    }
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<std::size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag))
        removeChild(c, cleanup);
    else
        log("Node::removeChildByTag: child with tag %d not found", tag);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> kids;
    // With the list emptied first, a child that removes itself in a callback is not found and not
    // released twice, and children added by callbacks survive.
    kids.swap(m_children);
    for (Node* c : kids) {
        if (m_running && c->m_running) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->m_parent = nullptr;
    }
    // Released after the loop, so siblings stay alive while the others get their notices.
    for (Node* c : kids) c->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // This can drop the last reference, so a caller without its own must not use the node
    // afterwards.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // This value stands for no tag, so it matches nothing, not even children that carry it.
    if (tag == kInvalidTag) return nullptr;
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        ENGINE_ASSERT(false, "Node::reorderChild: not a child");
        return;
    }
    // Even with an unchanged z the child becomes the newest arrival and moves behind its equals in
    // the list, so it is drawn over them.
    m_children.erase(it);
    insertChild(child, zOrder);
}

// --- lifecycle ---
void Node::onEnter() {
    m_running = true;
    resumeSchedulerAndActions();
    forEachChild(this, m_children, [](Node* c) {
        // A child that a sibling's callback took out and added again has already entered through
        // addChild, since m_running is set by then; the test prevents a second onEnter.
        if (!c->m_running) c->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild(this, m_children, [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild(this, m_children, [](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added by one of their callbacks does not enter.
    m_running = false;
    forEachChild(this, m_children, [](Node* c) {
        if (c->m_running) c->onExit();
    });
}

// Covers the whole subtree. A node that is kept for reuse has to set up its actions and schedules
// again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    forEachChild(this, m_children, [](Node* c) { c->cleanup(); });
}

// --- transforms ---
AffineTransform Node::nodeToParentTransform() const {
    const Vec2 ap = getAnchorPointInPoints();
    const float r = degreesToRadians(m_rotation);
    const float c = std::cos(r), s = std::sin(r);
    // Rotations about the x and y axes seen head-on: the other axis shrinks by the cosine.
    const float sx = m_scaleX * std::cos(degreesToRadians(m_rotationY));
    const float sy = m_scaleY * std::cos(degreesToRadians(m_rotationX));
    // Positive degrees turn clockwise with y up: at 90 and scale 1, (1, 0) goes to (0, -1).
    AffineTransform t = AffineTransform::make(c * sx, -s * sx, s * sy, c * sy, 0, 0);
    Vec2 pos = m_position;
    if (m_ignoreAnchorPointForPosition) pos += ap;
    // The translation is chosen so that the anchor point lands on pos. A 100 x 50 node with a
    // centred anchor, scale 2 and position (200, 100) gets (200 - 100, 100 - 50) = (100, 50);
    // ignoring the anchor for position, it gets (150, 75).
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverted(); }

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The node's own transform applies first, then each ancestor's up to the root, the same order
    // in which visit combines them.
    for (const Node* p = m_parent; p; p = p->m_parent) t = t.concat(p->nodeToParentTransform());
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::boundingBox() const {
    // In the parent's coordinates and from this node's content size alone; children that stick out
    // are not included.
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// --- actions ---
Action* Node::runAction(Action* action) {
    if (!action) {
        ENGINE_ASSERT(false, "Node::runAction: action is null");
        return nullptr;
    }
    // Added paused while off the stage; onEnter resumes it.
    actionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, const_cast<Node*>(this));
}
std::size_t Node::numberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- schedules ---
void Node::scheduleUpdateWithPriority(int priority) {
    scheduler()->scheduleUpdate(this, priority, !m_running);
}
void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }
void Node::schedule(SEL_Schedule selector, float interval) {
    scheduler()->schedule(selector, this, interval, Scheduler::kRepeatForever, 0.f, !m_running);
}
void Node::schedule(SEL_Schedule selector, float interval, unsigned int repeat, float delay) {
    scheduler()->schedule(selector, this, interval, repeat, delay, !m_running);
}
void Node::scheduleOnce(SEL_Schedule selector, float delay) {
    scheduler()->schedule(selector, this, 0.f, 0, delay, !m_running);
}
void Node::unschedule(SEL_Schedule selector) { scheduler()->unschedule(selector, this); }
void Node::unscheduleAllSelectors() { scheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(SEL_Schedule selector) const {
    return scheduler()->isScheduled(selector, const_cast<Node*>(this));
}
void Node::pauseSchedulerAndActions() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}
void Node::resumeSchedulerAndActions() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

// --- drawing ---
void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Hides the children as well, but does not pause their schedules or actions.
    if (!m_visible) return;
    const AffineTransform world = nodeToParentTransform().concat(parentToWorld);
    // Drawing does not change the tree; indices are re-checked all the same.
    std::size_t i = 0;
    // Because the list is sorted, children with negative z are drawn first, behind the node, and i
    // then carries on in front of it. With z -2, -1, 0, 3, two are drawn before the node and two
    // after.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, world);
}

std::string Node::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Node | Tag = %d>", m_tag);
    return buf;
}

}  // namespace engine
