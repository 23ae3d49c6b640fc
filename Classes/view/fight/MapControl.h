#pragma once
// The battle's background: pictures side by side (the loop picture repeated, then the end picture)
// that scroll left between waves.

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class CMapControl : public engine::Node {
public:
    static constexpr const char* kLoopFallback = "ui/map/scene/1_gonggongbufen.jpg";
    static constexpr const char* kEndFallback = "ui/map/scene/1_bingyong.jpg";
    static constexpr int kMaxLoopPictures = 8;

    static CMapControl* create();
    ~CMapControl() override;

    // count - 1 loop pictures, then the end picture (count is kept to 1 .. kMaxLoopPictures + 1).
    void setMapImage(const std::string& loop, int count, const std::string& end);
    void moveHorizontalByDistance(int distance);
    void moveVerticalByDistance(int distance);
    void moveHorizontalByTime(float seconds);
    void moveVerticalByTime(float seconds);
    void moveHorizontalByPercentage(float percent);
    void moveVerticalByByPercentage(float percent);
    void setMoveEndCallback(engine::CallFuncN* callback);
    bool getIsMapEnd() const;

    void setSpeed(float pointsPerSecond) { m_speed = pointsPerSecond > 0 ? pointsPerSecond : 100.f; }
    float getSpeed() const { return m_speed; }
    engine::Node* getMapNode() const { return m_map; }
    int getMoveCount() const { return m_moves; }

private:
    CMapControl() = default;
    bool init() override;
    void move(const engine::Vec2& by, float seconds);
    void onMoveEnd(engine::Node*);

    engine::Node* m_map = nullptr;  // child
    float m_speed = 100.f;
    int m_count = 0;
    int m_moves = 0;
    engine::CallFuncN* m_moveEnd = nullptr;  // retained
};
