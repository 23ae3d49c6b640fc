// CCZ containers and PVR textures, and the picture decoder that picks the format by its bytes.
#include <cstddef>
#include <cstdint>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::RawImage img;
    if (engine::decodePvrCcz(data, size, img) && !img.empty()) {
        std::vector<std::uint8_t> grey(img.rgba.size());
        engine::makeGrey(img.rgba.data(), img.rgba.size() / 4, grey.data());
    }
    std::vector<std::uint8_t> out;
    engine::inflateCcz(data, size, out);
    engine::Texture2D::createWithData(data, size, "fuzz");
    engine::AutoreleasePool::getInstance()->drain();
    return 0;
}
