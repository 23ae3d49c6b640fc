#pragma once
// A layer of fixed slots whose occupants the player rearranges by dragging one onto another.
// An occupant whose user-data pointer is set is locked: it is neither dragged nor swapped with.

#include <cstdint>
#include <vector>

#include "engine/scene/Layer.h"
#include "uicontroll/TouchPriority.h"

class CDragContainer : public engine::LayerColor {
public:
    static constexpr int kDefaultTouchPriority = touchprio::kDragContainer;
    static constexpr float kMoveBackSeconds = 0.2f;

    static CDragContainer* create(float width, float height);
    ~CDragContainer() override;

    // Public: the battle scenes switch dragging directly.
    bool m_dragEnabled = true;

    // New slots at these positions (container coordinates), all empty.
    void setPointArray(const std::vector<engine::Vec2>& points);
    // Puts `node` into slot `index`: placed there, taken from any earlier parent, added as a child.
    void setNode(int index, engine::Node* node);
    const std::vector<engine::Node*>& getAllNodes() const { return m_nodes; }
    engine::Node* getNodeAtIndex(unsigned int index) const;
    engine::Node* operator[](unsigned int index) const { return getNodeAtIndex(index); }
    unsigned int getPointSize() const { return static_cast<unsigned int>(m_points.size()); }
    const std::vector<engine::Vec2>& getPoints() const { return m_points; }
    // Places the node back on its slot at once.
    void resetNode(engine::Node* node);
    void resetAllNodes();
    // Unlocks (true) or locks (false) the child with this tag.
    void setEnableByTag(int tag, bool enable);

    void setTouchEnabled(bool enabled) override;
    int getDraggedIndex() const { return m_draggedIndex; }

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

protected:
    CDragContainer() = default;
    bool initWithSize(float width, float height);
    static bool isLocked(const engine::Node* node) {
        return node != nullptr && node->getUserData() != nullptr;
    }
    int slotOf(const engine::Node* node) const;
    void moveBack(int index);

    engine::Vec2 m_lastPoint;  // (0, 0): none yet
    std::vector<engine::Vec2> m_points;
    std::vector<engine::Node*> m_nodes;  // retained; null for an empty slot
    int16_t m_draggedIndex = -1;
    int16_t m_targetIndex = -1;
};
