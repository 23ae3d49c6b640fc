/*
 * Limits what a node's children draw to the area covered by its stencil node, or to the area
 * outside it. The stencil is retained but is not in the child list, so the stage callbacks
 * overridden here pass enter and exit on to it by hand. A visit draws the stencil as a mask, then
 * the normal content through it, then ends the stencil.
 */
#include "engine/render/ClippingNode.h"

#include "engine/scene/RenderInterface.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    ClippingNode* c = new ClippingNode();
    c->autorelease();
    return c;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() {
    if (m_stencil) {
        if (m_stencil->isRunning()) m_stencil->onExit();
        m_stencil->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == m_stencil) return;
    // Retained before the old stencil is released, so a node kept alive only by the old one
    // survives the swap.
    if (stencil) stencil->retain();
    if (m_stencil) {
        if (m_stencil->isRunning()) {
            m_stencil->onExitTransitionDidStart();
            m_stencil->onExit();
        }
        m_stencil->release();
    }
    m_stencil = stencil;
    // A stencil set on a running node missed that node's own enter calls, so it gets both here.
    if (m_stencil && isRunning()) {
        m_stencil->onEnter();
        m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil && !m_stencil->isRunning()) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!m_visible) return;
    if (!m_stencil) {
        // Nothing to clip against: an inverted clip shows everything, a plain one nothing.
        if (m_inverted) Node::visit(renderer, parentToWorld);
        return;
    }
    const AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    renderer.beginStencilMask(m_inverted, m_alphaThreshold);
    m_stencil->visit(renderer, toWorld);
    renderer.beginStencilContent();
    Node::visit(renderer, parentToWorld);
    renderer.endStencil();
}

}  // namespace engine
