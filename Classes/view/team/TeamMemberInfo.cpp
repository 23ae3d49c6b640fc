/*
 * Builds the card and its ring of equipment slots once, then only forwards changes to them. The
 * array index, the node tag and the position table all use the same equipment type number, so
 * their order must stay in step.
 */
#include "view/team/TeamMemberInfo.h"

#include "res/ResConfig.h"
#include "view/characters/IconContainer.h"
#include "view/team/RoleImageNode.h"

namespace {
// Weapon and jewelry on the right, helmet, chest and pants down the left.
const engine::Vec2 kSlotPlaces[CTeamMemberInfo::kEquipSlots] = {
    {180, 100}, {-180, 100}, {-180, 10}, {-180, -80}, {180, -80}};
}  // namespace

// A panel without its card is deleted here, so callers get either a complete node or null. The
// result is autoreleased: it has to be added to a parent to stay alive.
CTeamMemberInfo* CTeamMemberInfo::create() {
    auto* node = new CTeamMemberInfo();
    if (!node->initPanel()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CTeamMemberInfo::initPanel() {
    if (!engine::Node::init()) return false;
    m_role = CRoleImageNode::create();
    if (m_role == nullptr) return false;
    addChild(m_role, 1);
    for (int type = 0; type < kEquipSlots; ++type) {
        CIconContainer* slot = CIconContainer::create();
        // The touch callback is shared by the slots, so the tag is how a listener learns which
        // type was touched.
        slot->setTag(type);
        slot->setCountVisible(false);
        slot->setClosed(CIconContainer::kBorderPicture);
        slot->setPosition(kSlotPlaces[type]);
        addChild(slot, 1);
        m_slots[type] = slot;
    }
    return true;
}

void CTeamMemberInfo::setCallback(engine::CallFuncN* callback) {
    for (CIconContainer* slot : m_slots) slot->setTouchCallback(callback, false);
}

void CTeamMemberInfo::setLeaderTouchCall(engine::CallFuncN* callback) {
    m_role->setCallback(callback);
    m_role->setCallbackTarget(this);
}

void CTeamMemberInfo::changeEquip(int type, int resource) { m_role->changeEquip(type, resource); }

void CTeamMemberInfo::setLeaderTemplateId(int templateId) {
    m_role->setRoleTemplateId(templateId);
    m_role->setPlayerNodeVisible(true);
}

// A type outside 0 to 4 is ignored.
void CTeamMemberInfo::setImage(int type, int equipTemplateId) {
    CIconContainer* slot = getEquipSlot(type);
    if (slot == nullptr) return;
    const sEquipInfo* entry = CEquipConfig::getHinstance()->getEquipById(equipTemplateId);
    if (entry == nullptr) {
        slot->setClosed(CIconContainer::kBorderPicture);
        return;
    }
    slot->setIcon(entry->icon, false);
}
