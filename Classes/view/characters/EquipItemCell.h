#pragma once
// One row of a character, equipment or item list: background, icon slot, name, four key/value labels
// and a star bar. Centred on the node's origin.

#include <cstdint>
#include <string>

#include "NP_Client.pb.h"
#include "engine/scene/Node.h"
#include "view/characters/ItemType.h"

class CColorfulLable;
class CIconContainer;
class CStarBar;
class GUILabelFont;
struct sEquipInfo;
struct sItemConfigInfo;
struct sRoleInfo;
namespace engine {
class Scale9Sprite;
}

class EquipItemCell : public engine::Node {
public:
    static constexpr int kValueCount = 4;
    static constexpr float kNameFontSize = 22;
    static constexpr float kLabelFontSize = 20;
    // A text that does not fit is set smaller, never below this.
    static constexpr float kSmallestFontSize = 12;
    // The row picture's wooden band: texts stay inside it at the sides.
    static constexpr float kFrameBand = 11;
    // Role entries up to this id are the player's own heroes: they show the player's name.
    static constexpr int kLastOwnRoleId = 5;

    static EquipItemCell* create(const engine::Size& size);

    // A character row (kind 5).
    void updateShow(int kind, const sRoleInfo* role, const net_protocol::G2CCharacter* character);
    // An equipment row (kinds 0 to 4).
    void updateShow(int kind, const sEquipInfo* equip, const net_protocol::Equip* piece);
    // A usable item row (kind 6).
    void updateShow(int kind, const sItemConfigInfo* item, const net_protocol::Item* stack);

    void setItemBg(const std::string& file);
    void setName(const std::string& text);
    void setImage(const std::string& file);
    void setStar(short count);
    short getStar() const { return m_star; }
    void setMaxStar(short count);
    // Label A, B, C or D for 0 to 3; other indexes change nothing.
    void setValueAtIndex(int index, const std::string& text);
    void setKeyAtIndex(int index, const std::string& key);
    void setCount(int count);
    void setCountVisible(bool visible);

    int getItemType() const { return m_itemType; }
    void setItemType(int kind) { m_itemType = kind; }
    int getTemplateId() const { return m_templateId; }
    void setTemplateId(int id) { m_templateId = id; }
    std::int64_t getObjectId() const { return m_objectId; }
    void setObjectId(std::int64_t id) { m_objectId = id; }

    const engine::Size& getCellSize() const { return m_size; }
    CIconContainer* getIcon() const { return m_icon; }
    GUILabelFont* getNameLabel() const { return m_name; }
    CColorfulLable* getValueLabel(int index) const;
    CStarBar* getStarBar() const { return m_starBar; }
    GUILabelFont* getStarCaption() const { return m_starCaption; }
    engine::Scale9Sprite* getBackground() const { return m_bg; }
    // Sets each text in the largest size (down to the smallest) in which it keeps clear of its
    // neighbours and inside the row; a description with nothing below it may take a second line.
    void fitTexts();

protected:
    EquipItemCell() = default;
    bool initWithSize(const engine::Size& size);
    // Without a record: zero values, no name, a closed slot.
    void showEmpty();
    void showStars(bool visible);
    void setRow(int index, const std::string& key, const std::string& value, bool visible = true);
    // Whether label `index` shows any text.
    bool showsText(int index) const;
    // Label `index` in one line of that size.
    void setLineSize(int index, float size);
    // Where label `index`'s text ends, in the row's coordinates.
    float rightOf(int index) const;
    void fitName();
    void fitDescription(float right);

    engine::Size m_size;
    engine::Scale9Sprite* m_bg = nullptr;        // child
    CIconContainer* m_icon = nullptr;            // child
    GUILabelFont* m_name = nullptr;              // child
    CColorfulLable* m_values[kValueCount] = {};  // children
    GUILabelFont* m_starCaption = nullptr;       // child
    CStarBar* m_starBar = nullptr;               // child
    int m_itemType = kItemTypeNone;
    int m_templateId = 0;
    std::int64_t m_objectId = 0;
    short m_star = 0;
};
