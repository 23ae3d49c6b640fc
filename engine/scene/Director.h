#pragma once
// The director: the view (design resolution on the frame), the scene stack, the frame loop and
// the engine services (scheduler, action manager, dispatchers, renderer).
//
// One frame (stepFrame): run the main-thread queue, dispatch queued input (touches, keys, text)
// in arrival order, tick the scheduler (actions, updates by priority, timers), apply scene
// changes requested so far (in request order), draw through the renderer if one is set, drain the
// autorelease pool. Main thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class ActionManager;
class IMEDispatcher;
class KeypadDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;
class TouchDispatcher;

// How the design area is fitted onto the frame: the whole design area shown, scaled uniformly,
// with borders where the aspect ratios differ.
enum class ResolutionPolicy { ShowAll };

class Director {
public:
    static Director* getInstance();

    // --- view ---
    // Frame (window or off-screen surface) size in pixels. Default 960 x 640.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    // The design size (960 x 640 by default).
    Size getWinSize() const { return m_designSize; }
    // With the whole design area shown these equal the design size and (0, 0).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per design point and the letterbox offset of the design area, pixels from the frame's
    // bottom-left.
    float getViewScale() const { return m_viewScale; }
    Vec2 getViewOffset() const { return m_viewOffset; }
    // Frame pixel (origin top-left, y down; as windows report) to design coordinates.
    Vec2 convertFramePointToDesign(const Vec2& framePoint) const;

    void setClearColor(const Color4F& color) { m_clearColor = color; }

    // --- frame loop ---
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    // While stopped, runLoop keeps polling events and running the main-thread queue but steps no
    // frames (background). stepFrame always steps.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }

    void stepFrame(float dt);
    uint64_t getFrameCount() const { return m_frameCount; }
    float getDeltaTime() const { return m_deltaTime; }

    // Paces frames at the animation interval until end() (or the poll hook returns false, or
    // maxFrames frames when not 0). With the manual clock it steps without waiting.
    void runLoop(uint64_t maxFrames = 0);
    // Called once per loop turn before a frame (the backend polls window events here). Return
    // false to leave the loop.
    void setEventPollHook(std::function<bool()> hook) { m_pollHook = std::move(hook); }

    // --- scenes (applied between frames, in request order) ---
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Every scene of the stack leaves (the top one first, each with cleanup) and `scene` runs alone;
    // the scenes below the top never come back on the stage on the way.
    void replaceAllScenes(Scene* scene);
    // Popping the last scene ends the director.
    void popScene();
    // Ends: every scene leaves the stage and is released at the next frame boundary.
    void end();
    bool isEnded() const { return m_ended; }
    Scene* getRunningScene() const;
    std::size_t getSceneCount() const { return m_scenes.size(); }
    bool hasPendingSceneChange() const { return !m_sceneOps.empty(); }

    // --- services ---
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher; }
    KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher; }
    IMEDispatcher* getIMEDispatcher() const;
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }

    // --- input injection (tests and the backend); dispatched at the next frame, in order ---
    // Points are design coordinates.
    void injectTouchBegan(int id, const Vec2& point);
    void injectTouchMoved(int id, const Vec2& point);
    void injectTouchEnded(int id, const Vec2& point);
    void injectTouchCancelled(int id, const Vec2& point);
    void injectBackKey();
    void injectMenuKey();
    void injectText(const std::string& utf8);
    void injectDeleteBackward();
    // Dispatches queued input now (stepFrame does it).
    void dispatchQueuedInput();

    // Puts the director back to its first state: every scene leaves and is released, schedules,
    // actions, delegates, queued input and posted work are dropped, the pool drained, the view,
    // interval and time scale restored. For tests and program exit.
    void reset();

private:
    Director();
    ~Director() = delete;
    void updateView();
    void applySceneOps();
    void drawScene();

    enum class SceneOp { Run, Replace, ReplaceAll, Push, Pop, End };
    struct PendingScene {
        SceneOp op;
        Scene* scene;  // retained while pending
    };
    enum class InputKind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, Back, Menu, Text, Delete };
    struct InputEvent {
        InputKind kind;
        int id;
        Vec2 point;
        std::string text;
    };

    Size m_frameSize{960, 640};
    Size m_designSize{960, 640};
    float m_viewScale = 1;
    Vec2 m_viewOffset;
    Color4F m_clearColor{0, 0, 0, 1};
    double m_animationInterval = 1.0 / 60.0;
    bool m_animating = true;
    bool m_ended = false;
    uint64_t m_frameCount = 0;
    float m_deltaTime = 0;
    std::function<bool()> m_pollHook;

    std::vector<Scene*> m_scenes;  // retained; back is running
    std::deque<PendingScene> m_sceneOps;
    std::deque<InputEvent> m_input;
    std::map<int, Touch*> m_touches;  // retained, from began to ended/cancelled

    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    TouchDispatcher* m_touchDispatcher = nullptr;
    KeypadDispatcher* m_keypadDispatcher = nullptr;
    Renderer* m_renderer = nullptr;
};

}  // namespace engine
