/*
 * Reads an armature file into ArmatureData and answers lookups and pose sampling on it. The reader
 * builds a local object through small typed helpers, stops at the first fault with a reason, and
 * hands the result over only when the whole text has passed. Other code relies on what it
 * enforces: fps and durations above zero, parents before their children, tracks keyed by bone
 * index, and key frames sorted by time. MovementData::sample depends on that order for its search.
 */
#include "engine/armature/ArmatureData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using nlohmann::json;

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool number(const json& o, const char* key, float& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    // The bound also keeps z, which is later cast to int, well inside the int range. On false, out
    // is untouched.
    if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
    out = static_cast<float>(v);
    return true;
}

bool text(const json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    // An empty string passes: the key has to be present, and callers check for emptiness where a
    // name is needed.
    if (it == o.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool pose(const json& o, BonePose& p) {
    return number(o, "x", p.x) && number(o, "y", p.y) && number(o, "rotation", p.rotation) &&
           number(o, "scaleX", p.scaleX) && number(o, "scaleY", p.scaleY);
}

}  // namespace

int ArmatureData::boneIndex(const std::string& n) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

const MovementData* ArmatureData::movement(const std::string& n) const {
    for (const auto& m : movements)
        if (m.name == n) return &m;
    return nullptr;
}

bool MovementData::sample(int bone, float frame, BonePose& out) const {
    auto it = tracks.find(bone);
    if (it == tracks.end() || it->second.empty()) return false;
    const auto& keys = it->second;
    if (frame <= keys.front().frame) {
        out = keys.front().pose;
        return true;
    }
    // With both ends clamped, the search below finds a key after the frame and one at or before
    // it, so neither next nor prev can leave the list.
    if (frame >= keys.back().frame) {
        out = keys.back().pose;
        return true;
    }
    // First key after the frame; keys are sorted, so its predecessor is at or before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const BoneKeyFrame& k) { return f < k.frame; });
    auto prev = next - 1;
    const float span = next->frame - prev->frame;
    // Keys at 10 and 20 with frame 15 give t = 0.5, so x from 4 to 8 yields 6. Rotation is blended
    // as a plain number: 350 to 10 passes through 180, not through 0.
    const float t = span > 0 ? (frame - prev->frame) / span : 0.f;
    const BonePose& a = prev->pose;
    const BonePose& b = next->pose;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.rotation = a.rotation + (b.rotation - a.rotation) * t;
    out.scaleX = a.scaleX + (b.scaleX - a.scaleX) * t;
    out.scaleY = a.scaleY + (b.scaleY - a.scaleY) * t;
    return true;
}

bool parseArmatureJson(const char* src, std::size_t len, ArmatureData& out, std::string* error) {
    if (!src || len == 0) return fail(error, "empty file");
    // The last argument turns exceptions off; broken text comes back as a discarded value, tested
    // next.
    const json j = json::parse(src, src + len, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail(error, "not a JSON object");
    ArmatureData a;
    if (!text(j, "armature", a.name) || a.name.empty()) return fail(error, "missing \"armature\"");
    if (!number(j, "fps", a.fps) || a.fps <= 0) return fail(error, "missing \"fps\"");
    auto bones = j.find("bones");
    if (bones == j.end() || !bones->is_array() || bones->empty()) return fail(error, "missing \"bones\"");
    for (const auto& b : *bones) {
        if (!b.is_object()) return fail(error, "bone is not an object");
        BoneData d;
        float z = 0;
        if (!text(b, "name", d.name) || !text(b, "parent", d.parent) || !text(b, "display", d.display) ||
            !pose(b, d.rest) || !number(b, "z", z))
            return fail(error, "bone lacks a required key");
        if (d.name.empty() || a.boneIndex(d.name) >= 0)
            return fail(error, "bone name empty or repeated: " + d.name);
        if (!d.parent.empty()) {
            // Only bones already read are searched, so a bone cannot name itself or a later one,
            // which rules out cycles and keeps parentIndex below its own index.
            d.parentIndex = a.boneIndex(d.parent);
            if (d.parentIndex < 0) return fail(error, "bone " + d.name + " comes before its parent");
        }
        d.z = static_cast<int>(z);
        a.bones.push_back(std::move(d));
    }
    auto movements = j.find("movements");
    if (movements == j.end() || !movements->is_array()) return fail(error, "missing \"movements\"");
    for (const auto& m : *movements) {
        if (!m.is_object()) return fail(error, "movement is not an object");
        MovementData md;
        if (!text(m, "name", md.name)) return fail(error, "movement lacks \"name\"");
        // Playback wraps or ends the frame counter at this length, so it has to be above zero.
        if (!number(m, "duration", md.duration) || md.duration <= 0)
            return fail(error, "movement " + md.name + " lacks \"duration\"");
        auto loop = m.find("loop");
        if (loop == m.end() || !loop->is_boolean())
            return fail(error, "movement " + md.name + " lacks \"loop\"");
        md.loop = loop->get<bool>();
        auto tracks = m.find("tracks");
        if (tracks == m.end() || !tracks->is_object())
            return fail(error, "movement " + md.name + " lacks \"tracks\"");
        for (const auto& [boneName, keys] : tracks->items()) {
            const int bi = a.boneIndex(boneName);
            if (bi < 0) return fail(error, "movement " + md.name + " animates unknown bone " + boneName);
            if (!keys.is_array()) return fail(error, "movement " + md.name + " track is not a list");
            std::vector<BoneKeyFrame> list;
            for (const auto& k : keys) {
                BoneKeyFrame kf;
                if (!k.is_object() || !number(k, "frame", kf.frame) || !pose(k, kf.pose))
                    return fail(error,
                                "movement " + md.name + " bone " + boneName + " key lacks a required key");
                list.push_back(kf);
            }
            // sample needs ascending frames, whatever the order in the file. Keys sharing a frame
            // keep their file order, so between other keys the pose jumps there from the first to
            // the last of them.
            std::stable_sort(list.begin(), list.end(),
                             [](const BoneKeyFrame& x, const BoneKeyFrame& y) { return x.frame < y.frame; });
            // A bone with an empty list gets no track, so sample reports false and the bone stays
            // in its rest pose.
            if (!list.empty()) md.tracks[bi] = std::move(list);
        }
        a.movements.push_back(std::move(md));
    }
    out = std::move(a);
    return true;
}

}  // namespace engine
