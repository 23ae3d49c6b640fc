/*
 * Builds an envelope picture with a red count on it and keeps the whole node hidden until setCount
 * receives 1 or more; a count of 0 or less is still stored and written to the label, but hides the
 * node again.
 */
#include "view/main/MessageTip.h"

#include <string>

#include "uicontroll/GUILabelFont.h"
#include "uicontroll/TouchableSprite.h"

CMessageTip::CMessageTip() {
    init();
    m_envelope = TouchableSprite::create("xinfeng.png");
    addChild(m_envelope, 0);
    const engine::Size size = m_envelope->getContentSize();
    m_countLabel = GUILabelFont::create("0", "", 25);
    m_countLabel->setColor(engine::Color3B(255, 0, 0));
    // On the envelope, in its own coordinates (origin at its lower left corner).
    m_countLabel->setPosition(size.width - 20, size.height - 50);
    m_envelope->addChild(m_countLabel, 1);
    setVisible(false);
}

void CMessageTip::setCount(int count) {
    m_count = count;
    m_countLabel->updateData(std::to_string(count));
    setVisible(count >= 1);
}

void CMessageTip::setCallback(engine::CallFuncN* callback) { m_envelope->setTouchEndCallback(callback); }
