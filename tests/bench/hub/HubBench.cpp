// The hub as a returning player sees it, headless (software renderer, 960 x 640), against the devserver
// on loopback: the peak resident memory of the process once the hub is shown after entry, and the median
// and 99th-percentile frame times of the home page standing and of the world map while a finger drags it.
//
//   bench_hub [frames]      (default 600 per measurement)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "engine/scene/Director.h"
#include "host/desktop/PaymentNotice.h"
#include "uicontroll/GUIButton.h"
#include "view/Waiting.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"

namespace {

using Clock = std::chrono::steady_clock;

// VmHWM is the kernel's high-water mark of resident memory in kB, so a peak passed during entry
// still counts after the memory was given back. A system without that file or that entry yields 0.
long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // rfind with position 0 only tests the start of the line; strtol then skips the blanks after
    // the six characters of the tag and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

bool waitFor(testsupport::HeadlessClient& client, const std::function<bool()>& condition) {
    return client.waitFor(condition, 6000, std::chrono::milliseconds(30000));
}

struct Times {
    double median = 0, p99 = 0;
};

// Needs at least one frame, since the median and percentile index into the sorted list; main never
// asks for fewer than 30. An empty beforeFrame is allowed and skipped.
Times frameTimes(testsupport::HeadlessClient& client, int frames,
                 const std::function<void(int)>& beforeFrame) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // Runs before the clock is read, so the hook's own work stays out of the frame time; only
        // step(1) is measured.
        if (beforeFrame) beforeFrame(i);
        const Clock::time_point t0 = Clock::now();
        client.step(1);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    Times t;
    // For an even count this is the upper of the two middle values: 600 frames give index 300, the
    // 301st fastest.
    t.median = ms[ms.size() / 2];
    // 600 frames give index 594, which leaves five slower frames above it. With 30 frames the
    // index is 29, so the figure is simply the slowest frame.
    t.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return t;
}

// Speaks the protocol over its own connection, without a client: log in, wait for the answer, then
// create the role. False covers a failed connection, a missing answer and a refused creation
// alike, so the account needs to be able to take a new role.
bool makeRole(const testsupport::DevServer& dev, std::int64_t member) {
    e2e::ProtoClient c;
    if (!c.connect(dev.gamePort())) return false;
    net_protocol::C2PLoginVostrik login;
    login.set_member_id(member);
    login.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
    c.send(kMsgC2PLoginVostrik, login);
    net_protocol::P2CLogin answer;
    // Only the arrival of the login answer is checked, not its fields; the role request goes out
    // after it.
    if (!c.expect(kMsgP2CLogin, &answer)) return false;
    net_protocol::C2PCreateRole create;
    create.set_name("Bench");
    create.set_type(net_protocol::kRoleTypeAtkMale);
    c.send(kMsgC2PCreateRole, create);
    net_protocol::P2CCreateRole made;
    return c.expect(kMsgP2CCreateRole, &made) && made.result() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which the lower bound turns into 30 frames.
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 600;
    testsupport::DevServerConfig config;
    config.extraArgs = {"--guide-done", "--quiet"};
    testsupport::DevServerStart started = testsupport::startDevServer(config);
    if (!started.server) {
        std::fprintf(stderr, "bench_hub: no devserver: %s%s\n", started.skipReason.c_str(),
                     started.error.c_str());
        return 1;
    }
    const std::int64_t member = 52001;
    // Has to come before the client starts, so that the account already owns a role when start is
    // tapped.
    if (!makeRole(*started.server, member)) {
        std::fprintf(stderr, "bench_hub: the role could not be made\n");
        return 1;
    }
    testsupport::ClientConfig clientConfig;
    started.server->configure(clientConfig.host);
    clientConfig.host.memberId = std::to_string(member);
    testsupport::HeadlessClient client(clientConfig);
    if (!client.start()) {
        std::fprintf(stderr, "bench_hub: client did not start: %s\n", client.error().c_str());
        return 1;
    }
    const bool ready = waitFor(client, [] {
        return CLoginView::m_this != nullptr && CLoginView::m_this->getTargetServerInfo().id() > 0 &&
               !(CWaiting::m_this != nullptr && CWaiting::m_this->isShown());
    });
    client.step(2);
    // The order matters: the start button is looked up only once the login view is known to be
    // there, and the award window is awaited only after a successful tap. That window is the sign
    // that the hub is up.
    if (!ready || !client.tap(CLoginView::getHinstance()->getStartButton()) ||
        !waitFor(client, [&] { return client.find<CLoginAward>() != nullptr; })) {
        std::fprintf(stderr, "bench_hub: the hub did not come up\n");
        return 1;
    }
    // The award window is claimed away and 30 more frames run, so that neither it nor its closing
    // is meant to weigh on the home page figures.
    client.tap(CLoginAward::getHinstance()->getClaimButton());
    waitFor(client, [&] { return client.find<CLoginAward>() == nullptr; });
    client.step(30);
    // Taken before the world map is opened, so the map's memory is not part of the figure.
    const long peakKb = peakResidentKb();

    const Times home = frameTimes(client, frames, nullptr);

    // The switch and the 60 frames after it are untimed, which keeps the cost of opening the map
    // out of the drag figures.
    CMainScene::getHinstance()->switchToView(kMapView);
    client.step(60);
    // A finger drags the world map back and forth across the screen, one step a frame.
    engine::Director* director = engine::Director::getInstance();
    const int stroke = 60;
    engine::ScrollView* scroll = CMapView::getHinstance()->getWorldMap()->getScrollView();
    float leftmost = scroll->getContentOffset().x, rightmost = leftmost;
    const Times drag = frameTimes(client, frames, [&](int i) {
        // Read before this frame's touch, so each sample shows where the earlier frames left the
        // map.
        leftmost = std::min(leftmost, scroll->getContentOffset().x);
        rightmost = std::max(rightmost, scroll->getContentOffset().x);
        const int phase = i % stroke;
        // A triangle wave: x runs from 200 at phase 0 up to 440 at phase 30 and back to 208 at
        // phase 59.
        const float x = 200.f + 8.f * static_cast<float>(phase < stroke / 2 ? phase : stroke - phase);
        // Each stroke is a whole gesture with one touch id: down at phase 0, moves in phases 1 to
        // 58, up at phase 59. The default 600 frames hold ten such strokes.
        if (phase == 0)
            director->injectTouchBegan(1, engine::Vec2(x, 300));
        else if (phase == stroke - 1)
            director->injectTouchEnded(1, engine::Vec2(x, 300));
        else
            director->injectTouchMoved(1, engine::Vec2(x, 300 + static_cast<float>(phase)));
    });

    std::printf("bench_hub: peak resident memory with the hub shown: %.1f MB\n",
                static_cast<double>(peakKb) / 1024.0);
    std::printf("bench_hub: home page frame: median %.3f ms, p99 %.3f ms (%d frames)\n", home.median,
                home.p99, frames);
    // The distance shows whether the drag took hold: 0 points would mean the timed frames drew a
    // map that stood still.
    std::printf(
        "bench_hub: world map dragged frame: median %.3f ms, p99 %.3f ms (%d frames, the map moved over %.0f "
        "points)\n",
        drag.median, drag.p99, frames, rightmost - leftmost);
    return 0;
}
