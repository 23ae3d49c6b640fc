#pragma once
// The base of modal windows: a window-filling dimming layer that claims every touch reaching it at
// its priority (swallowing), with an optional nine-slice panel.
//
// Controls inside a dialog must run ahead of it: give them controlPriority() (the dialog's priority
// minus one), or the dialog's own swallowing layer hides every touch from them.

#include <string>

#include "engine/actions/Action.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Layer.h"
#include "uicontroll/TouchPriority.h"

class Dialog : public engine::LayerColor {
public:
    static constexpr int kDefaultTouchPriority = touchprio::kDialog;
    static constexpr int kShowZOrder = 128;

    static Dialog* create();
    ~Dialog() override;
    bool init() override;

    // Layer colour; with a picture also the centred nine-slice panel and one-touch-at-a-time input.
    virtual bool initWithBg(const std::string& picture, const engine::Color4B& color);
    void setBgSize(float width, float height);
    engine::Scale9Sprite* getBg() const { return m_bg; }
    // The panel's bounding box (the layer's without a panel).
    engine::Rect boundingBox() const;

    virtual engine::Action* getShowAction() const { return m_showAction; }
    virtual void setShowAction(engine::Action* action);
    virtual engine::Action* getHideAction() const { return m_hideAction; }
    virtual void setHideAction(engine::Action* action);
    // Darkens, turns touch handling on and adds the dialog to `parent` (null: the running scene).
    virtual void show(engine::Node* parent = nullptr);
    // Takes the dialog off its parent (with cleanup when clear-on-close is set).
    virtual void hide();
    // Touch handling off; then hides unless not closable or already closing.
    void close();

    void setClosabel(bool closable) { m_closable = closable; }
    bool isClosable() const { return m_closable; }
    void setClearOnClose(bool clear) { m_clearOnClose = clear; }
    bool isClearOnClose() const { return m_clearOnClose; }
    void setCloseOnClick(bool close) { m_closeOnClick = close; }
    bool isCloseOnClick() const { return m_closeOnClick; }
    bool isClosing() const { return m_closing; }

    // The priority to give the dialog's own buttons, lists and fields.
    int controlPriority() const { return getTouchPriority() - 1; }

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    Dialog() = default;

    engine::Scale9Sprite* m_bg = nullptr;  // child
    bool m_closable = true;
    bool m_closing = false;
    bool m_clearOnClose = true;
    bool m_closeOnClick = false;
    engine::Node* m_showParent = nullptr;    // not retained: only compared
    engine::Action* m_showAction = nullptr;  // retained, never played
    engine::Action* m_hideAction = nullptr;  // retained, never played
};
