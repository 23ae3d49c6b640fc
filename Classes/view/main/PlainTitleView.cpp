#include "view/main/PlainTitleView.h"

#include "TextFormat.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUILabelFont.h"

void CPlainTitleView::onSetUp() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create(engine::Color4B(30, 34, 48, 255)));
    GUILabelFont* title = GUILabelFont::create(tableString(getTitleKey()), "", 40);
    title->setColor(engine::Color3B(255, 230, 160));
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Centred in the part of the window the navigation bar leaves free.
    title->setPosition((win.width - 160) / 2, win.height / 2);
    addChild(title);
}
