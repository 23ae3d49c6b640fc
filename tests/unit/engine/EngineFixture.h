/*
 * Gives engine tests a common start and end around the singleton director, which outlives each
 * test and is therefore reset on both sides. Frames run when a test asks for them through step().
 * A fixture that overrides SetUp or TearDown has to call the version here as well.
 */
#pragma once
// Shared fixture: a clean director with the manual clock, captured assertion lines, and a
// temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Clock::setManual(true);
        engine::Director::getInstance()->reset();
        engine::setLogCapture(
            [this](engine::LogKind kind, const std::string& line) {
                // Plain messages are skipped, so a test can check the exact number of assertion
                // lines.
                if (kind != engine::LogKind::Message) asserts.push_back(line);
            },
            true);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        // The capture holds this, so it must be removed before the fixture object is destroyed.
        engine::setLogCapture(nullptr);
        if (!m_tmp.empty()) std::filesystem::remove_all(m_tmp);
    }

    // A fresh temporary folder, ending in "/".
    std::string tempDir() {
        // The folder is made on the first call and reused by later calls in the same test. mkdtemp
        // overwrites the X characters in place, hence the writable, null-terminated copy.
        if (m_tmp.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "engine_test_XXXXXX").string();
            std::vector<char> buf(pattern.begin(), pattern.end());
            buf.push_back('\0');
            char* made = mkdtemp(buf.data());
            if (made) m_tmp = made;
        }
        return m_tmp + "/";
    }

    void step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->stepFrame(dt);
    }

    engine::Director* director() { return engine::Director::getInstance(); }

    std::vector<std::string> asserts;

private:
    std::string m_tmp;
};

}  // namespace enginetest
