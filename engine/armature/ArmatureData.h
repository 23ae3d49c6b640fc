// In-memory form of an armature file (see FORMAT.md beside this header) and its reader.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct BonePose {
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
};

struct BoneKeyFrame {
    float frame = 0;
    BonePose pose;  // relative to the bone's rest pose
};

struct BoneData {
    std::string name;
    std::string parent;    // "" for a root bone
    int parentIndex = -1;  // index into ArmatureData::bones, always below this bone's own index
    BonePose rest;
    int z = 0;
    std::string display;  // initial skin: a sprite-frame name, "" for none
};

struct MovementData {
    std::string name;
    float duration = 1;  // frames
    bool loop = false;
    // Bone index -> key frames sorted by frame.
    std::map<int, std::vector<BoneKeyFrame>> tracks;

    // The pose offset of a bone at a time in frames; false when the bone has no track.
    bool sample(int bone, float frame, BonePose& out) const;
};

struct ArmatureData {
    std::string name;
    float fps = 60;
    std::vector<BoneData> bones;
    std::vector<MovementData> movements;

    int boneIndex(const std::string& name) const;
    const MovementData* movement(const std::string& name) const;
};

// False with a reason when the text is not a complete armature file.
bool parseArmatureJson(const char* text, std::size_t len, ArmatureData& out, std::string* error = nullptr);

}  // namespace engine
