#pragma once
// The strip at the top of the map view: where the player is (region, city, point), one after another.

#include <string>

#include "engine/scene/Node.h"

class GUILabelFont;

class CTaskPosPanel : public engine::Node {
public:
    static constexpr float kWidth = 330;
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

protected:
    CTaskPosPanel() = default;
    bool initPanel();
    void relayout();

    engine::Node* m_strip = nullptr;  // child

    GUILabelFont* m_earth = nullptr;  // children of the strip
    GUILabelFont* m_city = nullptr;
    GUILabelFont* m_point = nullptr;
};
