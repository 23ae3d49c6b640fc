#pragma once
// The fixture of end-to-end tests against the real development server: SetUp starts it with
// serverArgs() on free ports (the test is skipped when the server is not built), TearDown ends the
// game first and then the server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Harness.h"

namespace testsupport {

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DevServerConfig config;
        config.extraArgs = serverArgs();
        DevServerStart started = startDevServer(config);
        if (!started.skipReason.empty()) GTEST_SKIP() << started.skipReason;
        ASSERT_TRUE(started.server) << started.error;
        dev = std::move(started.server);
    }
    void TearDown() override {
        game.reset();
        dev.reset();
    }

    // New roles start with the guide finished, so the maps and lists are not held by the tutorial gate.
    virtual std::vector<std::string> serverArgs() const { return {"--guide-done"}; }

    std::unique_ptr<DevServer> dev;
    std::unique_ptr<HeadlessClient> game;
};

}  // namespace testsupport
