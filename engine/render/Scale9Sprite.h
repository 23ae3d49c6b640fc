#pragma once
// Nine-slice sprite: the corners keep their size, the edges stretch along one axis and the centre
// along both. Insets are measured on the picture in pixels (left, top, right, bottom); with all
// insets zero the centre is the middle third of the picture. Its content size is the preferred
// size; the original size is the picture's unstretched size.

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // Null (with a log line) when the picture is missing.
    static Scale9Sprite* create(const std::string& filename);
    static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    ~Scale9Sprite() override;

    bool init() override;
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithFile(const std::string& filename);

    // Replaces the picture; an explicitly set preferred size is kept, otherwise the new picture's
    // size is taken.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame; }
    SpriteFrame* getDisplayFrame() const override { return m_frame; }
    Ref* getDisplayFrameObject() const override { return m_frame; }
    void setDisplayFrame(SpriteFrame* frame) override { setSpriteFrame(frame); }

    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_contentSize; }
    void setContentSize(const Size& size) override;
    Size getOriginalSize() const;

    // The centre rectangle on the picture (origin from its top-left).
    void setCapInsets(const Rect& centre);
    Rect getCapInsets() const;
    void setInsetLeft(float v) { m_insetLeft = v; }
    void setInsetTop(float v) { m_insetTop = v; }
    void setInsetRight(float v) { m_insetRight = v; }
    void setInsetBottom(float v) { m_insetBottom = v; }
    float getInsetLeft() const { return m_insetLeft; }
    float getInsetTop() const { return m_insetTop; }
    float getInsetRight() const { return m_insetRight; }
    float getInsetBottom() const { return m_insetBottom; }

    void setGreyMode(bool grey) { m_grey = grey; }
    bool isGreyMode() const { return m_grey; }

    std::string getPictureName() const { return m_frame ? m_frame->getName() : std::string(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override;

protected:
    Scale9Sprite();
    void effectiveInsets(float& l, float& t, float& r, float& b) const;

    SpriteFrame* m_frame = nullptr;  // retained
    float m_insetLeft = 0, m_insetTop = 0, m_insetRight = 0, m_insetBottom = 0;
    bool m_preferredSet = false;
    bool m_grey = false;
};

}  // namespace engine
