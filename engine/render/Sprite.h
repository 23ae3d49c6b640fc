#pragma once
// A picture on the stage: a texture rectangle (or a sprite frame), flips, colour, opacity and
// grey mode. Content size is the picture's size before trimming; the anchor defaults to the centre.

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderInterface.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
public:
    // Each returns an autoreleased sprite, or null (with a log line) when the picture is missing.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    bool init() override;
    // Every other init ends here; override it to react to texture changes (grey mode, masks).
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, const Rect& rect);

    // Keeps the rectangle unless it is empty (then the whole texture).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Region of the texture in pixels (upright size); the content size becomes the region's size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    // Shows a sprite frame (Animate uses it). Null is ignored.
    void setDisplayFrame(SpriteFrame* frame) override;
    // The frame shown (made from the texture rectangle when the sprite was not given one).
    SpriteFrame* getDisplayFrame() const override;
    Ref* getDisplayFrameObject() const override { return getDisplayFrame(); }
    bool isFrameDisplayed(SpriteFrame* frame) const;
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    // Grey mode draws a luminance copy of the texture (alpha kept).
    virtual void setGreyMode(bool grey) { m_grey = grey; }
    bool isGreyMode() const { return m_grey; }

    void setBlendMode(BlendMode mode) { m_blend = mode; }
    BlendMode getBlendMode() const { return m_blend; }

    // Opacity (0..255) of the picture at a point in node space; 0 outside or without texture.
    unsigned char alphaAtPoint(const Vec2& nodePoint) const;

    // Corner positions in node space and texture coordinates (bottom-left, bottom-right,
    // top-left, top-right), flips and trim offset applied.
    void quadGeometry(Vec2 corners[4], Vec2 texCoords[4]) const;

    // Frame name or picture file shown (for tests and logs); "" when none.
    std::string getPictureName() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override;

protected:
    Sprite();

    Texture2D* m_texture = nullptr;          // retained
    mutable SpriteFrame* m_frame = nullptr;  // retained; what getDisplayFrame returns
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_frameOffset;  // trim offset of the shown frame
    Size m_untrimmedSize;
    bool m_flipX = false, m_flipY = false;
    bool m_grey = false;
    BlendMode m_blend = BlendMode::Alpha;
};

}  // namespace engine
