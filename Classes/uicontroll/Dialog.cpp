/*
 * Keeps a dimmed layer over the window that takes the touches reaching it. init sets the colour,
 * one-by-one touch mode, swallowing and priority; initWithBg may then recolour the layer and add a
 * centred panel. show moves the dialog under its new parent with touch handling on; close, or a
 * click when so configured, leads to hide, which takes it off again.
 */
#include "uicontroll/Dialog.h"

#include "Tools.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "uicontroll/UIPictures.h"

using namespace engine;

Dialog* Dialog::create() {
    auto* dialog = new Dialog();
    dialog->init();
    dialog->autorelease();
    return dialog;
}

Dialog::~Dialog() {
    if (m_showAction != nullptr) m_showAction->release();
    if (m_hideAction != nullptr) m_hideAction->release();
}

bool Dialog::init() {
    const Size win = Director::getInstance()->getWinSize();
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 100), win.width, win.height)) return false;
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchPriority(kDefaultTouchPriority);
    return true;
}

bool Dialog::initWithBg(const std::string& picture, const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Without a picture the call just recolours the layer, and a panel added earlier stays.
    if (picture.empty()) return true;
    if (m_bg != nullptr) {
        m_bg->removeFromParent();
        m_bg = nullptr;
    }
    m_bg = CTools::createScale9(picture, uictl::kFallbackPicture);
    if (m_bg == nullptr) return false;
    const Size win = Director::getInstance()->getWinSize();
    m_bg->setPosition(win.width / 2, win.height / 2);
    addChild(m_bg);
    setTouchMode(TouchMode::OneByOne);
    return true;
}

void Dialog::setBgSize(float width, float height) {
    if (m_bg != nullptr) m_bg->setPreferredSize(Size(width, height));
}

Rect Dialog::boundingBox() const { return m_bg != nullptr ? m_bg->boundingBox() : Node::boundingBox(); }

void Dialog::setShowAction(Action* action) {
    if (action == m_showAction) return;
    // Retaining the new action before releasing the old one keeps both valid during the exchange.
    if (action != nullptr) action->retain();
    if (m_showAction != nullptr) m_showAction->release();
    m_showAction = action;
}

void Dialog::setHideAction(Action* action) {
    if (action == m_hideAction) return;
    if (action != nullptr) action->retain();
    if (m_hideAction != nullptr) m_hideAction->release();
    m_hideAction = action;
}

void Dialog::show(Node* parent) {
    setColor(Color3B(0, 0, 0));
    setOpacity(200);
    setTouchEnabled(true);
    setVisible(true);
    // Leaving the old parent may drop the last reference, so the dialog holds itself until the
    // release() at the end.
    retain();
    if (getParent() != nullptr) removeFromParentAndCleanup(false);
    m_showParent = parent;
    if (parent != nullptr) {
        parent->addChild(this, kShowZOrder);
    } else if (Scene* scene = Director::getInstance()->getRunningScene()) {
        scene->addChild(this, kShowZOrder);
        registerWithTouchDispatcher();
    } else {
        ENGINE_ASSERT(false, "Dialog::show without a running scene");
    }
    release();
}

void Dialog::hide() {
    m_closing = false;
    if (getParent() != nullptr) removeFromParentAndCleanup(m_clearOnClose);
}

void Dialog::close() {
    setTouchEnabled(false);
    if (!m_closable || m_closing) return;
    // hide() clears this flag again, so it blocks a second close() while an override of hide() has
    // not yet called the base one.
    m_closing = true;
    hide();
}

// Claiming the touch, together with swallowing, keeps it from later priorities; controls at
// controlPriority(), -141 by default, have already had their turn.
bool Dialog::touchBegan(Touch* touch) { return true; }

void Dialog::touchEnded(Touch* touch) {
    if (m_closeOnClick) hide();
}

void Dialog::onExitTransitionDidStart() {
    unregisterWithTouchDispatcher();
    LayerColor::onExitTransitionDidStart();
}

void Dialog::onExit() {
    unregisterWithTouchDispatcher();
    LayerColor::onExit();
}
