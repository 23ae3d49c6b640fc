#pragma once
// The renderer over an SDL_Renderer: textured triangles through SDL_RenderGeometry, scissor clips,
// stencils, screenshots to PNG. A frame is drawn into a frame target so it can still be read after
// it was presented.
// Each draw blends only when what it draws can be translucent; an opaque single-colour rectangle
// is a plain fill. A stencil whose mask is one rectangle is a clip rectangle; any other is drawn
// with off-screen targets (the mask and the content into their own, combined on the CPU over the
// region they touch; each target is cleared only where it was drawn last time).
//
// A frame is recorded first and drawn at its end only when it differs from the frame shown (the
// same commands, vertices, clips, stencils, view and clear colour, and the same pixels in every
// picture): a still screen is neither drawn nor presented. Large translucent single-colour fills
// on the software renderer's own output are blended here in one pass over the pixels, with SDL's
// arithmetic (the same bytes). Pictures of a scene no longer shown are let go at the first frame
// of the next scene, before its pictures are uploaded (they are decoded again if drawn again); so are
// the pictures a frame does not draw when it brings a megabyte or more of new ones (another view of
// the same scene).
// The software renderer keeps large sheets in regions: each part of a sheet that is drawn (a sprite
// frame's rectangle and a texel around it) becomes a texture of its own whose sides are powers of
// two, drawn with its texture coordinates moved onto it. Scaled by powers of two, SDL's sampling picks
// the same texels from a region as from the whole sheet, so the pictures do not change. The regions
// a frame lacks are cut from one row-by-row decode of their sheet; grey draws get grey regions.

#include <SDL_stdinc.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/scene/RenderInterface.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Surface;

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
    void sceneChanged() override;

    // The surface the renderer draws on when it is a software one drawing on a surface in memory
    // (headless, or a window's surface); null otherwise. Large blended fills then write it directly.
    void setOutputSurface(std::function<SDL_Surface*()> surface) { m_outputSurface = std::move(surface); }
    // A hidden or minimised window: frames are neither recorded nor drawn until shown again.
    void setOutputShown(bool shown);
    bool isOutputShown() const { return m_shown; }
    // The next frame is drawn and presented even when it equals the last one (window exposed,
    // output lost).
    void invalidate() { m_forceDraw = true; }
    // Frames drawn and frames found equal to the one shown (not drawn), since creation.
    std::uint64_t getFramesDrawn() const { return m_framesDrawn; }
    std::uint64_t getFramesUnchanged() const { return m_framesUnchanged; }

    // Blends `colour` (straight alpha) over the rectangle of a 32-bit xRGB/ARGB surface exactly as
    // SDL's software renderer does for a blended fill. False (nothing drawn) for other formats.
    static bool blendFill(SDL_Surface* surface, const SDL_Rect& rect, Color4B colour);

    // The last finished frame (whole output, letterbox included). False when nothing was drawn.
    bool readFrame(RawImage& out);
    SDL_Renderer* sdl() const { return m_renderer; }
    std::size_t getDrawCallCount() const { return m_drawCalls; }  // of the last frame
    // Frees every uploaded texture (also done by the destructor).
    void releaseTextures();
    // Whether large sheets are kept in regions (software renderer; on by default). Off: whole sheets
    // are uploaded, as other renderers do (tests compare the two).
    void setSheetRegions(bool on);
    // Rows of a stencil's result combined and drawn at a time (a band; 32 by default). Any height
    // gives the same bytes (tests compare them); the default keeps its buffers small.
    void setStencilBandRows(int rows);
    // Regions uploaded, and sheet decodes that made them, since creation.
    std::size_t getRegionCount() const;
    std::uint64_t getRegionDecodes() const { return m_regionDecodes; }
    // Frames that let go of the pictures they did not draw because large new ones came (scene changes
    // not counted).
    std::uint64_t getArrivalDrops() const { return m_arrivalDrops; }

private:
    struct Upload;
    struct Region;
    struct RegionNeed;
    // One recorded call of the Renderer interface.
    struct Command {
        enum class Kind : std::uint8_t { Draw, PushClip, PopClip, StencilMask, StencilContent, StencilEnd };
        Kind kind = Kind::Draw;
        bool inverted = false;
        DrawState state;
        Texture2D* texture = nullptr;  // retained while recorded; compared by content id only
        std::uint64_t contentId = 0;
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        float threshold = 0;
        Rect clip;
    };
    struct FrameRecord {
        ViewInfo view;
        Color4F clear;
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        bool valid = false;
    };
    static bool sameFrame(const FrameRecord& a, const FrameRecord& b);
    void releasePictures(FrameRecord& f);
    void releaseRecorded(FrameRecord& f);
    void drawRecorded(const FrameRecord& f);
    void dropUploadsNotIn(const FrameRecord& f);

    void runBeginFrame(const ViewInfo& view, const Color4F& clearColor);
    void runEndFrame();
    void runDrawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                          const uint16_t* indices, std::size_t indexCount, const DrawState& state);
    void runPushClipRect(const Rect& designRect);
    void runPopClipRect();
    void runBeginStencilMask(bool inverted, float alphaThreshold);
    void runBeginStencilContent();
    void runEndStencil();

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
    bool fastFill(const PixelBox& rect, Color4B colour);
    SDL_Texture* textureFor(Texture2D* texture, bool grey);
    // The texture a draw samples: the picture's upload, or the region of a sheet that holds every
    // texel the vertices can reach (then `region` is set; its coordinates are to be moved onto it).
    SDL_Texture* sourceFor(Texture2D* texture, const DrawState& state, const Vertex* vertices,
                           std::size_t count, const Region** region);
    bool drawsInRegions(Texture2D* texture) const;
    PixelBox texelsOf(Texture2D* texture, const Vertex* vertices, std::size_t count,
                      const DrawState& state) const;
    Upload* regionUpload(Texture2D* picture, bool create);
    static Region* findRegion(Upload* u, const PixelBox& texels);
    void buildRegions(Texture2D* sheet, std::vector<RegionNeed>& needs);
    void prepareUploads(const FrameRecord& f, bool sceneChanged);
    void dropRegion(Upload* u, std::size_t index);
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
    SDL_Texture* m_composite = nullptr;     // streaming band for combining stencil results
    PixelBuffer m_maskRows, m_contentRows;  // a band of a stencil's mask and content
    int m_bandRows;
    std::vector<Stencil> m_stencils;
    struct PixelRect {
        int x, y, w, h;
    };
    std::vector<PixelRect> m_clipStack;
    std::map<Upload*, Texture2D*> m_uploads;
    std::size_t m_drawCalls = 0;
    std::vector<float> m_xy;
    std::vector<float> m_uv;  // texture coordinates moved onto a region
    bool m_regions = true;
    std::uint64_t m_regionDecodes = 0, m_arrivalDrops = 0;

    FrameRecord m_recording, m_last;  // the frame being recorded and the one shown
    bool m_inFrame = false;
    bool m_shown = true;
    bool m_forceDraw = true;
    std::uint64_t m_framesDrawn = 0, m_framesUnchanged = 0;
    bool m_dropUnusedAfterNextFrame = false;
    std::function<SDL_Surface*()> m_outputSurface;
};

}  // namespace engine
