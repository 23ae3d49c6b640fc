#pragma once
// The settings view (hub entry 11): music and effect volume sliders with their mute boxes, and the
// channel's user centre. The host reports an account switch made there; the game then returns to the
// login screen.
//
// The four sound settings ("isCloseMusic", "isCloseEffect", "musicValue", "effectValue") are read each
// time the view is shown; a slider moved while its sound is muted changes the volume only, never the
// stored value.

#include "Singleton.h"
#include "engine/ui/Control.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class GUIButton;
class GUICheckBox;
namespace engine {
class ControlSlider;
}

class CSetting : public CHubView, public CSingleton<CSetting> {
public:
    static constexpr float kSliderMax = 100;
    static constexpr float kSliderInitial = 90;
    static constexpr float kSwitchDelaySeconds = 0.5f;

    CSetting();
    ~CSetting() override;

    void onMusicCheckBox(engine::Node* box);
    void onEffectCheckBox(engine::Node* box);
    void musicValueChanged(engine::Ref* slider, engine::Control::EventType event);
    void effectValueChanged(engine::Ref* slider, engine::Control::EventType event);
    // Opens the channel's user centre.
    void onLogoff(engine::Node* sender);
    // The host's switch-account report: back to login half a second later.
    void onSwitchAccount(engine::Node* sender);
    void _delayToLogin(float dt);

    engine::ControlSlider* getMusicSlider() const { return m_musicSlider; }
    engine::ControlSlider* getEffectSlider() const { return m_effectSlider; }
    GUICheckBox* getMusicBox() const { return m_musicBox; }
    GUICheckBox* getEffectBox() const { return m_effectBox; }
    GUIButton* getUserCenterButton() const { return m_userCenter; }

protected:
    void onSetUp() override;
    void onEnterView() override;

private:
    // The touch delegates of this view's own controls (and nothing else) leave the dispatcher.
    void removeOwnTouchDelegates();
    void applySliderValue(engine::ControlSlider* slider, bool music);

    engine::ControlSlider* m_musicSlider = nullptr;   // child of the panel
    engine::ControlSlider* m_effectSlider = nullptr;  // child of the panel
    GUICheckBox* m_musicBox = nullptr;                // child of the panel
    GUICheckBox* m_effectBox = nullptr;               // child of the panel
    GUIButton* m_userCenter = nullptr;                // child
    // While the view sets its own controls, their value changes are not the player's.
    bool m_applying = false;

    // Remembered slider values, process-wide, set the first time each mute box is touched.
    static int s_musicValue;
    static int s_effectValue;
    static bool s_musicRemembered;
    static bool s_effectRemembered;

public:
    // Tests: forget the remembered values (a fresh process).
    static void resetRemembered();
};
