#pragma once
// One finger (or the mouse) from touch-down to touch-up. Locations are design coordinates.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return m_id; }
    const Vec2& getLocation() const { return m_location; }
    const Vec2& getPreviousLocation() const { return m_previous; }
    const Vec2& getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }

    // Moves the touch: the current location becomes the previous one.
    void moveTo(const Vec2& location);

private:
    Touch(int id, const Vec2& location)
        : m_id(id), m_location(location), m_previous(location), m_start(location) {}
    int m_id;
    Vec2 m_location, m_previous, m_start;
};

}  // namespace engine
