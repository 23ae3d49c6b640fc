#pragma once
// The renderer over an SDL_Renderer: textured triangles through SDL_RenderGeometry, scissor clips,
// stencils, screenshots to PNG. A frame is drawn into a frame target so it can still be read after
// it was presented.
// Each draw blends only when what it draws can be translucent; an opaque single-colour rectangle
// is a plain fill. A stencil whose mask is one rectangle is a clip rectangle; any other is drawn
// with off-screen targets (the mask and the content into their own, combined on the CPU over the
// region they touch; each target is cleared only where it was drawn last time).

#include <SDL_stdinc.h>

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

// Writes RGBA pixels as a PNG file (false, with a log line, when it cannot).
bool writePngFile(const RawImage& image, const std::string& path);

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
    // Pixels [x0, x1) x [y0, y1); empty when x1 <= x0 or y1 <= y0.
    struct PixelBox {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        void add(const PixelBox& b);
        PixelBox intersect(const PixelBox& b) const;
    };
    // An off-screen target and the part of it drawn since it was last cleared.
    struct Target {
        SDL_Texture* texture = nullptr;
        PixelBox drawn;
    };
    // A draw of a stencil's mask, kept until it is known whether the mask is one rectangle.
    struct MaskDraw {
        Texture2D* texture;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        DrawState state;
    };
    struct Stencil {
        enum class Kind { Recording, Targets, Clip, PassThrough } kind = Kind::Recording;
        SDL_Texture* previous = nullptr;  // target to return to
        Target mask, content;
        bool inverted = false;
        float threshold = 1;
        bool drawingMask = true;
        PixelBox maskBox;             // pixels the mask touched
        bool contentClipped = false;  // a clip rectangle was pushed for the content
        std::vector<MaskDraw> recorded;
    };
    SDL_Texture* textureFor(Texture2D* texture, bool grey);
    static void destroyUpload(void* owner, void* handle);
    Target takeTarget();
    void giveTarget(const Target& t);
    void clearTarget(Target& t);
    void setTarget(SDL_Texture* t);
    void applyClip();
    void pushPixelClip(PixelBox box);
    bool readTarget(SDL_Texture* target, Uint32 format, int x, int y, int w, int h, PixelBuffer& out);
    Target* drawingTarget();
    void touched(PixelBox box);
    bool recordMaskDraw(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                        const uint16_t* indices, std::size_t indexCount, const DrawState& state);
    void startMaskTargets(Stencil& s);
    void finishRecording();
    bool maskIsOneRectangle(const Stencil& s, PixelBox& box);
    void composite(Stencil& s);
    static bool transposedQuad(const Vertex* v, const uint16_t* indices);
    bool rectangleOf(std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount,
                     PixelBox& box) const;
    void toPixels(const Vec2& design, float& x, float& y) const;

    SDL_Renderer* m_renderer;
    bool m_present;
    bool m_software = false;
    Uint32 m_format;  // of uploaded textures and off-screen targets
    ViewInfo m_view;
    int m_outW = 0, m_outH = 0;
    SDL_Texture* m_frame = nullptr;  // frame target (window); null draws straight to the output
    bool m_useFrameTarget = true;
    bool m_haveFrame = false;
    SDL_Texture* m_currentTarget = nullptr;
    std::vector<Target> m_freeTargets;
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
