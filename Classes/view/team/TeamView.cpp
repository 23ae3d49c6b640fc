/*
 * Drives the team screen from a local copy of the team ids and one selected slot. Touches change
 * the selection or open the shared selection list; the list's callbacks then lead to a team
 * request or an equipment request. Team changes in the player data and equipment answers come back
 * as events that redraw the member. Because the list is shared with other screens, the view leaves
 * its context there (a tag for the character choice, user data for the equipment choice) and
 * releases its callbacks on leaving and on destruction.
 */
#include "view/team/TeamView.h"

#include <algorithm>

#include "GameLog.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideSteps.h"
#include "res/ResConfig.h"
#include "uicontroll/ResultBox.h"
#include "Net/NetRequest.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/fight/gameobject/Player.h"
#include "view/team/MemberAttribute.h"
#include "view/team/RoleImageNode.h"
#include "view/team/RoleTexts.h"
#include "view/team/SelectDialogHooks.h"
#include "view/team/TeamMemberInfo.h"

using net_protocol::G2CCharacter;

namespace {
const engine::Size kPanelSize(520, 340);

// Steps without a tutorial meaning arrive as kNone and are dropped here, so callers can pass the
// result of teamStep unchecked.
void reportStep(int step, engine::Node* touched) {
    if (step != guidestep::kNone) CGuideGate::finishStepIf(step, touched);
}

// The five worn pieces of a character in equipment-type order.
std::uint64_t wornPiece(const G2CCharacter& c, int type) {
    switch (type) {
        case net_protocol::kEquipTypeWeapon:
            return c.weapon();
        case net_protocol::kEquipTypeHelmet:
            return c.helmet();
        case net_protocol::kEquipTypeChest:
            return c.chest();
        case net_protocol::kEquipTypePants:
            return c.pants();
        case net_protocol::kEquipTypeJewelry:
            return c.jewelry();
        default:
            return 0;
    }
}
}  // namespace

// The equipment answer has its own handler, while team changes arrive through the data
// subscription and end in onDataChanged.
CTeamView::CTeamView() : CHubView(kTeamView) {
    handle<kMsgG2CUpdateCharacterEquip>(this, &CTeamView::_onUpdateCharacterEquip);
    subscribe({EPlayerDataPart::kTeam});
}

// Repeats the release of onLeaveView for a view destroyed without leaving first: the list could
// otherwise keep callbacks that target a deleted object.
CTeamView::~CTeamView() { releaseSelectCallbacks(this); }

void CTeamView::onSetUp() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);
    engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijing.png");
    panel->setPreferredSize(kPanelSize);
    panel->setPosition(win.width / 2, win.height / 2 + 40);
    addChild(panel, 1);

    // One callback serves all the member icons; _onMemberTouched tells them apart by the tag set
    // below.
    engine::CallFuncN* memberTouched =
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTeamView::_onMemberTouched));
    for (int slot = 0; slot < kSlots; ++slot) {
        CIconContainer* icon = CIconContainer::create();
        icon->setTag(slot);
        icon->setCountVisible(false);
        icon->setTouchCallback(memberTouched, false);
        // Slots run downwards 90 apart: slot 0 at y 450, slot 1 at 360, slot 4 at 90.
        icon->setPosition(100, 450 - 90 * slot);
        addChild(icon, 2);
        m_icons[slot] = icon;
    }

    m_info = CTeamMemberInfo::create();
    m_info->setPosition(win.width / 2, win.height / 2 + 30);
    m_info->setCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTeamView::_onEquipTouched)));
    m_info->setLeaderTouchCall(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTeamView::onSelectRole)));
    addChild(m_info, 2);

    m_attribute = CMemberAttribute::create();
    m_attribute->setPosition(win.width / 2, 100);
    addChild(m_attribute, 2);

    for (float dx : {-200.f, 200.f}) {
        if (engine::Sprite* stud = CTools::createSprite("xiaokouzi.png")) {
            stud->setPosition(win.width / 2 + dx, 186);
            addChild(stud, 3);
        }
    }
}

// The unselect callback is installed on each entry because leaving releases it. The ids are copied
// before anything is drawn, since both the icons and the member card are taken from m_team.
void CTeamView::onEnterView() {
    m_selected = kLeaderSlot;
    CItemSelectListView::getHinstance()->setUnselCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTeamView::_onEquipUnselected)));
    copyTeam();
    refreshIcons();
    showMember(m_team[kLeaderSlot]);
}

void CTeamView::onLeaveView() { releaseSelectCallbacks(this); }

// The selection survives the change: the same slot stays selected and shows whoever stands in it
// now.
void CTeamView::onDataChanged(EPlayerDataPart part) {
    if (part != EPlayerDataPart::kTeam) return;
    // Accepted or refused, the team in force is the player data's.
    copyTeam();
    refreshIcons();
    showMember(m_team[m_selected]);
}

// A team list shorter than the screen is padded: with three ids, slots 3 and 4 become kEmptySlot.
// Ids beyond the last slot are ignored.
void CTeamView::copyTeam() {
    const std::vector<int> team = CPlayerDataManager::getHinstance()->getTeamInfo();
    for (int slot = 0; slot < kSlots; ++slot)
        m_team[slot] = slot < static_cast<int>(team.size()) ? team[slot] : CPlayerDataManager::kEmptySlot;
}

// A slot whose character is not owned, or whose template has no role entry, gets the border
// picture and no selection mark, even when it is the selected one.
void CTeamView::refreshIcons() {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    for (int slot = 0; slot < kSlots; ++slot) {
        CIconContainer* icon = m_icons[slot];
        const G2CCharacter* c = data->getMyRoleByCharId(m_team[slot]);
        const sRoleInfo* role = c != nullptr ? roletext::roleEntry(c->template_id()) : nullptr;
        if (role != nullptr) {
            icon->setIcon(role->Character_Icon1, false);
            icon->setIsSelect(slot == m_selected);
        } else {
            icon->setIcon(CIconContainer::kBorderPicture, false);
            icon->setIsSelect(false);
        }
    }
}

// m_selected has to be set before showMember, which writes the role's picture into the icon of the
// selected slot.
void CTeamView::select(int slot) {
    m_selected = slot;
    for (int i = 0; i < kSlots; ++i) m_icons[i]->setIsSelect(i == slot);
    showMember(m_team[slot]);
}

// Can be called from outside before the view is set up; a null first icon means onSetUp has not
// run, and the call does nothing.
void CTeamView::moveToMember(int slot) {
    if (slot < 0 || slot >= kSlots || m_icons[0] == nullptr) return;
    select(slot);
}

void CTeamView::_onMemberTouched(engine::Node* icon) {
    if (icon == nullptr) return;
    const int slot = icon->getTag();
    if (slot < 0 || slot >= kSlots) return;
    select(slot);
    reportStep(guidestep::teamStep(guidestep::kTeamTouchMember1, slot), icon);
}

// Redraws the attributes and the card for one character. The attributes are updated even for an id
// that is not owned; the figure is then hidden and the rest is skipped. The body and equipment
// need only the character, while stars, level and icon wait for a role entry.
void CTeamView::showMember(int characterId) {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    m_attribute->updateShowByRoleId(characterId);
    CRoleImageNode* figure = m_info->getRoleImageNode();
    figure->setName("");
    const G2CCharacter* c = data->getMyRoleByCharId(characterId);
    figure->setPlayerNodeVisible(c != nullptr);
    if (c == nullptr) return;

    // Its stars' maximum, its name (the player's own for the avatar roles) and its body.
    figure->setRoleTemplateId(c->template_id());
    figure->updateShowRoleEquip(c);
    showEquipment(*c);

    const sRoleInfo* role = roletext::roleEntry(c->template_id());
    if (role == nullptr) return;
    // Negative values are raised to 0 before the cast: a star of -1 would otherwise wrap to 65535
    // as an unsigned short.
    figure->setStar(static_cast<unsigned short>(std::max(0, c->star())));
    figure->setMaxStar(static_cast<unsigned short>(roletext::rareMax(role)));
    figure->setLevel(static_cast<unsigned short>(std::max(0, c->level())));
    // Needed after a character choice, which calls showMember without refreshIcons; the slot's
    // icon would otherwise keep the previous picture.
    m_icons[m_selected]->setIcon(role->Character_Icon1, false);
}

// Follows the chain from worn piece id to owned piece to table entry. Id 0 means nothing is worn.
// Wherever the chain breaks, the slot is closed, so no icon of the previously shown member stays
// behind.
void CTeamView::showEquipment(const G2CCharacter& character) {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    for (int type = 0; type < CTeamMemberInfo::kEquipSlots; ++type) {
        CIconContainer* slot = m_info->getEquipSlot(type);
        const std::uint64_t pieceId = wornPiece(character, type);
        const net_protocol::Equip* piece = pieceId != 0 ? data->getEquipsById(pieceId) : nullptr;
        const sEquipInfo* entry =
            piece != nullptr ? CEquipConfig::getHinstance()->getEquipById(piece->template_id()) : nullptr;
        if (entry != nullptr) {
            slot->setIcon(entry->icon, false);
        } else {
            slot->setClosed(CIconContainer::kBorderPicture);
        }
    }
}

// ---------------------------------------------------------------- choosing a character

void CTeamView::onSelectRole(engine::Node*) {
    if (m_selected == kLeaderSlot) {
        uictl::showResultBox("duizhangbunengbian");
        return;
    }
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    // No team member is offered, not even the one in this slot: it shows as the slot's current one.
    std::vector<std::uint64_t> filter;
    // The conversion keeps the sign: an id of -1 becomes the largest 64-bit value, not 4294967295.
    for (int id : m_team) filter.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(id)));
    list->setFilterId(filter);
    const bool owned = CPlayerDataManager::getHinstance()->getMyRoleByCharId(m_team[m_selected]) != nullptr;
    list->m_currentId = owned ? m_team[m_selected] : CItemSelectListView::kNoCurrentId;
    list->m_currentKind = kItemTypeRole;
    list->setCloseCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTeamView::_onRoleChosen)));
    // The slot travels with the list, so the choice is applied to the slot it was opened for and
    // does not depend on m_selected at that later moment.
    list->setTag(m_selected);
    list->m_canUnselect = false;
    list->show(kItemTypeRole, CRoleSortFunction());
    reportStep(guidestep::teamStep(guidestep::kTeamOpenChoice1, m_selected), nullptr);
}

// The close callback may hand over a node that is not a row; the cast then gives null and the team
// stays as it was. The leader's slot is excluded here too, so a tag of 0 cannot replace the
// leader.
void CTeamView::_onRoleChosen(engine::Node* node) {
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    auto* row = dynamic_cast<EquipItemCell*>(node);
    const int slot = list->getTag();
    if (row != nullptr && slot > kLeaderSlot && slot < kSlots) {
        // The copy is changed before the redraw and the request, as both use it. If the player
        // data's team changes later, onDataChanged overwrites this copy.
        m_team[slot] = static_cast<int>(row->getObjectId());
        showMember(m_team[slot]);
        // The answer is not awaited: the player data takes the team if the server accepts it.
        CPlayerDataManager::getHinstance()->requestUpdateTeamInfo(m_team);
    }
    // Reported whether or not a character was taken.
    reportStep(guidestep::teamStep(guidestep::kTeamChosen1, m_selected), node);
}

// ---------------------------------------------------------------- equipment

void CTeamView::_onEquipTouched(engine::Node* slot) {
    if (slot == nullptr) return;
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    // Remembers the touched slot; touchedEquipType later finds the equipment type by comparing
    // this pointer with the panel's own slots.
    list->setUserData(slot);
    list->setCloseCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTeamView::_onEquipChosen)));
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const G2CCharacter* member = data->getMyRoleByCharId(m_team[m_selected]);
    if (member == nullptr) return;
    const int type = slot->getTag();
    // The list is shared with the character choice, whose filter of team ids must not carry over
    // to equipment.
    list->clearFilterId();
    const std::uint64_t pieceId = wornPiece(*member, type);
    const net_protocol::Equip* piece = pieceId != 0 ? data->getEquipsById(pieceId) : nullptr;
    if (piece != nullptr) {
        list->m_currentKind = type;
        // The worn piece is marked by its template id, whereas onSelectRole marks the current
        // character by its character id.
        list->m_currentId = piece->template_id();
    } else {
        list->m_currentId = CItemSelectListView::kNoCurrentId;
    }
    list->m_canUnselect = true;
    list->show(type, CEquipSortFunction());
}

// Reads the instance pointer directly and accepts that no list exists. The result is the slot
// index, which equals the equipment type, or -1 when the stored pointer is none of this panel's
// slots.
int CTeamView::touchedEquipType() const {
    const CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this;
    if (list == nullptr || m_info == nullptr) return -1;
    // Compared, never followed: another screen may have left its own node there.
    for (int type = 0; type < CTeamMemberInfo::kEquipSlots; ++type)
        if (list->getUserData() == static_cast<void*>(m_info->getEquipSlot(type))) return type;
    return -1;
}

// Runs when the list closes. Without a slot of this view or a chosen row nothing is sent.
void CTeamView::_onEquipChosen(engine::Node* node) {
    const int type = touchedEquipType();
    auto* row = dynamic_cast<EquipItemCell*>(node);
    if (type < 0 || row == nullptr) return;
    const sEquipInfo* entry = CEquipConfig::getHinstance()->getEquipById(row->getTemplateId());
    const G2CCharacter* member = CPlayerDataManager::getHinstance()->getMyRoleByCharId(m_team[m_selected]);
    if (entry == nullptr || member == nullptr) return;
    // The limit is text in the table. A member at exactly the limit passes: with "20", level 20
    // may wear the piece and level 19 gets the box.
    if (member->level() < resconfig::toInt(entry->levelLimit.c_str())) {
        uictl::showResultBox("UpdateCharacterEquip7");
        return;
    }
    const std::uint64_t equipId = static_cast<std::uint64_t>(row->getObjectId());
    sendEquip(type, &equipId);
}

// Installed once per entry rather than per touch, so it relies on the slot stored by
// _onEquipTouched to know what to take off.
void CTeamView::_onEquipUnselected(engine::Node*) {
    const int type = touchedEquipType();
    if (type >= 0) sendEquip(type, nullptr);
}

// A null equipId leaves the field out of the message, which is the request to take the piece off.
// The pointer is only read during the call, so the address of a local is enough. The member is
// looked up again because the message needs its character id.
void CTeamView::sendEquip(int type, const std::uint64_t* equipId) {
    const G2CCharacter* member = CPlayerDataManager::getHinstance()->getMyRoleByCharId(m_team[m_selected]);
    if (member == nullptr || !net_protocol::EEquipType_IsValid(type)) return;
    net_protocol::C2GUpdateCharacterEquip msg;
    msg.set_character_id(member->character_id());
    msg.set_type(static_cast<net_protocol::EEquipType>(type));
    if (equipId != nullptr) msg.set_equip_id(*equipId);
    CNetRequest::send(kMsgC2GUpdateCharacterEquip, msg, kMsgG2CUpdateCharacterEquip);
}

// On a refusal only the box appears; no display was changed when the request went out, so there is
// nothing to undo.
void CTeamView::_onUpdateCharacterEquip(net_protocol::G2CUpdateCharacterEquip& msg) {
    if (msg.result() != 0) {
        uictl::showResultBox("UpdateCharacterEquip", msg.result());
        return;
    }
    // m_info exists only after set-up, and an answer may arrive before it.
    if (!isSetUp()) return;
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    // Null stands both for an answer without a piece and for an id the player data does not hold;
    // the calls below then receive 0.
    const net_protocol::Equip* piece = msg.has_equip_id() ? data->getEquipsById(msg.equip_id()) : nullptr;
    if (msg.has_type()) {
        const int type = msg.type();
        m_info->setImage(type, piece != nullptr ? piece->template_id() : 0);
        m_info->changeEquip(type, piece != nullptr ? CPlayer::equipResource(piece->template_id()) : 0);
    }
    // Characters outside the team are not drawn here. For a member, the whole card and the
    // attributes are rebuilt from the player data.
    if (msg.has_character_id() && data->isTeamMember(msg.character_id())) showMember(msg.character_id());
}
