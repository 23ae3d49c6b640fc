#pragma once
// The standard message box: a dialog with a panel, a title and one or two buttons (or a number
// field). The pressed button is reported through the box's tag: in a two-button box 1 is OK and 0
// cancel; in a one-button box 0 is OK.

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/Dialog.h"
#include "uicontroll/TouchPriority.h"

class GUIButton;
class UIEditBox;

class GUIMessageBox : public Dialog {
public:
    static constexpr int kTouchPriority = touchprio::kMessageBox;
    static constexpr int kShowZOrder = 300;
    static constexpr const char* kDefaultPanel = "dakuangkuangbeijing.png";

    static GUIMessageBox* createWithOneButton(const std::string& bgPicture, float width, float height);
    static GUIMessageBox* createWithTwoButtons(const std::string& bgPicture, float width, float height);
    // A two-button box with a number field that keeps its value between 0 and `maxValue`.
    static GUIMessageBox* createWithInputBox(const std::string& title, int maxValue);
    // A box without buttons showing `text`; it hides itself after `seconds`. Shown on the running scene.
    static GUIMessageBox* showTextWithTime(const std::string& text, float seconds, float width, float height);
    ~GUIMessageBox() override;

    void setTitle(const std::string& text);
    void setTitle(engine::Node* node);
    engine::Node* getTitle() const { return m_title; }
    void setTitelSpaceY(int dy);
    void setBtnSpaceY(int dy);
    void setCallBack(engine::CallFuncN* callback);
    engine::CallFuncN* getCallBack() const { return m_callback; }
    void show(engine::Node* parent = nullptr) override;
    GUIButton* getOkButton() const { return m_okButton; }
    GUIButton* getCancelBtn() const { return m_cancelButton; }
    UIEditBox* getInputBox() const { return m_inputBox; }
    std::string getInputString() const;
    int getMaxInputValue() const { return m_maxValue; }

    // Moves the box and keeps its own buttons and field one priority ahead of it.
    void setTouchPriority(int priority);

    void onButton(engine::Node* button);
    void onInputChanged(engine::Node* field);

protected:
    GUIMessageBox() = default;
    bool initBox(const std::string& bgPicture, float width, float height);
    void addButtons(int count);
    void layoutButtons();
    void layoutTitle();
    void onTimeUp(float dt);

    engine::CallFuncN* m_callback = nullptr;
    engine::Node* m_title = nullptr;      // child of the panel
    GUIButton* m_okButton = nullptr;      // child of the panel
    GUIButton* m_cancelButton = nullptr;  // child of the panel
    UIEditBox* m_inputBox = nullptr;      // child of the panel
    int m_titleSpaceY = 0;
    int m_btnSpaceY = 0;
    int m_maxValue = 0;
    int m_buttonCount = 0;
};

// A speech bubble with a text, turned to point one of three ways.
class CChatMsgBox : public engine::Node {
public:
    enum MsgBoxPos { kPointDown = 0, kPlain = 1, kPointDownRight = 2 };

    static CChatMsgBox* create();
    bool init() override;
    // Sets the text and the bubble's kind; with seconds above 0 the box removes itself after them.
    void setText(const std::string& text, int pos, float seconds);
    void setWidth(float width);
    engine::Node* getBubble() const { return m_bubble; }
    engine::Node* getTextLabel() const { return m_text; }
    int getPosKind() const { return m_pos; }

protected:
    CChatMsgBox() = default;
    void applyPos(int pos);

    engine::Scale9Sprite* m_bubble = nullptr;
    engine::LabelTTF* m_text = nullptr;
    int m_pos = kPlain;
};
