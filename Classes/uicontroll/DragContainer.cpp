/*
 * Lets occupants trade slots by dragging. m_points and m_nodes run in parallel: entry i of one is
 * the position of the occupant in entry i of the other. setPointArray must come first, since
 * setNode ignores an index that has no point. A touch picks an occupant in touchBegan, touchMoved
 * shifts it, and touchEnded either exchanges two entries or sends the occupant home.
 * m_draggedIndex links these steps, and -1 makes the later ones do nothing.
 */
#include "uicontroll/DragContainer.h"

#include "engine/actions/IntervalActions.h"
#include "engine/input/Touch.h"

using namespace engine;

CDragContainer* CDragContainer::create(float width, float height) {
    auto* layer = new CDragContainer();
    layer->initWithSize(width, height);
    layer->autorelease();
    return layer;
}

bool CDragContainer::initWithSize(float width, float height) {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0), width, height)) return false;
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    // The default of -130 comes after a dialog's -140, so a container inside a dialog needs the
    // dialog's controlPriority(), -141 by default.
    setTouchPriority(kDefaultTouchPriority);
    setTouchEnabled(true);
    return true;
}

CDragContainer::~CDragContainer() {
    for (Node* n : m_nodes) {
        if (n != nullptr) n->release();
    }
}

void CDragContainer::setTouchEnabled(bool enabled) {
    // The layer re-registers (or leaves) at once while on the stage.
    LayerColor::setTouchEnabled(enabled);
}

void CDragContainer::setPointArray(const std::vector<Vec2>& points) {
    for (Node* n : m_nodes) {
        if (n != nullptr) n->release();
    }
    m_points = points;
    m_nodes.assign(points.size(), nullptr);
    // Forgetting the drag matters when slots change under a finger: the old index might lie beyond
    // the new vectors.
    m_draggedIndex = m_targetIndex = -1;
}

void CDragContainer::setNode(int index, Node* node) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size()) return;
    if (node != nullptr) {
        // This reference belongs to the slot. Taking it first keeps the node alive while it leaves
        // its old parent, and also when the same node is set into its own slot again, where the
        // release below hits that very node.
        node->retain();
        node->setPosition(m_points[index]);
        if (node->getParent() != this) {
            if (node->getParent() != nullptr) node->removeFromParentAndCleanup(false);
            addChild(node);
        }
    }
    if (m_nodes[index] != nullptr) m_nodes[index]->release();
    m_nodes[index] = node;
}

Node* CDragContainer::getNodeAtIndex(unsigned int index) const {
    return index < m_nodes.size() ? m_nodes[index] : nullptr;
}

int CDragContainer::slotOf(const Node* node) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        // The null test stops a null argument from matching an empty slot.
        if (node != nullptr && m_nodes[i] == node) return static_cast<int>(i);
    }
    return -1;
}

void CDragContainer::resetNode(Node* node) {
    const int i = slotOf(node);
    if (i >= 0) node->setPosition(m_points[i]);
}

void CDragContainer::resetAllNodes() {
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i] != nullptr) m_nodes[i]->setPosition(m_points[i]);
    }
}

void CDragContainer::setEnableByTag(int tag, bool enable) {
    Node* child = getChildByTag(tag);
    // The child's own address serves as the lock mark; isLocked just tests the user data for
    // non-null, so occupants cannot use that pointer for anything else.
    if (child != nullptr) child->setUserData(enable ? nullptr : child);
}

// Animated return to the slot, unlike resetNode, which jumps there. The caller must pass a valid
// index of an occupied slot.
void CDragContainer::moveBack(int index) {
    Node* n = m_nodes[index];
    n->runAction(MoveTo::create(kMoveBackSeconds, m_points[index]));
}

bool CDragContainer::touchBegan(Touch* touch) {
    if (!m_dragEnabled || !isVisible()) return false;
    m_lastPoint = Vec2();
    const Vec2 p = convertTouchToNodeSpace(touch);
    m_draggedIndex = -1;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        Node* n = m_nodes[i];
        // Locked occupants are passed over, so an unlocked one overlapping them can still be
        // picked; among several hits the lowest index wins.
        if (n == nullptr || isLocked(n)) continue;
        if (n->boundingBox().containsPoint(p)) {
            m_draggedIndex = static_cast<int16_t>(i);
            break;
        }
    }
    // Refusing the touch here leaves it to listeners further on, although the layer swallows what
    // it claims.
    if (m_draggedIndex < 0) return false;
    // Everyone drops to order 0 and the picked one rises to 1, so it is drawn above the others
    // while it moves.
    for (Node* n : m_nodes) {
        if (n != nullptr) reorderChild(n, 0);
    }
    reorderChild(m_nodes[m_draggedIndex], 1);
    return true;
}

void CDragContainer::touchMoved(Touch* touch) {
    if (m_draggedIndex < 0) return;
    Node* dragged = m_nodes[m_draggedIndex];
    if (dragged == nullptr) return;
    const Vec2 p = convertTouchToNodeSpace(touch);
    // The first move only records a start point. If it comes at (50, 40) nothing shifts; a next
    // one at (58, 43) moves the occupant by (8, 3), so it keeps its offset from the finger.
    if (m_lastPoint == Vec2()) m_lastPoint = p;
    dragged->setPosition(dragged->getPosition() + (p - m_lastPoint));
    m_lastPoint = p;
}

void CDragContainer::touchEnded(Touch* touch) {
    if (m_draggedIndex < 0) return;
    const int from = m_draggedIndex;
    Node* dragged = m_nodes[from];
    m_draggedIndex = m_targetIndex = -1;
    if (dragged == nullptr) return;
    // Position plus half the size, which is the centre when the position marks the lower-left
    // corner: (100, 40) with size 60 x 60 gives (130, 70).
    const Vec2 probe = dragged->getPosition() +
                       Vec2(dragged->getContentSize().width / 2, dragged->getContentSize().height / 2);
    bool swapped = false;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        Node* other = m_nodes[i];
        if (static_cast<int>(i) == from || other == nullptr) continue;
        if (!other->boundingBox().containsPoint(probe)) continue;
        // The first occupant under the probe decides: a locked one (or a locked dragged one) means no swap.
        if (!isLocked(other) && !isLocked(dragged)) {
            m_targetIndex = static_cast<int16_t>(i);
            dragged->runAction(MoveTo::create(kMoveBackSeconds, m_points[i]));
            other->runAction(MoveTo::create(kMoveBackSeconds, m_points[from]));
            // Both nodes stay held by one slot each, so no retain or release is needed. Dragging
            // slot 0 onto slot 2 leaves the dragged node in entry 2, heading for m_points[2], and
            // the other in entry 0. The entries change at once, before the animations end.
            m_nodes[i] = dragged;
            m_nodes[from] = other;
            swapped = true;
        }
        break;
    }
    if (!swapped) moveBack(from);
    m_draggedIndex = m_targetIndex = -1;
}

void CDragContainer::touchCancelled(Touch* touch) {
    // A cancelled drag must not leave the occupant stranded between slots.
    if (m_draggedIndex < 0) return;
    const int from = m_draggedIndex;
    m_draggedIndex = m_targetIndex = -1;
    if (m_nodes[from] != nullptr) moveBack(from);
}
