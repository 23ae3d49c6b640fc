#pragma once
// Frame animations. Frames are sprite frames (engine/render/SpriteFrame.h); Animate shows them
// through the target's virtual Node::setDisplayFrame.

#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    // F is SpriteFrame (a Ref); taken as a template so that this header needs only a declaration.
    template <class F>
    static Animation* createWithSpriteFrames(const std::vector<F*>& frames, float delayPerUnit,
                                             unsigned int loops = 1) {
        Animation* a = create();
        for (F* f : frames) a->addSpriteFrame(f);
        a->setDelayPerUnit(delayPerUnit);
        a->setLoops(loops);
        return a;
    }
    ~Animation() override;

    // Null frames are ignored. The frame is retained.
    template <class F>
    void addSpriteFrame(F* frame) {
        if (frame) addFrame(frame, frame);
    }

    std::size_t getFrameCount() const { return m_frames.size(); }
    SpriteFrame* getFrame(std::size_t index) const;
    void setDelayPerUnit(float delay) { m_delayPerUnit = delay; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    // One loop.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }
    void setLoops(unsigned int loops) { m_loops = loops; }
    unsigned int getLoops() const { return m_loops; }
    // Show the frame the node had before when the animation ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }

private:
    Animation() = default;
    void addFrame(Ref* holder, SpriteFrame* frame);
    struct Entry {
        Ref* holder;
        SpriteFrame* frame;
    };
    std::vector<Entry> m_frames;
    float m_delayPerUnit = 0;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

// Plays an animation on the target (loops x frames x delay seconds).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation; }

protected:
    Animation* m_animation = nullptr;
    SpriteFrame* m_originalFrame = nullptr;
    Ref* m_originalFrameHolder = nullptr;  // retained
    long m_lastIndex = -1;
};

}  // namespace engine
