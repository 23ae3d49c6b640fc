#pragma once
// The hub's table: one row per navigation entry. The main scene makes and lets go of the content views
// through it, the navigation bar draws its pictures from it, and the entries' tutorial reports come from
// it. A new hub screen is a folder under view/ and one row in HubTable.cpp.

#include <cstddef>

namespace engine {
class Node;
}

// The main scene's content views, in navigation-bar order.
enum View_Enum {
    kHomeView = 0,
    kScanView = 1,
    kChallengeView = 2,
    kMapView = 3,
    kShopView = 4,
    kTeamView = 5,
    kStrengthenView = 6,
    kStoreHouseView = 7,
    kSocialView = 8,
    kAchieveView = 9,
    kTuJianView = 10,
    kSettingView = 11,
    kViewCount = 12,
};

struct SHubEntry {
    int index;                // View_Enum
    const char* navPicture;   // the bar's picture
    const char* titleKey;     // string-table key of the entry's title
    int guideStep;            // the tutorial step that choosing the entry finishes (0: none)
    engine::Node* (*view)();  // the view's singleton, made on first use
    void (*release)();        // lets go of the singleton, if it exists, without making one
};

// The rows in index order (kViewCount of them).
const SHubEntry* hubEntries();
// The row of `index`; null outside 0 to kViewCount - 1.
const SHubEntry* hubEntry(int index);
// Lets go of every content view and every other singleton the hub owns (its bar, header and dialogs);
// the next entry builds them afresh. Asks for no instance.
void releaseHubSingletons();
