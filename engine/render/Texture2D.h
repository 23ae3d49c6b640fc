#pragma once
// A picture in memory. A renderer uploads the pixels on first use and keeps its handle in the
// texture's backend slot. Pictures read from a file keep the file's bytes, drop their pixels once
// uploaded (the renderer holds them then) and decode the bytes again when something needs the
// pixels back: a grey copy, a hit test, a renderer that lost its handles. Sprite sheets, and other
// pictures of a megabyte or more (checked when read), are decoded only when first needed.
// Generated pictures (labels) always keep their pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/ImageCodec.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Takes the pixels; null for an empty image. Autoreleased.
    static Texture2D* createWithImage(RawImage image);
    // Decodes PNG, JPEG (SDL2_image) or CCZ/PVR bytes; null (and a reason) when undecodable.
    static Texture2D* createWithData(const std::uint8_t* data, std::size_t size, const std::string& nameHint,
                                     std::string* error = nullptr);
    // A picture of a file's bytes, kept to decode again. CCZ/PVR bytes are decoded when the
    // pixels are first needed (their size comes from the header; a stream broken beyond it shows
    // nothing then, with one log line). Null (and a reason) when undecodable.
    static Texture2D* createFromFileBytes(std::vector<std::uint8_t> bytes, const std::string& nameHint,
                                          std::string* error = nullptr);
    ~Texture2D() override;

    int getPixelsWide() const { return m_image.width; }
    int getPixelsHigh() const { return m_image.height; }
    Size getContentSize() const {
        return Size(static_cast<float>(m_image.width), static_cast<float>(m_image.height));
    }
    // The pixels, decoded again from the file when they were dropped (empty when that fails).
    const RawImage& getImage();
    bool hasPixels() const { return !m_image.rgba.empty(); }

    // True when every pixel is opaque (drawing may then skip blending). Known from the first call
    // made while the pixels are there; false before that.
    bool isOpaque();

    // Writes the pixels (RGBA, width x height x 4 bytes) into `rgba` without keeping a copy: decoded from
    // the file straight there when they were let go (and, for a grey copy, made grey in place). False
    // when that cannot be done (the caller then takes getImage()).
    bool decodeInto(std::uint8_t* rgba);

    // Gives the pixels one row at a time (RGBA, straight alpha, top to bottom) without keeping them: a
    // sheet is inflated row by row, kept pixels are handed over as they are, other files are decoded
    // (and their pixels let go again once uploaded). Learns the opacity. False when that fails (rows
    // given before then are not to be used). Not for grey copies: they are made from their original.
    // A sheet checked whole once is inflated only as far as `rows` (from the top) after that.
    bool decodeRows(RowSink row, void* context, int rows = -1);
    // A picture that lets its pixels go once uploaded and decodes them again when needed: one from a
    // file, or a grey copy.
    bool isReloadable() const { return !m_encoded.empty() || m_greySource; }
    // A sprite sheet from a CCZ file: inflated row by row, no buffer of the whole picture.
    bool isSheet() const;

    // Called by a renderer once it holds the pixels: a picture from a file lets them go.
    void uploaded();

    // Same picture in grey (luminance 0.299 r + 0.587 g + 0.114 b, alpha kept); made once and kept.
    Texture2D* getGreyCopy();
    bool isGreyCopy() const { return m_isGrey; }
    // A grey copy's original (null for other pictures).
    Texture2D* getGreySource() const { return m_greySource; }

    // Alpha (0..255) at a pixel, from the top-left; 0 outside.
    std::uint8_t alphaAt(int x, int y);

    // Replaces the pixels (label text changes); the renderer re-uploads.
    void setImage(RawImage image);
    // Sets the colour of every pixel, alpha kept (a label's text recoloured); the renderer re-uploads.
    void setColourKeepingAlpha(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    std::uint32_t getVersion() const { return m_version; }
    // Unique in the process for these pixels: changes with every change of the pixels and is never
    // given to another texture, so a renderer can tell whether a frame shows exactly what it showed.
    std::uint64_t getContentId() const { return m_contentId; }

    // Renderer-owned handle. `destroy` is called with it when the texture goes away or when a
    // different owner takes the slot.
    struct BackendSlot {
        void* owner = nullptr;
        void* handle = nullptr;
        std::uint32_t version = 0;
        void (*destroy)(void* owner, void* handle) = nullptr;
        std::size_t bytes = 0;  // what the renderer holds for it
    };
    BackendSlot& backendSlot() { return m_slot; }
    void releaseBackend();

    // What the pictures alive hold: the renderer's copies, pixels kept in memory (decoded or
    // generated) and file bytes kept to decode again. Main thread.
    struct Memory {
        std::size_t pictures = 0;
        std::size_t uploads = 0, uploadBytes = 0;
        std::size_t pixelBytes = 0;
        std::size_t fileBytes = 0;
    };
    static Memory memoryInUse();
    // One line: "textures: N uploaded X MB, pixels Y MB, files Z MB (P pictures)".
    static std::string describeMemory();

    // Name it was loaded from ("" for generated pictures).
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

private:
    Texture2D();
    void changed();
    bool reloadPixels();
    void dropPixelsIfUploaded();
    void learnOpacity(const std::uint8_t* rgba);
    RawImage m_image;
    Texture2D* m_grey = nullptr;
    Texture2D* m_greySource = nullptr;  // a grey copy's original (not retained: it owns the copy)
    bool m_isGrey = false;
    enum class Opacity : std::uint8_t { Unknown, Opaque, Translucent } m_opacity = Opacity::Unknown;
    bool m_reloadFailed = false;
    bool m_streamChecked = false;         // a sheet's stream was inflated and checked to its end
    std::vector<std::uint8_t> m_encoded;  // the file's bytes (pictures from files)
    std::uint32_t m_version = 1;
    std::uint64_t m_contentId = 0;
    BackendSlot m_slot;
    std::string m_path;
    Texture2D* m_prevLive = nullptr;  // every texture alive, for the memory figures
    Texture2D* m_nextLive = nullptr;
};

}  // namespace engine
