#pragma once
// A dimming layer with cut-out holes: the content shows everywhere except inside the shapes put in
// the hole holder (any non-transparent pixel of a hole cuts), and nothing outside the content's own
// shape.

#include <string>

#include "engine/render/ClippingNode.h"
#include "engine/scene/Node.h"

class GUIClippingLayer : public engine::Node {
public:
    // Content: a window-filling colour layer. The caller owns the one reference (not autoreleased).
    static GUIClippingLayer* createWithColor(const engine::Color4B& color);
    // Content: a sprite of the picture. The caller owns the one reference (not autoreleased).
    static GUIClippingLayer* createWithImage(const std::string& name);
    ~GUIClippingLayer() override;

    // `content` is drawn and also shapes the outer clip; `outerStencil` (null: a copy is not needed)
    // gives that shape when the content cannot serve as its own stencil.
    bool initWithStencial(engine::Node* content, engine::Node* outerStencil = nullptr);
    void addClippingNode(engine::Node* node, float x, float y);
    void clearAllClippingNode();
    engine::Node* getHoleHolder() const { return m_holes; }
    engine::Node* getContent() const { return m_content; }

protected:
    GUIClippingLayer() = default;

    engine::ClippingNode* m_outer = nullptr;  // retained; child
    engine::ClippingNode* m_inner = nullptr;  // child of the outer one
    engine::Node* m_holes = nullptr;          // retained; the inner one's stencil
    engine::Node* m_content = nullptr;        // child of the inner one
};
