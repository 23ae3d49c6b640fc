/*
 * Draws a content node through two nested clips: the outer one limits drawing to the stencil's
 * shape, and the inner one is inverted, so shapes under its stencil node cut holes. The create
 * functions supply the content and a matching stencil, and initWithStencial chains layer, outer
 * clip, inner clip and content. Holes can change later because the inner clip keeps the same
 * stencil node.
 */
#include "uicontroll/GUIClippingLayer.h"

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

using namespace engine;

GUIClippingLayer* GUIClippingLayer::createWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    auto* layer = new GUIClippingLayer();
    // The outer clip takes its shape from a twin of the content: one node cannot be drawn both as a
    // child and as a stencil.
    layer->initWithStencial(LayerColor::create(color, win.width, win.height),
                            LayerColor::create(color, win.width, win.height));
    return layer;
}

GUIClippingLayer* GUIClippingLayer::createWithImage(const std::string& name) {
    auto* layer = new GUIClippingLayer();
    layer->initWithStencial(CTools::createSprite(name), CTools::createSprite(name));
    return layer;
}

GUIClippingLayer::~GUIClippingLayer() {
    if (m_outer != nullptr) m_outer->release();
    if (m_holes != nullptr) m_holes->release();
}

bool GUIClippingLayer::initWithStencial(Node* content, Node* outerStencil) {
    init();
    if (content == nullptr) return false;
    if (outerStencil == nullptr) outerStencil = content;
    m_content = content;
    m_outer = ClippingNode::create(outerStencil);
    // This extra reference, given back in the destructor, keeps the pointer valid even if the node
    // leaves the tree.
    m_outer->retain();
    m_holes = Node::create();
    m_holes->retain();
    m_inner = ClippingNode::create(m_holes);
    // Inverted, an empty hole holder cuts nothing, so the whole content shows until a hole is
    // added.
    m_inner->setInverted(true);
    m_inner->setAlphaThreshold(0);
    if (outerStencil != content) {
        // The twin lies exactly where the content does.
        outerStencil->setPosition(content->getPosition());
        outerStencil->setAnchorPoint(content->getAnchorPoint());
    }
    m_inner->addChild(content);
    m_outer->addChild(m_inner);
    addChild(m_outer);
    return true;
}

void GUIClippingLayer::addClippingNode(Node* node, float x, float y) {
    // m_holes stays null until initWithStencial gets a content, so earlier calls do nothing.
    if (node == nullptr || m_holes == nullptr) return;
    node->setPosition(x, y);
    if (node->getParent() != nullptr) node->removeFromParentAndCleanup(false);
    m_holes->addChild(node);
}

void GUIClippingLayer::clearAllClippingNode() {
    if (m_holes != nullptr) m_holes->removeAllChildrenWithCleanup(true);
}
