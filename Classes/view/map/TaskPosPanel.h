#pragma once
// The strip at the top of the map view: where the player is (region, city, point), one after another.

#include <string>

#include "engine/scene/Node.h"

class GUILabelFont;

class CTaskPosPanel : public engine::Node {
public:
    // From just right of the header to just left of the navigation bar; the strip starts kLeft from
    // the panel's place.
    static constexpr float kWidth = 380;
    static constexpr float kLeft = -35;
    static constexpr float kHeight = 30;
    static constexpr float kMargin = 8;
    static constexpr float kGap = 14;

    static CTaskPosPanel* create();

    void setEarthPos(const std::string& text);
    void setCityName(const std::string& text);
    void setPointName(const std::string& text);
    GUILabelFont* getEarthLabel() const { return m_earth; }
    GUILabelFont* getCityLabel() const { return m_city; }
    GUILabelFont* getPointLabel() const { return m_point; }
    // Lines the texts take: one while everything fits it at full size, more as needed.
    int getLineCount() const { return m_lines; }

protected:
    CTaskPosPanel() = default;
    bool initPanel();
    void relayout();

    engine::Node* m_strip = nullptr;  // child
    int m_lines = 1;

    GUILabelFont* m_earth = nullptr;  // children of the strip
    GUILabelFont* m_city = nullptr;
    GUILabelFont* m_point = nullptr;
};
