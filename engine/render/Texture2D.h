#pragma once
// A picture in memory. The pixels stay on the CPU side (sizes are known without drawing, grey
// copies and hit tests read them); a renderer uploads them on first use and keeps its handle in
// the texture's backend slot.

#include <cstdint>
#include <string>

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
    ~Texture2D() override;

    int getPixelsWide() const { return m_image.width; }
    int getPixelsHigh() const { return m_image.height; }
    Size getContentSize() const {
        return Size(static_cast<float>(m_image.width), static_cast<float>(m_image.height));
    }
    const RawImage& getImage() const { return m_image; }

    // Same picture in grey (luminance 0.299 r + 0.587 g + 0.114 b, alpha kept); made once and kept.
    Texture2D* getGreyCopy();
    bool isGreyCopy() const { return m_isGrey; }

    // Alpha (0..255) at a pixel, from the top-left; 0 outside.
    std::uint8_t alphaAt(int x, int y) const;

    // Replaces the pixels (label text changes); the renderer re-uploads.
    void setImage(RawImage image);
    std::uint32_t getVersion() const { return m_version; }

    // Renderer-owned handle. `destroy` is called with it when the texture goes away or when a
    // different owner takes the slot.
    struct BackendSlot {
        void* owner = nullptr;
        void* handle = nullptr;
        std::uint32_t version = 0;
        void (*destroy)(void* owner, void* handle) = nullptr;
    };
    BackendSlot& backendSlot() { return m_slot; }
    void releaseBackend();

    // Name it was loaded from ("" for generated pictures).
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

private:
    Texture2D() = default;
    RawImage m_image;
    Texture2D* m_grey = nullptr;
    bool m_isGrey = false;
    std::uint32_t m_version = 1;
    BackendSlot m_slot;
    std::string m_path;
};

}  // namespace engine
