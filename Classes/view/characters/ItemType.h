#pragma once
// Kinds of things a list can hold: the five equipment slots in equipment-type order, a character, a
// usable item, or none.

enum eItemType {
    kItemTypeWeapon = 0,
    kItemTypeHelmet = 1,
    kItemTypeChest = 2,
    kItemTypePants = 3,
    kItemTypeJewelry = 4,
    kItemTypeRole = 5,
    kItemTypeItem = 6,
    kItemTypeNone = 7,
};

inline bool isEquipItemType(int kind) { return kind >= kItemTypeWeapon && kind <= kItemTypeJewelry; }
