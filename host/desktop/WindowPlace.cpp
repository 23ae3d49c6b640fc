/*
 * Keeps the window's place as four integers in the settings store. Loading and saving share the
 * valid() check, so a place out of range is neither returned nor stored, and trying to save one
 * leaves the earlier values untouched.
 */
#include "host/desktop/WindowPlace.h"

#include "engine/platform/UserDefault.h"

namespace host::desktop {

namespace {
constexpr const char* kX = "desktopWindowX";
constexpr const char* kY = "desktopWindowY";
constexpr const char* kWidth = "desktopWindowWidth";
constexpr const char* kHeight = "desktopWindowHeight";
// The sizes --size accepts; positions far off any desktop would open the window out of reach.
constexpr int kMinSize = 64, kMaxSize = 16384, kMaxOffset = 100000;

bool valid(const WindowPlace& p) {
    // Size limits are inclusive, offset limits exclusive: a width of 64 passes, x = 100000 does
    // not. Negative positions are allowed.
    return p.width >= kMinSize && p.width <= kMaxSize && p.height >= kMinSize && p.height <= kMaxSize &&
           p.x > -kMaxOffset && p.x < kMaxOffset && p.y > -kMaxOffset && p.y < kMaxOffset;
}
}  // namespace

std::optional<WindowPlace> loadWindowPlace(const engine::UserDefault& store) {
    // A partial set of keys counts as no place at all.
    for (const char* key : {kX, kY, kWidth, kHeight})
        if (!store.hasKey(key)) return std::nullopt;
    WindowPlace p;
    p.x = store.getIntegerForKey(kX);
    p.y = store.getIntegerForKey(kY);
    p.width = store.getIntegerForKey(kWidth);
    p.height = store.getIntegerForKey(kHeight);
    if (!valid(p)) return std::nullopt;
    return p;
}

void saveWindowPlace(engine::UserDefault& store, const WindowPlace& place) {
    if (!valid(place)) return;
    store.setIntegerForKey(kX, place.x);
    store.setIntegerForKey(kY, place.y);
    store.setIntegerForKey(kWidth, place.width);
    store.setIntegerForKey(kHeight, place.height);
    store.flush();
}

}  // namespace host::desktop
