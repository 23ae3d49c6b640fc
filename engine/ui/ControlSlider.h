#pragma once
// A horizontal slider: a track, a progress picture that fills from the left up to the value, and
// a thumb at the value. Dragging (or tapping the track) moves the value; every change of the
// value, by touch or by setValue, sends VALUE_CHANGED.

#include <string>

#include "engine/render/Sprite.h"
#include "engine/ui/Control.h"

namespace engine {

class ControlSlider : public Control {
public:
    static constexpr int kDefaultTouchPriority = -128;

    // Null (with a log line) when a picture is missing.
    static ControlSlider* create(const std::string& trackFile, const std::string& progressFile,
                                 const std::string& thumbFile);
    static ControlSlider* create(Sprite* track, Sprite* progress, Sprite* thumb);
    bool initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb);

    void setMinimumValue(float v);
    void setMaximumValue(float v);
    float getMinimumValue() const { return m_min; }
    float getMaximumValue() const { return m_max; }
    // Clamped into the range.
    void setValue(float v);
    float getValue() const { return m_value; }

    Sprite* getBackgroundSprite() const { return m_track; }
    Sprite* getProgressSprite() const { return m_progress; }
    Sprite* getThumbSprite() const { return m_thumb; }

    void setEnabled(bool enabled) override;
    void needsLayout() override;
    bool isTouchInside(Touch* touch) const override;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    ControlSlider() = default;
    float valueForTouch(Touch* touch) const;

    Sprite* m_track = nullptr;  // children
    Sprite* m_progress = nullptr;
    Sprite* m_thumb = nullptr;
    Rect m_progressFullRect;
    float m_min = 0, m_max = 1, m_value = 0;
};

}  // namespace engine
