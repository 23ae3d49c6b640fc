#pragma once
// The team view's centre panel: the member's card with its figure, and the five equipment slots around
// it, each tagged with its equipment type.

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class CIconContainer;
class CRoleImageNode;

class CTeamMemberInfo : public engine::Node {
public:
    static constexpr int kEquipSlots = 5;

    static CTeamMemberInfo* create();

    // Touch end of every equipment slot (the slot is the node handed over).
    void setCallback(engine::CallFuncN* callback);
    // Touch end of the card, with this panel as the node handed over.
    void setLeaderTouchCall(engine::CallFuncN* callback);
    void changeEquip(int type, int resource);
    CRoleImageNode* getRoleImageNode() const { return m_role; }
    CRoleImageNode* getLeader() const { return m_role; }
    void setLeaderTemplateId(int templateId);
    // The slot of that type shows the equipment template's icon; an unknown template closes it.
    void setImage(int type, int equipTemplateId);
    CIconContainer* getEquipSlot(int type) const {
        return type >= 0 && type < kEquipSlots ? m_slots[type] : nullptr;
    }

protected:
    CTeamMemberInfo() = default;
    bool initPanel();

    CRoleImageNode* m_role = nullptr;           // child
    CIconContainer* m_slots[kEquipSlots] = {};  // children, by equipment type
};
