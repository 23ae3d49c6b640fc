#include "view/main/HubTable.h"

#include "Singleton.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideSteps.h"
#include "view/achieve/AchieveView.h"
#include "view/challenge/ChallengeView.h"
#include "view/challenge/Rank.h"
#include "view/main/ActionPurchase.h"
#include "view/main/HomeView.h"
#include "view/main/LoginAward.h"
#include "view/main/MessageTip.h"
#include "view/main/NavBar.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/scan/ScanGetRoleShow.h"
#include "view/scan/ScanView.h"
#include "view/settings/Setting.h"
#include "view/shop/ShopView.h"
#include "view/social/EmailBox.h"
#include "view/social/SocialView.h"
#include "view/storehouse/ItemDetailDialog.h"
#include "view/storehouse/LackMoneyDialog.h"
#include "view/storehouse/StoreHouse.h"
#include "view/strengthen/ComposeView.h"
#include "view/strengthen/EvolutionView.h"
#include "view/strengthen/StrengthenView.h"
#include "view/team/RoleInfoShow.h"
#include "view/team/TeamView.h"
#include "view/tujian/TuJian.h"

namespace {

template <class T>
engine::Node* viewOf() {
    return T::getHinstance();
}

// Lets go of the singleton's own reference without asking for the instance (which would make one).
template <class T>
void drop() {
    T* instance = CSingleton<T>::m_this;
    if (instance == nullptr) return;
    CSingleton<T>::m_this = nullptr;
    instance->release();
}

template <class T>
constexpr SHubEntry row(int index, const char* picture, const char* titleKey, int guideStep) {
    return SHubEntry{index, picture, titleKey, guideStep, &viewOf<T>, &drop<T>};
}

const SHubEntry kHubTable[kViewCount] = {
    row<CHomeView>(kHomeView, "zhuye.png", "hubTitleHome", guidestep::kOpenHome),
    row<CScanView>(kScanView, "saomiao.png", "hubTitleScan", guidestep::kOpenScan),
    row<CChallengeView>(kChallengeView, "duizhan.png", "hubTitleChallenge", guidestep::kOpenChallenge),
    row<CMapView>(kMapView, "renwu.png", "hubTitleMap", guidestep::kOpenMap),
    row<CShopView>(kShopView, "shangcheng.png", "hubTitleShop", guidestep::kNone),
    row<CTeamView>(kTeamView, "duiwu.png", "hubTitleTeam", guidestep::kOpenTeam),
    row<CStrengthenView>(kStrengthenView, "qianghua.png", "hubTitleStrengthen", guidestep::kNone),
    row<CStoreHouse>(kStoreHouseView, "cangku.png", "hubTitleStoreHouse", guidestep::kNone),
    row<CSocialView>(kSocialView, "shejiao.png", "hubTitleSocial", guidestep::kNone),
    row<CAchieveView>(kAchieveView, "chengjiu.png", "hubTitleAchieve", guidestep::kNone),
    row<CTuJian>(kTuJianView, "tujian.png", "hubTitleTuJian", guidestep::kNone),
    row<CSetting>(kSettingView, "shezhi.png", "hubTitleSetting", guidestep::kNone),
};

// Singletons of the hub that are not content views: the bar, the header and the hub's dialogs.
// A screen that adds a dialog singleton lists it here.
void (*const kHubOwned[])() = {
    &drop<CNavBar>,
    &drop<CPlayerHeadInfo>,
    &drop<CMessageTip>,
    &drop<CTaskListView>,
    &drop<CLoginAward>,
    &drop<CActionPurchase>,
    &drop<CLackMoneyDialog>,
    &drop<CItemDetailDialog>,
    // social, challenge and ranking dialogs
    &drop<CEmailBox>,
    &drop<CRank>,
    // The team, strengthening and scan screens' pages and dialogs.
    &drop<CComposeView>,
    &drop<CEvolutionView>,
    &drop<CRoleInfoShow>,
    &drop<CScanGetRoleShow>,
    // The tutorial is built again from the server's step at the next entry.
    &CGuideGate::destroyController,
};

}  // namespace

const SHubEntry* hubEntries() { return kHubTable; }

const SHubEntry* hubEntry(int index) {
    if (index < 0 || index >= kViewCount) return nullptr;
    return &kHubTable[index];
}

void releaseHubSingletons() {
    for (const SHubEntry& entry : kHubTable) entry.release();
    for (auto release : kHubOwned) release();
}
