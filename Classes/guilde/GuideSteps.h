#pragma once
// The tutorial's step numbers that screens report (1-based, as guideStep.xml numbers them).

namespace guidestep {
constexpr int kNone = 0;
constexpr int kOpenScan = 1;
constexpr int kOpenTeam = 4;
constexpr int kOpenHome = 17;
constexpr int kOpenMap = 18;
constexpr int kChooseCity = 19;
constexpr int kChoosePoint = 20;
constexpr int kChooseTask = 21;
constexpr int kPrepareOpenSlot = 22;
constexpr int kPrepareChooseItem = 23;
constexpr int kPrepareStart = 24;
constexpr int kOpenChallenge = 25;
}  // namespace guidestep
