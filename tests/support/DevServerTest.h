#pragma once
// The fixture of end-to-end tests against the real development server: SetUp starts it with
// serverArgs() on free ports (the test is skipped when the server is not built), TearDown ends the
// game first and then the server.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUIButton.h"
#include "view/Waiting.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/main/LoginAward.h"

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

    // Starts the game as channel account `member`, waits for the login screen with the first server
    // chosen, taps Start and waits until `entered` holds. Fails the test (fatally) when a step does not come.
    // `adjust` may change the client's settings before it starts.
    void logIn(const std::string& member, const std::function<bool()>& entered, long maxFrames,
               const std::function<void(ClientConfig&)>& adjust = {}) {
        ClientConfig client;
        dev->configure(client.host);
        client.host.memberId = member;
        if (adjust) adjust(client);
        game = std::make_unique<HeadlessClient>(client);
        ASSERT_TRUE(game->start()) << game->error();
        ASSERT_TRUE(game->waitFor(
            [] {
                return running(CLoginScene::m_this) && CLoginView::m_this != nullptr &&
                       CLoginView::m_this->getTargetServerInfo().id() == 1 && !busy();
            },
            maxFrames));
        game->step(2);
        ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getStartButton()));
        ASSERT_TRUE(game->waitFor(entered, maxFrames));
    }

    // The day's first entry shows the login bonus: waits for it, claims it and waits until it and the busy
    // indicator have gone. Fails the test (fatally) when a step does not come within `maxFrames`.
    void claimLoginBonus(long maxFrames) {
        ASSERT_TRUE(game->waitFor([this] { return game->find<CLoginAward>() != nullptr; }, maxFrames));
        game->step(20);
        ASSERT_TRUE(game->tap(CLoginAward::getHinstance()->getClaimButton()));
        ASSERT_TRUE(
            game->waitFor([this] { return game->find<CLoginAward>() == nullptr && !busy(); }, maxFrames));
        game->step(5);
    }

    static bool running(engine::Scene* scene) {
        return scene != nullptr && engine::Director::getInstance()->getRunningScene() == scene;
    }
    static bool busy() { return CWaiting::m_this != nullptr && CWaiting::m_this->isShown(); }

    std::unique_ptr<DevServer> dev;
    std::unique_ptr<HeadlessClient> game;
};

}  // namespace testsupport
