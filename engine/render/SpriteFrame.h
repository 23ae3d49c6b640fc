#pragma once
// A region of a texture shown by a sprite: the rectangle in the texture (pixels, from the
// top-left), whether it is stored turned 90 degrees clockwise, the trim offset and the picture's
// size before trimming.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    // Loads the picture through the texture cache; null when it cannot.
    static SpriteFrame* create(const std::string& filename);
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture; }
    // Upright size of the region, pixels.
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

    // Name in the frame cache, or the texture's file for a frame made from a whole picture.
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    // Texture coordinate (0..1) of a point of the upright region, given in pixels from its top-left.
    Vec2 texCoordAt(float x, float y) const { return regionTexCoord(m_texture, m_rect, m_rotated, x, y); }
    static Vec2 regionTexCoord(const Texture2D* texture, const Rect& rect, bool rotated, float x, float y);
    // The rectangle a region occupies in its texture (the upright size turned when it is stored turned).
    static Rect storedRect(const Rect& rect, bool rotated) {
        return rotated ? Rect(rect.origin.x, rect.origin.y, rect.size.height, rect.size.width) : rect;
    }

private:
    SpriteFrame() = default;
    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace engine
