/*
 * Shows a chosen character next to a preview of it with one more star, together with the five
 * materials and the gold that step costs. The choice arrives from the shared selection list in
 * _onTargetChosen, which stores the id in m_request and fills both figures and the slots. The
 * evolve button then sends m_request as it stands. The held and needed counts are for display: the
 * button checks that there is a target, not that the materials suffice, and the answer's result
 * code selects the message.
 */
#include "view/strengthen/EvolutionView.h"

#include <algorithm>
#include <cstdio>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "TextFormat.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/TouchableSprite.h"
#include "Net/NetRequest.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/team/RoleImageNode.h"
#include "view/team/RoleTexts.h"
#include "view/team/SelectDialogHooks.h"

using net_protocol::G2CCharacter;

namespace {
constexpr float kSlotX[CEvolutionView::kMaterials] = {120, 210, 300, 390, 480};
constexpr float kSlotY = 72;
constexpr const char* kShortPicture = "xiaohongkuang.png";

// Points at strings inside the sEvoInfo entry without copying them, so a Need must not outlive
// that entry.
struct Need {
    const std::string* item;
    const std::string* count;
};
}  // namespace

CEvolutionView::CEvolutionView() {
    init();
    CGameMsgHandlerManager::getHinstance()
        ->Register<CEvolutionView, kMsgG2CEvolveCharacter, net_protocol::G2CEvolveCharacter>(
            this, &CEvolutionView::_onEvoResult);
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    m_current = CRoleImageNode::create();
    m_current->setScale(0.8f);
    m_current->setPosition(210, 290);
    m_current->setCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CEvolutionView::_onCurrentTouched)));
    addChild(m_current, 2);
    m_evolved = CRoleImageNode::create();
    m_evolved->setScale(0.8f);
    m_evolved->setPosition(595, 290);
    // This figure is a preview; choosing a character goes through the left one, which has the
    // callback.
    m_evolved->getFrame()->setTouchable(false);
    addChild(m_evolved, 2);
    if (engine::Sprite* arrow = CTools::createSprite("jiantou.png")) {
        arrow->setPosition(win.width / 2 - 70, win.height / 2 - 10);
        addChild(arrow, 2);
    }
    GUILabelFont* caption = GUILabelFont::create(tableString("xuyaojinbi"), "", 20);
    caption->setFontSize(20);
    caption->setColor(engine::Color3B(255, 226, 150));
    caption->setPosition(win.width / 2 - 70, 233);
    addChild(caption, 2);
    m_gold = GUILabelFont::create("0", "", 25);
    m_gold->setFontSize(25);
    m_gold->setColor(engine::Color3B(255, 255, 255));
    m_gold->setPosition(win.width / 2 - 70, 207);
    addChild(m_gold, 2);
    for (int i = 0; i < kMaterials; ++i) {
        CIconContainer* slot = CIconContainer::create();
        slot->setTag(i);
        slot->setPosition(kSlotX[i], kSlotY);
        addChild(slot, 2);
        m_slots[i] = slot;
    }
    m_button = GUIButton::create("red_normal.png", "red_down.png", "kaishijinhua.png", "kaishijinhua.png");
    m_button->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CEvolutionView::_onEvolveBtn)));
    m_button->setPosition(640, 80);
    addChild(m_button, 3);
    // Runs after the slot loop because it goes through m_slots and calls each one without a null
    // check.
    clearMaterials();
}

// The shared list may still hold a callback aimed at this page, which must not be run once the
// page is gone.
CEvolutionView::~CEvolutionView() { releaseSelectCallbacks(this); }

void CEvolutionView::onEnter() {
    engine::Node::onEnter();
    _clearState();
}

void CEvolutionView::onExit() {
    m_gold->updateData("0");
    // Uses m_this with a null check, so leaving the page works even if there is no list.
    if (CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this)
        list->m_currentKind = kItemTypeNone;
    releaseSelectCallbacks(this);
    engine::Node::onExit();
}

// Blanks the page on entering and after every answer. The list's current kind and id are reset
// too, because the composition page sets the same fields for its own choices.
void CEvolutionView::_clearState() {
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    list->m_currentKind = kItemTypeNone;
    list->m_currentId = CItemSelectListView::kNoCurrentId;
    for (CRoleImageNode* figure : {m_current, m_evolved}) {
        figure->setPlayerNodeVisible(false);
        figure->setName("");
    }
    m_gold->updateData("0");
    clearMaterials();
}

// Puts the plain borders back and hides the counts. Without the border reset, a slot marked as
// short would keep that mark for the next character.
void CEvolutionView::clearMaterials() {
    for (CIconContainer* slot : m_slots) {
        slot->setIcon(CIconContainer::kBorderPicture, false);
        slot->setTopBorder(CIconContainer::kTopPicture);
        slot->setCountVisible(false);
    }
}

// Gives held/needed, such as "3/5". Just the held number is capped, and just in the text; the
// caller compares the real count. Two ints of at most 11 characters, the slash and the terminator
// come to 24 bytes, so 32 is enough.
std::string CEvolutionView::countText(int held, int needed) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", std::min(held, kShownCountMax), needed);
    return text;
}

void CEvolutionView::_onCurrentTouched(engine::Node*) {
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    // The filter belongs to the shared list, and one left by the composition page would hide
    // characters here.
    list->clearFilterId();
    list->m_canUnselect = false;
    list->setHideCallback(nullptr);
    list->setCloseCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CEvolutionView::_onTargetChosen)));
    list->show(kItemTypeRole);
}

// Draws either figure from the same character data; the star is a separate argument so that the
// preview can differ from the real value. The lower bound of 0 matters because -1 converted to
// unsigned short would become 65535.
void CEvolutionView::showFigure(CRoleImageNode* figure, const G2CCharacter& c, int star, int maxStar) {
    figure->setRoleTemplateId(c.template_id());
    figure->setLevel(static_cast<unsigned short>(std::max(0, c.level())));
    figure->setMaxStar(static_cast<unsigned short>(std::max(0, maxStar)));
    figure->setStar(static_cast<unsigned short>(std::max(0, star)));
    figure->updateShowRoleEquip(&c);
    figure->setPlayerNodeVisible(true);
}

void CEvolutionView::_onTargetChosen(engine::Node* node) {
    auto* row = dynamic_cast<EquipItemCell*>(node);
    if (row == nullptr) return;
    // Remembered before the checks below, so these two fields hold the last row picked even when
    // that character is refused.
    m_lastRowCharacter = static_cast<int>(row->getObjectId());
    m_lastRowTemplate = row->getTemplateId();
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const G2CCharacter* c = data->getMyRoleByCharId(m_lastRowCharacter);
    const sRoleInfo* role = roletext::roleEntry(m_lastRowTemplate);
    if (c == nullptr || role == nullptr) return;
    const int maxStar = roletext::rareMax(role);
    // A character already at its maximum is refused before m_request and the figures are touched,
    // so an earlier choice stays in place.
    if (c->star() >= maxStar) {
        uictl::showResultBox("jinhuajieguo2");
        return;
    }
    m_request.set_character_id(c->character_id());
    showFigure(m_current, *c, c->star(), maxStar);
    // The preview is one star ahead: a character with 2 stars is shown here with 3. The check
    // above keeps this value from exceeding maxStar.
    showFigure(m_evolved, *c, c->star() + 1, maxStar);

    // A character chosen after another needs only its own materials.
    clearMaterials();
    // The cost is looked up by the star the character has now, not the one it will reach.
    const sEvoInfo* evo = CEvoConfig::getHinstance()->getEvoInfo(c->star());
    if (evo == nullptr) return;
    // Gathers the numbered columns into an array, so that need k goes with slot k in the loop
    // below.
    const Need needs[kMaterials] = {{&evo->SR_Need1, &evo->SR_Need1_NO},
                                    {&evo->SR_Need2, &evo->SR_Need2_NO},
                                    {&evo->SR_Need3, &evo->SR_Need3_NO},
                                    {&evo->SR_Need4, &evo->SR_Need4_NO},
                                    {&evo->SR_Need5, &evo->SR_Need5_NO}};
    for (int k = 0; k < kMaterials; ++k) {
        const sItemConfigInfo* item =
            CItemConfig::getHinstance()->getItemInfoByTemplateId(resconfig::toInt(needs[k].item->c_str()));
        // A need without an item entry leaves its slot blank; the later needs keep their own
        // positions instead of moving up.
        if (item == nullptr) continue;
        const int held = data->getItemCountByTemplateId(resconfig::toInt(item->id.c_str()));
        const int needed = resconfig::toInt(needs[k].count->c_str());
        CIconContainer* slot = m_slots[k];
        slot->setIcon(item->Icon, false);
        slot->setCountVisible(true);
        slot->getCountLabel()->updateData(countText(held, needed));
        // Holding 3 of 5 marks the slot as short, while 5 of 5 gets the normal border, since an
        // equal count is enough.
        slot->setTopBorder(held < needed ? kShortPicture : CIconContainer::kTopPicture);
    }
    m_gold->updateData(std::to_string(resconfig::toInt(evo->SR_Cost.c_str())));
    m_button->setEnable(true);
}

void CEvolutionView::_onEvolveBtn(engine::Node*) {
    if (!hasTarget()) {
        uictl::showResultBox("jinhuajieguo1");
        return;
    }
    // The message carries just what _onTargetChosen stored; the materials and gold on display are
    // not sent from here.
    CNetRequest::send(kMsgC2GEvolveCharacter, m_request, kMsgG2CEvolveCharacter);
}

void CEvolutionView::_onEvoResult(net_protocol::G2CEvolveCharacter& msg) {
    CGameLog("_onEvoResult:%d,", static_cast<int>(msg.result()));
    uictl::showResultBox("jinhuajieguo", msg.result());
    // Done: a second touch must not send the same character again before one is chosen.
    if (msg.result() == 0) m_request.clear_character_id();
    _clearState();
}
