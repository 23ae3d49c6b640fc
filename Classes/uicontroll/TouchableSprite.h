#pragma once
// A picture that reports touch-down and click. It listens as a standard (all touches, never
// swallowing) delegate while it is on the stage.

#include <string>
#include <vector>

#include "engine/base/CallFunc.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "uicontroll/TouchPriority.h"

class TouchableSprite : public engine::Sprite, public engine::TouchDelegate {
public:
    static constexpr int kDefaultTouchPriority = touchprio::kTouchable;
    // A move step whose squared length exceeds this ends the chance of a click (about 7.75 points).
    static constexpr float kMoveThresholdSquared = 60.f;

    static TouchableSprite* create();
    // Sprite frame of that name, else the file, else the fallback picture.
    static TouchableSprite* create(const std::string& name);
    // Normal and pressed frames; the pressed one shows while the finger is down on the sprite.
    static TouchableSprite* create(const std::string& normalName, const std::string& pressedName);
    static TouchableSprite* createWithSpriteFrameName(const std::string& name);
    ~TouchableSprite() override;

    // Public: some views switch it directly. Scales to 1.2 while pressed, back to 1.0 on release.
    bool m_scaleOnPress = false;

    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;

    virtual void setEnabled(bool enabled);
    virtual engine::CallFuncN* getTouchEndCallback() const { return m_touchEndCallback; }
    virtual void setTouchEndCallback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getTouchBeginCallBack() const { return m_touchBeginCallback; }
    virtual void setTouchBeginCallBack(engine::CallFuncN* callback);

    bool isEnabled() const { return !m_disabled; }
    // The node handed to the callbacks instead of the sprite (retained; null: the sprite itself).
    void setCallbackTarget(engine::Node* target);
    engine::Node* getCallbackTarget() const { return m_callbackTarget; }

    // Registers with (true) or leaves (false) the dispatcher at once while on the stage.
    void setTouchable(bool touchable);
    bool isTouchable() const { return m_touchable; }
    // Takes effect at the next registration (entering the stage or setTouchable(true)).
    void setTouchPriority(int priority) { m_touchPriority = priority; }
    int getTouchPriority() const { return m_touchPriority; }

    // Extra touch area around the content: left = origin.x, bottom = origin.y, right = width,
    // top = height.
    void setTouchRect(const engine::Rect& margin) { m_touchMargin = margin; }
    const engine::Rect& getTouchRect() const { return m_touchMargin; }

    // Hiding disables the sprite, showing enables it.
    void setVisible(bool visible) override;

    void setNormalSprite(engine::SpriteFrame* frame);
    void setNormalSprite(const std::string& name);
    const std::string& getNormalName() const { return m_normalName; }

    void setEnableGray(bool grey, bool children = false);
    bool isGray() const { return m_greyMode; }

    // True when every ancestor is visible.
    bool parentVisible() const;
    bool isPressed() const { return m_pressed; }

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using engine::Sprite::initWithTexture;
    void onEnter() override;
    void onExit() override;

protected:
    TouchableSprite();
    bool acceptsTouches() const;
    bool hitPress(engine::Touch* touch) const;
    bool hitRelease(engine::Touch* touch) const;
    void report(engine::CallFuncN* callback);
    void applyGrey();
    void setFrames(engine::SpriteFrame* normal, engine::SpriteFrame* pressed);

    bool m_greyChildren = false;
    engine::Rect m_touchMargin;
    engine::CallFuncN* m_touchEndCallback = nullptr;
    engine::CallFuncN* m_touchBeginCallback = nullptr;
    bool m_pressed = false;
    bool m_touchable = true;
    bool m_disabled = false;
    bool m_greyMode = false;
    int m_touchPriority = kDefaultTouchPriority;
    bool m_moved = true;
    engine::SpriteFrame* m_normalFrame = nullptr;   // retained
    engine::SpriteFrame* m_pressedFrame = nullptr;  // retained
    std::string m_normalName;
    engine::Node* m_callbackTarget = nullptr;  // retained
};
