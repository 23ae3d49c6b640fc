/*
 * Ties a rectangle of a texture to its trim data and turns points of the upright picture into
 * texture coordinates. The factories all end in the five-argument createWithTexture, which gives
 * null for a null texture and otherwise retains it until the frame is destroyed. Those taking a
 * file name first ask the texture cache for the picture.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    const Size s = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, s.width, s.height));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    if (!texture) return nullptr;
    SpriteFrame* f = new SpriteFrame();
    texture->retain();
    f->m_texture = texture;
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    f->m_name = texture->getPath();
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& filename) {
    SpriteFrame* f = createWithTexture(TextureCache::getInstance()->addImage(filename));
    if (f) f->m_name = filename;
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    return t ? createWithTexture(t, rect) : nullptr;
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

// A turned region covers size.height columns and size.width rows of the texture. With origin (10,
// 20), size 30 x 40 and a 100 x 100 texture, the picture's top-left (0, 0) gives (0.5, 0.2) and
// its bottom-right (30, 40) gives (0.1, 0.5). Without a texture the divisor is 1, so the result
// stays in pixels.
Vec2 SpriteFrame::regionTexCoord(const Texture2D* texture, const Rect& rect, bool rotated, float x, float y) {
    const float tw = texture ? static_cast<float>(texture->getPixelsWide()) : 1.f;
    const float th = texture ? static_cast<float>(texture->getPixelsHigh()) : 1.f;
    if (tw <= 0 || th <= 0) return Vec2();
    if (!rotated) return Vec2((rect.origin.x + x) / tw, (rect.origin.y + y) / th);
    // Turned clockwise: the upright picture's left column is the stored region's top row.
    return Vec2((rect.origin.x + rect.size.height - y) / tw, (rect.origin.y + x) / th);
}

}  // namespace engine
