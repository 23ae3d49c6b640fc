// How long a headless client takes from launch to the login screen ready for a tap, and from launch to
// the main scene for an account that has a role, against the devserver on loopback. Frames are 1/60 s
// of game time (what a phone at 60 frames a second would take); real milliseconds are measured here with
// the frames running as fast as they can, from the client's construction on.
//
//   bench_entry [runs]      (default 7)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "NP_Client.pb.h"
#include "DevAccounts.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUIButton.h"
#include "view/Waiting.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/main/MainScene.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    long frames = 0;
    double ms = 0;
    bool ok = false;
};

bool loginReady() {
    return CLoginScene::m_this != nullptr &&
           engine::Director::getInstance()->getRunningScene() == CLoginScene::m_this &&
           CLoginView::m_this != nullptr && CLoginView::m_this->getTargetServerInfo().id() > 0 &&
           !NetServer::isConnected() && !(CWaiting::m_this != nullptr && CWaiting::m_this->isShown());
}

bool mainSceneShown() {
    return CMainScene::m_this != nullptr &&
           engine::Director::getInstance()->getRunningScene() == CMainScene::m_this;
}

// One launch: until `ready`, optionally after tapping start once the login screen is ready.
Sample launch(const testsupport::DevServer& dev, const std::string& member, bool login,
              const std::function<bool()>& ready) {
    testsupport::ClientConfig config;
    dev.configure(config.host);
    config.host.memberId = member;
    Sample s;
    const Clock::time_point begin = Clock::now();
    testsupport::HeadlessClient client(config);
    if (!client.start()) {
        std::fprintf(stderr, "bench_entry: client did not start: %s\n", client.error().c_str());
        return s;
    }
    const std::uint64_t startFrames = client.app().framesRun();
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
    bool tapped = !login;
    // As fast as frames go: between frames only a yield, so the network threads get their turn.
    while (Clock::now() < giveUp && !client.app().finished()) {
        if (!tapped && loginReady()) tapped = client.tap(CLoginView::getHinstance()->getStartButton());
        if (tapped && ready()) {
            s.ok = true;
            break;
        }
        client.step(1);
        std::this_thread::yield();
    }
    s.ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    s.frames = static_cast<long>(client.app().framesRun() - startFrames);
    return s;
}

void report(const char* what, std::vector<Sample> samples, double goalMs) {
    std::vector<Sample> good;
    for (const Sample& s : samples)
        if (s.ok) good.push_back(s);
    if (good.empty()) {
        std::printf("%-34s no successful run\n", what);
        return;
    }
    std::sort(good.begin(), good.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    const Sample& median = good[good.size() / 2];
    std::printf(
        "%-34s median %5ld frames (%6.1f ms at 60 fps), %6.1f ms real | real min %6.1f, max %6.1f | %zu/%zu "
        "runs"
        " | goal %.0f ms\n",
        what, median.frames, median.frames * 1000.0 / 60.0, median.ms, good.front().ms, good.back().ms,
        good.size(), samples.size(), goalMs);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    testsupport::DevServerConfig config;
    config.extraArgs = {"--quiet"};
    testsupport::DevServerStart started = testsupport::startDevServer(config);
    if (!started.server) {
        std::fprintf(stderr, "bench_entry: no devserver: %s%s\n", started.skipReason.c_str(),
                     started.error.c_str());
        return 1;
    }
    const testsupport::DevServer& dev = *started.server;
    constexpr std::int64_t kReturning = 40001;
    if (!e2e::giveRole(dev.gamePort(), kReturning, "Bench")) {
        std::fprintf(stderr, "bench_entry: could not give the returning account a role\n");
        return 1;
    }

    std::vector<Sample> toLogin, toMain;
    for (int i = 0; i < runs; ++i) {
        toLogin.push_back(launch(dev, std::to_string(kReturning), false, loginReady));
        toMain.push_back(launch(dev, std::to_string(kReturning), true, mainSceneShown));
    }
    std::printf("headless client against the devserver on loopback, %d runs each\n", runs);
    report("launch -> login screen ready", toLogin, 1000);
    report("launch -> main scene (returning)", toMain, 2000);
    return 0;
}
