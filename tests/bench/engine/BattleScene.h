#pragma once
// A scene shaped like a battle frame, heavier than the render tests' reference scene: a scrolling
// background, ten dressed armatures with health bars, twenty coloured labels (half of them
// stroked), clipped portraits (rectangles and a round mask) and a dimmed dialog on top.

#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace benchscene {

// Writes the scene's pictures, sheet and armature file into `folder` (ending in "/").
bool writeBattleAssets(const std::string& folder);

class BattleScene {
public:
    // Assets must be on the search paths. Builds the scene (not yet run).
    BattleScene();
    ~BattleScene();
    engine::Scene* scene() const { return m_scene; }
    // Moves the background on by one frame's scroll.
    void scroll();

private:
    engine::Scene* m_scene = nullptr;  // retained
    std::vector<engine::Node*> m_background;
};

}  // namespace benchscene
