/*
 * Gives each UI test a freshly reset director running one empty scene, and helpers that simulate
 * input. SetUp switches the clock to manual and resets the shared singletons before the scene
 * starts; TearDown clears them again, so that state in the director, the frame cache or the tool
 * font does not pass on to the next test. The input helpers inject into the director and then call
 * step(), so the frame that handles the input has run by the time they return.
 */
#pragma once
// A clean director with a running scene and the manual clock; solid-colour pictures registered as
// sprite frames; touches injected through the director and dispatched by the next frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Log.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace uitest {

// Receives node callbacks; records the node of each call.
class Recorder : public engine::Ref {
public:
    Recorder() = default;
    // The node is stored without a retain, so compare it freely but read through it only while the
    // node is known to live.
    void onNode(engine::Node* node) { nodes.push_back(node); }
    engine::CallFuncN* callback() {
        return engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(Recorder::onNode));
    }
    std::size_t count() const { return nodes.size(); }
    engine::Node* last() const { return nodes.empty() ? nullptr : nodes.back(); }
    std::vector<engine::Node*> nodes;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Clock::setManual(true);
        director()->reset();
        engine::IMEDispatcher::getInstance()->reset();
        engine::setLogCapture(
            [this](engine::LogKind kind, const std::string& line) { logLines.push_back(line); }, true);
        CTools::setFontInfo(12, engine::Color3B(0, 0, 0), "");
        addPicture(CTools::kMissingPicture, 32, 32, engine::Color4B(255, 0, 255, 255));
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        step();
    }
    void TearDown() override {
        director()->reset();
        engine::IMEDispatcher::getInstance()->reset();
        engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        // Drained after the director and the frame cache have let go, so objects held only by the
        // pool are freed here and not during the next test.
        engine::AutoreleasePool::getInstance()->drain();
        CTools::setFontInfo(12, engine::Color3B(0, 0, 0), "");
        // The capture lambda holds this fixture's address and must not outlive it. Ending it last
        // still records what the resets above log.
        engine::setLogCapture(nullptr);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }

    // A solid picture of that size, known to the frame cache under `name`.
    static void addPicture(const std::string& name, int w, int h, engine::Color4B c) {
        engine::RawImage image;
        image.width = w;
        image.height = h;
        // Four bytes per pixel, with the cast first so that the product is computed as size_t: 32
        // x 32 gives 4096 bytes, which the loop fills as 1024 pixels.
        image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = c.r;
            image.rgba[i + 1] = c.g;
            image.rgba[i + 2] = c.b;
            image.rgba[i + 3] = c.a;
        }
        engine::Texture2D* texture = engine::Texture2D::createWithImage(std::move(image));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture), name);
    }

    // Each frame advances by dt, so step(60) with the default is one second.
    void step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) director()->stepFrame(dt);
    }
    void down(engine::Vec2 p, int id = 1) {
        director()->injectTouchBegan(id, p);
        step();
    }
    void move(engine::Vec2 p, int id = 1) {
        director()->injectTouchMoved(id, p);
        step();
    }
    void up(engine::Vec2 p, int id = 1) {
        director()->injectTouchEnded(id, p);
        step();
    }
    void cancel(engine::Vec2 p, int id = 1) {
        director()->injectTouchCancelled(id, p);
        step();
    }
    // Press and release take a frame each, so a tap moves time on by 2/60 s.
    void tap(engine::Vec2 p, int id = 1) {
        down(p, id);
        up(p, id);
    }
    void type(const std::string& text) {
        director()->injectText(text);
        step();
    }
    void backspace() {
        director()->injectDeleteBackward();
        step();
    }

    engine::Scene* scene = nullptr;
    std::vector<std::string> logLines;
};

}  // namespace uitest
