#pragma once
// The game's single-line text field. Keeps the typed text itself (the label may show a mask),
// draws a blinking cursor, limits length (bytes) and character classes, shows a title beside the
// field and a background, and reports typed events through callbacks.

#include <map>
#include <string>

#include "engine/base/CallFunc.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/text/TextFieldTTF.h"
#include "uicontroll/TouchPriority.h"

enum CallBackType {
    kEditTextChanged = 0,   // after typing or deleting changed the text
    kEditBeforeInsert = 1,  // before typed text is inserted
    kEditAfterDelete = 2,   // after a deletion
    kEditFocusGained = 3,
    kEditFocusLost = 4,
    kEditKeyboardShown = 5,
    kEditKeyboardHidden = 6,
    kEditLengthRefused = 7,  // a typed piece did not fit the maximum length and was dropped
};

// Where the title sits: left of, above, right of or below the field.
enum TitlePos { kTitleLeft = 0, kTitleTop = 1, kTitleRight = 2, kTitleBottom = 3 };

// Bits of the input limit; only the first byte of each typed piece is tested.
enum InputLimit {
    kLimitDigits = 0x01,
    kLimitLetters = 0x02,
    kLimitLower = 0x04,
    kLimitUpper = 0x08,
    kLimitNonAscii = 0x20,
    kLimitNonAscii2 = 0x80,
};

class UIEditBox : public engine::TextFieldTTF,
                  public engine::TouchDelegate,
                  public engine::TextFieldDelegate {
public:
    static constexpr int kDefaultTouchPriority = touchprio::kEditBox;
    static constexpr const char* kFontName = "Thonburi";
    static constexpr float kBlinkSeconds = 0.5f;

    // alignKind 1 left, 2 centred, 3 right.
    static UIEditBox* create(const std::string& text, float fontSize, float width, float height,
                             int alignKind);
    ~UIEditBox() override;

    void setSize(float width, float height);
    const engine::Size& getSize() const { return m_fieldSize; }

    void setString(const std::string& text) override;
    void setString(const char* text);
    const std::string& getString() const override { return m_realText; }
    void clearAllString();

    void enablePassWord(bool on);
    bool isPasswordShow() const { return m_password; }
    // Bytes; -1 unlimited.
    void setMaxCharCount(int count) { m_maxLength = count; }
    int getMaxCharCount() const { return m_maxLength; }
    void setInputLimit(int mask) { m_inputLimit = mask; }
    int getInputLimit() const { return m_inputLimit; }
    void setEnable(bool enabled) { m_enabled = enabled; }
    bool isEnable() const { return m_enabled; }
    void setCursorColor(const engine::Color3B& color);
    void setEnableCursor(bool enabled);
    engine::LayerColor* getCursor() const { return m_cursor; }
    // Takes effect when the field next enters the stage.
    void setTouchPriority(int priority) { m_touchPriority = priority; }
    int getTouchPriority() const { return m_touchPriority; }

    void setEditBg(const std::string& picture);
    engine::Scale9Sprite* getEditBg() const { return m_bg; }
    void setTitle(const std::string& text, int pos);
    void setTitleNode(engine::Node* node, int pos);
    void updateTitlePos(int pos);
    void setXSpace(float gap);
    // The title when it is a text label, else null.
    engine::LabelTTF* getTitleNode() const;

    void regCallBack(int type, engine::CallFuncN* callback);

    void setInputFocus(bool focus);
    void setFocus() { setInputFocus(true); }
    void loseFocus() { setInputFocus(false); }
    bool isFocus() const { return m_focus; }
    bool isBlinking() const { return m_blinking; }

    // Input method.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void keyboardShown() override;
    void keyboardHidden() override;

    // The field's own delegate.
    bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, std::size_t length) override;
    bool onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char* text,
                                   std::size_t length) override;

    // Never claims: touches also reach whatever lies below.
    bool touchBegan(engine::Touch* touch) override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    std::string getDescription() const override;

protected:
    UIEditBox() = default;
    bool initWith(const std::string& text, float fontSize, int alignKind);
    void redraw();
    void fire(int type);
    bool allowedByLimit(unsigned char first) const;

    std::string m_realText;
    engine::Size m_fieldSize;
    int m_alignKind = 1;
    bool m_password = false;
    bool m_enabled = true;
    bool m_focus = false;
    bool m_blinking = false;
    bool m_cursorEnabled = true;
    engine::LayerColor* m_cursor = nullptr;  // child
    engine::Scale9Sprite* m_bg = nullptr;    // child
    engine::Node* m_title = nullptr;         // child
    int m_titlePos = kTitleLeft;
    float m_titleGap = 5;
    int m_maxLength = -1;
    int m_inputLimit = 0;
    int m_touchPriority = kDefaultTouchPriority;
    std::map<int, engine::CallFuncN*> m_callbacks;  // retained

    // Shared by every field: the cursor blinks on one clock.
    static float s_blinkTime;
};
