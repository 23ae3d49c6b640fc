/*
 * Collects a battle request, a team order and up to five battle items, then hands them to the
 * fight control and the network. The static openers store the request in the singleton and push it
 * as a scene; each onEnter then rebuilds the team from the player data and empties the item slots.
 * Touching a slot records it in m_lastTouched and shows the shared selection list, whose callbacks
 * write the result into m_items at that slot. The start handler reads the fighters back from the
 * drag container, copies the items into the request, and either sends a challenge or starts the
 * quest fight.
 */
#include "view/fight/FightPrepare.h"

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/TableView.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideSteps.h"
#include "res/ResConfig.h"
#include "uicontroll/DragContainer.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/GUITableView.h"
#include "Net/NetRequest.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/characters/ItemType.h"
#include "view/characters/SortFunctions.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/fight/gameobject/Player.h"
#include "view/game/FightScene.h"

using namespace net_protocol;

namespace {
constexpr int kCellTag = 1;
// Only the address of this counts: rebuildTeam gives it to slot 0's fighter as user data, while
// the other fighters get null.
int g_lockMark = 0;
// Low enough that the back row's names stay clear of the title ribbon.
constexpr float kTeamY = 80;
// Indexed by team slot, so it needs kSlots entries. Slot 0 stands at (90, 90) and slots 1 to 4 at
// the corners of a rectangle 280 wide and 220 high around it. Pedestals and drag points both use
// these values.
const engine::Vec2 kPoints[] = {{90, 90}, {240, 180}, {240, -40}, {-40, 180}, {-40, -40}};

engine::Size winSize() { return engine::Director::getInstance()->getWinSize(); }

void messageBox(const std::string& key) { uictl::showResultBox(key); }
}  // namespace

// The request and background are stored before the push because onEnter picks the scene picture
// from them. The isRunning check keeps the one shared instance from being pushed on top of itself.
void CFightPrepare::open(int questId, const std::string& background) {
    CFightPrepare* prepare = getHinstance();
    prepare->m_request = SFightRequest::quest(questId);
    prepare->setPrepareBackground(background);
    if (!prepare->isRunning()) engine::Director::getInstance()->pushScene(prepare);
}

// No background is passed, since showScenePicture uses the default scene for a challenge. The
// names are kept in the request and also written to the challenge bar at once if a fight scene
// with such a bar exists.
void CFightPrepare::openChallenge(std::uint64_t opponentRoleId, const std::string& ownName,
                                  const std::string& opponentName) {
    CFightPrepare* prepare = getHinstance();
    prepare->m_request = SFightRequest::challenge(opponentRoleId, ownName, opponentName);
    if (CFightScene* scene = CPublicDataManager::getHinstance()->getFightScene()) {
        if (CChallengeUi* bar = scene->getChallengeUI()) bar->setPlayerName(ownName, opponentName);
    }
    if (!prepare->isRunning()) engine::Director::getInstance()->pushScene(prepare);
}

// Undoes both locks the start handler sets before sending the challenge: the flag that swallows
// further taps and the disabled button.
void CFightPrepare::onChallengeRefused() {
    m_starting = false;
    m_start->setEnable(true);
}

// Builds the fixed parts once. What changes between visits, namely the fighters, the scene
// picture's frame and the slot contents, is filled in by onEnter.
CFightPrepare::CFightPrepare() {
    init();
    const engine::Size win = winSize();
    engine::Sprite* bg = fightfx::sprite("ui/jpgBackground/beijing.jpg");
    // The scale divides by the picture's size, so a background without a size keeps its own scale
    // instead of dividing by zero.
    if (bg->getContentSize().width > 0 && bg->getContentSize().height > 0) {
        bg->setScaleX(win.width / bg->getContentSize().width);
        bg->setScaleY(win.height / bg->getContentSize().height);
    }
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg);

    m_scenePicture = engine::Sprite::create();
    m_scenePicture->setPosition(win.width / 2, win.height / 2 + 40);
    addChild(m_scenePicture);

    engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijingk.png");
    panel->setContentSize(engine::Size(550, 490));
    panel->setPosition(win.width / 2, win.height / 2 + 40);
    addChild(panel);
    m_panel = panel;
    // A ribbon across the panel's top edge: 50 below it, it would lie on the back row's life bars.
    engine::Sprite* title = fightfx::sprite("zhandouzhunbei.png");
    // 275 is half of the panel's 550 width, and 498 lies 8 above its top edge. Order 10 keeps the
    // ribbon in front of the team container, which is added later at the default order.
    title->setPosition(275, 490 + 8);
    panel->addChild(title, 10);
    m_title = title;
    m_team = CDragContainer::create(400, 500);
    m_team->setPosition(120, kTeamY);
    m_team->setPointArray(std::vector<engine::Vec2>(std::begin(kPoints), std::end(kPoints)));
    m_team->setTouchPriority(CDragContainer::kDefaultTouchPriority);
    m_team->m_dragEnabled = true;
    panel->addChild(m_team);

    m_itemList = GUITableView::create(kSlots, engine::Size(100, 100), engine::Size(100, 500), nullptr);
    m_itemList->SetProcessForCellAtIndex(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightPrepare::_onFillItemCell)));
    m_itemList->SetTouchedCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightPrepare::_onItemListTouched)));
    // Five cells of 100 fill the 500 high view exactly, so there is nothing to scroll to.
    m_itemList->setDragEnable(false);
    m_itemList->setPosition(100, win.height / 2);
    addChild(m_itemList);

    m_start = GUIButton::create("red_normal.png", "red_down.png", "kaishizhandou.png", "kaishizhandou2.png");
    m_start->setPosition(win.width / 2, 50);
    m_start->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightPrepare::_onStarFightBtnTouched)));
    addChild(m_start);
    m_back = GUIButton::create("green_normal_min.png", "green_down_min.png", "fanhui.png", "fanhui1.png");
    m_back->setPosition(win.width - 100, win.height / 2 - 264);
    m_back->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightPrepare::_onBackBtnTouched)));
    addChild(m_back);
}

CFightPrepare::~CFightPrepare() {}

// A challenge, or a quest without a background, shows kDefaultScene. When no picture or frame can
// be had, the sprite keeps the frame it already has.
void CFightPrepare::showScenePicture() {
    const bool challenge = m_request.isChallenge();
    std::string frame = challenge || m_background.empty() ? kDefaultScene : m_background;
    engine::Sprite* picture = CTools::createSprite(frame, kDefaultScene);
    if (picture != nullptr && picture->getDisplayFrame() != nullptr)
        m_scenePicture->setDisplayFrame(picture->getDisplayFrame());
    // The middle of the picture, as wide as the panel.
    const engine::Rect full = m_scenePicture->getTextureRect();
    const float w = std::min(530.f, full.size.width), h = std::min(470.f, full.size.height);
    // The left offset is at most 330 and never leaves the picture. A width of 1000 gives min(330,
    // 470) = 330, a width of 700 gives 170, and a width of 500 is taken whole with offset 0. The
    // frame's own origin is added below because the rectangle is in texture coordinates.
    const float x = std::min(330.f, std::max(0.f, full.size.width - w));
    m_scenePicture->setTextureRect(engine::Rect(full.origin.x + x, full.origin.y, w, h));
}

// Starts from an empty container, so an order dragged on an earlier visit gives way to the one in
// the player data. Each fighter carries its character id as its tag, which is how the start
// handler later learns who stands where.
void CFightPrepare::rebuildTeam() {
    m_team->removeAllChildren();
    m_team->setPointArray(std::vector<engine::Vec2>(std::begin(kPoints), std::end(kPoints)));
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const std::vector<int> team = data->getTeamInfo();
    for (int slot = 0; slot < kSlots; ++slot) {
        engine::Sprite* pedestal = fightfx::sprite("dizuo.png");
        pedestal->setPosition(kPoints[slot].x + 62, kPoints[slot].y + 12);
        // Order -1 puts the pedestals behind the fighters, whose orders run from 5 for slot 0 down
        // to 1 for slot 4.
        m_team->addChild(pedestal, -1);
        CPlayer* player = CPlayer::create();
        if (player == nullptr) continue;
        m_team->setNode(slot, player);
        m_team->reorderChild(player, 5 - slot);
        const int id = team[static_cast<std::size_t>(slot)];
        player->setTag(id);
        player->setUserData(slot == 0 ? &g_lockMark : nullptr);
        const G2CCharacter* c = data->getMyRoleByCharId(id);
        // A slot whose id matches no character keeps an invisible fighter. Its tag is still set,
        // so the start handler reports the stored id for that slot.
        player->setVisible(c != nullptr);
        if (c != nullptr) {
            player->setName(data->getRoleNameByRoleDBId(id, slot == 0));
            player->updateShow(c);
        }
    }
}

// The start lock is released here too, so coming back after an earlier start leaves the button
// usable. The items are zeroed before reloadData, because the cells are drawn from m_items.
void CFightPrepare::onEnter() {
    CSceneBase::onEnter();
    m_starting = false;
    m_start->setEnable(true);
    rebuildTeam();
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    list->m_currentKind = kItemTypeNone;
    list->m_currentId = CItemSelectListView::kNoCurrentId;
    list->setUnselCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightPrepare::_onItemUnselected)));
    showScenePicture();
    for (int64_t& item : m_items) item = 0;
    m_itemList->reloadData();
}

// The selection list is shared and its callbacks point at this scene, so they are taken off on
// leaving. The singleton pointer is read directly and the step is skipped when there is no list.
void CFightPrepare::onExit() {
    if (CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this) {
        list->setUnselCallback(nullptr);
        list->setCloseCallback(nullptr);
    }
    CSceneBase::onExit();
}

// Draws the slot the table currently asks for. A cell is created only when the table has none to
// offer; a reused one still holds its former icon, hence the removal of its children before the
// new icon is added.
void CFightPrepare::_onFillItemCell(engine::Node*) {
    const unsigned index = m_itemList->getCurrentIndex();
    engine::TableViewCell* cell = m_itemList->getCurrentCell();
    if (cell == nullptr) {
        cell = m_itemList->createCell();
        m_itemList->setCurrentCell(cell, index);
    }
    cell->removeAllChildren();
    if (index >= static_cast<unsigned>(kSlots)) return;
    CIconContainer* icon = CIconContainer::create();
    icon->setTag(kCellTag);
    icon->setPosition(50, 50);
    const int64_t item = m_items[index];
    // Items are 64-bit but the item table is looked up by int. Without the range check 4294967297
    // would be narrowed to 1 and show another item; such a value, like 0 or an unknown id, gives
    // the closed border picture instead.
    const sItemConfigInfo* info =
        item > 0 && item <= INT32_MAX
            ? CItemConfig::getHinstance()->getItemInfoByTemplateId(static_cast<int>(item))
            : nullptr;
    if (info != nullptr) {
        icon->setIcon(info->Icon, false);
        const int count =
            CPlayerDataManager::getHinstance()->getItemCountByTemplateId(static_cast<int>(item));
        icon->setCount(count);
        icon->setCountVisible(count >= 1);
    } else {
        icon->setClosed(CIconContainer::kBorderPicture);
    }
    // The highlight is decided only while a cell is filled, so a change of m_lastTouched needs a
    // reloadData to show.
    icon->setIsSelect(static_cast<int>(index) == m_lastTouched);
    cell->addChild(icon);
}

void CFightPrepare::_onItemListTouched(engine::Node*) {
    engine::TableViewCell* cell = m_itemList->getTouchedCell();
    if (cell == nullptr) return;
    const int index = static_cast<int>(cell->getIdx());
    if (index < 0 || index >= kSlots) return;
    openItemList(index);
}

// The slot is recorded before the list is shown, because the close and unselect callbacks store
// their result there. The filter receives the items of all filled slots, this one included; this
// slot's own item is also passed as the current entry, or kNoCurrentId when the slot is empty.
void CFightPrepare::openItemList(int slot) {
    CGameLog("touched:%d", slot);
    m_lastTouched = slot;
    CItemSelectListView* list = CItemSelectListView::getHinstance();
    std::vector<uint64_t> chosen;
    for (int64_t item : m_items)
        if (item != 0) chosen.push_back(static_cast<uint64_t>(item));
    list->setFilterId(chosen);
    if (m_items[slot] != 0) {
        list->m_currentKind = kItemTypeItem;
        list->m_currentId = static_cast<int32_t>(m_items[slot]);
    } else {
        list->m_currentKind = kItemTypeNone;
        list->m_currentId = CItemSelectListView::kNoCurrentId;
    }
    list->m_canUnselect = true;
    list->setCloseCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightPrepare::onItemListClosed)));
    list->show(kItemTypeItem, CItemSortFunction());
    CGuideGate::finishStepIf(guidestep::kPrepareOpenSlot, m_itemList);
    m_itemList->reloadData();
}

// openItemList has to run first: it fills the list and records the slot that the picked entry will
// go to.
void CFightPrepare::touchCellAtIndex(int index) {
    if (index < 0 || index >= kSlots) return;
    openItemList(index);
    CItemSelectListView::getHinstance()->toucheCell(0);
}

// An item passes when it exists in the item table, the player has reached its level and no other
// slot holds an item with the same Item_Function. With a limit of 10, level 9 is refused and level
// 10 passes. An unknown template is refused without a message; the other two refusals show one.
bool CFightPrepare::_isCanUseItem(int templateId, int slot) {
    const sItemConfigInfo* info = CItemConfig::getHinstance()->getItemInfoByTemplateId(templateId);
    if (info == nullptr) return false;
    if (CPlayerDataManager::getHinstance()->getBaseData().level() <
        resconfig::toInt(info->levelLimit.c_str())) {
        messageBox("jinhuajieguo10");
        return false;
    }
    for (int i = 0; i < kSlots; ++i) {
        // The slot being filled is left out, so an item can be replaced by another of the same
        // function. The range test precedes the narrowing cast below.
        if (i == slot || m_items[i] == 0 || m_items[i] > INT32_MAX) continue;
        const sItemConfigInfo* other =
            CItemConfig::getHinstance()->getItemInfoByTemplateId(static_cast<int>(m_items[i]));
        if (other != nullptr && other->Item_Function == info->Item_Function) {
            messageBox("yijingpeizhi");
            return false;
        }
    }
    return true;
}

// The node is the chosen cell. Null or another kind of node makes the cast yield null, and the
// slot stays as it was, as it does when _isCanUseItem refuses the choice. The guide is told before
// these checks, so it advances even when nothing was chosen.
void CFightPrepare::onItemListClosed(engine::Node* node) {
    CGuideGate::finishStepIf(guidestep::kPrepareChooseItem, node);
    // Every close stops the tutorial after its current step: the fight comes next.
    CGuideGate::requestStop();
    auto* cell = dynamic_cast<EquipItemCell*>(node);
    if (cell == nullptr || m_lastTouched < 0 || m_lastTouched >= kSlots) return;
    const int templateId = cell->getTemplateId();
    CGameLog("select:%d", templateId);
    if (_isCanUseItem(templateId, m_lastTouched)) {
        m_items[m_lastTouched] = templateId;
        m_itemList->reloadData();
    }
}

void CFightPrepare::_onItemUnselected(engine::Node*) {
    if (m_lastTouched >= 0 && m_lastTouched < kSlots) m_items[m_lastTouched] = 0;
    m_itemList->reloadData();
}

// Both kinds of battle share the collecting of ids and items, then part: a challenge is sent and
// this scene stays up until the answer, while a quest is requested and the fight scene replaces
// this one immediately.
void CFightPrepare::_onStarFightBtnTouched(engine::Node*) {
    if (m_starting) return;  // a second tap before the scene has changed
    // -1 stands for a slot in which the container has no node.
    int ids[kSlots] = {-1, -1, -1, -1, -1};
    for (int slot = 0; slot < kSlots; ++slot) {
        engine::Node* n = m_team->getNodeAtIndex(static_cast<unsigned>(slot));
        ids[slot] = n != nullptr ? n->getTag() : -1;
        CGameLog("FightPrepare-> pos %d, role id %d", slot, ids[slot]);
    }
    CPublicDataManager* pub = CPublicDataManager::getHinstance();
    CFightControl* control = CFightControl::getHinstance();
    // The items go into a copy, so m_request keeps describing only the battle itself.
    SFightRequest request = m_request;
    for (int i = 0; i < kSlots; ++i) request.items[i] = m_items[i];
    if (request.isChallenge()) {
        // The challenge view takes the answer and opens the fight scene.
        control->setFightRequest(request);
        C2GPVP msg;
        msg.set_role_id(request.opponentRoleId);
        // All five ids are sent in slot order, so their position tells the slot. Items are sent
        // without the empty slots: {0, 7, 0, 9, 0} goes out as 7, 9.
        for (int id : ids) msg.add_char_id(id);
        for (int64_t item : request.items)
            if (item != 0) msg.add_item_template_id(static_cast<int32_t>(item));
        // Locked before sending. onChallengeRefused or the next onEnter unlocks it.
        m_starting = true;
        m_start->setEnable(false);
        CNetRequest::send(kMsgC2GPVP, msg, kMsgG2CPVP);
        return;
    }
    CFightScene* scene = pub->getFightScene();
    // Leaves before the lock is set, so the button still works after a start without a fight
    // scene.
    if (scene == nullptr) return;
    m_starting = true;
    m_start->setEnable(false);
    control->setFightRequest(request);
    const int questId = request.questId;
    // Registered before requestFight, so the callback is in place whenever the answer comes.
    control->setReadyCllback(
        engine::CallFuncN::create(scene, ENGINE_CALLFUNC_N(CFightScene::onFightDataCompleted)));
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    // A copy is changed and stored back whole. Only the current quest id differs; the next quest
    // state is passed on to the request as it was.
    G2CGetQuest task = data->getTaskState();
    task.set_current_quest_id(questId);
    data->setTaskState(task);
    control->setFightItems(m_items);
    control->requestFight(questId, task.next_quest_state(), ids);
    if (const sTaskInfo* info = CTaskConfig::getHinstance()->getTaskById(questId)) {
        if (scene->getFightUI() != nullptr) scene->getFightUI()->setTaskName(info->taskName);
    }
    engine::Director::getInstance()->replaceScene(scene);
    CGuideGate::finishStepIf(guidestep::kPrepareStart, m_start);
}

void CFightPrepare::_onBackBtnTouched(engine::Node*) {
    engine::Director* director = engine::Director::getInstance();
    // Popping needs a scene underneath to return to, and the running check keeps the tap from
    // popping some other scene.
    if (director->getRunningScene() == this && director->getSceneCount() > 1) director->popScene();
}
