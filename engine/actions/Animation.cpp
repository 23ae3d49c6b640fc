/*
 * Holds lists of retained sprite frames and plays them on a node. Animate takes its duration from
 * the animation when it is created, so later changes to frames, delay or loops do not alter how
 * long it runs. While it runs, update() turns progress into a frame index, and stop() can put back
 * the frame the node showed at the start.
 */
#include "engine/actions/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

Animation* Animation::create() {
    Animation* a = new Animation();
    a->autorelease();
    return a;
}

Animation::~Animation() {
    for (Entry& e : m_frames) e.holder->release();
}

// addSpriteFrame() passes the same object twice: as a Ref for retain and release, and as the frame
// to show.
void Animation::addFrame(Ref* holder, SpriteFrame* frame) {
    holder->retain();
    m_frames.push_back({holder, frame});
}

SpriteFrame* Animation::getFrame(std::size_t index) const {
    return index < m_frames.size() ? m_frames[index].frame : nullptr;
}

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        ENGINE_ASSERT(false, "Animate needs an animation");
        animation = Animation::create();
    }
    Animate* a = new Animate();
    animation->retain();
    a->m_animation = animation;
    a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    a->autorelease();
    return a;
}

Animate::~Animate() {
    if (m_originalFrameHolder) m_originalFrameHolder->release();
    m_animation->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A restart without stop() may still hold the earlier frame, so it is released first.
    if (m_originalFrameHolder) m_originalFrameHolder->release();
    m_originalFrame = nullptr;
    m_originalFrameHolder = nullptr;
    if (m_animation->getRestoreOriginalFrame()) {
        m_originalFrame = target->getDisplayFrame();
        m_originalFrameHolder = target->getDisplayFrameObject();
        if (m_originalFrameHolder) m_originalFrameHolder->retain();
    }
    m_lastIndex = -1;
}

void Animate::stop() {
    // Must run before ActionInterval::stop(), which clears m_target.
    if (m_target && m_originalFrame) m_target->setDisplayFrame(m_originalFrame);
    if (m_originalFrameHolder) m_originalFrameHolder->release();
    m_originalFrame = nullptr;
    m_originalFrameHolder = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    const std::size_t count = m_animation->getFrameCount();
    if (!m_target || count == 0) return;
    const unsigned int loops = std::max(1u, m_animation->getLoops());
    const long total = static_cast<long>(count) * loops;
    // With 4 frames and 2 loops total is 8: t = 0.6 gives index 4, the first frame of loop two. At
    // t = 1 the index 8 is capped to 7, the last frame.
    long index = std::min(total - 1, static_cast<long>(std::floor(t * static_cast<float>(total))));
    if (index < 0) index = 0;
    if (index == m_lastIndex) return;
    m_lastIndex = index;
    m_target->setDisplayFrame(m_animation->getFrame(static_cast<std::size_t>(index) % count));
}

}  // namespace engine
