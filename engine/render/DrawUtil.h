#pragma once
// Small helpers shared by everything that draws quads.

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/RenderInterface.h"

namespace engine {

class Node;
class Texture2D;

// Colour and opacity a node draws with (its displayed colour and opacity, cascades applied).
Color4B drawColorOf(const Node* node);
Color4B modulate(const Color4B& a, const Color4B& b);

// Corners in node space in the order bottom-left, bottom-right, top-left, top-right.
void drawQuad(Renderer& renderer, Texture2D* texture, const AffineTransform& nodeToWorld,
              const Vec2 corners[4], const Vec2 texCoords[4], const Color4B& color, const DrawState& state);
// An untextured rectangle in node space.
void drawSolidRect(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& rect,
                   const Color4B& color);

}  // namespace engine
