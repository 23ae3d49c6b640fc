#pragma once
// The team: five member icons down the left (slot 0 is the leader, the player's own hero), the selected
// member's card with its five equipment slots, and its attributes. Touching the card chooses another
// character for the slot (the new five ids go to the server at once); touching an equipment slot dresses
// or undresses the member (the display changes when the server's answer comes).
//
// The view keeps its own copy of the five ids: it follows the player data on every entry and whenever the
// team changes there, so a refused change falls back to the team in force.

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class CIconContainer;
class CMemberAttribute;
class CTeamMemberInfo;

class CTeamView : public CHubView, public CSingleton<CTeamView> {
public:
    static constexpr int kSlots = CPlayerDataManager::kTeamSize;
    static constexpr int kLeaderSlot = 0;

    CTeamView();
    ~CTeamView() override;

    // Selects the slot and shows its member (the guide's way; no tutorial report).
    void moveToMember(int slot);
    // Opens the character choice for the selected slot (the leader's shows a box instead).
    void onSelectRole(engine::Node* node);

    void _onMemberTouched(engine::Node* icon);
    void _onEquipTouched(engine::Node* slot);
    void _onRoleChosen(engine::Node* cell);
    void _onEquipChosen(engine::Node* cell);
    void _onEquipUnselected(engine::Node* dialog);
    void _onUpdateCharacterEquip(net_protocol::G2CUpdateCharacterEquip& msg);

    int getSelectedSlot() const { return m_selected; }
    int getTeamCopy(int slot) const {
        return slot >= 0 && slot < kSlots ? m_team[slot] : CPlayerDataManager::kEmptySlot;
    }
    CIconContainer* getMemberIcon(int slot) const {
        return slot >= 0 && slot < kSlots ? m_icons[slot] : nullptr;
    }
    CTeamMemberInfo* getMemberInfo() const { return m_info; }
    CMemberAttribute* getAttribute() const { return m_attribute; }

protected:
    void onSetUp() override;
    void onEnterView() override;
    void onLeaveView() override;
    void onDataChanged(EPlayerDataPart part) override;

private:
    void copyTeam();
    void refreshIcons();
    void select(int slot);
    void showMember(int characterId);
    void showEquipment(const net_protocol::G2CCharacter& character);
    // The equipment slot the open choice is for, if it is one of ours.
    int touchedEquipType() const;
    void sendEquip(int type, const std::uint64_t* equipId);

    int m_selected = 0;
    int m_team[kSlots] = {CPlayerDataManager::kEmptySlot, CPlayerDataManager::kEmptySlot,
                          CPlayerDataManager::kEmptySlot, CPlayerDataManager::kEmptySlot,
                          CPlayerDataManager::kEmptySlot};
    CIconContainer* m_icons[kSlots] = {};     // children
    CTeamMemberInfo* m_info = nullptr;        // child
    CMemberAttribute* m_attribute = nullptr;  // child
};
