/*
 * Compares equipment and items by the level limit in their config entries, which is looked up by
 * template id and converted from text at each comparison. A template without an entry counts as 0,
 * so it is listed before those with a positive limit.
 */
#include "view/characters/SortFunctions.h"

#include "res/ResConfig.h"

int CEquipSortFunction::levelLimit(int templateId) {
    const sEquipInfo* equip = CEquipConfig::getHinstance()->getEquipById(templateId);
    return equip == nullptr ? 0 : resconfig::toInt(equip->levelLimit.c_str());
}

bool CEquipSortFunction::operator()(const net_protocol::Equip& a, const net_protocol::Equip& b) const {
    return levelLimit(a.template_id()) > levelLimit(b.template_id());
}

int CItemSortFunction::levelLimit(int templateId) {
    const sItemConfigInfo* item = CItemConfig::getHinstance()->getItemInfoByTemplateId(templateId);
    return item == nullptr ? 0 : resconfig::toInt(item->levelLimit.c_str());
}

bool CItemSortFunction::operator()(const net_protocol::Item& a, const net_protocol::Item& b) const {
    return levelLimit(a.template_id()) > levelLimit(b.template_id());
}
