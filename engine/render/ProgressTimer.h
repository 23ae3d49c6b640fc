#pragma once
// Shows part of a sprite by a percentage: a bar growing from the midpoint along the change-rate
// axes, or a radial sweep clockwise from twelve o'clock around the midpoint.

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // The sprite is retained (not added as a child). Null sprite gives null.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }
    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }
    // 0..100, clamped.
    void setPercentage(float percent) override;
    float getPercentage() const override { return m_percentage; }
    // Normalised point (0..1 of the sprite) the bar grows from / the sweep turns around.
    void setMidpoint(const Vec2& p);
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Bar only: 1 on an axis grows along it, 0 keeps that axis whole.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    // Radial only: sweep counter-clockwise.
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer();
    // Point of the sprite quad (node space) and its texture coordinate at a normalised position.
    void sample(const Vec2& n, Vec2& position, Vec2& texCoord) const;

    Sprite* m_sprite = nullptr;  // retained
    Type m_type = Type::RADIAL;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
    Vec2 m_corners[4];
    Vec2 m_texCoords[4];
};

}  // namespace engine
