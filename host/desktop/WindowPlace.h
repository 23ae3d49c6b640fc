#pragma once
// Where the game's window stood and how big it was, kept in the settings store so the next start opens
// it there again. Host keys, beside the game's own; values outside what a window can be read as none.

#include <optional>

namespace engine {
class UserDefault;
}

namespace host::desktop {

struct WindowPlace {
    int x = 0, y = 0;  // top left corner on the desktop
    int width = 960, height = 640;
};

std::optional<WindowPlace> loadWindowPlace(const engine::UserDefault& store);
// Stores and flushes; a place that could not be read back is not stored.
void saveWindowPlace(engine::UserDefault& store, const WindowPlace& place);

}  // namespace host::desktop
