/*
 * Runs the summary after a fight: a scene shows the rewards view, then the characters' experience
 * view, and pops itself when the second is closed. On entering, the rewards view reports the
 * collected drops and waits for the reply, which fills its rows and hands the characters' figures
 * to the experience view; a challenge uses local figures instead. OK sends a closing request, and
 * its reply moves the scene on. Both views are singletons that can outlive the scene, so it sets
 * their callbacks when it shows them and clears them on exit. The experience rows animate level by
 * level towards the final values.
 */
#include "view/fight/CountView.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "TextFormat.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/MessageBox.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelAtlas.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/GUIProgressBar.h"
#include "engine/ui/TableView.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/characters/IconContainer.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/fight/gameobject/Player.h"

using namespace net_protocol;

namespace {
constexpr const char* kSource = "Classes/view/fight/CountView";
constexpr int kBoxEffect = 18499;
constexpr const char* kRewardPanel = "lvbeijing.png";
constexpr float kRowIconScale = 0.75f;
// The box opening is drawn a little larger than the icon it uncovers.
constexpr float kBoxOpeningOverIcon = 1.1f;
// The inner right edge of the reward panel: the rows stay inside it.
constexpr float kPanelRight = 900;
// A character row's life, attack and defence columns: room for five-digit values and their rises.
constexpr float kStatX = 220;
// The columns start at 220, 410 and 600, and the last ends at 790, inside the row's width of 800.
constexpr float kStatStep = 190;
// A starting place; placeStat later moves the indicator to just after its text.
constexpr float kRiseAfterStat = 80;
constexpr float kRiseGap = 4;  // between a stat's text and its rise indicator

engine::Size winSize() { return engine::Director::getInstance()->getWinSize(); }

// Stretches the picture to the window on both axes separately, so its proportions may change. A
// picture without a size keeps its scale, which avoids a division by zero. The order of -1 puts it
// behind siblings added with the default order.
void stretchBackground(engine::Node* parent) {
    engine::Sprite* bg = fightfx::sprite("ui/jpgBackground/beijing.jpg");
    const engine::Size win = winSize(), size = bg->getContentSize();
    if (size.width > 0 && size.height > 0) {
        bg->setScaleX(win.width / size.width);
        bg->setScaleY(win.height / size.height);
    }
    bg->setPosition(win.width / 2, win.height / 2);
    parent->addChild(bg, -1);
}

GUIButton* okButton(engine::Node* parent, float y, engine::CallFuncN* callback) {
    GUIButton* ok =
        GUIButton::create("green2_normal_min.png", "green2_down_min.png", "ok_normal.png", "ok_down.png");
    ok->setPosition(winSize().width / 2, y);
    ok->SetCallback(callback);
    parent->addChild(ok, 5);
    return ok;
}

void resultBox(int result) { uictl::showResultBox("zhandoujieguo", result); }

int currentQuestId() { return CPlayerDataManager::getHinstance()->getTaskState().current_quest_id(); }
}  // namespace

// ---------------------------------------------------------------- CCountScene

CCountScene* CCountScene::create() {
    auto* scene = new CCountScene();
    scene->init();
    scene->autorelease();
    return scene;
}

// The rewards view is a singleton and may still hang under an earlier parent; a node can have one
// parent, so it is taken off before it is added here. The callback is in place before the view
// enters.
void CCountScene::onEnter() {
    CSceneBase::onEnter();
    m_closing = false;
    CItemCountView* rewards = CItemCountView::getHinstance();
    rewards->setViewClosedCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CCountScene::_onRewardsClosed)));
    if (rewards->getParent() != nullptr) rewards->removeFromParent();
    addChild(rewards);
}

// Replaces the rewards with the characters. The characters view sizes its table as it enters, so
// the summary's data has to reach it before the addChild below; the rewards view passes it on when
// the summary arrives.
void CCountScene::_onRewardsClosed(engine::Node*) {
    CItemCountView* rewards = CItemCountView::getHinstance();
    CExpCountView* characters = CExpCountView::getHinstance();
    if (rewards->getParent() != nullptr) rewards->removeFromParent();
    if (characters->getParent() != nullptr) characters->removeFromParent();
    characters->setViewClosedCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CCountScene::_onCharactersClosed)));
    addChild(characters);
}

void CCountScene::_onCharactersClosed(engine::Node*) {
    if (m_closing) return;  // a second tap on OK
    engine::Director* director = engine::Director::getInstance();
    // Pops this scene alone, and just when another lies below to go back to. If another scene is
    // running, popping would remove that one.
    if (director->getRunningScene() != this || director->getSceneCount() <= 1) {
        CGameLog("summary is the only scene: not popped");
        return;
    }
    m_closing = true;
    director->popScene();
}

// The callbacks point at this scene, so they are cleared before it goes. m_this is read directly
// because it is null when a view doesn't exist, and there is no use in asking for an instance just
// to clear it. Removing the children detaches the shared views, so they can be added to the next
// scene.
void CCountScene::onExit() {
    CPublicDataManager::getHinstance()->releaseFightScene();
    if (CItemCountView* rewards = CSingleton<CItemCountView>::m_this) rewards->setViewClosedCallback(nullptr);
    if (CExpCountView* characters = CSingleton<CExpCountView>::m_this)
        characters->setViewClosedCallback(nullptr);
    removeAllChildren();
    CSceneBase::onExit();
}

// ---------------------------------------------------------------- CCountItem

CCountItem* CCountItem::create(const std::string& titleFrame) {
    auto* item = new CCountItem();
    item->init();
    item->m_title = fightfx::sprite(titleFrame);
    // Anchored at the middle of its left edge, so the title starts at the row's origin and firstX
    // can count from its width.
    item->m_title->setAnchorPoint(engine::Vec2(0, 0.5f));
    item->addChild(item->m_title);
    // The gap is the font size in force at this moment, so callers set the font before they create
    // the row.
    item->m_gap = CTools::getFontSize();
    item->m_nextX = item->firstX();
    item->autorelease();
    return item;
}

// A title 120 wide with a gap of 35 puts the left edge of the first icon at 165.
float CCountItem::firstX() const { return m_title->getContentSize().width + m_gap + 10; }

void CCountItem::setMaxWidth(float width) {
    m_maxWidth = width;
    layoutIcons();
}

// Empties the row for a new summary and leaves the title. The pointers in m_icons are plain ones,
// so they are dropped together with the nodes.
void CCountItem::clear() {
    for (CIconContainer* icon : m_icons) icon->removeFromParent();
    m_icons.clear();
    // Box openings still playing belong to the icons just removed.
    std::vector<engine::Node*> openings;
    // Collected first, because removing a child changes the list this loop walks.
    for (engine::Node* child : getChildren())
        if (child != m_title) openings.push_back(child);
    for (engine::Node* opening : openings) opening->removeFromParent();
    m_nextX = firstX();
}

void CCountItem::layoutIcons() {
    // From the first place on, each icon one width and one font size after the one before; the icons
    // are shown at three quarters of their size, or the two rows would touch each other.
    float x = firstX();
    // Icons are placed by their centres. With a first place of 165, a gap of 35 and icons 80 wide,
    // each is drawn 60 wide: the first is centred at 195 and the second starts at 165 + 60 + 35 =
    // 260.
    for (CIconContainer* icon : m_icons) {
        icon->setScale(kRowIconScale);
        const float width = icon->getContentSize().width * kRowIconScale;
        icon->setPosition(x + width / 2, 0);
        x += width + m_gap;
    }
    m_nextX = x;
}

std::string CCountItem::getIconByType(int dropType) {
    // The 24 item drop types stand for the eight loot entries of each of the quest's three
    // chapters. Type Item11 gives k = 10, so 10 / 8 = 1 picks Chapter_ID2 and 10 % 8 = 2 picks
    // Loot_Item3. This relies on the types being consecutive; the range check keeps both indexes
    // inside their arrays. An empty string means no picture could be found.
    if (dropType < kDropTypeItem1 || dropType > kDropTypeItem24) return "";
    const int k = dropType - kDropTypeItem1;
    // The meaning of a drop type depends on the current quest, so pictures must be looked up
    // before the player's task moves on.
    const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(currentQuestId());
    if (task == nullptr) return "";
    const std::string* chapterIds[] = {&task->Chapter_ID1, &task->Chapter_ID2, &task->Chapter_ID3};
    const sChapterConfig* chapter =
        CChapterConfig::getHinstance()->getChapterInfoById(resconfig::toInt(chapterIds[k / 8]->c_str()));
    if (chapter == nullptr) return "";
    const std::string* loot[] = {&chapter->Loot_Item1, &chapter->Loot_Item2, &chapter->Loot_Item3,
                                 &chapter->Loot_Item4, &chapter->Loot_Item5, &chapter->Loot_Item6,
                                 &chapter->Loot_Item7, &chapter->Loot_Item8};
    return CPublicDataManager::getHinstance()->getItemIconById(resconfig::toInt(loot[k % 8]->c_str()));
}

// Adds one icon and lays the whole row out again. A type without a picture shows a message and
// adds nothing, so the row may hold fewer icons than there were drops. The tag is the caller's key
// for setItemImage.
bool CCountItem::addIconWithItemType(int dropType, int tag) {
    const std::string picture = getIconByType(dropType);
    if (picture.empty()) {
        engine::messageBox("kDropTypeInvalid  type:" + std::to_string(dropType), "Err");
        return false;
    }
    CIconContainer* icon = CIconContainer::create();
    icon->setIcon(picture, false);
    icon->setTag(tag);
    addChild(icon);
    m_icons.push_back(icon);
    layoutIcons();
    return true;
}

// Goes through the whole row, so icons that share a tag change together.
void CCountItem::setItemImage(int tag, const std::string& picture) {
    for (CIconContainer* icon : m_icons)
        if (icon->getTag() == tag) icon->setIcon(picture, false);
}

// Reaches the icons present now; those added later need another call. The callback runs at the
// click, not at touch-down.
void CCountItem::itemTouchCallback(engine::CallFuncN* callback) {
    for (CIconContainer* icon : m_icons) icon->setTouchCallback(callback, false);
}

// Hides the icons and puts a sprite in the place of each to play the box effect; one second after
// the effect ends, the icon appears and the sprite goes. It uses the positions and scales set by
// layoutIcons, so it is to be called once the row is complete.
void CCountItem::runBoxAni() {
    const sEffectInfo* effect = CEffectConfig::getHinstance()->getEffectById(kBoxEffect);
    for (std::size_t i = 0; i < m_icons.size(); ++i) {
        CIconContainer* icon = m_icons[i];
        icon->setVisible(false);
        engine::Sprite* spot = engine::Sprite::create();
        spot->setTag(static_cast<int>(i));
        spot->setPosition(icon->getPosition());
        // Scaled to the icon, so neighbouring openings and the rows around stay apart.
        const engine::Size frame = effect != nullptr ? fightfx::firstFrameSize(*effect) : engine::Size();
        if (frame.width > 0 && frame.height > 0) {
            // An icon 80 wide at scale 0.75 shows 60 wide, so the opening should be 66. For a
            // frame of 220 by 180 the longer side counts, and the scale is 66 / 220 = 0.3.
            const float side = icon->getContentSize().width * icon->getScale() * kBoxOpeningOverIcon;
            spot->setScale(side / std::max(frame.width, frame.height));
        }
        addChild(spot, 3);
        // The callback below holds this reference, so the icon is still there to be shown even if
        // the row has been cleared in the meantime.
        engine::RefPtr<CIconContainer> keep(icon);
        // An opening that loops for ever would never give the icon back.
        engine::ActionInterval* anim = effect != nullptr && fightfx::repeats(*effect) != 0
                                           ? fightfx::animation(effect, nullptr)
                                           : nullptr;
        spot->runAction(engine::Sequence::create(anim, engine::DelayTime::create(1.f),
                                                 engine::CallFuncN::create([keep](engine::Node* n) {
                                                     keep->setVisible(true);
                                                     if (n != nullptr) n->removeFromParent();
                                                 })));
    }
}

// ---------------------------------------------------------------- CItemCountView

CItemCountView::CItemCountView() {
    init();
    CGameMsgHandlerManager* registry = CGameMsgHandlerManager::getHinstance();
    // Registered for as long as the view lives, on stage or not; the destructor takes both
    // handlers out again.
    registry->Register<CItemCountView, kMsgG2CQuestSummaryStart, G2CQuestSummaryStart>(
        this, &CItemCountView::_onQuestSummaryResult);
    registry->Register<CItemCountView, kMsgG2CQuestSummaryEnd, G2CQuestSummaryEnd>(
        this, &CItemCountView::_onRequestEndSummaryResult);

    const engine::Size win = winSize();
    stretchBackground(this);
    for (int side = 0; side < 2; ++side) {
        // Two halves meeting at the centre, the right one mirrored.
        engine::Sprite* half = fightfx::sprite(kRewardPanel);
        half->setAnchorPoint(side == 0 ? engine::Vec2(1, 0.5f) : engine::Vec2(0, 0.5f));
        half->setFlipX(side == 1);
        half->setPosition(win.width / 2, win.height / 2);
        addChild(half);
    }
    m_title = fightfx::sprite("bencihuodejinbi.png");
    m_title->setPosition(win.width / 2, win.height - 80);
    addChild(m_title);

    // The font info is shared state read by what is created after it, so it is set here for the
    // rows and again below for the two item rows.
    CTools::setFontInfo(20, engine::Color3B(255, 255, 255), CTools::getFontName());
    // The code refers to these rows by number. 0 to 2 take the extra gold, the extra experience
    // and the number of extra items; 3 and 4 take the gold and experience, with the extra part
    // written after a plus sign.
    const struct {
        const char* icon;
        float x, y, w, h;
    } rows[] = {{"jinbi.png", 350, 525, 500, 50},
                {"zuanshi.png", 350, 475, 500, 50},
                {"baoxiang.png", 350, 425, 500, 50},
                {"huodejinbi.png", 300, 350, 150, 70},
                {"huodejingyan.png", 650, 350, 150, 70}};
    for (int i = 0; i < 5; ++i) {
        m_rows[i] = CImageItemNode::create(engine::Size(rows[i].w, rows[i].h));
        m_rows[i]->setTitleImage(rows[i].icon);
        m_rows[i]->setTextBgVisible(false);
        m_rows[i]->setPosition(rows[i].x, rows[i].y);
        addChild(m_rows[i]);
    }
    m_rows[3]->setValPosX(-20);
    CTools::setFontInfo(35, engine::Color3B(0, 255, 0), CTools::getFontName());
    m_itemsWon = CCountItem::create("huodedaoju.png");
    m_itemsWon->setPosition(220, 292);
    m_itemsWon->setMaxWidth(kPanelRight - 220);
    addChild(m_itemsWon);
    m_boxRewards = CCountItem::create("baoxiangjiangli.png");
    m_boxRewards->setPosition(220, 202);
    m_boxRewards->setMaxWidth(kPanelRight - 220);
    addChild(m_boxRewards);
    m_ok = okButton(this, 100,
                    engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemCountView::_onRequestEndSummary)));
}

CItemCountView::~CItemCountView() {
    // The registry still refers to this object and its methods, so they must be removed before it
    // goes. A null m_this means there is no registry left to tell.
    if (CGameMsgHandlerManager* registry = CGameMsgHandlerManager::m_this) registry->UnregisterOwner(this);
    uictl::replaceCallback(m_closed, nullptr);
}

void CItemCountView::setViewClosedCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_closed, callback);
}

// Starts the summary. A challenge has its gold and experience at hand, so it fills the rows and
// enables OK at once without asking the server. Otherwise OK stays disabled until the reply has
// been handled.
void CItemCountView::onEnterTransitionDidFinish() {
    engine::Node::onEnterTransitionDidFinish();
    if (m_asked) return;  // the enter notices may come twice: asked once
    m_asked = true;
    m_answered = false;
    m_ok->setEnable(false);
    CPublicDataManager* pub = CPublicDataManager::getHinstance();
    if (CFightControl::getHinstance()->isChallenge()) {
        for (int i = 0; i < 3; ++i) m_rows[i]->setString("0");
        m_rows[3]->setString(std::to_string(pub->m_challengeGold));
        m_rows[4]->setString(std::to_string(pub->m_challengeExp));
        m_answered = true;
        m_ok->setEnable(true);
        return;
    }
    const int questId = currentQuestId();
    CGameLog("CItemCountView::onEnte, questid->%d ", questId);
    C2GQuestSummaryStart msg;
    msg.set_quest_id(questId);
    CDropSystem* drops = CDropSystem::getHinstance();
    // The server is told which drops were picked up, by their random id and type.
    for (const G2CBattleAction_Drop& d : drops->getAllPlayerGetItems()) {
        C2GQuestSummaryStart_PickDrop* pick = msg.add_drop();
        pick->set_random_id(d.random_id());
        pick->set_type(d.type());
        CGameLog("CItemCountView drop id:%d type:%d", d.random_id(), static_cast<int>(d.type()));
    }
    CNetRequest::send(kMsgC2GQuestSummaryStart, msg, kMsgG2CQuestSummaryStart);
    // Cleared once copied into the message, so the next fight's report doesn't carry these drops
    // again.
    drops->clearAllItems();
    drops->clearPlayerGetItems();
}

// Lets the next entry ask again: the view is a singleton, so its flags would otherwise keep the
// values of this showing.
void CItemCountView::onExit() {
    m_asked = false;
    m_answered = false;
    engine::Node::onExit();
}

void CItemCountView::_onQuestSummaryResult(G2CQuestSummaryStart& msg) {
    CGameLog("_onQuestSummaryResult:%d", msg.result());
    if (msg.result() != 0) {
        // Copied, because the box is shown after the reply has been handled and msg may be gone by
        // then.
        const int result = msg.result();
        CNetRequest::afterReply([result] { resultBox(result); });
        return;
    }
    m_answered = true;
    m_rows[0]->setString(std::to_string(msg.gold_extra()));
    m_rows[1]->setString(std::to_string(msg.exp_extra()));
    m_rows[2]->setString(std::to_string(msg.item_extra_size()));
    m_rows[3]->setString(std::to_string(msg.gold()) + " + " + std::to_string(msg.gold_extra()));
    m_rows[4]->setString(std::to_string(msg.exp()) + " + " + std::to_string(msg.exp_extra()));
    CTools::setFontInfo(35, engine::Color3B(0, 255, 0), CTools::getFontName());
    // The same view serves one summary after another, so the icons of the last one are removed
    // first.
    m_itemsWon->clear();
    for (int i = 0; i < msg.item_size(); ++i) {
        CGameLog("dropItem:%d", static_cast<int>(msg.item(i).type()));
        m_itemsWon->addIconWithItemType(msg.item(i).type(), i);
    }
    m_extraIndexes.clear();
    m_extraTypes.clear();
    m_boxRewards->clear();
    for (const G2CQuestSummaryStart_ItemSummary& extra : msg.item_extra()) {
        // Drops of a type up to kDropTypeExp get no icon, and their index isn't reported back
        // either. They still count in row 2: of three extras with one such drop, the row reads 3
        // and two icons appear.
        if (extra.type() <= kDropTypeExp) continue;
        m_extraTypes.push_back(extra.type());
        m_boxRewards->addIconWithItemType(extra.type(), extra.index());
        m_extraIndexes.push_back(extra.index());
    }
    // Done here because the characters view reads its data when it enters, right after this view
    // closes.
    CExpCountView::getHinstance()->setRoleData(msg.char_());
    // Started after the last icon is in, since each addition lays the row out anew.
    if (msg.item_extra_size() > 0) m_boxRewards->runBoxAni();
    m_ok->setEnable(true);
}

// Needs a handled summary, or a challenge, and no closing request under way, so a quick second tap
// sends nothing. The indexes collected from the box rewards go back with the request.
void CItemCountView::_onRequestEndSummary(engine::Node*) {
    if (!m_answered || CNetRequest::isPending(kMsgG2CQuestSummaryEnd)) return;  // no double send
    const G2CGetQuest task = CPlayerDataManager::getHinstance()->getTaskState();
    CGameLog("C2G_QuestSummaryEnd, questid->%d  curState->%d nextState->%d", task.current_quest_id(),
             static_cast<int>(task.current_quest_state()), static_cast<int>(task.next_quest_state()));
    C2GQuestSummaryEnd msg;
    msg.set_quest_id(task.current_quest_id());
    for (int32_t index : m_extraIndexes) msg.add_item_extra_index(index);
    m_extraIndexes.clear();
    m_ok->setEnable(false);
    CNetRequest::send(kMsgC2GQuestSummaryEnd, msg, kMsgG2CQuestSummaryEnd);
}

// On failure outside a challenge the view stays and OK works again. On success the quest state is
// fetched anew, since closing the summary may have moved it on. In a challenge the result isn't
// looked at and the view closes.
void CItemCountView::_onRequestEndSummaryResult(G2CQuestSummaryEnd& msg) {
    m_ok->setEnable(true);
    if (!CFightControl::getHinstance()->isChallenge()) {
        if (msg.result() != 0) {
            CGameLog("_onRequestEndSummaryResult, result->%d ", msg.result());
            const int result = msg.result();
            CNetRequest::afterReply([result] { resultBox(result); });
            return;
        }
        CNetRequest::send(kMsgC2GGetQuest, kMsgG2CGetQuest);
    }
    // Closing takes this view out of the scene, so it waits until the reply has been handled. The
    // lambda holds no pointer to the view and looks it up again, because it may no longer exist by
    // then.
    CNetRequest::afterReply([] {
        if (CItemCountView* view = CSingleton<CItemCountView>::m_this)
            uictl::runCallback(view->getViewClosedCallback(), view, view);
    });
}

// ---------------------------------------------------------------- CExpNodeItem

CExpNodeItem* CExpNodeItem::create() {
    auto* item = new CExpNodeItem();
    item->initItem();
    item->autorelease();
    return item;
}

// The row's origin is the middle of its left edge: the background spans -50 to 50 in height, the
// name line lies above the centre and the stats at -30 below it.
bool CExpNodeItem::initItem() {
    init();
    engine::Node* bg = CTools::createScale9("xiaolan.png");
    bg->setContentSize(engine::Size(800, 100));
    bg->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(bg);
    m_icon = CIconContainer::create();
    m_icon->setPosition(70, 0);
    addChild(m_icon);
    CTools::setFontInfo(25, engine::Color3B(0, 0, 0), CTools::getFontName());
    m_name = GUILabelFont::create("", "", 25);
    m_name->setColor(engine::Color3B(0, 0, 0));
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(210, 28);
    addChild(m_name);
    engine::Sprite* lv = fightfx::sprite("lv.png");
    lv->setPosition(140, 29);
    addChild(lv);
    m_levelLabel = engine::LabelAtlas::create("0", "font/shuzi.png", 21, 25, '0');
    // The level label can fail to be created; the row then works without it, and setLevel checks
    // for that too.
    if (m_levelLabel != nullptr) {
        m_levelLabel->setPosition(160, 17);
        addChild(m_levelLabel);
    }
    engine::Sprite* expTitle = fightfx::sprite("EXP.png");
    expTitle->setPosition(740, 32);
    addChild(expTitle);
    // On the name's line, ending just before the "EXP" picture it reads into, clear of the bar below.
    CTools::setFontInfo(20, engine::Color3B(0, 0, 0), CTools::getFontName());
    m_exp = GUIKeyValueLabel::create(tableString("manjijingyan"), "0");
    m_exp->setAnchorPoint(engine::Vec2(1, 0));  // its parts are centred on its origin's line
    m_exp->setPosition(expTitle->getPositionX() - expTitle->getContentSize().width / 2 - 12, 28);
    addChild(m_exp);
    m_bar = GUIProgressBar::create("expBar2.png", "expBar1.png");
    m_bar->setPosition(480, 3);
    m_bar->setPercentage(0);
    addChild(m_bar);
    CTools::setFontInfo(20, engine::Color3B(0, 0, 0), CTools::getFontName());
    // Holding the addresses of the members lets one loop make the three pairs, each in its own
    // column.
    GUILabelFont** values[] = {&m_hp, &m_atk, &m_def};
    CImageItemNode** rises[] = {&m_hpRise, &m_atkRise, &m_defRise};
    for (int i = 0; i < 3; ++i) {
        *values[i] = GUILabelFont::create("0", "", 20);
        (*values[i])->setColor(engine::Color3B(0, 0, 0));
        (*values[i])->setAnchorPoint(engine::Vec2(0, 0.5f));  // on the line of its rise indicator
        (*values[i])->setPosition(kStatX + kStatStep * i, -30);
        addChild(*values[i]);
        *rises[i] = CImageItemNode::create(engine::Size(70, 50));
        (*rises[i])->setTitleImage("shangsheng.png");
        (*rises[i])->setTextBgVisible(false);
        (*rises[i])->setPosition(kStatX + kStatStep * i + kRiseAfterStat, -30);
        (*rises[i])->setVisible(false);
        addChild(*rises[i]);
    }
    return true;
}

// Puts the row into its state before the fight's gains and resets the animation flags, so a reused
// row can play again for its new character. If the character or its config entry isn't found, the
// failure is reported; name and picture aren't touched, while the numbers still come from the
// summary.
void CExpNodeItem::updateByRoleInfo(const CharSummary& summary) {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const G2CCharacter* c = data->getMyRoleByCharId(summary.char_id());
    if (c == nullptr) {
        engine::assertLog(kSource, "updateByRoleInfo", __LINE__);
        engine::assertFailed("myRoleInfo  == nullptr");
    }
    const sRoleInfo* role =
        c != nullptr ? CRoleConfig::getHinstance()->getRoleConfigById(c->template_id()) : nullptr;
    if (c != nullptr && role == nullptr) {
        engine::assertLog(kSource, "updateByRoleInfo", __LINE__);
        engine::assertFailed("roleConfig  == nullptr");
    }
    if (role != nullptr) {
        // Character ids up to 5 are the player's own hero, who goes by the profile's name instead
        // of the config's.
        const bool hero = resconfig::toInt(role->Character_ID.c_str()) <= 5;
        setName(hero ? data->getRoleProfile().name() : role->Character_Name_Name);
        setIcon(role->Character_Icon1);
    }
    setLevel(summary.level());
    setAtk(summary.atk());
    setDef(summary.def());
    // "To next level" reads as what it says from the first frame: the points still missing.
    setExp(missingExp(summary.level(), summary.exp()));
    setHp(summary.hp());
    m_summary = summary;
    m_hasSummary = true;
    m_animated = false;
    m_finished = false;
    m_levelUps = 0;
    m_level = summary.level();
}

void CExpNodeItem::setName(const std::string& name) { m_name->updateData(name); }
void CExpNodeItem::setIcon(const std::string& picture) { m_icon->setIcon(picture, false); }
void CExpNodeItem::setLevel(int level) {
    if (m_levelLabel != nullptr) m_levelLabel->setString(std::to_string(level));
}
namespace {
// A stat reads as its name and its value ("Life: 1100") with its rise indicator just after it, all
// within the stat's column: a text too long for what the indicator leaves is shrunk to fit.
void placeStat(GUILabelFont* label, CImageItemNode* rise) {
    // Measured in the indicator's own coordinates; a hidden indicator takes no room. Say its left
    // edge is at -30 and its width 60: the text may use 190 - 60 - 8 = 122, so one 150 wide is
    // scaled to 122. From 220 it ends at 342, and the indicator goes to 342 + 4 + 30 = 376,
    // covering 346 to 406, which is 4 short of the next column at 410.
    float riseLeft = 0, riseWidth = 0;
    if (rise->isVisible()) {
        const engine::Sprite* icon = rise->getIcon();
        const GUILabelFont* value = rise->getValueLabel();
        riseLeft = icon->getPositionX() - icon->getContentSize().width;
        riseWidth = value->getPositionX() + value->getContentSize().width / 2 - riseLeft;
    }
    // An earlier, longer text may have been shrunk; without this a shorter one would stay small.
    label->setScale(1.f);
    const float width = label->getContentSize().width;
    const float room = kStatStep - riseWidth - 2 * kRiseGap;
    if (width > room && width > 0) label->setScale(room / width);
    rise->setPositionX(label->getPositionX() + width * label->getScaleX() + kRiseGap - riseLeft);
}
// The place is worked out again with each value, because the text's width changes with it.
void showStat(GUILabelFont* label, CImageItemNode* rise, const char* key, int value) {
    label->updateData(tableString(key) + std::to_string(value));
    placeStat(label, rise);
}
// No change hides the indicator; a loss shows with its minus sign.
void showRise(CImageItemNode* rise, int change) {
    rise->setString(std::to_string(change));
    rise->setVisible(change != 0);
}
}  // namespace
void CExpNodeItem::setHp(int hp) { showStat(m_hp, m_hpRise, "shengming", hp); }
void CExpNodeItem::setAtk(int atk) { showStat(m_atk, m_atkRise, "gongji", atk); }
void CExpNodeItem::setDef(int def) { showStat(m_def, m_defRise, "fangyu", def); }
void CExpNodeItem::setExp(int exp) {
    m_expText = std::to_string(exp);
    m_exp->updateData(m_expText);
}
// The indicator's visibility and text decide how much room the stat has, so it is updated before
// the pair is placed.
void CExpNodeItem::setHpChange(int change) {
    showRise(m_hpRise, change);
    placeStat(m_hp, m_hpRise);
}
void CExpNodeItem::setAtkChange(int change) {
    showRise(m_atkRise, change);
    placeStat(m_atk, m_atkRise);
}
void CExpNodeItem::setDefChange(int change) {
    showRise(m_defRise, change);
    placeStat(m_def, m_defRise);
}

float CExpNodeItem::getBarPercentage() const { return m_bar->getPercentage(); }

// Experience counts from the start of the level: with 500 needed and 320 gained, 180 are missing.
// At the highest level nothing is missing, and a surplus gives 0 instead of a negative number.
int CExpNodeItem::missingExp(int level, int exp) {
    return level >= kMaxLevel ? 0 : std::max(0, need(level) - exp);
}

// A level the table lacks gives 0, which the animation takes as a level that can't be filled.
int CExpNodeItem::need(int level) {
    const sExpInfo* row = CExpConfig::getHinstance()->getExpByLevel(level);
    return row != nullptr ? std::max(0, resconfig::toInt(row->ExpNext.c_str())) : 0;
}

namespace {
float percentOf(int exp, int need) {
    // 320 of 500 gives 64. No need gives an empty bar and avoids a division by zero; the result is
    // held within 0 to 100. The 100.0 makes the division a floating-point one.
    if (need <= 0) return 0.f;
    return static_cast<float>(std::clamp(100.0 * exp / need, 0.0, 100.0));
}
}  // namespace

// Covers a row that got its data before coming on stage. m_animated prevents a second run when
// _onFillCell has already started it.
void CExpNodeItem::onEnterTransitionDidFinish() {
    engine::Node::onEnterTransitionDidFinish();
    if (m_hasSummary && !m_animated) runLevelAni();
}

// Plays the gain as a chain of fills. From level 3 at 60 percent to level 5 at 25 percent, the bar
// goes 60 to 100, 0 to 100 and 0 to 25, with a level-up after the first two. fillTo and onFilled
// call each other until the last level is reached, then finish writes the final values.
void CExpNodeItem::runLevelAni() {
    m_animated = true;
    m_levelUps = 0;
    m_level = m_summary.level();
    // The rises stay hidden until finish, so they don't give away the result while the bar is
    // moving.
    for (CImageItemNode* rise : {m_hpRise, m_atkRise, m_defRise}) showRise(rise, 0);
    const int end = std::min(m_summary.level_end(), kMaxLevel);
    // Nothing sensible to animate: a missing level, a level going down, or beyond the highest.
    if (need(m_level) <= 0 || end < m_level || m_level > kMaxLevel) {
        finish();
        return;
    }
    const float start = percentOf(m_summary.exp(), need(m_level));
    // Without a level gained, one fill to the final experience is enough.
    if (m_level >= end) {
        fillTo(start, percentOf(m_summary.exp_end(), need(m_level)), false);
    } else {
        fillTo(start, 100.f, true);
    }
}

void CExpNodeItem::fillTo(float from, float to, bool thenLevelUp) {
    // The bar doesn't run backwards: a target below the start becomes a fill of no length, which
    // still leads on to the callback.
    if (to < from) to = from;
    m_bar->setPercentage(from);
    // The time follows the distance, so the bar moves at the same speed in each fill: 60 to 100
    // takes 40 times the time of one percent.
    const float seconds = (to - from) * kSecondsPerPercent;
    // The callback keeps a plain pointer to this row; the bar that runs it is the row's own child.
    m_bar->animFromTo(seconds, from, to, engine::CallFuncN::create([this, thenLevelUp](engine::Node*) {
                          if (!thenLevelUp) {
                              finish();
                              return;
                          }
                          onFilled(this);
                      }));
}

// Takes one level-up when the bar is full, then starts the next fill from empty. The missing
// experience is shown for 0 points gained, that is, the whole need of the new level.
void CExpNodeItem::onFilled(engine::Node*) {
    engine::AudioEngine::getInstance()->playEffect("music/levelup.mp3");
    ++m_level;
    ++m_levelUps;
    setLevel(m_level);
    setExp(missingExp(m_level, 0));
    const int end = std::min(m_summary.level_end(), kMaxLevel);
    // The last level fills to the final experience, the ones before it to the top. A level without
    // a need, such as one the table has no entry for, has nothing to fill and goes straight to
    // finish.
    if (m_level >= end || need(m_level) <= 0) {
        if (need(m_level) <= 0) {
            finish();
            return;
        }
        fillTo(0.f, percentOf(m_summary.exp_end(), need(m_level)), false);
    } else {
        fillTo(0.f, 100.f, true);
    }
}

// Writes the final values from the summary, not from what the animation counted, so the row ends
// the same when the animation was skipped. The rises are end minus start: attack 100 to 112 shows
// 12.
void CExpNodeItem::finish() {
    m_finished = true;
    const CharSummary& s = m_summary;
    m_level = s.level_end();
    setLevel(s.level_end());
    setAtk(s.atk_end());
    setDef(s.def_end());
    setHp(s.hp_end());
    setAtkChange(s.atk_end() - s.atk());
    setDefChange(s.def_end() - s.def());
    setHpChange(s.hp_end() - s.hp());
    setExp(missingExp(s.level_end(), s.exp_end()));
}

// ---------------------------------------------------------------- CExpCountView

CExpCountView::CExpCountView() {
    init();
    const engine::Size win = winSize();
    stretchBackground(this);
    m_table = GUITableView::create(0, engine::Size(800, 100), engine::Size(800, 500), nullptr);
    // The table is created without a callback; this one supplies the contents of its rows.
    m_table->SetProcessForCellAtIndex(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CExpCountView::_onFillCell)));
    m_table->setPosition(win.width / 2, win.height / 2 + 20);
    // The player can't drag this list, and its height of 500 shows five rows of 100.
    m_table->setTouchEnable(false);
    addChild(m_table);
    m_ok = okButton(this, 60, engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CExpCountView::_onOk)));
}

CExpCountView::~CExpCountView() { uictl::replaceCallback(m_closed, nullptr); }

// Copies the summaries, so the message they come from may go. The table takes up the new number of
// rows at the next onEnter.
void CExpCountView::setRoleData(
    const google::protobuf::RepeatedPtrField<CExpNodeItem::CharSummary>& summaries) {
    m_roles.assign(summaries.begin(), summaries.end());
}

void CExpCountView::setViewClosedCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_closed, callback);
}

void CExpCountView::onEnter() {
    engine::Node::onEnter();
    m_table->setNumOfCells(static_cast<unsigned>(m_roles.size()), true);
}

// Fills the row the table is asking for. If there is no cell to reuse, a new one is made and
// handed to the table under this index. The CExpNodeItem is found by its tag, so a reused cell
// keeps its row and just gets another character's summary.
void CExpCountView::_onFillCell(engine::Node*) {
    const unsigned index = m_table->getCurrentIndex();
    engine::TableViewCell* cell = m_table->getCurrentCell();
    if (cell == nullptr) {
        cell = m_table->createCell();
        m_table->setCurrentCell(cell, index);
    }
    // An index beyond the summaries leaves the cell without new contents.
    if (index >= m_roles.size()) return;
    auto* item = dynamic_cast<CExpNodeItem*>(cell->getChildByTag(1));
    if (item == nullptr) {
        item = CExpNodeItem::create();
        item->setTag(1);
        // The row is centred on its origin in height, so 50 lets it cover the cell from 0 to 100.
        item->setPosition(0, 50);
        cell->addChild(item);
    }
    item->updateByRoleInfo(m_roles[index]);
    // A row already on stage had its enter notice before this summary was set, so the animation is
    // started here. One that isn't on stage yet starts it in onEnterTransitionDidFinish.
    if (item->isRunning()) item->runLevelAni();
}

// Hands over to the scene, which guards against a second tap itself.
void CExpCountView::_onOk(engine::Node*) { uictl::runCallback(m_closed, this, this); }
