/*
 * Collects a main character and its materials through the shared selection list, previews the
 * experience and gold, and sends the request. The main id lives in m_request, the materials in
 * m_materials, and m_usedSlots always equals the size of that vector. Touching a slot sets up the
 * list's filter, current row, tag, user data and callbacks; the outcome comes back as a material
 * chosen, removed, or a choice closed, and all three handlers call endMaterialChoice. Material ids
 * are copied into m_request when the button is pressed. Since other pages use the same list, this
 * page takes its callbacks back when it leaves.
 */
#include "view/strengthen/ComposeView.h"

#include <algorithm>
#include <cmath>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "TextFormat.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Layer.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/ResultBox.h"
#include "Net/NetRequest.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/team/RoleImageNode.h"
#include "view/team/RoleTexts.h"
#include "view/team/SelectDialogHooks.h"

using net_protocol::G2CCharacter;

namespace {
constexpr float kSlotX[4] = {390, 480, 570, 660};
constexpr float kSlotY[3] = {355, 265, 175};
constexpr float kLabelSize = 20;

// Negative ids keep their sign bits: kOpenSlot (-1) becomes 2^64 - 1 in the filter, far from any
// ordinary positive id.
std::uint64_t widen(int id) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)); }

CColorfulLable* valueLabel(engine::Node* parent, const char* key, float y) {
    CColorfulLable* label = roletext::keyValueLabel(tableString(key), kLabelSize);
    label->setPosition(80, y);
    parent->addChild(label, 3);
    return label;
}
}  // namespace

CComposeView::CComposeView() {
    init();
    CGameMsgHandlerManager::getHinstance()
        ->Register<CComposeView, kMsgG2CCombineCharacter, net_protocol::G2CCombineCharacter>(
            this, &CComposeView::_onComposeResult);

    m_main = CRoleImageNode::create();
    m_main->setPosition(170, 265);
    m_main->setScale(0.9f);
    m_main->setCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onMainTouched)));
    addChild(m_main, 2);

    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), 400, 290);
    shade->setPosition(325, 120);
    addChild(shade, 1);
    // One callback serves all twelve slots; the tag set in the loop tells _onMaterialTouched which
    // one was hit.
    engine::CallFuncN* touched =
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onMaterialTouched));
    for (int i = 0; i < kMaterialSlots; ++i) {
        CIconContainer* slot = CIconContainer::create();
        slot->setTag(i);
        slot->setCountVisible(false);
        slot->setClosed(CIconContainer::kBorderPicture);
        slot->setTouchCallback(touched, true);
        // Fills row by row, four to a row: slot 5 is column 1 of row 1, at (480, 265).
        slot->setPosition(kSlotX[i % 4], kSlotY[i / 4]);
        addChild(slot, 2);
        m_slots[i] = slot;
    }
    m_toNext = valueLabel(this, "manjijingyan", 105);
    m_gain = valueLabel(this, "huodejingyan", 80);
    m_gold = valueLabel(this, "xuyaojinbi", 55);
    m_button =
        GUIButton::create("red_normal.png", "red_down.png", "yingxiongshengji.png", "yingxiongshengji.png");
    m_button->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onComposeBtn)));
    m_button->setPosition(640, 80);
    addChild(m_button, 3);
    // Has to come last, because it writes to the slots, the three labels and the main figure,
    // which must exist by then.
    clearMaterial();
}

// The list can still hold callbacks that target this page, and they must not outlive it.
CComposeView::~CComposeView() { releaseSelectCallbacks(this); }

void CComposeView::onEnter() {
    engine::Node::onEnter();
    forget();
    m_main->setPlayerNodeVisible(false);
}

void CComposeView::onExit() {
    forget();
    releaseSelectCallbacks(this);
    engine::Node::onExit();
}

// Drops the main character as well as the materials, unlike clearMaterial. It reads m_this and
// checks it for null, so the page can enter or leave while no list exists.
void CComposeView::forget() {
    clearMaterial();
    m_request.clear_character_id_main();
    m_request.clear_character_id_sub();
    if (CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this)
        list->m_currentKind = kItemTypeNone;
}

// Empties the vector, the counter and the open flag together, since the slot logic relies on their
// agreeing. The main id stays in m_request, so the same character remains chosen after a
// combination.
void CComposeView::clearMaterial() {
    m_materials.clear();
    m_usedSlots = 0;
    m_openedSlot = false;
    m_request.clear_character_id_sub();
    for (CIconContainer* slot : m_slots) slot->setClosed(CIconContainer::kBorderPicture);
    for (CColorfulLable* label : {m_toNext, m_gain, m_gold}) label->setValue("0");
    m_main->setName("");
}

// Redraws all twelve slots from m_materials, because removing one material moves the later ones
// down. A material whose character or role entry is not found still counts as used: it gets an
// empty icon name, not the closed border.
void CComposeView::refillSlots() {
    for (int i = 0; i < kMaterialSlots; ++i) {
        const G2CCharacter* c = i < static_cast<int>(m_materials.size())
                                    ? CPlayerDataManager::getHinstance()->getMyRoleByCharId(m_materials[i])
                                    : nullptr;
        const sRoleInfo* role = c != nullptr ? roletext::roleEntry(c->template_id()) : nullptr;
        if (i < static_cast<int>(m_materials.size())) {
            m_slots[i]->setIcon(role != nullptr ? role->Character_Icon1 : std::string(), false);
        } else {
            m_slots[i]->setClosed(CIconContainer::kBorderPicture);
        }
    }
}

// ---------------------------------------------------------------- the main character

void CComposeView::_onMainTouched(engine::Node*) {
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    std::vector<std::uint64_t> filter;
    // The current main character and the materials are filtered out, so that one character cannot
    // be both.
    if (hasMain()) filter.push_back(widen(getMainId()));
    for (int id : m_materials) filter.push_back(widen(id));
    list->setFilterId(filter);
    list->m_canUnselect = false;
    list->m_currentKind = hasMain() ? kItemTypeRole : kItemTypeNone;
    list->m_currentId = hasMain() ? getMainId() : CItemSelectListView::kNoCurrentId;
    // A hide callback belongs to a material choice, where closing may have to give a slot back.
    // Here there is nothing to undo.
    list->setHideCallback(nullptr);
    list->setCloseCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onMainChosen)));
    list->show(kItemTypeRole);
}

void CComposeView::_onMainChosen(engine::Node* node) {
    // Any node that is not a list row leaves the main character as it was.
    if (auto* row = dynamic_cast<EquipItemCell*>(node))
        setComposeRoleId(static_cast<int>(row->getObjectId()));
}

void CComposeView::setComposeRoleId(int characterId) {
    // Must be set before the refresh, which reads the id back through hasMain and getMainId.
    m_request.set_character_id_main(characterId);
    setTargetRoleAttr();
}

// Adds up, per material, the role's own experience plus 80% of its level's ExpTotal, and a gold
// cost that grows with the cube of the level. Role experience 100 and ExpTotal 1000 give 900. At
// level 11 the gold is 10^3 * 10 + 11 * 1500 = 26500. Ids without a character in the player data
// are skipped, and a missing table entry counts as 0.
CComposeView::Gain CComposeView::gainOf(const std::vector<int>& materialIds) {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    Gain gain;
    for (int id : materialIds) {
        const G2CCharacter* c = data->getMyRoleByCharId(id);
        if (c == nullptr) continue;
        const sRoleInfo* role = roletext::roleEntry(c->template_id());
        const sExpInfo* exp = CExpConfig::getHinstance()->getExpByLevel(c->level());
        const double roleExp = role != nullptr ? resconfig::toInt(role->Character_Exp.c_str()) : 0;
        const double levelExp = exp != nullptr ? resconfig::toInt(exp->ExpTotal.c_str()) : 0;
        const double level = c->level();
        // Rounds down after each material, not once at the end: two materials worth 5.6 each give
        // 5, then floor(10.6) = 10, whereas rounding the sum would give 11.
        gain.exp = std::max(0LL, static_cast<long long>(
                                     std::floor(static_cast<double>(gain.exp) + roleExp + levelExp * 0.8)));
        gain.gold =
            std::max(0LL, static_cast<long long>(std::floor(static_cast<double>(gain.gold) +
                                                            std::pow(level - 1, 3) * 10 + level * 1500)));
    }
    return gain;
}

// Refreshes the figure and the three labels from the main character and m_materials, so it has to
// run after either of them changes. Without a main character the labels show 0 even if materials
// are chosen.
void CComposeView::setTargetRoleAttr() {
    const G2CCharacter* main =
        hasMain() ? CPlayerDataManager::getHinstance()->getMyRoleByCharId(getMainId()) : nullptr;
    if (main == nullptr) {
        for (CColorfulLable* label : {m_toNext, m_gain, m_gold}) label->setValue("0");
        return;
    }
    const sExpInfo* level = CExpConfig::getHinstance()->getExpByLevel(main->level());
    // With no table entry for the level, the figure and labels keep what they showed before.
    if (level == nullptr) return;
    m_main->setRoleTemplateId(main->template_id());
    m_main->setLevel(static_cast<unsigned short>(std::max(0, main->level())));
    m_main->setStar(static_cast<unsigned short>(std::max(0, main->star())));
    m_main->updateShowRoleEquip(main);
    m_main->setPlayerNodeVisible(true);

    const Gain gain = gainOf(m_materials);
    m_gain->setValue(std::to_string(gain.exp));
    m_gold->setValue(std::to_string(gain.gold));
    // What is still missing for the next level: ExpNext 500 with 120 already earned shows 380.
    m_toNext->setValue(
        std::to_string(static_cast<long long>(resconfig::toInt(level->ExpNext.c_str())) - main->exp()));
}

// ---------------------------------------------------------------- materials

void CComposeView::_onMaterialTouched(engine::Node* node) {
    if (node == nullptr) return;
    const int t = node->getTag();
    if (t < 0 || t >= kMaterialSlots) return;
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    // Never offered: the player's own heroes, what is chosen already, the main character, the team.
    std::vector<std::uint64_t> filter;
    for (const G2CCharacter& c : data->getCharacters())
        if (c.template_id() <= roletext::kLastAvatarTemplate) filter.push_back(widen(c.character_id()));
    for (int id : m_materials) filter.push_back(widen(id));
    if (hasMain()) filter.push_back(widen(getMainId()));
    for (int id : data->getTeamInfo()) filter.push_back(widen(id));
    list->setFilterId(filter);

    int current = CItemSelectListView::kNoCurrentId;
    // A slot below m_usedSlots already has a material, which is to be replaced or removed; any
    // other touch opens a new entry.
    if (t < m_usedSlots) {
        m_openedSlot = false;
        current = m_materials[static_cast<std::size_t>(t)];
        list->setUserData(m_slots[t]);
    } else {
        // Any empty slot fills the next free one.
        m_materials.push_back(kOpenSlot);
        m_openedSlot = true;
        // User data names the slot that will really be filled: with three in use, touching slot 7
        // opens slot 3. The index stays in range, because once all twelve are in use every tag is
        // below m_usedSlots and this branch is not reached.
        list->setUserData(m_slots[m_usedSlots]);
        ++m_usedSlots;
    }
    list->m_currentId = current;
    list->m_currentKind = current != CItemSelectListView::kNoCurrentId ? kItemTypeRole : kItemTypeNone;
    list->setTag(t);
    list->setHideCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onMaterialChoiceClosed)));
    list->setCloseCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onMaterialChosen)));
    // Unselecting is offered just for an existing material. There the tag is a valid index into
    // m_materials, which _onMaterialRemoved relies on; for a newly opened slot the tag may lie
    // beyond the end.
    list->m_canUnselect = !m_openedSlot;
    list->setUnselCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CComposeView::_onMaterialRemoved)));
    list->show(kItemTypeRole);
}

// Finds the slot by its user data pointer rather than the list's tag, which holds the slot touched
// and not the one opened. Comparing with our own slots also turns away user data that another page
// has left there, giving -1.
int CComposeView::touchedSlot() const {
    const CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this;
    if (list == nullptr) return -1;
    for (int i = 0; i < kMaterialSlots; ++i)
        if (list->getUserData() == static_cast<void*>(m_slots[i])) return i;
    return -1;
}

void CComposeView::endMaterialChoice() {
    // The open choice is over: closing the shared dialog for another screen must not touch the materials.
    CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this;
    // The target check leaves a hide callback alone if another page has installed it meanwhile.
    if (list != nullptr && list->getHideCallback() != nullptr &&
        list->getHideCallback()->getTargetCallback() == this)
        list->setHideCallback(nullptr);
    m_openedSlot = false;
}

void CComposeView::_onMaterialChosen(engine::Node* node) {
    const int slot = touchedSlot();
    auto* row = dynamic_cast<EquipItemCell*>(node);
    // Ends the choice before the entry is filled. If the hide callback and the open flag stayed,
    // closing the dialog afterwards would make _onMaterialChoiceClosed pop the material just
    // chosen.
    endMaterialChoice();
    if (slot < 0 || row == nullptr || slot >= static_cast<int>(m_materials.size())) return;
    m_materials[static_cast<std::size_t>(slot)] = static_cast<int>(row->getObjectId());
    const sRoleInfo* role = roletext::roleEntry(row->getTemplateId());
    m_slots[slot]->setIcon(role != nullptr ? role->Character_Icon1 : std::string(), false);
    setTargetRoleAttr();
}

void CComposeView::_onMaterialChoiceClosed(engine::Node*) {
    // The open entry is the last one pushed, so pop_back removes exactly that placeholder. When an
    // existing material was being changed, the flag is false and the material stays.
    if (m_openedSlot && !m_materials.empty()) {
        m_materials.pop_back();
        m_usedSlots = std::max(0, m_usedSlots - 1);
    }
    endMaterialChoice();
}

void CComposeView::_onMaterialRemoved(engine::Node*) {
    endMaterialChoice();
    if (m_materials.empty()) return;
    // The tag is the index of the touched material: with {7, 9, 12} and tag 1, {7, 12} remains and
    // the third slot closes. Entries still holding kOpenSlot are dropped too.
    const int position = CItemSelectListView::getHinstance()->getTag();
    std::vector<int> kept;
    for (std::size_t i = 0; i < m_materials.size(); ++i)
        if (static_cast<int>(i) != position && m_materials[i] != kOpenSlot) kept.push_back(m_materials[i]);
    m_materials = kept;
    m_usedSlots = static_cast<int>(m_materials.size());
    refillSlots();
    // What the remaining materials give, not what the removed one gave.
    setTargetRoleAttr();
}

// ---------------------------------------------------------------- combining

void CComposeView::_onComposeBtn(engine::Node*) {
    // Only chosen characters are materials: a slot whose choice is still open holds no id.
    m_request.clear_character_id_sub();
    for (int id : m_materials) {
        if (id <= 0) continue;
        CGameLog("matrial: %d ", id);
        // This appends, so without the clearing above a second press would send the same ids
        // twice.
        m_request.add_character_id_sub(id);
    }
    // Checked before the main character, so when both are missing the player is told about the
    // materials.
    if (m_request.character_id_sub_size() == 0) {
        uictl::showResultBox("hechengjieguo3");
        return;
    }
    if (!hasMain()) {
        uictl::showResultBox("hechengjieguo5");
        return;
    }
    // The materials stay in their slots until _onComposeResult clears them.
    CNetRequest::send(kMsgC2GCombineCharacter, m_request, kMsgG2CCombineCharacter);
}

void CComposeView::_onComposeResult(net_protocol::G2CCombineCharacter& msg) {
    CGameLog("_onComposeResult:%d", static_cast<int>(msg.result()));
    uictl::showResultBox("hechengjieguo", msg.result());
    const int level = msg.has_character() ? msg.character().level() : 0;
    // setLevel takes an unsigned short; without the clamp a level of 70000 would wrap round to
    // 4464.
    m_main->setLevel(static_cast<unsigned short>(std::clamp(level, 0, 65535)));
    clearMaterial();
}
