#pragma once
// What nodes draw through. The render layer (engine/render, engine/backend) implements it; the
// director holds one (none when not drawing). All coordinates are design coordinates after the
// node's world transform; the renderer maps them onto the frame with the director's view.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;  // engine/render/Texture2D.h

struct Vertex {
    Vec2 position;  // design coordinates
    Vec2 texCoord;  // 0..1; ignored without a texture
    Color4B color;  // multiplied with the texture sample
};

enum class BlendMode {
    Alpha,          // straight alpha
    Premultiplied,  // texture colours already multiplied by alpha
    Additive,
    None,
};

struct DrawState {
    BlendMode blend = BlendMode::Alpha;
    bool grey = false;  // draw the texture in grey (luma of rgb, alpha kept)
    // Where in the texture the drawn picture lies (pixels from the top-left; empty when unknown), such
    // as a sprite frame's rectangle in its sheet: a renderer may keep that part of a large texture
    // alone, and one part serves every draw of the picture, whatever share of it each one shows.
    Rect source;
};

// Where the design area lands on the frame (window or off-screen surface), in frame pixels.
struct ViewInfo {
    Size frameSize;   // pixels
    Size designSize;  // points
    float scale = 1;  // pixels per design point
    Vec2 offset;      // letterbox offset of the design area's bottom-left, pixels from bottom-left
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const ViewInfo& view, const Color4F& clearColor) = 0;
    virtual void endFrame() = 0;

    // Triangles (every three indices one triangle); a null texture draws plain colour.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                               const uint16_t* indices, std::size_t indexCount, const DrawState& state) = 0;

    // Scissor clip in design coordinates (axis-aligned), nested clips intersect.
    virtual void pushClipRect(const Rect& designRect) = 0;
    virtual void popClipRect() = 0;

    // Stencil clip: between beginStencilMask() and beginStencilContent() draws only write the
    // mask (pixels whose alpha exceeds alphaThreshold count); after it, draws are limited to the
    // mask (or to its outside when inverted) until endStencil(). Nested stencils intersect.
    virtual void beginStencilMask(bool inverted, float alphaThreshold) = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;

    // Saves the last finished frame as PNG. False when it could not.
    virtual bool saveScreenshot(const std::string& path) = 0;

    // The running scene was replaced, pushed or popped (between frames): what only the old scene
    // drew may be let go.
    virtual void sceneChanged() {}
};

}  // namespace engine
