#pragma once
// One picture of a whole scripted run: every screenshot, shrunk, in a grid in the order taken, each with
// its name under it, so a person sees the run at a glance.

#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"

namespace host::desktop {

class ContactSheet {
public:
    static constexpr int kColumns = 4;
    static constexpr int kThumbWidth = 320;
    static constexpr int kCaptionHeight = 26;
    static constexpr int kGap = 8;

    // Keeps a shrunk copy of `frame` (RGBA) under `name`; an empty frame is skipped.
    void add(const std::string& name, const engine::RawImage& frame);
    size_t size() const { return m_shots.size(); }
    // The grid; empty when nothing was added.
    engine::RawImage compose() const;
    // Composes and writes a PNG; false when nothing was added or the file cannot be written.
    bool write(const std::string& path) const;

private:
    struct Shot {
        std::string name;
        engine::RawImage thumb;
    };
    std::vector<Shot> m_shots;
};

}  // namespace host::desktop
