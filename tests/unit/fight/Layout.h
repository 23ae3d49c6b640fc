#pragma once
// Where nodes land on the screen, for tests that require what a screen shows not to overlap.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "uicontroll/GUILabelFont.h"

namespace layouttest {

struct Box {
    std::string name;
    engine::Rect rect;
};

// The node's content rectangle in world coordinates (its transforms applied). A label wrapper anchors
// its inner label at its own origin: the inner label is what shows.
inline engine::Rect worldRect(const engine::Node* node) {
    if (dynamic_cast<const GUILabelFont*>(node) != nullptr && !node->getChildren().empty())
        node = node->getChildren().front();
    const engine::Size s = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(s.width, s.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Shared area, not a shared edge.
inline bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX()) > 0.5f &&
           std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()) > 0.5f;
}

inline std::string describe(const Box& b) {
    std::ostringstream o;
    o << b.name << " [" << b.rect.getMinX() << ".." << b.rect.getMaxX() << " x " << b.rect.getMinY() << ".."
      << b.rect.getMaxY() << "]";
    return o.str();
}

// Every pair of boxes that overlap, one line each; empty when none do.
inline std::vector<std::string> overlapping(const std::vector<Box>& boxes) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (overlaps(boxes[i].rect, boxes[j].rect))
                found.push_back(describe(boxes[i]) + " and " + describe(boxes[j]));
    return found;
}

inline bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

}  // namespace layouttest
