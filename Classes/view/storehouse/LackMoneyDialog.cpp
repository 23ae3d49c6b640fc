/*
 * Builds a two-button prompt and hands its answer to a handler that switches the main scene to the
 * shop and then selects the gem page.
 */
#include "view/storehouse/LackMoneyDialog.h"
#include "TextFormat.h"

#include "Tools.h"
#include "engine/text/LabelTTF.h"
#include "res/ResConfig.h"
#include "view/main/MainScene.h"
#include "view/shop/ShopView.h"

CLackMoneyDialog::CLackMoneyDialog() {
    initBox(kDefaultPanel, 550, 350);
    addButtons(2);
    engine::LabelTTF* title = CTools::createLabelTTF(tableString("baoshibuzu"));
    title->setFontSize(25);
    setTitle(title);
    setCallBack(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CLackMoneyDialog::_onButton)));
}

// Any tag but 1, or having no main scene, leaves the player where they are.
void CLackMoneyDialog::_onButton(engine::Node* box) {
    // Tag 1 is OK in a two-button box: the shop, on its gem packs.
    if (box == nullptr || box->getTag() != 1 || CMainScene::m_this == nullptr) return;
    CMainScene::m_this->switchToView(kShopView);
    CShopView::getHinstance()->showGemPage();
}
