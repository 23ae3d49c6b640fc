/*
 * Stacks a background, two shade strips and a frame around the node's origin, with a z order left
 * free between background and shades for a caller's content. The shades are created hidden and
 * become visible when the node enters the scene. A layer whose picture cannot be made is left out
 * and its pointer stays null, which is why the later methods test each pointer.
 */
#include "view/characters/MaskBorder.h"

#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"

namespace {
engine::Sprite* makeShade(float width, float y, bool flipped) {
    engine::Sprite* shade = CTools::createSprite("zhezhao.png");
    if (shade == nullptr) return nullptr;
    const float pictureWidth = shade->getContentSize().width;
    // Stretches only the width: a strip 220 wide gets scale 2 for a 440 panel. The test avoids
    // dividing by zero.
    if (pictureWidth > 0) shade->setScaleX(width / pictureWidth);
    shade->setFlipY(flipped);
    shade->setOpacity(CMaskBorder::kShadeOpacity);
    shade->setPosition(0, y);
    shade->setVisible(false);
    return shade;
}
}  // namespace

CMaskBorder* CMaskBorder::create(const engine::Size& size) {
    CMaskBorder* border = new CMaskBorder();
    if (!border->initWithSize(size)) {
        delete border;
        return nullptr;
    }
    border->autorelease();
    return border;
}

bool CMaskBorder::initWithSize(const engine::Size& size) {
    m_panelSize = size;
    m_background = CTools::createScale9("dakuangkuangbeijing.png");
    if (m_background != nullptr) {
        m_background->setPreferredSize(size);
        m_background->setPosition(0, 0);
        addChild(m_background, 0);
    }
    // For a panel 423 high this is 211.5 - 50 = 161.5, so the strips are centred at 161.5 and
    // -161.5.
    const float shadeY = size.height / 2 - kShadeInset;
    m_upperShade = makeShade(size.width, shadeY, true);
    if (m_upperShade != nullptr) addChild(m_upperShade, kShadeZOrder);
    m_lowerShade = makeShade(size.width, -shadeY, false);
    if (m_lowerShade != nullptr) addChild(m_lowerShade, kShadeZOrder);
    m_frame = CTools::createScale9("dakuangkuangbeijingk.png");
    if (m_frame != nullptr) {
        m_frame->setPreferredSize(size);
        m_frame->setPosition(0, 0);
        addChild(m_frame, kFrameZOrder);
    }
    return true;
}

void CMaskBorder::setContentNode(engine::Node* node) {
    if (node == nullptr) return;
    addChild(node, kContentZOrder);
}

void CMaskBorder::setVisibleBorder(bool visible) {
    const unsigned char opacity = visible ? 255 : 0;
    if (m_background != nullptr) m_background->setOpacity(opacity);
    if (m_frame != nullptr) m_frame->setOpacity(opacity);
}

void CMaskBorder::onEnter() {
    engine::Node::onEnter();
    if (m_upperShade != nullptr) m_upperShade->setVisible(true);
    if (m_lowerShade != nullptr) m_lowerShade->setVisible(true);
}
