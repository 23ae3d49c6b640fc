/*
 * Draws an icon slot as a stack of border, icon, top frame and count label, all laid out from the
 * border picture's size. Changing a picture swaps the frame on the existing sprite, and the icon
 * is then stretched anew to the slot. The count label shows by two flags together, whether the
 * slot is closed and whether the count is wanted. Touches arrive at the border and are passed on
 * to the callbacks kept here.
 */
#include "view/characters/IconContainer.h"

#include <string>

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"

namespace {
// Shows `name` on `sprite`, keeping the sprite (and its place among the children).
void showFrame(engine::Sprite* sprite, const std::string& name) {
    if (sprite == nullptr) return;
    // A name without a frame leaves the present picture in place.
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(name)) sprite->setDisplayFrame(frame);
}
}  // namespace

CIconContainer* CIconContainer::create() {
    auto* container = new CIconContainer();
    container->initContainer();
    container->autorelease();
    return container;
}

bool CIconContainer::initContainer() {
    m_border = TouchableSprite::create(kBorderPicture);
    const engine::Size size = m_border->getContentSize();
    // Must come before fitIcon, which takes the slot's size from here.
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    m_border->setPosition(centre);
    addChild(m_border, 0);

    m_icon = CTools::createSprite(kBorderPicture);
    m_icon->setPosition(centre);
    addChild(m_icon, 1);
    m_iconFile = kBorderPicture;
    fitIcon();

    m_top = CTools::createSprite(kTopPicture);
    m_top->setPosition(centre);
    addChild(m_top, 2);

    m_countLabel = GUILabelFont::create("1", "", 20);
    m_countLabel->setColor(engine::Color3B(255, 255, 255));
    if (engine::LabelTTF* text = m_countLabel->getTextLabel())
        text->enableStroke(engine::Color3B(0, 0, 0), 1);
    m_countLabel->setAnchorPoint(engine::Vec2(1, 0));
    m_countLabel->setPosition(size.width - 5, 5);
    addChild(m_countLabel, 3);
    applyCountVisibility();
    return true;
}

// Width and height are scaled separately, so a picture that is not in the slot's proportions is
// stretched. With a slot 100 wide, a margin of 10 and a picture 50 wide the factor is 1.8: it is
// drawn 90 wide with 5 free on each side. A zero side keeps its old scale, which avoids dividing
// by zero.
void CIconContainer::fitIcon() {
    const engine::Size slot = getContentSize();
    const engine::Size picture = m_icon->getContentSize();
    if (picture.width > 0) m_icon->setScaleX((slot.width - kIconMargin) / picture.width);
    if (picture.height > 0) m_icon->setScaleY((slot.height - kIconMargin) / picture.height);
    m_icon->setPosition(slot.width / 2, slot.height / 2);
}

// The caller's wish is kept apart from the closed state, so reopening a slot brings its count back
// without another setCountVisible.
void CIconContainer::applyCountVisibility() { m_countLabel->setVisible(!m_closed && m_countVisible); }

void CIconContainer::setIcon(const std::string& file, bool closed) {
    showFrame(m_icon, file);
    // Has to follow the frame change, as it measures the picture now on the sprite.
    fitIcon();
    m_iconFile = file;
    m_closed = closed;
    applyCountVisibility();
}

void CIconContainer::setClosed(const std::string& file) { setIcon(file, true); }

void CIconContainer::setIsSelect(bool selected) {
    setTopBorder(selected ? kSelectedTopPicture : kTopPicture);
}

void CIconContainer::setTopBorder(const std::string& file) { showFrame(m_top, file); }

void CIconContainer::setCount(int count) { m_countLabel->updateData(std::to_string(count)); }

void CIconContainer::setCountVisible(bool visible) {
    m_countVisible = visible;
    applyCountVisibility();
}

CIconContainer::~CIconContainer() {
    uictl::replaceCallback(m_beginCallback, nullptr);
    uictl::replaceCallback(m_endCallback, nullptr);
}

// The given callback is kept here while the border gets one of the container's own, so that
// forward can choose the target. Begin and end are set separately.
void CIconContainer::setTouchCallback(engine::CallFuncN* callback, bool begin) {
    if (begin) {
        uictl::replaceCallback(m_beginCallback, callback);
        m_border->setTouchBeginCallBack(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CIconContainer::_onBorderBegan)));
    } else {
        uictl::replaceCallback(m_endCallback, callback);
        m_border->setTouchEndCallback(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CIconContainer::_onBorderEnded)));
    }
}

void CIconContainer::_onBorderBegan(engine::Node*) { forward(m_beginCallback); }

void CIconContainer::_onBorderEnded(engine::Node*) { forward(m_endCallback); }

// The target is read from the border at each touch, so setCallbackTarget may be called before or
// after setTouchCallback.
void CIconContainer::forward(engine::CallFuncN* callback) {
    // A target named with setCallbackTarget takes the container's place.
    engine::Node* target = m_border->getCallbackTarget();
    uictl::runCallback(callback, target != nullptr ? target : this, this);
}

void CIconContainer::setCallbackTarget(engine::Node* target) { m_border->setCallbackTarget(target); }

// Goes to the border alone; the icon, top frame and count are its siblings, not its children.
void CIconContainer::setEnableGray(bool grey) { m_border->setEnableGray(grey); }
