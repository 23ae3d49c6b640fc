/*
 * Creates autoreleased touches and, on a move, shifts the current location into the previous one.
 */
#include "engine/input/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    Touch* t = new Touch(id, location);
    t->autorelease();
    return t;
}

void Touch::moveTo(const Vec2& location) {
    m_previous = m_location;
    m_location = location;
}

}  // namespace engine
