#pragma once
// A framed panel that hosts a scrolling list: a background, shading strips along the top and bottom
// edges over the content, and a frame above everything, so the list scrolls under the shades and the
// frame. The panel is centred on the node's origin: content coordinates run from (-width/2, -height/2)
// to (width/2, height/2).

#include "engine/scene/Node.h"

namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

class CMaskBorder : public engine::Node {
public:
    static constexpr int kContentZOrder = 1;
    static constexpr int kShadeZOrder = 3;
    static constexpr int kFrameZOrder = 4;
    static constexpr unsigned char kShadeOpacity = 150;
    // The shades' centres sit this far inside the panel's top and bottom edges.
    static constexpr float kShadeInset = 50.f;
    // How far from the top and bottom edges the shades darken what lies under them (the shade
    // picture is dark at its edge and clear beyond this): a list whose first row starts below it
    // shows that row clear.
    static constexpr float kShadeReach = 40.f;
    // The frame's drawn band along every edge: what must show whole stays this far inside.
    static constexpr float kFrameBand = 8.f;

    static CMaskBorder* create(const engine::Size& size);

    // Adds the node under the shades and the frame.
    void setContentNode(engine::Node* node);
    // Shows (true) or hides (false) background and frame; the shades stay.
    void setVisibleBorder(bool visible);

    const engine::Size& getPanelSize() const { return m_panelSize; }
    engine::Scale9Sprite* getBackground() const { return m_background; }
    engine::Scale9Sprite* getFrame() const { return m_frame; }
    engine::Sprite* getUpperShade() const { return m_upperShade; }
    engine::Sprite* getLowerShade() const { return m_lowerShade; }

    void onEnter() override;

protected:
    CMaskBorder() = default;
    bool initWithSize(const engine::Size& size);

    engine::Size m_panelSize;
    engine::Scale9Sprite* m_background = nullptr;  // child
    engine::Scale9Sprite* m_frame = nullptr;       // child
    engine::Sprite* m_upperShade = nullptr;        // child
    engine::Sprite* m_lowerShade = nullptr;        // child
};
