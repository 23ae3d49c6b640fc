#pragma once
// A nine-slice button with an optional title, wrapping the engine's control button. It reports a
// touch released inside it (while it is visible) through its node callback.

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/ui/ControlButton.h"
#include "uicontroll/TouchPriority.h"

class GUIButton : public engine::Node {
public:
    static constexpr int kPlainTouchPriority = touchprio::kButton;
    static constexpr int kTitledTouchPriority = touchprio::kTitledButton;

    // Backgrounds from two picture names; the title node, if any, is the control button's title.
    static GUIButton* create(const std::string& normalBg, const std::string& pressedBg,
                             engine::Node* titleNode = nullptr);
    // Each title is centred on its own background (the pressed background carries the pressed title).
    static GUIButton* create(engine::Node* normalTitleNode, engine::Node* pressedTitleNode,
                             const std::string& normalBg, const std::string& pressedBg);
    // The same with nine-slice titles made from picture names.
    static GUIButton* create(const std::string& normalBg, const std::string& pressedBg,
                             const std::string& normalTitleImage, const std::string& pressedTitleImage);
    ~GUIButton() override;

    // Null keeps the old callback.
    void SetCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getCallback() const { return m_callback; }
    // The node handed to the callback instead of the button (not retained).
    void setCallbackTarget(engine::Node* target) { m_callbackTarget = target; }
    void setEnable(bool enabled);
    bool isEnable() const { return m_enabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const;
    void setButtonImage(const std::string& name);
    void setDisabledImg(engine::Node* overlay, const std::string& name);
    void setTitleNode(engine::Node* normalTitle, engine::Node* pressedTitle);
    engine::Node* getLabelNode() const { return m_normalTitle; }
    engine::Node* getPressedLabelNode() const { return m_pressedTitle; }
    engine::ControlButton* getControlButton() const { return m_button; }

    void onPressed(engine::Ref* sender, engine::Control::EventType event);
    std::string getDescription() const override;

protected:
    GUIButton() = default;
    bool initWith(const std::string& normalBg, const std::string& pressedBg, engine::Node* controlTitle,
                  engine::Node* normalTitle, engine::Node* pressedTitle, int priority);

    engine::Node* m_normalTitle = nullptr;
    engine::Node* m_pressedTitle = nullptr;
    engine::CallFuncN* m_callback = nullptr;
    engine::ControlButton* m_button = nullptr;  // child
    engine::Node* m_callbackTarget = nullptr;
    bool m_enabled = true;
    std::string m_normalBgName;
};

class TouchableSprite;

// A two-state box: a touchable sprite with a check mark on top.
class GUICheckBox : public engine::Node {
public:
    static GUICheckBox* create(const std::string& boxName, const std::string& markName);
    ~GUICheckBox() override;

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getCallback() const { return m_callback; }
    void setEnabled(bool enabled);
    void setTouchPriority(int priority);
    // The box's touch margin.
    void setTouchRectApped(const engine::Rect& margin);
    TouchableSprite* getBox() const { return m_box; }
    engine::Node* getMark() const { return m_mark; }

    void touched(engine::Node* box);

protected:
    GUICheckBox() = default;

    bool m_checked = false;
    TouchableSprite* m_box = nullptr;  // child
    engine::Node* m_mark = nullptr;    // child
    engine::CallFuncN* m_callback = nullptr;
};
