#pragma once
// Small builders shared by the social, challenge, ranking and achievement screens: labels at the size a
// screen asks for (whatever the default font was left at), the stretched background, head pictures.

#include <cstdint>
#include <string>

#include "engine/base/Color.h"

class GUIKeyValueLabel;
class GUILabelFont;
namespace engine {
class Node;
}

namespace socialui {

// A text label in the default font at `size` and `color`.
GUILabelFont* label(const std::string& text, float size, const engine::Color3B& color);
// A key/value label whose key is the string-table text of `key`, both parts at `size` and `color`.
GUIKeyValueLabel* keyValue(const std::string& key, const std::string& value, float size,
                           const engine::Color3B& color);
// "ui/jpgBackground/beijing.jpg" stretched over the window, added to `parent` at z -1.
void addBackground(engine::Node* parent);
// "head/0000%d_5_80x80.png" of a role type.
std::string headPicture(int roleType);

// Time left of a mail made at `makeTime` (seconds since the epoch) at `now`: a mail lasts seven days.
// Up to one day "h:m", beyond it the whole days followed by the "tian" text, and the "yiguoqi" text once
// the time is over. A mail stamped ahead of the client's clock shows the seven days it lasts at most.
std::string mailTimeLeft(std::int64_t makeTime, std::int64_t now);
// Seconds since the epoch by the game's clock.
std::int64_t nowSeconds();

}  // namespace socialui
