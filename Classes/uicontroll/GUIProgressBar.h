#pragma once
// A progress bar: an engine progress timer over an optional background, with an optional label.
// The node's position places the pictures' anchor point (both share the node's anchor).

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

class GUILabelFont;

class GUIProgressBar : public engine::Node {
public:
    enum ProgressBarlabelPosType { kLabelLeft = 0, kLabelCentre = 1 };
    static constexpr float kAnimBySeconds = 0.3f;

    static GUIProgressBar* create(const std::string& barPicture, const std::string& backgroundPicture = "");

    void setProgress(const std::string& picture);
    void setProgressBg(const std::string& picture);
    void setType(engine::ProgressTimer::Type type);
    // 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top, 4 and 5 left to right
    // from the middle line; larger values are ignored.
    void setDir(int dir);
    int getDir() const { return m_dir; }
    void setColor(const engine::Color3B& color) override;
    void setAnchorPoint(const engine::Vec2& anchor) override;

    // Stops running fill animations first.
    void setPercentage(float percent) override;
    float getPercentage() const override;
    void increase(float delta) { setPercentage(getPercentage() + delta); }
    void reduce(float delta) { setPercentage(getPercentage() - delta); }
    bool isfull() const { return getPercentage() == 100.f; }

    // From `from` (-1: the current value) to `to`; the callback then runs with this bar as its node.
    void animFromTo(float duration, float from, float to, engine::CallFuncN* callback);
    void animBy(float delta);
    void setIsPauseAni(bool pause);

    void enableLabel(bool on, const std::string& fntFile = "");
    void updateLabel(const std::string& text, int posType);
    void setLabelOffset(const engine::Vec2& offset) { m_labelOffset = offset; }
    GUILabelFont* getLabel() const { return m_label; }

    engine::ProgressTimer* getTimer() const { return m_timer; }
    engine::Sprite* getBackground() const { return m_bg; }
    // The background's box (the timer's without one) with its origin in world coordinates.
    engine::Rect boundingBox() const;

protected:
    GUIProgressBar() = default;
    void applyDir();

    int m_labelPosType = kLabelCentre;
    GUILabelFont* m_label = nullptr;  // child
    engine::Vec2 m_labelOffset;
    engine::Sprite* m_bg = nullptr;            // child
    engine::ProgressTimer* m_timer = nullptr;  // child
    engine::ProgressTimer::Type m_type = engine::ProgressTimer::Type::BAR;
    int m_dir = 0;
};
