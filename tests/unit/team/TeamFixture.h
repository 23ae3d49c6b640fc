#pragma once
// The team, strengthening and scan screens on the hub fixture: a role with a full team (its hero and four
// companions) and two companions outside it.

#include <string>
#include <vector>

#include "HubFixture.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/ItemSelectListView.h"
#include "view/main/MainScene.h"

namespace teamtest {

using testsupport::msg::character;
using testsupport::msg::equip;
using testsupport::msg::item;
using testsupport::msg::team;

class TeamTest : public hubtest::HubTest {
protected:
    // Team slots 1 to 5 hold characters 1 to 5 (the hero, template 0, leads); 6 and 7 wait outside.
    static constexpr int kOutside1 = 6, kOutside2 = 7;

    void SetUp() override {
        hubtest::HubTest::SetUp();
        if (HasFatalFailure()) return;
        const int templates[] = {0, 7, 8, 9, 10};
        for (int id = 1; id <= 5; ++id)
            PlayerDataTestAccess::characters(data).push_back(character(id, templates[id - 1], 3));
        PlayerDataTestAccess::characters(data).push_back(character(kOutside1, 7, 2));
        PlayerDataTestAccess::characters(data).push_back(character(kOutside2, 8, 1));
        openHub();
        server().clearSent();
    }

    void open(int view) {
        CMainScene::getHinstance()->switchToView(view);
        client().step(2);
    }
    // The selection dialog's rows as character (object) ids.
    static std::vector<long long> listedIds() {
        std::vector<long long> ids;
        for (const auto& c : CItemSelectListView::getHinstance()->getRoles()) ids.push_back(c.character_id());
        return ids;
    }
    bool dialogShown() const {
        return CItemSelectListView::m_this != nullptr && CItemSelectListView::m_this->getParent() != nullptr;
    }
    // Chooses row `index` of the open dialog as a touch does.
    void chooseRow(unsigned index) {
        CItemSelectListView::getHinstance()->toucheCell(index);
        client().step(2);
    }
    bool boxShown(const std::string& key) {
        for (const std::string& title : boxTitles())
            if (title == text(key)) return true;
        return false;
    }
};

}  // namespace teamtest
