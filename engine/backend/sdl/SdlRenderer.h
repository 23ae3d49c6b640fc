#pragma once
// The renderer over an SDL_Renderer: textured triangles through SDL_RenderGeometry, scissor clips,
// stencils done with off-screen targets (the mask and the content are drawn into their own
// targets and combined on the CPU over the region they touch), screenshots to PNG.
// A frame is drawn into a frame target so it can still be read after it was presented.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/scene/RenderInterface.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Does not own the SDL renderer. `present`: show each finished frame (windows).
    SdlRenderer(SDL_Renderer* renderer, bool present);
    ~SdlRenderer() override;

    void beginFrame(const ViewInfo& view, const Color4F& clearColor) override;
    void endFrame() override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                       const uint16_t* indices, std::size_t indexCount, const DrawState& state) override;
    void pushClipRect(const Rect& designRect) override;
    void popClipRect() override;
    void beginStencilMask(bool inverted, float alphaThreshold) override;
    void beginStencilContent() override;
    void endStencil() override;
    bool saveScreenshot(const std::string& path) override;

    // The last finished frame (whole output, letterbox included). False when nothing was drawn.
    bool readFrame(RawImage& out);
    SDL_Renderer* sdl() const { return m_renderer; }
    std::size_t getDrawCallCount() const { return m_drawCalls; }  // of the last frame
    // Frees every uploaded texture (also done by the destructor).
    void releaseTextures();

private:
    struct Upload;
    struct Stencil {
        SDL_Texture* previous;  // target to return to
        SDL_Texture* mask;
        SDL_Texture* content;
        bool inverted;
        float threshold;
        bool drawingMask;
        int minX, minY, maxX, maxY;  // pixels touched in the current phase
        int maskMinX, maskMinY, maskMaxX, maskMaxY;
    };
    SDL_Texture* textureFor(Texture2D* texture, bool grey);
    static void destroyUpload(void* owner, void* handle);
    SDL_Texture* takeTarget();
    void giveTarget(SDL_Texture* t);
    void setTarget(SDL_Texture* t);
    void applyClip();
    bool readTarget(SDL_Texture* target, int x, int y, int w, int h, std::vector<std::uint8_t>& out);
    void touch(float x, float y);
    static bool transposedQuad(const Vertex* v, const uint16_t* indices);
    void toPixels(const Vec2& design, float& x, float& y) const;

    SDL_Renderer* m_renderer;
    bool m_present;
    ViewInfo m_view;
    int m_outW = 0, m_outH = 0;
    SDL_Texture* m_frame = nullptr;  // frame target (window); null draws straight to the output
    bool m_useFrameTarget = true;
    bool m_haveFrame = false;
    SDL_Texture* m_currentTarget = nullptr;
    std::vector<SDL_Texture*> m_freeTargets;
    SDL_Texture* m_composite = nullptr;  // streaming texture for combining stencil results
    std::vector<Stencil> m_stencils;
    struct PixelRect {
        int x, y, w, h;
    };
    std::vector<PixelRect> m_clipStack;
    std::map<Upload*, Texture2D*> m_uploads;
    std::size_t m_drawCalls = 0;
    std::vector<float> m_xy;
};

}  // namespace engine
