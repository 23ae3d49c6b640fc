#include "view/main/HomeView.h"

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

CHomeView::CHomeView() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* bg = CTools::createSprite("ui/jpgBackground/beijing.jpg")) {
        const engine::Size size = bg->getContentSize();
        if (size.width > 0 && size.height > 0) {
            bg->setScaleX(win.width / size.width);
            bg->setScaleY(win.height / size.height);
        }
        bg->setPosition(win.width / 2, win.height / 2);
        addChild(bg);
    }
}

CHomeView::~CHomeView() {}
