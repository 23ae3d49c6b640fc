#pragma once
// Runs the actions of every node. Actions are retained while they run; targets are not (a node
// that is destroyed loses its actions). An action first steps in the frame after the one it was
// started in, with that frame's dt. A finished or removed action gets stop().

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Marks the start of a frame: actions added from here on first step next frame (the
    // scheduler calls it). Without it each update() is a frame.
    void beginFrame();
    // Steps every running action of every unpaused target by dt.
    void update(float dt) override;

    // Starts `action` on `target` (calls startWithTarget). `paused` applies when the target has
    // no running actions yet.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    // Called from ~Ref.
    void targetDestroyed(const void* target);

private:
    struct Element;
    Element* find(const void* target) const;
    void compact();

    std::vector<std::unique_ptr<Element>> m_elements;  // order of first action
    uint64_t m_frame = 0;
    bool m_frameBegun = false;
    bool m_ticking = false;
    bool m_needsCompact = false;
};

}  // namespace engine
