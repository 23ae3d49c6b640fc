// Armature files: the reader, and sampling every track of what it accepts.
#include <cstddef>
#include <cstdint>

#include "engine/armature/ArmatureData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ArmatureData a;
    if (!engine::parseArmatureJson(reinterpret_cast<const char*>(data), size, a)) return 0;
    for (const auto& m : a.movements) {
        for (std::size_t b = 0; b < a.bones.size(); ++b) {
            engine::BonePose p;
            for (float f : {-1.f, 0.f, m.duration / 2, m.duration, m.duration * 2})
                m.sample(static_cast<int>(b), f, p);
        }
    }
    return 0;
}
