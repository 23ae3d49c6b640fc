#pragma once
// Frame animations of effect records (config/effect.xml) for the battle: the sheet is loaded once,
// frames "<frameName><n>.png" are collected, a missing frame is logged once per name (never a box in
// the middle of a battle), and the counts are kept to sane bounds whatever the table says.

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <string>

namespace engine {
class CallFunc;
class Sprite;
}  // namespace engine
struct sEffectInfo;

namespace fightfx {
constexpr int kMaxFrames = 240;
constexpr int kMaxRepeats = 100;
constexpr float kMaxFrameSeconds = 2.f;

int frameCount(const sEffectInfo& effect);
float frameSeconds(const sEffectInfo& effect);
// 0 means for ever.
int repeats(const sEffectInfo& effect);
// One cycle: frame count times seconds per frame.
float cycleSeconds(const sEffectInfo& effect);

// A sprite of the picture (with the usual fallback), an empty one when not even the fallback exists:
// never null.
engine::Sprite* sprite(const std::string& name, const std::string& fallback = "wufachakan.png");

// Plays the frames `repeats` times, then `after` (if any); for ever when repeats is 0 (`after`
// never runs). Without a single frame the same time passes with nothing shown. Null for a null effect.
engine::ActionInterval* animation(const sEffectInfo* effect, engine::FiniteTimeAction* after);

// The size of the effect's first frame (its sheet loaded if need be); zero when it has none.
engine::Size firstFrameSize(const sEffectInfo& effect);
}  // namespace fightfx
