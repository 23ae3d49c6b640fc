#pragma once
// Draws its children only where its stencil node draws (pixels whose alpha is above the alpha
// threshold), or only outside it when inverted. The stencil is not a child: it is visited in the
// clipping node's space and follows the clipping node on and off the stage.

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);  // retained
    Node* getStencil() const { return m_stencil; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    // 0..1; a stencil pixel counts when its alpha is above it (1 disables alpha testing: any
    // drawn pixel counts).
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ClippingNode() = default;
    Node* m_stencil = nullptr;
    bool m_inverted = false;
    float m_alphaThreshold = 1;
};

}  // namespace engine
