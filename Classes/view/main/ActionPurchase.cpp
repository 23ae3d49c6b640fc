/*
 * Builds the purchase prompt once and rewrites its cost line at each entry from the player's
 * current action points. Both buttons lead to _onButton, which tells them apart by tag, closes the
 * prompt and sends a request only for a purchase.
 */
#include "view/main/ActionPurchase.h"

#include "protocol/MsgCodes.h"
#include "TextFormat.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "Net/NetRequest.h"

CActionPurchase::CActionPurchase() {
    init();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 200));
    setBgSize(600, 350);
    setTouchPriority(kTouchPriority);
    engine::Node* bg = getBg();

    m_cost = GUILabelFont::create("", "", 25);
    m_cost->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_cost->setColor(engine::Color3B(255, 0, 0));
    m_cost->setPosition(300, 270);
    bg->addChild(m_cost);
    // Gives the label a first text; onEnter replaces it with the real cost and points.
    setInfo(kFullPoints, kFullPoints);

    std::string explanation = tableString("huifutishi");
    const std::size_t bar = explanation.find('|');
    // Only the first bar becomes a line break; a text without one stays as it is.
    if (bar != std::string::npos) explanation[bar] = '\n';
    m_explanation = GUILabelFont::create(explanation, "", 20);
    m_explanation->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    m_explanation->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_explanation->setPosition(300, 200);
    bg->addChild(m_explanation);

    m_cancel = GUIButton::create("green_normal_min.png", "green_normal_min.png", "cancel_normal.png",
                                 "cancel_down.png");
    m_cancel->setPosition(180, 100);
    m_cancel->setTag(kCancelTag);
    m_buy = GUIButton::create("green2_down_min.png", "green2_normal_min.png", "buchong.png", "buchong1.png");
    m_buy->setPosition(480, 100);
    m_buy->setTag(kBuyTag);
    for (GUIButton* button : {m_cancel, m_buy}) {
        button->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CActionPurchase::_onButton)));
        // Depends on the setTouchPriority call above, since the buttons' priority follows the
        // dialog's.
        button->setTouchPriority(controlPriority());
        bg->addChild(button);
    }
}

void CActionPurchase::setInfo(int gems, int points) {
    // The table text is a format only when it holds exactly two integer conversions.
    m_cost->updateData(formatFromTable("xingdonglitishi", "dd", gems, points));
}

void CActionPurchase::onEnter() {
    Dialog::onEnter();
    // The prompt offers only the missing points: with 45 left, it shows 120 - 45 = 75.
    setInfo(kCostGems, kFullPoints - CPlayerDataManager::getHinstance()->getActionPoint());
}

void CActionPurchase::_onButton(engine::Node* button) {
    // A null sender gives tag 0, which matches neither button, so the prompt just closes.
    const int tag = button != nullptr ? button->getTag() : 0;
    // The extra reference keeps the prompt alive through hide() until the method has finished.
    retain();
    hide();
    if (tag == kBuyTag) CNetRequest::send(kMsgC2GBuyAP, kMsgG2CBuyAP);
    release();
}
