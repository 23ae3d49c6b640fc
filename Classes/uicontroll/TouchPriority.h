#pragma once
// Every touch priority of the game in one place (lower runs first). Widgets and screens name their
// priorities from here; a dialog's own buttons use the dialog's priority minus one.

namespace touchprio {
constexpr int kCardCarousel = -1500;
constexpr int kMessageBoxButtons = -551;
constexpr int kMessageBox = -550;
constexpr int kActionPurchase = -550;
constexpr int kWaiting = -540;
constexpr int kRoleCreate = -501;
constexpr int kGuideGate = -500;
constexpr int kBattleDrops = -230;
constexpr int kTaskList = -142;
constexpr int kTaskListDialog = -141;
constexpr int kDialog = -140;
constexpr int kServerList = -140;
constexpr int kMapPoint = -139;
constexpr int kChallengeButtons = -134;
constexpr int kTitledButton = -133;
constexpr int kDragContainer = -130;
constexpr int kNavBar = -130;
constexpr int kTableView = -129;
constexpr int kTouchable = -128;
constexpr int kButton = -128;
constexpr int kMenu = -128;
constexpr int kEditBox = -128;
constexpr int kMapScroll = -128;
}  // namespace touchprio
