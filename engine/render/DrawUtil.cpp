/*
 * Shared steps for drawing quads: colours are combined per channel, corners are moved from node to
 * world space, and the result goes to the renderer as two triangles. A solid rectangle is the same
 * quad without a texture.
 */
#include "engine/render/DrawUtil.h"

#include "engine/scene/Node.h"

namespace engine {

Color4B drawColorOf(const Node* node) {
    const Color3B c = node->getDisplayedColor();
    return Color4B(c.r, c.g, c.b, node->getDisplayedOpacity());
}

// Multiplies as fractions of 255, truncating: 255 leaves the other value unchanged, and 128 with
// 128 gives 64.
Color4B modulate(const Color4B& a, const Color4B& b) {
    return Color4B(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                   static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255));
}

void drawQuad(Renderer& renderer, Texture2D* texture, const AffineTransform& nodeToWorld,
              const Vec2 corners[4], const Vec2 texCoords[4], const Color4B& color, const DrawState& state) {
    if (color.a == 0) return;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = nodeToWorld.apply(corners[i]);
        v[i].texCoord = texCoords ? texCoords[i] : Vec2();
        v[i].color = color;
    }
    // Both triangles share the diagonal between corners 1 and 2, which is why the corner order
    // matters.
    static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(texture, v, 4, kIndices, 6, state);
}

void drawSolidRect(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& rect,
                   const Color4B& color) {
    const Vec2 c[4] = {Vec2(rect.getMinX(), rect.getMinY()), Vec2(rect.getMaxX(), rect.getMinY()),
                       Vec2(rect.getMinX(), rect.getMaxY()), Vec2(rect.getMaxX(), rect.getMaxY())};
    drawQuad(renderer, nullptr, nodeToWorld, c, nullptr, color, DrawState());
}

}  // namespace engine
