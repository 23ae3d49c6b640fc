/*
 * Turns an effect record, whose numbers are stored as text, into an action ready to run. Small
 * readers parse and bound the frame count, the frame time and the repeats, while framesOf sees
 * that the sheet is loaded before frames are looked up by name. The animation function joins both
 * halves and appends the caller's action where the playback is finite.
 */
#include "view/fight/fightSystem/EffectAnimation.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GameLog.h"
#include "engine/actions/Animation.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/SpriteFrameCache.h"
#include "Tools.h"
#include "engine/render/Sprite.h"
#include "res/ResConfig.h"

namespace fightfx {
namespace {
void logMissingOnce(const std::string& name) {
    // The set is static, so a name stays reported for the rest of the program, however often its
    // effect is replayed.
    static std::set<std::string> reported;
    if (reported.insert(name).second) CGameLog("LoadError: effect frame %s missing", name.c_str());
}
}  // namespace

engine::Sprite* sprite(const std::string& name, const std::string& fallback) {
    engine::Sprite* s = CTools::createSprite(name, fallback);
    return s != nullptr ? s : engine::Sprite::create();
}

int frameCount(const sEffectInfo& e) {
    return std::clamp(resconfig::toInt(e.frameCount.c_str()), 0, kMaxFrames);
}

// Zero, negative and not-a-number speeds fail the s > 0 test and give 0; a speed of 5 is cut to 2
// seconds.
float frameSeconds(const sEffectInfo& e) {
    const float s = resconfig::toFloat(e.speed.c_str());
    return s > 0 ? std::min(s, kMaxFrameSeconds) : 0.f;
}

int repeats(const sEffectInfo& e) { return std::clamp(resconfig::toInt(e.repet.c_str()), 0, kMaxRepeats); }

float cycleSeconds(const sEffectInfo& e) { return static_cast<float>(frameCount(e)) * frameSeconds(e); }

namespace {
engine::SpriteFrameCache* framesOf(const sEffectInfo& effect) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // An empty plist name skips loading, so the frames must then already be in the cache.
    if (!effect.plistFiles.empty() && !cache->isSheetLoaded(effect.plistFiles))
        cache->addSpriteFramesWithFile(effect.plistFiles, effect.imageFile);
    return cache;
}
}  // namespace

engine::Size firstFrameSize(const sEffectInfo& effect) {
    const std::string name =
        effect.frameName + std::to_string(resconfig::toInt(effect.startFramNum.c_str())) + ".png";
    engine::SpriteFrame* frame = framesOf(effect)->getSpriteFrameByName(name);
    return frame != nullptr ? frame->getOriginalSize() : engine::Size();
}

engine::ActionInterval* animation(const sEffectInfo* effect, engine::FiniteTimeAction* callback) {
    if (effect == nullptr) return nullptr;
    engine::SpriteFrameCache* cache = framesOf(*effect);

    std::vector<engine::SpriteFrame*> frames;
    const int start = resconfig::toInt(effect->startFramNum.c_str());
    const int count = frameCount(*effect);
    // Start 5 with count 3 asks for the numbers 5, 6 and 7. The sum is made in long long, since a
    // start near the top of int would overflow.
    for (int i = 0; i < count; ++i) {
        const std::string name =
            effect->frameName + std::to_string(static_cast<long long>(start) + i) + ".png";
        if (engine::SpriteFrame* f = cache->getSpriteFrameByName(name)) {
            frames.push_back(f);
        } else {
            // A missing frame is left out, not replaced: 10 frames of 0.1 seconds with 2 missing
            // play for 0.8 seconds, while cycleSeconds still gives 1.
            logMissingOnce(name);
        }
    }
    const float delay = frameSeconds(*effect);
    const int times = repeats(*effect);
    engine::ActionInterval* once = nullptr;
    if (!frames.empty()) {
        engine::Animation* anim = engine::Animation::createWithSpriteFrames(frames, delay);
        once = engine::Animate::create(anim);
    } else {
        once = engine::DelayTime::create(cycleSeconds(*effect));
    }
    // An endless action has no end to follow, so this returns before the callback could be put in
    // a sequence.
    if (times == 0) return engine::RepeatForever::create(once);
    engine::FiniteTimeAction* played = times == 1
                                           ? static_cast<engine::FiniteTimeAction*>(once)
                                           : engine::Repeat::create(once, static_cast<unsigned>(times));
    // The cast back is valid because both candidates, the single cycle and the Repeat, are
    // interval actions.
    if (callback == nullptr) return static_cast<engine::ActionInterval*>(played);
    return engine::Sequence::create(played, callback);
}
}  // namespace fightfx
