/*
 * Runs the game frame by frame: runLoop() decides when a frame is due and stepFrame() advances the
 * clock, delivers input, updates the scheduler, switches scenes and draws. Scene requests and
 * injected input are only queued when they arrive, then handled at fixed points of the frame, so
 * handlers do not have a scene replaced under them. The scene stack owns one reference per scene
 * and its top is the running scene. Popping the last scene or calling end() sets m_ended, which
 * stops the loop; reset() puts everything back to the starting state.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/MainThread.h"
#include "engine/scene/RenderInterface.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/ActionManager.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

Director* Director::getInstance() {
    // Kept for the process: nodes may be released during static destruction.
    static Director* d = new Director();
    return d;
}

// The view is computed here from the default sizes, so scale and offset are usable before any size
// is set.
Director::Director() {
    m_scheduler = new Scheduler();
    m_actionManager = new ActionManager();
    m_scheduler->setActionManager(m_actionManager);
    m_touchDispatcher = new TouchDispatcher();
    m_keypadDispatcher = new KeypadDispatcher();
    updateView();
}

IMEDispatcher* Director::getIMEDispatcher() const { return IMEDispatcher::getInstance(); }

// --- view ---
void Director::setFrameSize(float width, float height) {
    // At least 1 x 1, so that a window reported as empty still gives a positive scale;
    // convertFramePointToDesign() divides by it.
    m_frameSize = Size(std::max(1.f, width), std::max(1.f, height));
    updateView();
}

// The policy argument is ignored: updateView() always fits the whole design area inside the frame.
// Sizes of zero or less are refused because the scale divides by them.
void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        ENGINE_ASSERT(false, "design resolution must be positive");
        return;
    }
    m_designSize = Size(width, height);
    updateView();
}

// Takes the smaller ratio and centres the rest. A 1136 x 640 frame with a 960 x 640 design gives
// min(1.18, 1) = 1 and an offset of (88, 0), so a bar of 88 remains at each side.
void Director::updateView() {
    m_viewScale = std::min(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    m_viewOffset = Vec2((m_frameSize.width - m_designSize.width * m_viewScale) / 2,
                        (m_frameSize.height - m_designSize.height * m_viewScale) / 2);
}

Size Director::getVisibleSize() const { return m_designSize; }
Vec2 Director::getVisibleOrigin() const { return Vec2(0, 0); }

// Undoes the view's scale and offset and flips y, since frame points count from the top and design
// points from the bottom. With the 1136 x 640 frame above, (88, 640) becomes (0, 0). Points in the
// bars give values outside the design area.
Vec2 Director::convertFramePointToDesign(const Vec2& p) const {
    return Vec2((p.x - m_viewOffset.x) / m_viewScale,
                (m_frameSize.height - p.y - m_viewOffset.y) / m_viewScale);
}

// --- frame loop ---
void Director::setAnimationInterval(double seconds) {
    // Zero, negative and NaN intervals are ignored and the previous one stays.
    if (seconds > 0) m_animationInterval = seconds;
}

void Director::startAnimation() { m_animating = true; }
void Director::stopAnimation() { m_animating = false; }

// The order matters. Input and updates come before the scene switch, so a scene requested by a
// handler is drawn in the same frame.
void Director::stepFrame(float dt) {
    if (!(dt >= 0)) dt = 0;  // also catches NaN
    m_deltaTime = dt;
    Clock::advance(dt);
    m_scheduler->beginFrame();
    drainMainThreadQueue();
    dispatchQueuedInput();
    m_scheduler->update(dt);
    applySceneOps();
    drawScene();
    // Drained after drawing, so objects autoreleased during the frame last until its end.
    AutoreleasePool::getInstance()->drain();
    ++m_frameCount;
}

void Director::drawScene() {
    // Without a renderer the rest of the frame still runs. With one but no scene, beginFrame() and
    // endFrame() are still paired.
    if (!m_renderer) return;
    ViewInfo view;
    view.frameSize = m_frameSize;
    view.designSize = m_designSize;
    view.scale = m_viewScale;
    view.offset = m_viewOffset;
    m_renderer->beginFrame(view, m_clearColor);
    if (Scene* s = getRunningScene()) s->visit(*m_renderer, AffineTransform::identity());
    m_renderer->endFrame();
}

// `maxFrames` of 0 means no limit. Turns made while the animation is stopped count towards it;
// passes that only slept do not.
void Director::runLoop(uint64_t maxFrames) {
    uint64_t turns = 0;
    double last = Clock::monotonicSeconds();
    double next = last;
    while (!m_ended) {
        // Asked on each pass, also after a sleep that ended early, and may stop the loop by
        // returning false.
        if (m_pollHook && !m_pollHook()) break;
        if (m_ended) break;
        if (Clock::isManual()) {
            if (m_animating)
                stepFrame(static_cast<float>(m_animationInterval));
            else {
                // With a manual clock nothing else moves time while the animation is stopped, so
                // it is advanced here, and queued main-thread work still runs.
                Clock::advance(m_animationInterval);
                drainMainThreadQueue();
            }
        } else {
            double now = Clock::monotonicSeconds();
            if (now < next) {
                std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
                continue;
            }
            next += m_animationInterval;
            // With an interval of 1/60 s, a frame due at 1.000 but reached at 1.100 would next be
            // due at 1.017, already past; it is set to 1.117 instead.
            if (next < now) next = now + m_animationInterval;  // fell behind: do not catch up
            if (m_animating) {
                // A long stall (debugger, suspended window) must not jump the game ahead.
                stepFrame(static_cast<float>(std::min(now - last, 0.25)));
            } else {
                drainMainThreadQueue();
            }
            // Updated even when stopped, so the time spent stopped is not added to the first frame
            // after resuming.
            last = now;
        }
        if (maxFrames && ++turns >= maxFrames) break;
    }
}

// --- scenes ---
Scene* Director::getRunningScene() const { return m_scenes.empty() ? nullptr : m_scenes.back(); }

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "Director::runWithScene: scene is null");
        return;
    }
    // The queue holds this reference until applySceneOps() hands it to the stack or releases it,
    // so the caller may let go of the scene at once. The other scene requests do the same.
    scene->retain();
    m_sceneOps.push_back({SceneOp::Run, scene});
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "Director::replaceScene: scene is null");
        return;
    }
    scene->retain();
    m_sceneOps.push_back({SceneOp::Replace, scene});
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "Director::pushScene: scene is null");
        return;
    }
    scene->retain();
    m_sceneOps.push_back({SceneOp::Push, scene});
}

void Director::replaceAllScenes(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "Director::replaceAllScenes: scene is null");
        return;
    }
    scene->retain();
    m_sceneOps.push_back({SceneOp::ReplaceAll, scene});
}

void Director::popScene() { m_sceneOps.push_back({SceneOp::Pop, nullptr}); }

void Director::end() { m_sceneOps.push_back({SceneOp::End, nullptr}); }

namespace {
// No transition is played here, so the scene is told that its transition has finished right after
// entering.
void enter(Scene* s) {
    s->onEnter();
    s->onEnterTransitionDidFinish();
}
// A scene that is not running, such as one covered by a push, gets no second exit call. `cleanup`
// is false only when the scene will come back.
void leave(Scene* s, bool cleanup) {
    if (s->isRunning()) {
        s->onExitTransitionDidStart();
        s->onExit();
    }
    if (cleanup) s->cleanup();
}
}  // namespace

void Director::applySceneOps() {
    // Requests made while switching apply at the next frame boundary.
    Scene* const shown = getRunningScene();
    // The count is fixed beforehand, so requests from enter and exit handlers wait. The extra
    // check for an empty queue covers a handler that clears it through reset().
    size_t count = m_sceneOps.size();
    while (count-- > 0 && !m_sceneOps.empty()) {
        PendingScene op = m_sceneOps.front();
        m_sceneOps.pop_front();
        // After the end, remaining requests are not carried out, but the references they hold
        // still have to be given back.
        if (m_ended) {
            if (op.scene) op.scene->release();
            continue;
        }
        switch (op.op) {
            case SceneOp::Run:
            case SceneOp::Replace: {
                if (!m_scenes.empty()) {
                    Scene* old = m_scenes.back();
                    m_scenes.pop_back();
                    if (old == op.scene) {
                        // Replacing a scene with itself: keep it, it stays on the stage.
                        m_scenes.push_back(old);
                        // The stack already owns a reference to this scene, so the one taken by
                        // the request is surplus.
                        op.scene->release();
                        break;
                    }
                    // The old scene is off the stack before its exit handlers run, and released
                    // only after them.
                    leave(old, true);
                    old->release();
                }
                // The request's reference becomes the stack's, so there is no further retain.
                m_scenes.push_back(op.scene);
                enter(op.scene);
                break;
            }
            case SceneOp::ReplaceAll: {
                // With A, B, C on the stack and B requested, C and A leave, B stays alone and
                // enters again, since the push of C had made it leave. Had B been on top and
                // running, it would get no calls at all.
                bool kept = false;
                while (!m_scenes.empty()) {
                    Scene* old = m_scenes.back();
                    m_scenes.pop_back();
                    if (old == op.scene) {
                        kept = true;  // already on the stack: it stays, without leaving
                        continue;
                    }
                    leave(old, true);
                    old->release();
                }
                m_scenes.push_back(op.scene);
                if (kept) {
                    op.scene->release();  // the stack's own reference is the one it had
                    if (!op.scene->isRunning()) enter(op.scene);
                } else {
                    enter(op.scene);
                }
                break;
            }
            case SceneOp::Push: {
                // A scene may be on the stack only once.
                if (std::find(m_scenes.begin(), m_scenes.end(), op.scene) != m_scenes.end()) {
                    ENGINE_ASSERT(false, "Director::pushScene: scene already on the stack");
                    op.scene->release();
                    break;
                }
                // The covered scene exits without cleanup, because a later pop enters it again.
                if (!m_scenes.empty()) leave(m_scenes.back(), false);
                m_scenes.push_back(op.scene);
                enter(op.scene);
                break;
            }
            case SceneOp::Pop: {
                if (m_scenes.empty()) break;
                Scene* old = m_scenes.back();
                m_scenes.pop_back();
                leave(old, true);
                old->release();
                // Popping the last scene ends the loop; otherwise the scene uncovered enters
                // again.
                if (m_scenes.empty())
                    m_ended = true;
                else
                    enter(m_scenes.back());
                break;
            }
            case SceneOp::End: {
                while (!m_scenes.empty()) {
                    Scene* s = m_scenes.back();
                    m_scenes.pop_back();
                    leave(s, true);
                    s->release();
                }
                m_ended = true;
                break;
            }
        }
    }
    // Compared once after the whole batch, so several switches in one frame notify the renderer at
    // most once. `shown` may have been released by now and must only be compared.
    if (m_renderer && getRunningScene() != shown) m_renderer->sceneChanged();
}

// --- input ---
void Director::injectTouchBegan(int id, const Vec2& p) {
    // Injecting calls no handler; it only queues, and the point is passed on unconverted when the
    // queue is dispatched.
    m_input.push_back({InputKind::TouchBegan, id, p, {}});
}
void Director::injectTouchMoved(int id, const Vec2& p) {
    m_input.push_back({InputKind::TouchMoved, id, p, {}});
}
void Director::injectTouchEnded(int id, const Vec2& p) {
    m_input.push_back({InputKind::TouchEnded, id, p, {}});
}
void Director::injectTouchCancelled(int id, const Vec2& p) {
    m_input.push_back({InputKind::TouchCancelled, id, p, {}});
}
void Director::injectBackKey() { m_input.push_back({InputKind::Back, 0, {}, {}}); }
void Director::injectMenuKey() { m_input.push_back({InputKind::Menu, 0, {}, {}}); }
void Director::injectText(const std::string& utf8) { m_input.push_back({InputKind::Text, 0, {}, utf8}); }
void Director::injectDeleteBackward() { m_input.push_back({InputKind::Delete, 0, {}, {}}); }

void Director::dispatchQueuedInput() {
    size_t count = m_input.size();  // input injected by handlers waits for the next frame
    while (count-- > 0 && !m_input.empty()) {
        // Copied and removed before any handler runs, so handlers may change the queue freely.
        InputEvent ev = m_input.front();
        m_input.pop_front();
        switch (ev.kind) {
            case InputKind::TouchBegan: {
                auto it = m_touches.find(ev.id);
                if (it != m_touches.end()) {
                    // A new touch-down with a live id: the old touch never ended; cancel it.
                    Touch* old = it->second;
                    // Taken out of the map before the handlers are told, so the id is free for the
                    // new touch.
                    m_touches.erase(it);
                    m_touchDispatcher->touchesCancelled({old});
                    old->release();
                }
                Touch* t = Touch::create(ev.id, ev.point);
                // The map holds this reference until the touch ends, is cancelled or the director
                // is reset.
                t->retain();
                m_touches[ev.id] = t;
                m_touchDispatcher->touchesBegan({t});
                break;
            }
            case InputKind::TouchMoved: {
                auto it = m_touches.find(ev.id);
                // Moves and ends for an id without a live touch are dropped, for example after it
                // was cancelled.
                if (it == m_touches.end()) break;
                // Moved before dispatching, so handlers read the new position from the touch.
                it->second->moveTo(ev.point);
                Touch* t = it->second;
                m_touchDispatcher->touchesMoved({t});
                break;
            }
            case InputKind::TouchEnded:
            case InputKind::TouchCancelled: {
                auto it = m_touches.find(ev.id);
                if (it == m_touches.end()) break;
                Touch* t = it->second;
                m_touches.erase(it);
                if (t->getLocation() != ev.point) t->moveTo(ev.point);
                if (ev.kind == InputKind::TouchEnded)
                    m_touchDispatcher->touchesEnded({t});
                else
                    m_touchDispatcher->touchesCancelled({t});
                // The map's reference, released only after the handlers have used the touch.
                t->release();
                break;
            }
            case InputKind::Back:
                m_keypadDispatcher->dispatchKeypad(KeypadKey::Back);
                break;
            case InputKind::Menu:
                m_keypadDispatcher->dispatchKeypad(KeypadKey::Menu);
                break;
            case InputKind::Text:
                IMEDispatcher::getInstance()->dispatchInsertText(ev.text);
                break;
            case InputKind::Delete:
                IMEDispatcher::getInstance()->dispatchDeleteBackward();
                break;
        }
    }
}

// --- reset ---
void Director::reset() {
    // Pending requests are dropped without being applied; only their references are given back.
    for (auto& op : m_sceneOps)
        if (op.scene) op.scene->release();
    m_sceneOps.clear();
    while (!m_scenes.empty()) {
        // Scenes leave from the top down while the scheduler and dispatchers still have their
        // entries, so exit and cleanup handlers can work with them as usual.
        Scene* s = m_scenes.back();
        m_scenes.pop_back();
        leave(s, true);
        s->release();
    }
    // Live touches are released without a cancel call to the delegates.
    for (auto& [id, t] : m_touches) t->release();
    m_touches.clear();
    m_input.clear();
    // The managers themselves stay for the life of the process; only what they hold is cleared, so
    // pointers to them remain valid across a reset.
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_scheduler->setTimeScale(1.f);
    m_touchDispatcher->removeAllDelegates();
    m_touchDispatcher->setDispatchEvents(true);
    m_keypadDispatcher->removeAllDelegates();
    IMEDispatcher::getInstance()->reset();
    clearMainThreadQueue();
    // Drained after the registrations are gone, so objects autoreleased during the teardown go now
    // and not at the end of a later frame.
    AutoreleasePool::getInstance()->drain();
    m_frameSize = Size(960, 640);
    m_designSize = Size(960, 640);
    // Must follow both sizes, as the scale and offset are derived from them.
    updateView();
    m_clearColor = Color4F(0, 0, 0, 1);
    m_animationInterval = 1.0 / 60.0;
    m_animating = true;
    // Cleared so that runLoop() can run again after an earlier end.
    m_ended = false;
    m_frameCount = 0;
    m_deltaTime = 0;
    m_pollHook = nullptr;
    // Only the pointer is dropped. A renderer has to be set again before anything is drawn.
    m_renderer = nullptr;
}

}  // namespace engine
