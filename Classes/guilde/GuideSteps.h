#pragma once
// The tutorial's step numbers that screens report (1-based, as guideStep.xml numbers them).

namespace guidestep {
constexpr int kNone = 0;
constexpr int kOpenScan = 1;
constexpr int kScanButton = 2;
constexpr int kScanPictureOk = 3;
constexpr int kOpenTeam = 4;
// The team steps come in threes for members 1 to 4: touch the member, open the character choice, choose.
constexpr int kTeamTouchMember1 = 5;
constexpr int kTeamOpenChoice1 = 6;
constexpr int kTeamChosen1 = 7;
constexpr int kTeamStepsPerMember = 3;
// The step of that kind for team member 1 to 4; kNone for any other member.
constexpr int teamStep(int firstMemberStep, int member) {
    return member >= 1 && member <= 4 ? firstMemberStep + kTeamStepsPerMember * (member - 1) : kNone;
}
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
