#pragma once
// A row of stars: a background strip for the most stars and a bright strip for those reached, both cut
// from pictures that hold one star per 34 by 29 cell.

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

class CStarBar : public engine::Node {
public:
    static constexpr float kStarWidth = 34.f;
    static constexpr float kStarHeight = 29.f;
    static constexpr float kScale = 0.8f;

    static CStarBar* create();

    // Counts outside 0 to the stars the pictures hold are clamped.
    void setMaxStar(short count);
    void setCurStar(short count);
    short getMaxStar() const { return m_maxStar; }
    short getCurStar() const { return m_curStar; }
    // How many stars the pictures hold.
    short getStarCapacity() const { return m_capacity; }

    engine::Sprite* getBackground() const { return m_background; }
    engine::Sprite* getProgress() const { return m_progress; }

protected:
    CStarBar() = default;
    bool initBar();
    short clamp(short count) const;
    void cut(engine::Sprite* sprite, const engine::Rect& full, short count);

    engine::Sprite* m_background = nullptr;  // child
    engine::Sprite* m_progress = nullptr;    // child
    engine::Rect m_backgroundRect;           // the whole pictures' rectangles
    engine::Rect m_progressRect;
    short m_capacity = 0;
    short m_maxStar = 0;
    short m_curStar = 0;
};
