/*
 * Fills a list row from a character, equipment or item record and sizes its texts so that they do
 * not run into each other. Each updateShow first switches the stars, then writes the four labels,
 * name and icon, and calls fitTexts last, because the limits depend on which labels and captions
 * show. Fitting works line by line: a font size is applied, the resulting width is measured, and
 * the size drops until the text fits or the smallest size is reached. Without a record the row
 * falls back to showEmpty.
 */
#include "view/characters/EquipItemCell.h"

#include <algorithm>
#include <cstdio>

#include "TextFormat.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/LabelTTF.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/IconContainer.h"
#include "view/characters/StarBar.h"

namespace {
constexpr float kGap = 6;             // between two texts of a row
constexpr float kEdgeMargin = 2;      // between a text and the row's band
constexpr int kDescriptionLines = 2;  // the value of label B when nothing shows under it
// Labels A to D. A stands beside the name, B and D share the line at y 0, and C shares the line at
// y -25 with the star caption; the line fitting below relies on this pairing.
const engine::Vec2 kValuePositions[EquipItemCell::kValueCount] = {{80, 30}, {-80, 0}, {-80, -25}, {35, 0}};

std::string text(const std::string& key) { return tableString(key); }

// Equipment dodge and critical chances are kept in hundredths of a percent.
std::string percentText(const std::string& hundredths) {
    char buffer[32];
    // The text "1250" becomes 12.50%; two decimals keep every hundredth.
    std::snprintf(buffer, sizeof buffer, "%0.2f%%", resconfig::toFloat(hundredths.c_str()) / 100.f);
    return buffer;
}

// The quality is part of the table key: a quality of "3" looks up "quality3".
std::string qualityText(const sEquipInfo& equip) { return text("quality" + equip.quality); }
}  // namespace

EquipItemCell* EquipItemCell::create(const engine::Size& size) {
    auto* cell = new EquipItemCell();
    cell->initWithSize(size);
    cell->autorelease();
    return cell;
}

bool EquipItemCell::initWithSize(const engine::Size& size) {
    // Kept because setItemBg and the text limits are worked out from it later.
    m_size = size;
    m_bg = CTools::createScale9("xiaolan.png");
    if (m_bg != nullptr) {
        m_bg->setPreferredSize(engine::Size(size.width, size.height - 3));
        addChild(m_bg, 0);
    }

    m_icon = CIconContainer::create();
    m_icon->setPosition(-138, 0);
    addChild(m_icon, 1);

    m_name = GUILabelFont::create("", "", kNameFontSize);
    // In the keys' ink, whatever colour an earlier screen left as the default.
    m_name->setColor(engine::Color3B(0, 0, 0));
    m_name->setPosition(-10, 32);
    addChild(m_name, 1);

    for (int i = 0; i < kValueCount; ++i) {
        CColorfulLable* label = CColorfulLable::create("", "", "");
        label->getKeyLabel()->setFontSize(kLabelFontSize);
        label->getValueLabel()->setFontSize(kLabelFontSize);
        label->setKeyColor(engine::Color3B(0, 0, 0));
        label->setValueColor(engine::Color3B(255, 255, 255));
        label->setPosition(kValuePositions[i]);
        addChild(label, 1);
        m_values[i] = label;
    }

    m_starCaption = GUILabelFont::create(text("xingji"), "", kLabelFontSize);
    m_starCaption->setColor(engine::Color3B(0, 0, 0));
    // Anchored at its right end, the caption grows leftwards from x 80 towards label C.
    m_starCaption->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_starCaption->setPosition(80, -25);
    addChild(m_starCaption, 1);
    m_starBar = CStarBar::create();
    m_starBar->setScale(0.5f);
    m_starBar->setPosition(80, -25);
    addChild(m_starBar, 1);
    return true;
}

CColorfulLable* EquipItemCell::getValueLabel(int index) const {
    return index >= 0 && index < kValueCount ? m_values[index] : nullptr;
}

// An empty key skips the table lookup. As visible defaults to true, a normal call also brings back
// a label that an item row had hidden.
void EquipItemCell::setRow(int index, const std::string& key, const std::string& value, bool visible) {
    CColorfulLable* label = getValueLabel(index);
    if (label == nullptr) return;
    label->setKey(key.empty() ? std::string() : text(key));
    label->setValue(value);
    label->setVisible(visible);
}

void EquipItemCell::showStars(bool visible) {
    m_starBar->setVisible(visible);
    m_starCaption->setVisible(visible);
}

void EquipItemCell::showEmpty() {
    // Only the values are reset; keys and visibility stay as they were.
    for (CColorfulLable* label : m_values) label->setValue("0");
    m_name->updateData("");
    m_icon->setClosed(CIconContainer::kBorderPicture);
    fitTexts();
}

// Needs both the role entry and the character; with either one null the row is shown empty.
void EquipItemCell::updateShow(int kind, const sRoleInfo* role, const net_protocol::G2CCharacter* character) {
    m_itemType = kind;
    showStars(true);
    if (role == nullptr || character == nullptr) {
        showEmpty();
        return;
    }
    setRow(0, "dangqiandengji", std::to_string(character->level()));
    // The shown figure is the base plus its change: 120 hp with a change of 15 gives 135. Attack
    // and defence work the same way.
    setRow(1, "shengming", std::to_string(character->hp() + character->hp_change()));
    setRow(2, "gongji", std::to_string(character->atk() + character->atk_change()));
    setRow(3, "fangyu", std::to_string(character->def() + character->def_change()));
    // Ids are stored as text, so they are converted first: "5" takes the player's name, "6" the
    // name in the role entry.
    const bool ownHero = resconfig::toInt(role->Character_ID.c_str()) <= kLastOwnRoleId;
    setName(ownHero ? CPlayerDataManager::getHinstance()->getRoleProfile().name()
                    : role->Character_Name_Name);
    setImage(role->Character_Icon1);
    fitTexts();
}

// The kind picks the figures: attack for weapons, dodge and critical chance for jewelry, hp and
// defence for the other kinds. Quality stands in label C each time.
void EquipItemCell::updateShow(int kind, const sEquipInfo* equip, const net_protocol::Equip* piece) {
    m_itemType = kind;
    showStars(false);
    if (equip == nullptr) {
        showEmpty();
        return;
    }
    setRow(0, "xiandingdengji", equip->levelLimit);
    if (kind == kItemTypeWeapon) {
        setRow(1, "gongji", equip->Equip_Atk);
        setRow(2, "pinzhi", qualityText(*equip));
        // Both texts empty make showsText(3) false although the label stays visible, so fitTexts
        // gives B the whole line.
        setRow(3, "", "");
    } else if (kind == kItemTypeJewelry) {
        setRow(1, "shanbi", percentText(equip->Equip_dodge));
        setRow(2, "pinzhi", qualityText(*equip));
        setRow(3, "baoji", percentText(equip->Equip_Crit));
    } else {
        setRow(1, "shengming", equip->Equip_HP);
        setRow(2, "pinzhi", qualityText(*equip));
        setRow(3, "fangyu", equip->Equip_Def);
    }
    setName(equip->name);
    setImage(equip->icon);
    fitTexts();
}

void EquipItemCell::updateShow(int kind, const sItemConfigInfo* item, const net_protocol::Item* stack) {
    m_itemType = kind;
    showStars(false);
    if (item == nullptr) {
        showEmpty();
        return;
    }
    setRow(0, "xiandingdengji", item->levelLimit);
    setRow(1, "miaoshu", item->desc1);
    // With C and D hidden, the description in B may wrap into the line below.
    setRow(2, "", "", false);
    setRow(3, "", "", false);
    setName(item->name);
    setImage(item->Icon);
    fitTexts();
}

void EquipItemCell::setItemBg(const std::string& file) {
    if (m_bg == nullptr) return;
    // An unknown picture name keeps the present background. The size is set again afterwards, so
    // the row's size holds whatever the new picture measures.
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(file)) m_bg->setSpriteFrame(frame);
    m_bg->setPreferredSize(engine::Size(m_size.width, m_size.height - 3));
}

// Fits the name against label A as it is now, which is why updateShow writes A first.
void EquipItemCell::setName(const std::string& name) {
    m_name->updateData(name);
    fitName();
}

void EquipItemCell::setImage(const std::string& file) { m_icon->setIcon(file, false); }

void EquipItemCell::setStar(short count) {
    m_star = count;
    m_starBar->setCurStar(count);
}

void EquipItemCell::setMaxStar(short count) { m_starBar->setMaxStar(count); }

void EquipItemCell::setValueAtIndex(int index, const std::string& value) {
    if (CColorfulLable* label = getValueLabel(index)) {
        label->setValue(value);
        // The whole row is fitted again, since a text that appears or vanishes here changes the
        // room its neighbours have.
        fitTexts();
    }
}

void EquipItemCell::setKeyAtIndex(int index, const std::string& key) {
    if (CColorfulLable* label = getValueLabel(index)) {
        // The key is shown as given, whereas setRow takes a table key and looks its text up.
        label->setKey(key);
        fitTexts();
    }
}

void EquipItemCell::setCount(int count) { m_icon->setCount(count); }

void EquipItemCell::setCountVisible(bool visible) { m_icon->setCountVisible(visible); }

// ---- fitting the texts

namespace {
float widthOf(const GUILabelFont* label) { return label->getContentSize().width; }

// How far right of its position a key/value label's text reaches.
float extentOf(const CColorfulLable* label) {
    const GUILabelFont* value = label->getValueLabel();
    // Without a value the key alone sets the width. Otherwise a value that starts at 45 and is 60
    // wide reaches to 105.
    if (value->getString().empty()) return widthOf(label->getKeyLabel());
    return value->getPositionX() + widthOf(value);
}

// Texts that share a line share a size: the largest, down to the smallest, in which `fits` holds once
// `apply` has set it. (Glyphs drawn at a smaller size stay sharp where a scaled label loses its thin
// strokes.)
template <class Apply, class Fits>
void fitLine(float largest, Apply apply, Fits fits) {
    // Starts from the largest size on each call, so a text that was shrunk earlier grows back when
    // there is room.
    for (float size = largest;; --size) {
        apply(size);
        // The smallest size is kept even if the text is still too wide, which also ends the loop:
        // from 20 down to 12 it takes at most nine passes.
        if (size <= EquipItemCell::kSmallestFontSize || fits()) return;
    }
}
}  // namespace

bool EquipItemCell::showsText(int index) const {
    const CColorfulLable* label = getValueLabel(index);
    return label != nullptr && label->isVisible() &&
           !(label->getKeyLabel()->getString().empty() && label->getValueLabel()->getString().empty());
}

// Clears the wrap width and the vertical shift that fitDescription may have left, so the measured
// width is that of a single line. The index is not checked and must be 0 to 3.
void EquipItemCell::setLineSize(int index, float size) {
    CColorfulLable* label = m_values[index];
    label->getValueLabel()->setDimensions(0, 0);
    label->setFontSize(size);
    label->getValueLabel()->setPositionY(0);
}

float EquipItemCell::rightOf(int index) const {
    return m_values[index]->getPositionX() + extentOf(m_values[index]);
}

void EquipItemCell::fitName() {
    // Centred where it stands, between the icon and label A.
    const float x = m_name->getPositionX();
    const float left = m_icon->getPositionX() + m_icon->getContentSize().width / 2 + kGap;
    const float right =
        showsText(0) ? m_values[0]->getPositionX() - kGap : m_size.width / 2 - kFrameBand - kEdgeMargin;
    // A centred text grows equally to both sides, so the narrower side counts twice. With an icon
    // 90 wide and A showing, left is -87 and right is 74; from x -10 that leaves 77 and 84, so
    // room is 154.
    const float room = 2 * std::min(x - left, right - x);
    fitLine(
        kNameFontSize, [this](float size) { m_name->setFontSize(size); },
        [this, room] { return widthOf(m_name) <= room; });
}

void EquipItemCell::fitDescription(float right) {
    // Label B alone, with C's line free below it: the value may take two lines.
    CColorfulLable* label = m_values[1];
    GUILabelFont* value = label->getValueLabel();
    fitLine(
        kLabelFontSize,
        [&](float size) {
            setLineSize(1, size);
            // What remains for the value after the key. With a limit of 187, B at -80 and the
            // value starting at 45, the room is 222.
            const float room = right - label->getPositionX() - value->getPositionX();
            // No wrapping when one line is enough, or when the key has used up the space and no
            // positive width is left.
            if (rightOf(1) <= right || room <= 0) return;
            value->setDimensions(room, 0);
            // The first line beside the key, the next under it.
            const float keyHeight = label->getKeyLabel()->getContentSize().height;
            // Lines up the top edges: a key 24 high and a value 48 high give 12 - 24 = -12, so
            // both begin 12 above the line.
            value->setPositionY(keyHeight / 2 - value->getContentSize().height / 2);
        },
        [&] {
            const engine::LabelTTF* text = value->getTextLabel();
            // Wrapping alone is not enough: a third line would run below C's place, so the size
            // drops further.
            return rightOf(1) <= right && (text == nullptr || text->getLineCount() <= kDescriptionLines);
        });
}

void EquipItemCell::fitTexts() {
    // Half the width, as the row is centred on its origin: a row 400 wide gives 200 - 11 - 2 =
    // 187.
    const float edge = m_size.width / 2 - kFrameBand - kEdgeMargin;
    fitName();
    fitLine(
        kLabelFontSize, [this](float size) { setLineSize(0, size); },
        [this, edge] { return rightOf(0) <= edge; });
    // B and D share a line; without D, B may wrap into C's line when C does not show.
    if (showsText(3)) {
        // D starts at 35 whatever its size, so B has to end by 29.
        const float bRight = m_values[3]->getPositionX() - kGap;
        fitLine(
            kLabelFontSize,
            [this](float size) {
                // Both are set on each pass, so one text that is too wide shrinks its neighbour
                // too and the line keeps a single size.
                setLineSize(1, size);
                setLineSize(3, size);
            },
            [this, bRight, edge] { return rightOf(1) <= bRight && rightOf(3) <= edge; });
    } else if (!showsText(2)) {
        fitDescription(edge);
    } else {
        // C is in use, as in a weapon row, so B has to stay on one line.
        fitLine(
            kLabelFontSize, [this](float size) { setLineSize(1, size); },
            [this, edge] { return rightOf(1) <= edge; });
    }
    // C shares its line with the stars' caption when the stars show.
    if (m_starCaption->isVisible()) {
        // The caption narrows along with the font, so C's limit is measured anew at each size: a
        // caption 50 wide leaves C up to 80 - 50 - 6 = 24.
        fitLine(
            kLabelFontSize,
            [this](float size) {
                setLineSize(2, size);
                m_starCaption->setFontSize(size);
            },
            [this] { return rightOf(2) <= m_starCaption->getPositionX() - widthOf(m_starCaption) - kGap; });
    } else {
        fitLine(
            kLabelFontSize, [this](float size) { setLineSize(2, size); },
            [this, edge] { return rightOf(2) <= edge; });
    }
}
