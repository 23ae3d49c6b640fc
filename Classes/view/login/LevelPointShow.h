#pragma once
// A row of page dots with one marked as current.

#include <cstdint>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

class LevelPointShow : public engine::Node {
public:
    static constexpr float kDotGap = 5;

    static LevelPointShow* create(int count, int index);

    // Out-of-range indices are kept but the mark stays on the row's ends (it never leaves the row).
    void setShowIndex(int index);
    int getShowIndex() const { return m_index; }
    int getCount() const { return m_count; }
    engine::Sprite* getCurrentDot() const { return m_current; }
    const std::vector<engine::Sprite*>& getDots() const { return m_dots; }

protected:
    LevelPointShow() = default;
    bool initWith(int count, int index);

    int m_count = 0;
    std::int16_t m_index = 0;
    std::vector<engine::Sprite*> m_dots;  // children
    engine::Sprite* m_current = nullptr;  // child
};
