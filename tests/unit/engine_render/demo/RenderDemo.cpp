// The reference scene in a window (or headless): prints what the controls report, so a run
// under a virtual display shows that clicks arrive. Options: --headless, --frames N,
// --screenshot FILE (saved at the end).
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/backend/Backend.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ControlSlider.h"

// Builds the reference scene from freshly written assets, runs the director's loop on it and then
// takes everything down in order. The files and the search path come first because the scene loads
// its pictures by name, and the backend must exist before the scene is built. The exit code is 1
// if the backend cannot be created or the screenshot cannot be saved, and 0 otherwise.
int main(int argc, char** argv) {
    engine::BackendOptions o;
    o.headless = false;
    o.title = "render demo";
    unsigned long frames = 0;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--headless")) o.headless = true;
        // A value is taken only if another argument follows, so an option at the very end has no
        // effect. Text that is not a number gives 0, the same as leaving the option out.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::strtoul(argv[++i], nullptr, 10);
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "render_demo_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = std::string(mkdtemp(buf.data())) + "/";
    engine::FileUtils::getInstance()->setSearchPaths({dir});
    rendertest::writeSceneAssets(dir);
    auto backend = engine::Backend::create(o);
    if (!backend) return 1;
    int result = 0;
    {
        // The inner block ends the scene's life before the caches are emptied and the backend
        // goes.
        rendertest::TestScene scene;
        scene.button->addHandler(engine::Control::TOUCH_UP_INSIDE,
                                 [](engine::Control*, engine::Control::EventType) {
                                     std::printf("button clicked\n");
                                     // Output to a pipe is buffered in blocks, so without the
                                     // flush a script reading it would see the click late.
                                     std::fflush(stdout);
                                 });
        scene.slider->addHandler(engine::Control::TOUCH_UP_INSIDE,
                                 [&scene](engine::Control*, engine::Control::EventType) {
                                     std::printf("slider value %.1f\n", scene.slider->getValue());
                                     std::fflush(stdout);
                                 });
        engine::Director* d = engine::Director::getInstance();
        d->runWithScene(scene.scene());
        d->runLoop(frames);
        for (long idx : scene.touchedCells) std::printf("cell touched %ld\n", idx);
        // The picture is taken before the reset, while the director still has the scene.
        if (!shot.empty() && !backend->saveScreenshot(shot)) result = 1;
        d->reset();
    }
    engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    backend.reset();
    std::filesystem::remove_all(dir);
    return result;
}
