// The selection dialog as the fight preparation's item slots, the team's member slots and its equipment
// slots open it: every text of every row inside its row and clear of the others, the rows at rest clear of
// the list's shades, the buttons inside the list's frame, and the tutorial's highlight on the first row.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Layout.h"
#include "TeamFixture.h"
#include "Tools.h"
#include "engine/text/LabelTTF.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "guilde/GuideConfig.h"
#include "view/characters/MaskBorder.h"
#include "view/characters/StarBar.h"
#include "view/fight/FightPrepare.h"
#include "view/team/RoleImageNode.h"
#include "view/team/TeamMemberInfo.h"
#include "view/team/TeamView.h"

using layouttest::Box;
using layouttest::worldRect;
using testsupport::msg::character;
using testsupport::msg::equip;
using testsupport::msg::item;

namespace {
constexpr int kQuest = 70324;  // the first quest of the first task point
constexpr int kMember = 2;     // the character in team slot 1
// The tutorial's highlights of the first row (the team's choice, the item's) and the team's arrow to it.
constexpr int kTeamRowPoint = 7, kItemRowPoint = 17, kTeamRowArrow = 45;

engine::Rect inset(const engine::Rect& r, float dx, float dy) {
    return engine::Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

bool within(const engine::Rect& inner, const engine::Rect& outer) {
    return layouttest::inside(inset(inner, 0.5f, 0.5f), outer);
}

// The part of `a` inside `b` (empty when they do not meet).
engine::Rect clipped(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return x1 > x0 && y1 > y0 ? engine::Rect(x0, y0, x1 - x0, y1 - y0) : engine::Rect();
}

// Where a shade darkens what lies under it: the rows of its picture that are not clear, measured down its
// middle, in world coordinates.
engine::Rect darkenedBy(const engine::Sprite* shade) {
    const engine::Size s = shade->getContentSize();
    float low = s.height, high = -1;
    for (float y = 0.5f; y < s.height; y += 1) {
        if (shade->alphaAtPoint(engine::Vec2(s.width / 2, y)) == 0) continue;
        low = std::min(low, y - 0.5f);
        high = std::max(high, y + 0.5f);
    }
    if (high < 0) return engine::Rect();
    const engine::Vec2 a = shade->convertToWorldSpace(engine::Vec2(0, low));
    const engine::Vec2 b = shade->convertToWorldSpace(engine::Vec2(s.width, high));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// What a row shows, each text on its own (a key/value label's key and value apart).
std::vector<Box> rowParts(EquipItemCell* row) {
    std::vector<Box> parts;
    auto text = [&parts](const std::string& name, GUILabelFont* label) {
        if (label->isVisible() && !label->getString().empty())
            parts.push_back({name + " \"" + label->getString() + "\"", worldRect(label->getLabelNode())});
    };
    text("name", row->getNameLabel());
    for (int i = 0; i < EquipItemCell::kValueCount; ++i) {
        CColorfulLable* label = row->getValueLabel(i);
        if (!label->isVisible()) continue;
        text("key " + std::to_string(i), label->getKeyLabel());
        text("value " + std::to_string(i), label->getValueLabel());
    }
    if (row->getStarBar()->isVisible()) {
        text("stars caption", row->getStarCaption());
        parts.push_back({"stars", worldRect(row->getStarBar()->getBackground())});
    }
    parts.push_back({"icon", worldRect(row->getIcon()->getBorderImage())});
    return parts;
}

class PickerLayoutTest : public teamtest::TeamTest {
protected:
    void SetUp() override {
        teamtest::TeamTest::SetUp();
        if (HasFatalFailure()) return;
        // The longest texts the tables and the game give: every usable item and every piece, a high level
        // and large attributes.
        PlayerDataTestAccess::baseData(data).set_level(80);
        auto& items = PlayerDataTestAccess::items(data);
        std::uint64_t id = 100;
        for (const auto& [key, info] : CItemConfig::getHinstance()->getMap())
            if (info->Item_Type == "0" || info->Item_Type == "2")
                items.push_back(item(++id, resconfig::toInt(key.c_str()), 99));
        auto& equips = PlayerDataTestAccess::equips(data);
        for (const auto& [key, info] : CEquipConfig::getHinstance()->getMap()) {
            const int type = resconfig::toInt(info->Equip_Type.c_str());
            const int templateId = resconfig::toInt(key.c_str());
            equips.push_back(equip(++id, templateId, 0));
            // Member 1 wears the first piece of each kind: the dialog shows it as the slot's own.
            if (m_worn[type] == 0) {
                m_worn[type] = id + 1000;
                equips.push_back(equip(m_worn[type], templateId, kMember));
            }
        }
        for (auto& c : PlayerDataTestAccess::characters(data)) {
            c.set_level(80);
            c.set_star(5);
            c.set_hp(30000);
            c.set_hp_change(9999);
            c.set_atk(9000);
            c.set_atk_change(999);
            c.set_def(9000);
            c.set_def_change(999);
        }
        net_protocol::G2CCharacter* member = data->getMyRoleByCharId(kMember);
        member->set_weapon(m_worn[kItemTypeWeapon]);
        member->set_helmet(m_worn[kItemTypeHelmet]);
        member->set_chest(m_worn[kItemTypeChest]);
        member->set_pants(m_worn[kItemTypePants]);
        member->set_jewelry(m_worn[kItemTypeJewelry]);
    }

    CItemSelectListView* dialog() const { return CItemSelectListView::m_this; }
    // A table cell's box (cells have no size of their own).
    engine::Rect cellRect(engine::TableViewCell* cell) const {
        const engine::Size size = dialog()->getTable()->getCellSize();
        const engine::Vec2 a = cell->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b = cell->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }

    CFightPrepare* openPreparation() {
        CFightPrepare::open(kQuest, "ui/map/scene/1_bingyong.jpg");
        client().stepUntil(
            [] { return CFightPrepare::m_this != nullptr && CFightPrepare::m_this->isRunning(); }, 10);
        client().step(2);
        return CFightPrepare::m_this;
    }
    // Touches item slot `slot` of the preparation, as the player does.
    bool touchItemSlot(CFightPrepare* prepare, unsigned slot) {
        engine::TableViewCell* cell = prepare->getItemList()->getTableView()->cellAtIndex(slot);
        if (cell == nullptr || cell->getChildren().empty() || !client().tap(cell->getChildren().front()))
            return false;
        client().step(2);
        return dialogShown();
    }
    bool openTeamMember() {
        open(kTeamView);
        CTeamView* view = CTeamView::getHinstance();
        if (!client().tap(view->getMemberIcon(1)->getBorderImage())) return false;
        client().step(1);
        return client().tap(view->getMemberInfo()->getRoleImageNode()->getFrame()) &&
               (client().step(2), true) && dialogShown();
    }
    bool openEquipSlot(int type) {
        open(kTeamView);
        CTeamView* view = CTeamView::getHinstance();
        view->moveToMember(1);
        if (!client().tap(view->getMemberInfo()->getEquipSlot(type)->getBorderImage())) return false;
        client().step(2);
        return dialogShown();
    }

    // Row `index` of the open dialog brought to the top of the list (so that it is drawn).
    EquipItemCell* rowAtTop(unsigned index) {
        GUITableView* table = dialog()->getTable();
        const float rows = static_cast<float>(table->getNumOfCells());
        const float y =
            -(rows - static_cast<float>(index)) * table->getCellSize().height + table->getViewSize().height;
        table->setViewOffset(engine::Vec2(0, std::min(0.f, y)), false);
        client().step(1);
        engine::TableViewCell* cell = table->getTableView()->cellAtIndex(index);
        return cell != nullptr
                   ? dynamic_cast<EquipItemCell*>(cell->getChildByTag(CItemSelectListView::kCellTag))
                   : nullptr;
    }

    // Every text inside the row's band and none over another, the icon or the stars.
    static void expectRowFits(EquipItemCell* row) {
        const engine::Rect inner = inset(worldRect(row->getBackground()), EquipItemCell::kFrameBand, 0);
        const std::vector<Box> parts = rowParts(row);
        for (const Box& part : parts)
            if (part.name != "icon") EXPECT_TRUE(within(part.rect, inner)) << layouttest::describe(part);
        for (const std::string& pair : layouttest::overlapping(parts)) ADD_FAILURE() << pair;
    }

    // The dialog's frames, buttons and shades, and the texts of the current thing and of every row.
    void expectLaidOut() {
        CItemSelectListView* list = dialog();
        ASSERT_NE(list, nullptr);
        CMaskBorder* border = list->getBorder();
        const engine::Rect window(0, 0, 960, 640);
        const engine::Rect frame = worldRect(border->getBackground());
        EXPECT_TRUE(within(frame, window)) << layouttest::describe({"list frame", frame});
        if (list->getCurrentPanel()->isVisible()) {
            const engine::Rect panel = worldRect(list->getCurrentPanel());
            EXPECT_TRUE(within(panel, window)) << layouttest::describe({"current panel", panel});
            EXPECT_FALSE(layouttest::overlaps(panel, frame))
                << layouttest::describe({"current panel", panel}) << " and "
                << layouttest::describe({"list", frame});
            SCOPED_TRACE("the current thing");
            expectRowFits(list->getCurrentCell());
        }

        // Inside the frame's band: the list and the buttons, neither over the other.
        const engine::Rect band = inset(frame, CMaskBorder::kFrameBand, CMaskBorder::kFrameBand);
        const engine::Rect view = worldRect(list->getTable());
        std::vector<Box> inFrame = {{"list", view}, {"Close", worldRect(list->getCloseButton())}};
        if (list->getUnselectButton()->isVisible())
            inFrame.push_back({"Remove", worldRect(list->getUnselectButton())});
        for (const Box& box : inFrame) EXPECT_TRUE(within(box.rect, band)) << layouttest::describe(box);
        for (const std::string& pair : layouttest::overlapping(inFrame)) ADD_FAILURE() << pair;

        // At rest the rows that show lie clear of where the shades darken.
        const std::vector<Box> shades = {{"upper shade", darkenedBy(border->getUpperShade())},
                                         {"lower shade", darkenedBy(border->getLowerShade())}};
        for (const Box& shade : shades)
            ASSERT_GT(shade.rect.size.height, 0) << shade.name << " shows nothing";
        const unsigned rows = list->getRowCount();
        ASSERT_GT(rows, 0u);
        // The list opens at its first row.
        engine::TableViewCell* first = list->getTable()->getTableView()->cellAtIndex(0);
        ASSERT_NE(first, nullptr) << "the first row is not shown";
        EXPECT_NEAR(cellRect(first).getMaxY(), view.getMaxY(), 0.5f);
        for (unsigned i = 0; i < rows; ++i) {
            engine::TableViewCell* cell = list->getTable()->getTableView()->cellAtIndex(i);
            if (cell == nullptr) continue;
            const engine::Rect shown = clipped(cellRect(cell), view);
            if (shown.size.height <= 0) continue;
            for (const Box& shade : shades)
                EXPECT_FALSE(layouttest::overlaps(shown, shade.rect))
                    << "row " << i << " " << layouttest::describe({"shown", shown}) << " under "
                    << layouttest::describe(shade);
        }
        for (unsigned i = 0; i < rows; ++i) {
            EquipItemCell* row = rowAtTop(i);
            ASSERT_NE(row, nullptr) << i;
            SCOPED_TRACE(testing::Message() << "row " << i << " " << row->getNameLabel()->getString());
            expectRowFits(row);
        }
    }

    std::uint64_t m_worn[5] = {};
};
}  // namespace

TEST_F(PickerLayoutTest, TheItemChoiceOfTheFightPreparationFitsItsFrame) {
    CFightPrepare* prepare = openPreparation();
    ASSERT_NE(prepare, nullptr);
    // An empty slot, then one that holds an item (shown as the slot's own above the list).
    ASSERT_TRUE(touchItemSlot(prepare, 0));
    EXPECT_FALSE(dialog()->getCurrentPanel()->isVisible());
    {
        SCOPED_TRACE("empty slot");
        expectLaidOut();
    }
    dialog()->hide();
    client().step(1);
    prepare->m_items[1] = dialog()->getItems().back().template_id();
    ASSERT_TRUE(touchItemSlot(prepare, 1));
    ASSERT_TRUE(dialog()->getCurrentPanel()->isVisible());
    SCOPED_TRACE("slot holding an item");
    expectLaidOut();
}

TEST_F(PickerLayoutTest, TheTeamsMemberAndEquipmentChoicesFitTheirFrame) {
    ASSERT_TRUE(openTeamMember());
    EXPECT_TRUE(dialog()->getCurrentPanel()->isVisible());
    EXPECT_FALSE(dialog()->getUnselectButton()->isVisible());
    {
        SCOPED_TRACE("member 1");
        expectLaidOut();
    }
    dialog()->hide();
    for (int type = kItemTypeWeapon; type <= kItemTypeJewelry; ++type) {
        SCOPED_TRACE(testing::Message() << "equipment slot " << type);
        open(kHomeView);
        ASSERT_TRUE(openEquipSlot(type));
        EXPECT_TRUE(dialog()->getCurrentPanel()->isVisible());
        EXPECT_TRUE(dialog()->getUnselectButton()->isVisible());
        expectLaidOut();
        dialog()->hide();
        client().step(1);
    }
}

TEST_F(PickerLayoutTest, ALongNameAndLargeNumbersStayInsideTheirRow) {
    // The player's own hero (its row shows the role's name, up to twelve letters) and values beyond
    // what the tables give.
    PlayerDataTestAccess::roleProfile(data).set_name("WWWWWWWWWWWW");
    net_protocol::G2CCharacter hero = character(9, 0, 80);
    hero.set_hp(999999);
    hero.set_atk(99999);
    hero.set_def(99999);
    const sRoleInfo* role = CRoleConfig::getHinstance()->getRoleConfigById(0);
    ASSERT_NE(role, nullptr);
    // Another screen left a large red default font.
    CTools::setFontInfo(30, engine::Color3B(200, 0, 0), "");
    EquipItemCell* row = EquipItemCell::create(engine::Size(400, 105));
    row->setMaxStar(5);
    row->setStar(5);
    row->updateShow(kItemTypeRole, role, &hero);
    row->setPosition(480, 320);
    engine::Director::getInstance()->getRunningScene()->addChild(row, 100);
    client().step(1);
    expectRowFits(row);
    const engine::Color3B ink = row->getNameLabel()->getTextLabel()->getColor();
    EXPECT_TRUE(ink.r == 0 && ink.g == 0 && ink.b == 0) << "the name in the keys' ink";
    row->removeFromParent();
}

TEST_F(PickerLayoutTest, TheTutorialsHighlightFramesTheFirstRowOfTheChoice) {
    CGuideConfigManager* guide = CGuideConfigManager::getHinstance();
    if (!guide->isLoaded()) guide->Loading();
    ASSERT_TRUE(openTeamMember());
    engine::TableViewCell* first = dialog()->getTable()->getTableView()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    const engine::Rect row = cellRect(first);
    for (int id : {kTeamRowPoint, kItemRowPoint}) {
        const sPointInfo* point = guide->getPoint(id);
        ASSERT_NE(point, nullptr) << id;
        EXPECT_NEAR(point->xPos, row.getMidX(), 1) << id;
        EXPECT_NEAR(point->yPos, row.getMidY(), 1) << id;
        EXPECT_NEAR(point->width, row.size.width, 1) << id;
        EXPECT_NEAR(point->height, row.size.height, 1) << id;
    }
    const sPointInfo* arrow = guide->getPoint(kTeamRowArrow);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->yPos, row.getMidY(), 1) << "the arrow points at the row from its side";
}
