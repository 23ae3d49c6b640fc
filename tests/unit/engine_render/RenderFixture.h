/*
 * Gives each render test a freshly reset engine, and lets it draw frames and read single pixels
 * back. Setup puts the clock in manual mode, makes a temporary folder the search path and creates
 * the backend; teardown empties the shared caches and deletes the folder. A test hands a scene to
 * the director, advances it with step or redraw, and samples it through pixel. Those samples come
 * from one cached frame, which redraw replaces and step leaves alone.
 */
#pragma once
// A clean director with the manual clock, a headless backend, a temporary resource folder on
// the search paths, and captured log lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestAssets.h"
#include "engine/armature/Armature.h"
#include "engine/backend/Backend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace rendertest {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Clock::setManual(true);
        engine::Director::getInstance()->reset();
        engine::setLogCapture([this](engine::LogKind, const std::string& line) { logs.push_back(line); },
                              true);
        std::string pattern = (std::filesystem::temp_directory_path() / "render_test_XXXXXX").string();
        // mkdtemp rewrites the X characters in place, so it needs a writable, null-terminated
        // copy. If it fails, m_dir stays empty.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (char* made = mkdtemp(buf.data())) m_dir = std::string(made) + "/";
        engine::FileUtils::getInstance()->setSearchPaths({m_dir});
        engine::BackendOptions o;
        o.headless = true;
        backend = engine::Backend::create(o);
        ASSERT_TRUE(backend);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::ArmatureDataManager::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        backend.reset();
        engine::AutoreleasePool::getInstance()->drain();
        engine::FileUtils::destroyInstance();
        // The capture lambda holds this fixture's pointer, so it has to go before the fixture
        // does.
        engine::setLogCapture(nullptr);
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    const std::string& dir() const { return m_dir; }
    void step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->stepFrame(dt);
    }
    engine::Director* director() { return engine::Director::getInstance(); }

    // Colour of the last frame at a design point (y up).
    Rgba pixel(float x, float y) {
        // Read once and then reused: after a bare step() this still answers from the older frame.
        if (frame.empty()) backend->readFrame(frame);
        // Rows are stored top first while y points up: in a frame 640 high, y 0 is row 639.
        const int px = static_cast<int>(x), py = frame.height - 1 - static_cast<int>(y);
        if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return Rgba{0, 0, 0, 0};
        const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(py) * frame.width + px) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    // Draws a new frame and forgets the cached pixels.
    void redraw() {
        frame = engine::RawImage();
        step();
        backend->readFrame(frame);
    }
    std::size_t logsContaining(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<engine::Backend> backend;
    engine::RawImage frame;
    std::vector<std::string> logs;

private:
    std::string m_dir;
};

// Alpha is not compared. The bytes widen to int before subtracting, so 10 - 250 gives -240 and
// does not wrap.
inline bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(const Rgba& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace rendertest
