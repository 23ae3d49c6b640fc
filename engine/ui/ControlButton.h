#pragma once
// A button on a nine-slice background with an optional title node. Touch-up-inside is sent
// only when the finger is lifted inside the button while it and all its ancestors are visible.
// One touch at a time; while pressed it shows its highlighted background (and, with zoom on
// touch-down, grows a little).

#include <map>

#include "engine/render/Scale9Sprite.h"
#include "engine/ui/Control.h"

namespace engine {

class ControlButton : public Control {
public:
    static constexpr int kDefaultTouchPriority = -128;

    static ControlButton* create();
    static ControlButton* create(Scale9Sprite* background);
    static ControlButton* create(Node* title, Scale9Sprite* background);
    bool initWithTitleAndBackground(Node* title, Scale9Sprite* background);
    ~ControlButton() override;

    // Background per state; the normal one stands in for a state without its own.
    void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    Scale9Sprite* getBackgroundSprite() const;  // the one shown now
    // Title per state; the normal one stands in for a state without its own.
    void setTitleLabelForState(Node* title, State state);
    Node* getTitleLabelForState(State state) const;
    Node* getTitleLabel() const { return getTitleLabelForState(State::NORMAL); }

    // True: the background is sized to the title plus margins. False: its preferred size stays.
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return m_adjustBackground; }
    void setMargins(float horizontal, float vertical);
    // Sets every background's preferred size and stops adjusting to the title.
    void setPreferredSize(const Size& size);
    Size getPreferredSize() const { return m_preferredSize; }
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
    bool isPushed() const { return m_pushed; }

    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;
    void needsLayout() override;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;
    std::string getDescription() const override;

protected:
    ControlButton() = default;
    std::map<State, Scale9Sprite*> m_backgrounds;  // children
    std::map<State, Node*> m_titles;               // children
    bool m_adjustBackground = true;
    float m_marginH = 12, m_marginV = 2;
    Size m_preferredSize;
    bool m_zoomOnTouchDown = true;
    bool m_pushed = false;
    float m_scaleBeforeZoom = 1;
    bool m_layingOut = false;
};

}  // namespace engine
