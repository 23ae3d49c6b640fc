// Sprite-sheet property lists: the parser and the frame cache's checks against a texture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/SheetParser.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up once per process, on the first input: log lines go to an empty callback, so malformed
    // sheets do not flood the output.
    static bool quiet = [] {
        engine::setLogCapture([](engine::LogKind, const std::string&) {}, true);
        return true;
    }();
    (void)quiet;
    engine::SheetDesc desc;
    engine::parseSpriteSheet(reinterpret_cast<const char*>(data), size, desc);
    engine::RawImage img;
    // A small real texture gives the frame cache a size to check the frames' rectangles against.
    img.width = img.height = 64;
    img.rgba.assign(64 * 64 * 4, 255);
    engine::Texture2D* t = engine::Texture2D::createWithImage(img);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithData(
        std::string(reinterpret_cast<const char*>(data), size), t, "fuzz.plist");
    // The cache is shared by the whole process; emptying it keeps frames of one input from
    // affecting the next.
    engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    engine::AutoreleasePool::getInstance()->drain();
    return 0;
}
