// The icon widgets and the selection dialog: stars, slots, rows, the comparators, and the dialog's
// lists, filters, current panel and choices.

#include "HubFixture.h"
#include "PlayerDataAccess.h"
#include "engine/render/Sprite.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/characters/MaskBorder.h"
#include "view/characters/SortFunctions.h"
#include "view/characters/StarBar.h"

using hubtest::HubTest;

namespace {
class WidgetsTest : public HubTest {
protected:
    // The first item template of the table with this Item_Type, 0 when none.
    static int itemOfType(const std::string& type, int skip = 0) {
        // `skip` is only counted down on a row of the right type, because && stops before it
        // otherwise. With skip 1 the first match compares 1 and lowers it to 0, and the second
        // match is returned.
        for (const auto& [id, info] : CItemConfig::getHinstance()->getMap())
            if (info->Item_Type == type && skip-- == 0) return resconfig::toInt(id.c_str());
        return 0;
    }
    static int equipOfType(int type, int skip = 0) {
        // The type is text in the table and is compared as a number here, unlike the item type
        // above.
        for (const auto& [id, info] : CEquipConfig::getHinstance()->getMap())
            if (resconfig::toInt(info->Equip_Type.c_str()) == type && skip-- == 0)
                return resconfig::toInt(id.c_str());
        return 0;
    }
    static int roleTemplate() {
        // Takes the last key in the map's own order. The table must have at least one row, since
        // an empty map has no last element.
        return resconfig::toInt(CRoleConfig::getHinstance()->getMap().rbegin()->first.c_str());
    }
};
}  // namespace

TEST_F(WidgetsTest, StarCountsAreCutWithinTheBar) {
    CStarBar* bar = CStarBar::create();
    const short capacity = bar->getStarCapacity();
    // Keeps the case of 3 stars below the limit, so it tests a count that is shown uncut.
    ASSERT_GE(capacity, 5);
    struct Case {
        short asked, shown;
    };
    // The cases cover both ends of a short. `capacity + 4` is computed as an int, and the cast is
    // needed because braces do not allow narrowing.
    for (const Case c :
         {Case{0, 0}, Case{3, 3}, Case{capacity, capacity}, Case{static_cast<short>(capacity + 4), capacity},
          Case{-2, 0}, Case{32767, capacity}, Case{-32768, 0}}) {
        bar->setCurStar(c.asked);
        bar->setMaxStar(c.asked);
        EXPECT_EQ(bar->getCurStar(), c.shown) << c.asked;
        // The strip is cut by its texture width, one kStarWidth per star shown: 3 asked gives
        // three widths, -2 gives 0.
        EXPECT_EQ(bar->getProgress()->getTextureRect().size.width, CStarBar::kStarWidth * c.shown) << c.asked;
        EXPECT_EQ(bar->getBackground()->getTextureRect().size.width, CStarBar::kStarWidth * c.shown)
            << c.asked;
        EXPECT_GE(bar->getProgress()->getTextureRect().size.width, 0) << c.asked;
    }
}

TEST_F(WidgetsTest, AClosedSlotNeverShowsItsCount) {
    CIconContainer* slot = CIconContainer::create();
    // Asked for first, so that the label is hidden below because the slot is closed and not
    // because nobody wanted it.
    slot->setCountVisible(true);
    slot->setClosed("xiaokuang.png");
    EXPECT_FALSE(slot->getCountLabel()->isVisible());
    // False opens the slot again, and the count returns without a second setCountVisible(): the
    // earlier wish is remembered while the slot is closed.
    slot->setIcon("wufachakan.png", false);
    EXPECT_TRUE(slot->getCountLabel()->isVisible());
    slot->setIcon("wufachakan.png", true);
    EXPECT_FALSE(slot->getCountLabel()->isVisible());
    // The text is updated although the label is hidden at this point.
    slot->setCount(12);
    EXPECT_EQ(slot->getCountLabel()->getString(), "12");
    // The icon fits 6 units inside the slot whatever its picture's size.
    slot->setIcon("ui/map/worldmap.jpg", false);
    const engine::Size size = slot->getContentSize();
    const engine::Size picture = slot->getIconImage()->getContentSize();
    // Width and height are scaled separately, so the picture may be stretched. In a slot 86 wide,
    // a picture 800 wide would get the scale 80 / 800 = 0.1.
    EXPECT_NEAR(picture.width * slot->getIconImage()->getScaleX(), size.width - 6, 0.01);
    EXPECT_NEAR(picture.height * slot->getIconImage()->getScaleY(), size.height - 6, 0.01);
}

TEST_F(WidgetsTest, ASlotWithATouchCallbackIsStillFreedAndReportsItself) {
    // The frame used to retain the slot as its callback target: slot and frame kept each other alive.
    CIconContainer* slot = CIconContainer::create();
    // The test's own reference keeps the slot valid through removeFromParent(); the release() at
    // the end gives it back.
    slot->retain();
    const unsigned int references = slot->getReferenceCount();
    engine::Node* reported = nullptr;
    slot->setTouchCallback(engine::CallFuncN::create([&](engine::Node* node) { reported = node; }), false);
    // An unchanged count shows that setting the callback took no reference to the slot.
    EXPECT_EQ(slot->getReferenceCount(), references);
    slot->setPosition(200, 200);
    engine::Director::getInstance()->getRunningScene()->addChild(slot);
    client().step(1);
    // The tap lands on the border image, but the callback must be handed the slot itself, because
    // callers work with the slot.
    ASSERT_TRUE(client().tap(slot->getBorderImage()));
    EXPECT_EQ(reported, slot);
    slot->removeFromParent();
    slot->release();
}

TEST_F(WidgetsTest, RowsShowTheirKindsValuesAndIgnoreUnknownIndexes) {
    EquipItemCell* cell = EquipItemCell::create(engine::Size(400, 105));
    // Index 0 is valid, while 4 and -1 lie just outside the range on either side. The loop below
    // makes sure neither write landed in another label.
    cell->setValueAtIndex(0, "7");
    cell->setValueAtIndex(4, "changed");
    cell->setValueAtIndex(-1, "changed");
    EXPECT_EQ(cell->getValueLabel(0)->getValueLabel()->getString(), "7");
    for (int i = 1; i < EquipItemCell::kValueCount; ++i)
        EXPECT_NE(cell->getValueLabel(i)->getValueLabel()->getString(), "changed");

    // Without a record: zeros, no name, a closed slot.
    cell->updateShow(kItemTypeWeapon, static_cast<const sEquipInfo*>(nullptr), nullptr);
    // Value 0 held "7" until now, so this also shows that a reused row keeps nothing from what it
    // displayed before.
    for (int i = 0; i < EquipItemCell::kValueCount; ++i)
        EXPECT_EQ(cell->getValueLabel(i)->getValueLabel()->getString(), "0");
    EXPECT_TRUE(cell->getIcon()->isClosed());

    // The record's numbers are text, and the kind passed to updateShow() decides which of them go
    // into the four values.
    sEquipInfo jewel;
    jewel.levelLimit = "12";
    jewel.Equip_dodge = "250";
    jewel.Equip_Crit = "5";
    jewel.quality = "2";
    jewel.name = "Ring";
    jewel.icon = "wufachakan.png";
    cell->updateShow(kItemTypeJewelry, &jewel, nullptr);
    // Rates are in hundredths of a percent: 250 becomes 2.50%, and 5 becomes 0.05%, where the zero
    // after the point must not be lost.
    EXPECT_EQ(cell->getValueLabel(1)->getValueLabel()->getString(), "2.50%");
    EXPECT_EQ(cell->getValueLabel(3)->getValueLabel()->getString(), "0.05%");
    EXPECT_EQ(cell->getValueLabel(2)->getValueLabel()->getString(), text("quality2"));
    EXPECT_FALSE(cell->getStarBar()->isVisible());

    // Own heroes (role ids up to 5) carry the player's name.
    sRoleInfo hero;
    // Role id 2 is within the own heroes' range, so the template's name set on the next line must
    // not appear.
    hero.Character_ID = "2";
    hero.Character_Name_Name = "Template name";
    net_protocol::G2CCharacter c = hubtest::character(1, 2, 9);
    c.set_hp(10);
    c.set_hp_change(10);  // life shows with its increase
    cell->updateShow(kItemTypeRole, &hero, &c);
    EXPECT_EQ(cell->getNameLabel()->getString(), "Tester");
    // 10 life plus an increase of 10.
    EXPECT_EQ(cell->getValueLabel(1)->getValueLabel()->getString(), "20");
    EXPECT_TRUE(cell->getStarBar()->isVisible());
}

TEST_F(WidgetsTest, ExchangeSortIsAscendingAndKeepsEqualKeysApart) {
    std::vector<net_protocol::G2CCharacter> roles = {
        hubtest::character(1, 10, 5), hubtest::character(2, 10, 3), hubtest::character(3, 10, 4)};
    // The comparison answers whether its first argument belongs after the second, so a "greater
    // than" gives an ascending list.
    exchangeSort(roles, CRoleSortFunction());
    std::vector<int> levels;
    for (const auto& r : roles) levels.push_back(r.level());
    EXPECT_EQ(levels, (std::vector<int>{3, 4, 5}));

    // Equal keys are never swapped with each other.
    std::vector<std::pair<int, int>> pairs = {{2, 1}, {1, 2}, {2, 3}, {1, 4}};
    // Strictly greater, so two pairs with the same key compare false. The 1s must end in front and
    // the 2s at the back; nothing is said about the order of the second numbers.
    exchangeSort(pairs, [](const auto& a, const auto& b) { return a.first > b.first; });
    EXPECT_EQ(pairs.front().first, 1);
    EXPECT_EQ(pairs.back().first, 2);

    // An id without a template gives the limit 0, so a comparator can still place such an entry.
    EXPECT_EQ(CEquipSortFunction::levelLimit(-1), 0);
    EXPECT_EQ(CItemSortFunction::levelLimit(-1), 0);
}

TEST_F(WidgetsTest, TheCharacterListIsFilteredSortedAndChosenByLow32Bits) {
    openHub();
    const int templateId = roleTemplate();
    // Character 14 has the lowest level and would be the first row after sorting, so a filter that
    // failed would show at once in the list of levels.
    PlayerDataTestAccess::characters(data) = {
        hubtest::character(11, templateId, 5), hubtest::character(12, templateId, 3),
        hubtest::character(13, templateId, 4), hubtest::character(14, templateId, 1)};
    CItemSelectListView* dialog = CItemSelectListView::getHinstance();
    // The dialog is a shared instance, so a choice left by an earlier test has to be cleared. With
    // no current id the panel of the current thing stays hidden.
    dialog->m_currentKind = kItemTypeNone;
    dialog->m_currentId = CItemSelectListView::kNoCurrentId;
    dialog->setFilterId({14});
    std::vector<std::int64_t> chosen;
    dialog->setCloseCallback(engine::CallFuncN::create(
        [&](engine::Node* n) { chosen.push_back(static_cast<EquipItemCell*>(n)->getObjectId()); }));
    dialog->show(kItemTypeRole, CRoleSortFunction());
    client().step(1);
    std::vector<int> levels;
    for (const auto& r : dialog->getRoles()) levels.push_back(r.level());
    EXPECT_EQ(levels, (std::vector<int>{3, 4, 5}));
    EXPECT_FALSE(dialog->getCurrentPanel()->isVisible());

    // Row 0 is counted after filtering and sorting: level 3, which is character 12.
    dialog->toucheCell(0);
    client().step(1);
    EXPECT_EQ(chosen, std::vector<std::int64_t>{12});
    EXPECT_EQ(dialog->m_currentId, 12);
    EXPECT_EQ(dialog->m_currentKind, kItemTypeRole);
    // Choosing a row also closes the dialog, so it can no longer be found among the client's
    // nodes.
    EXPECT_EQ(client().find<CItemSelectListView>(), nullptr);
}

TEST_F(WidgetsTest, ItemsAreOneRowPerUsableTemplateWithTheTotalCount) {
    openHub();
    const int usable = itemOfType("0"), other = itemOfType("1");
    ASSERT_NE(usable, 0);
    // Two stacks of the same template, which have to come together in a single row.
    PlayerDataTestAccess::items(data) = {hubtest::item(1, usable, 2), hubtest::item(2, usable, 3)};
    // Added only when the table has an item of the other type; that one must not get a row.
    if (other != 0) PlayerDataTestAccess::items(data).push_back(hubtest::item(3, other, 1));
    // An object id beyond 32 bits: callers read the full id from the row, the dialog keeps the low half.
    PlayerDataTestAccess::items(data)[0].set_item_id(0x100000005ULL);
    CItemSelectListView* dialog = CItemSelectListView::getHinstance();
    dialog->clearFilterId();
    std::int64_t chosen = 0;
    dialog->setCloseCallback(engine::CallFuncN::create(
        [&](engine::Node* n) { chosen = static_cast<EquipItemCell*>(n)->getObjectId(); }));
    dialog->show(kItemTypeItem, CItemSortFunction());
    client().step(1);
    ASSERT_EQ(dialog->getItems().size(), 1u);
    EquipItemCell* row = client().find<EquipItemCell>();
    ASSERT_NE(row, nullptr);
    dialog->toucheCell(0);
    EXPECT_EQ(chosen, 0x100000005LL);
    // 0x100000005 is 2^32 + 5, so its low 32 bits are 5, while the callback above received the
    // full id.
    EXPECT_EQ(dialog->m_currentId, 5);

    // For items the filter holds template ids, so one entry hides both stacks. For characters and
    // equipment it holds the object's own id.
    dialog->setFilterId({static_cast<std::uint64_t>(usable)});
    dialog->show(kItemTypeItem);
    client().step(1);
    EXPECT_TRUE(dialog->getItems().empty());
    dialog->hide();
}

TEST_F(WidgetsTest, EquipmentListsLeaveOutWornPiecesAndOtherSlots) {
    openHub();
    const int helmet = equipOfType(kItemTypeHelmet), weapon = equipOfType(kItemTypeWeapon);
    ASSERT_NE(helmet, 0);
    ASSERT_NE(weapon, 0);
    // The third argument tells who wears the piece: 0 and -1 both count as free, 3 as worn. That
    // removes piece 2, the kind removes 3 and the filter removes 5, which leaves 1 and 4.
    PlayerDataTestAccess::equips(data) = {hubtest::equip(1, helmet, 0), hubtest::equip(2, helmet, 3),
                                          hubtest::equip(3, weapon, 0), hubtest::equip(4, helmet, -1),
                                          hubtest::equip(5, helmet, 0)};
    CItemSelectListView* dialog = CItemSelectListView::getHinstance();
    dialog->setFilterId({5});
    // The slot holds a helmet: the panel shows it even though the list has it filtered.
    dialog->m_currentKind = kItemTypeHelmet;
    // For equipment the current id is a template id, as the check of the panel's cell below shows;
    // for characters it is the character's own id.
    dialog->m_currentId = helmet;
    dialog->show(kItemTypeHelmet, CEquipSortFunction());
    client().step(1);
    std::vector<std::uint64_t> ids;
    for (const auto& e : dialog->getEquips()) ids.push_back(e.equip_id());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 4}));
    EXPECT_TRUE(dialog->getCurrentPanel()->isVisible());
    EXPECT_EQ(dialog->getCurrentCell()->getTemplateId(), helmet);
    dialog->hide();
}

TEST_F(WidgetsTest, AnEmptyListStillShowsTheCurrentThingAndUnselectEmptiesTheSlot) {
    openHub();
    const int templateId = roleTemplate();
    PlayerDataTestAccess::characters(data) = {hubtest::character(21, templateId, 2)};
    CItemSelectListView* dialog = CItemSelectListView::getHinstance();
    // Filters the only character, so the list has no rows while that character is still the
    // current one.
    dialog->setFilterId({21});
    dialog->m_currentKind = kItemTypeRole;
    dialog->m_currentId = 21;
    dialog->m_canUnselect = true;
    int unselected = 0;
    dialog->setUnselCallback(engine::CallFuncN::create([&](engine::Node*) { ++unselected; }));
    dialog->show(kItemTypeRole);
    client().step(1);
    EXPECT_EQ(dialog->getRowCount(), 0u);
    EXPECT_TRUE(dialog->getCurrentPanel()->isVisible());
    EXPECT_TRUE(dialog->getUnselectButton()->isVisible());
    ASSERT_TRUE(client().tap(dialog->getUnselectButton()));
    EXPECT_EQ(unselected, 1);
    // Empty is -1: 0 could be taken for an id.
    EXPECT_EQ(dialog->m_currentId, CItemSelectListView::kNoCurrentId);
    // Put back because the dialog instance outlives this test, and later ones would otherwise get
    // the button too.
    dialog->m_canUnselect = false;
}

TEST_F(WidgetsTest, TheMaskBorderShadesShowOnTheStage) {
    openHub();
    CMaskBorder* border = CMaskBorder::create(engine::Size(440, 423));
    EXPECT_FALSE(border->getUpperShade()->isVisible());
    EXPECT_TRUE(border->getUpperShade()->isFlipY());
    // 423 / 2.f - 50 is 161.5, and the lower shade mirrors it at -161.5. With an integer division
    // the half would be lost.
    EXPECT_EQ(border->getUpperShade()->getPositionY(), 423 / 2.f - 50);
    EXPECT_EQ(border->getLowerShade()->getPositionY(), -(423 / 2.f - 50));
    // The shades are hidden until the border is in the scene; nothing else is called between the
    // two checks.
    CMainScene::getHinstance()->addChild(border);
    EXPECT_TRUE(border->getUpperShade()->isVisible());
    border->setVisibleBorder(false);
    // The border is hidden through opacity, so the frame and background are checked for 0 and not
    // for isVisible().
    EXPECT_EQ(border->getFrame()->getOpacity(), 0);
    EXPECT_EQ(border->getBackground()->getOpacity(), 0);
    border->removeFromParent();
}
