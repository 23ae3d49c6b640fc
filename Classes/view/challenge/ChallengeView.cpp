/*
 * Shows nearby players as heads on a radar and leads from a touched head to a challenge, a friend
 * request or a mail. Entering the view asks for the ranking and for a position; the position, or
 * the time-out of the waiting indicator, then triggers the request for the nearby list. The reply
 * is kept in m_near, and both the head's tag and the panel's tag are indexes into it, so list,
 * heads and panel have to change together. A successful challenge answer is parsed into the fight
 * control before the battle scene replaces this one. Work that must wait for the indicator goes
 * through CNetRequest::afterReply.
 */
#include "view/challenge/ChallengeView.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "TextFormat.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "platform/LocationServer.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/UIPictures.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/challenge/Rank.h"
#include "view/fight/CountView.h"
#include "view/fight/FightPrepare.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/FightActionManager.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/game/FightScene.h"
#include "view/main/ActionPurchase.h"
#include "view/social/EmailBox.h"
#include "view/social/SocialUi.h"

using namespace net_protocol;

namespace {
const engine::Color3B kWhite(255, 255, 255);

// The source is a static inside the function, so it is built on first use, and it is returned by
// reference so that setRandomSource can replace it for every later draw.
std::function<long()>& randomSource() {
    static std::function<long()> source = [] { return lrand48(); };
    return source;
}

engine::Size winSize() { return engine::Director::getInstance()->getWinSize(); }
}  // namespace

// ---------------------------------------------------------------- nearbyPlayerIcon

nearbyPlayerIcon* nearbyPlayerIcon::create(const std::string& frameName) {
    auto* icon = new nearbyPlayerIcon();
    engine::SpriteFrame* frame = CTools::getSpriteFrame(frameName, uictl::kFallbackPicture);
    // The null test comes first, so a missing frame is not handed to the sprite. In both failing
    // cases a plain init still gives the caller a usable node that can be tagged and placed.
    if (frame == nullptr || !icon->initWithSpriteFrame(frame)) icon->init();
    icon->autorelease();
    return icon;
}

// ---------------------------------------------------------------- CRadar

CRadar* CRadar::create(int radius, int rings) {
    auto* radar = new CRadar();
    radar->initRadar(radius, rings);
    radar->autorelease();
    return radar;
}

// Replacing the retained callback with null gives up the radar's hold on it.
CRadar::~CRadar() { uictl::replaceCallback(m_touchCallback, nullptr); }

void CRadar::setRandomSource(std::function<long()> source) {
    // Calling an empty std::function throws, so passing one restores lrand48 instead of storing
    // it.
    randomSource() = source ? std::move(source) : std::function<long()>([] { return lrand48(); });
}

bool CRadar::initRadar(int radius, int rings) {
    init();
    m_radius = radius;
    // At least one ring is kept because the ring spacing below divides by this number.
    m_rings = rings > 0 ? rings : 1;
    m_background = TouchableSprite::create();
    m_background->setContentSize(engine::Size(3.f * radius, 3.f * radius));
    m_background->setTextureRect(engine::Rect(0, 0, 3.f * radius, 3.f * radius));
    m_background->setOpacity(0);
    // A sprite hands its opacity down: the heads on this invisible area would be invisible too.
    m_background->setCascadeOpacityEnabled(false);
    // The heads lie above the drawing, in the background's own coordinates.
    addChild(m_background, 2);

    // Drawn once: the shapes stay in the node and are drawn every frame.
    m_drawing = engine::DrawNode::create();
    const engine::Color4F colour(engine::Color4B(48, 168, 218, 255));
    const float r = static_cast<float>(radius);
    // A dark screen under the rings, so the heads stand out from the background picture.
    m_drawing->drawSolidCircle(engine::Vec2(0, 0), r, 120, engine::Color4F(0.05f, 0.12f, 0.18f, 0.55f));
    m_drawing->setLineWidth(2);
    m_drawing->drawLine(engine::Vec2(-r, 0), engine::Vec2(r, 0), colour);
    m_drawing->drawLine(engine::Vec2(0, r), engine::Vec2(0, -r), colour);
    // With radius 240 and 3 rings the circles have radii 80, 160 and 240 and widths 4, 6 and 4.
    // The division is in integers: radius 250 would give 83, 166 and 249. Heads are placed by
    // kMinDistance and not by this spacing, so they sit on the drawn circles only while radius /
    // rings equals 80.
    for (int k = 1; k <= m_rings; ++k) {
        m_drawing->setLineWidth(k % 2 == 1 ? 4.f : 6.f);
        m_drawing->drawCircle(engine::Vec2(0, 0), static_cast<float>(k * (radius / m_rings)), 1, 1000, false,
                              1, 1, colour);
    }
    addChild(m_drawing, 1);
    return true;
}

void CRadar::setBackgroundCallback(engine::CallFuncN* callback) {
    m_background->setTouchEndCallback(callback);
}

void CRadar::setTouchCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_touchCallback, callback);
}

// Draws random angles on the ring until a point is far enough from the heads already placed. The
// result is in the background's coordinates, measured from its centre: (360, 360) for radius 240.
// The number of tries stays in m_lastTries.
engine::Vec2 CRadar::_getPosByDistance(int ring) {
    const engine::Size size = m_background->getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    engine::Vec2 point;
    for (m_lastTries = 1;; ++m_lastTries) {
        const long random = randomSource()();
        // The double remainder brings any long into 0 to 359, negative ones included: -90 gives
        // -90, then 270, then 270, and 725 gives 5, then 365, then 5.
        const float angle = static_cast<float>((random % 360 + 360) % 360) * 3.14f / 180.f;
        const float d = kMinDistance * static_cast<float>(ring);
        point = engine::Vec2(centre.x + d * std::cos(angle), centre.y + d * std::sin(angle));
        bool free = true;
        for (engine::Node* icon : m_icons) {
            const engine::Vec2 p = icon->getPosition();
            const float dx = p.x - point.x, dy = p.y - point.y;
            // Squares are compared to avoid a root: offsets of 60 and 50 give 6100, below 6400, so
            // the point is rejected, while a distance of exactly 80 is accepted. On ring 1 the
            // heads are 80 from the centre, so neighbours need 60 degrees between them and at most
            // six fit.
            if (dx * dx + dy * dy < kMinDistance * kMinDistance || point.x < 60 || point.x > 800 ||
                point.y < 100 || point.y > 700) {
                free = false;
                break;
            }
        }
        if (free) return point;
        // A full ring would keep this loop running for ever. After the 64th try the last point is
        // returned even though it overlaps a head or lies outside the limits, so a long list still
        // gets all its heads.
        if (m_lastTries >= kMaxPlacementTries) {
            CGameLog("radar: no free place on ring %d after %d tries", ring, m_lastTries);
            return point;
        }
    }
}

// The place is chosen before the icon joins m_icons, so the icon is not compared with itself. A
// node that is not a TouchableSprite is placed as well, but without a touch callback.
void CRadar::addPlayerInfo(engine::Node* icon, int ring) {
    if (icon == nullptr) return;
    icon->setPosition(_getPosByDistance(ring));
    if (auto* touchable = dynamic_cast<TouchableSprite*>(icon))
        touchable->setTouchEndCallback(m_touchCallback);
    m_background->addChild(icon);
    // The list holds plain pointers; being a child of the background is what keeps the icon alive
    // here. Remove icons through clearPlayerInfoList so that both go together.
    m_icons.push_back(icon);
}

void CRadar::clearPlayerInfoList() {
    for (engine::Node* icon : m_icons) icon->removeFromParentAndCleanup(true);
    // The removed heads may already be destroyed, and the next placement reads the position of
    // every entry, so the list has to be emptied in the same step.
    m_icons.clear();
}

// ---------------------------------------------------------------- CLocationPlayerInfo

CLocationPlayerInfo* CLocationPlayerInfo::create() {
    auto* panel = new CLocationPlayerInfo();
    panel->initPanel();
    panel->autorelease();
    return panel;
}

bool CLocationPlayerInfo::initPanel() {
    init();
    engine::Scale9Sprite* box = CTools::createScale9("dakuangkuangbeijing.png");
    box->setContentSize(engine::Size(290, 340));
    addChild(box, 0);
    m_head = TouchableSprite::create("head/00000_5_80x80.png");
    m_head->setPosition(-127, 150);
    addChild(m_head, 2);
    engine::Sprite* ring = CTools::createSprite("xiaoyuanquan.png");
    ring->setPosition(m_head->getContentSize().width / 2, m_head->getContentSize().height / 2);
    m_head->addChild(ring);

    engine::Sprite* figure = CTools::createSprite("rendezhi.png");
    figure->setPosition(145, 210);
    box->addChild(figure, 0);
    m_level = socialui::keyValue("LV:", "", 22, kWhite);
    m_level->setPosition(75, 300);
    box->addChild(m_level, 1);
    m_name = socialui::label("", 25, kWhite);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(75, 255);
    box->addChild(m_name, 1);
    // Each row holds the address of the member it fills, so the loop both creates the label and
    // stores it for show. The values stay empty until then.
    struct {
        GUIKeyValueLabel** label;
        const char* key;
        float y;
    } rows[] = {{&m_distance, "juliqujian", 220},
                {&m_bonus, "zhandoujiacheng", 190},
                {&m_points, "dangqianzhanli", 160}};
    for (auto& r : rows) {
        *r.label = socialui::keyValue(r.key, "", 20, kWhite);
        (*r.label)->setPosition(50, r.y);
        box->addChild(*r.label, 1);
    }
    // Same scheme as the rows above: the loop writes each button into its member. The setters for
    // the click callbacks use these members, so they may be called only after initPanel.
    struct {
        GUIButton** button;
        const char* caption;
        float x;
    } buttons[] = {{&m_pk, "pk.png", 64}, {&m_friend, "haoyou.png", 144}, {&m_mail, "youjian.png", 224}};
    for (auto& b : buttons) {
        *b.button = GUIButton::create("huixiaofang.png", "liangxiaofang.png", b.caption, b.caption);
        (*b.button)->setPosition(b.x, 65);
        (*b.button)->setTouchPriority(kButtonPriority);
        box->addChild(*b.button, 1);
    }
    return true;
}

void CLocationPlayerInfo::setOnPkClick(engine::CallFuncN* callback) { m_pk->SetCallback(callback); }
void CLocationPlayerInfo::setAddFriendClick(engine::CallFuncN* callback) { m_friend->SetCallback(callback); }
void CLocationPlayerInfo::setSendEmilClick(engine::CallFuncN* callback) { m_mail->SetCallback(callback); }

// The limits are inclusive and tested from the nearest outwards: 100 gives 25, 101 and 500 give
// 10, 501 and 1000 give 5, and 1001 gives 0. The order of the tests matters, since 80 would
// satisfy all three.
int CLocationPlayerInfo::bonusFor(int metres) {
    if (metres <= 100) return 25;
    if (metres <= 500) return 10;
    if (metres <= 1000) return 5;
    return 0;
}

void CLocationPlayerInfo::show(const G2CGetNearRoleList_RoleData& role) {
    m_name->updateData(role.name());
    m_level->updateData(role.level());
    m_head->setNormalSprite(socialui::headPicture(role.type()));
    m_points->updateData(role.point());
    char text[64];
    // The distance is an optional field. With 80 metres the panel shows 80 and 25%; without the
    // field it shows the fixed 1000 text and 0%, because there is no number to pass to bonusFor.
    if (role.has_distance()) {
        std::snprintf(text, sizeof text, "%d", role.distance());
        m_distance->updateData(text + tableString("miyinei"));
        std::snprintf(text, sizeof text, "%d%%", bonusFor(role.distance()));
        m_bonus->updateData(text);
    } else {
        m_distance->updateData("1000" + tableString("miyiwai"));
        m_bonus->updateData("0%");
    }
    setVisible(true);
}

// ---------------------------------------------------------------- CChallengeView

CChallengeView::CChallengeView() : CHubView(kChallengeView) {
    setKeypadEnabled(true);
    // The handlers are registered in the constructor, while the widgets are made in onSetUp. A
    // message can therefore find the widgets still null, which is why _onNearRoleList and
    // setMyRankAndPower test for it.
    handle<kMsgG2CGetNearRoleList>(this, &CChallengeView::_onNearRoleList);
    handle<kMsgG2CApplyBuddy>(this, &CChallengeView::_onApplyBuddy);
    handle<kMsgG2CPVP>(this, &CChallengeView::_onPvp);
    // Looked up when it runs: the view may be gone by the time a position arrives.
    CLocationServer::getHinstance()->setLocationSuccessCallback(engine::CallFunc::create([] {
        if (CChallengeView* view = CChallengeView::m_this) view->onLocationChanged();
    }));
    // Its first answer carries the player's own place.
    CRank::getHinstance();
}

CChallengeView::~CChallengeView() {}

void CChallengeView::onSetUp() {
    socialui::addBackground(this);
    const engine::Size win = winSize();
    // Three rings match the i % 3 + 1 used when heads are placed, and 240 / 3 matches the 80
    // between placement rings. Change these values together.
    m_radar = CRadar::create(240, 3);
    m_radar->setPosition(win.width / 2, win.height / 2);
    m_radar->setBackgroundCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onBackgroundTouched)));
    m_radar->setTouchCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onPlayerClick)));
    addChild(m_radar, 1);

    CTools::setFontInfo(20, kWhite, CTools::getFontName());
    m_rankItem = CImageItemNode::create(engine::Size(80, 30));
    m_rankItem->setTitleImage("dangqianpaiming.png");
    m_rankItem->setTextBgVisible(false);
    m_rankItem->setPosition(100, 500);
    addChild(m_rankItem, 2);
    m_powerItem = CImageItemNode::create(engine::Size(80, 30));
    m_powerItem->setTitleImage("dangqianzhanli.png");
    m_powerItem->setTextBgVisible(false);
    m_powerItem->setPosition(100, 470);
    addChild(m_powerItem, 2);
    // Rank and power may have been stored before the two items existed; this writes the stored
    // values into them.
    setMyRankAndPower(m_rank, m_power);

    m_rankButton =
        GUIButton::create("green_normal.png", "green_down.png", "chakanpaihang1.png", "chakanpaihang2.png");
    m_rankButton->setPosition(120, 50);
    m_rankButton->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onShowRank)));
    addChild(m_rankButton, 2);
    m_refreshButton =
        GUIButton::create("red_normal.png", "red_down.png", "shuaxinleida1.png", "shuaxinleida2.png");
    m_refreshButton->setPosition(win.width - 250, 50);
    m_refreshButton->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onRefreshPlayer)));
    addChild(m_refreshButton, 2);

    m_panel = CLocationPlayerInfo::create();
    // The panel has no player to describe until a head is touched, and show makes it visible
    // again.
    m_panel->setVisible(false);
    m_panel->setOnPkClick(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onPkWithPlayer)));
    m_panel->setAddFriendClick(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onAddFriend)));
    m_panel->setSendEmilClick(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CChallengeView::onSendEmail)));
    addChild(m_panel, 5);
}

void CChallengeView::onEnterView() {
    C2GGetRankingList ranking;
    ranking.set_top(false);
    CNetRequest::send(kMsgC2GGetRankingList, ranking, kMsgG2CGetRankingList);
    m_radar->clearPlayerInfoList();
    m_panel->setVisible(false);
    // The nearby list follows the position: the indicator stays until it has come (or the time is up).
    m_waitingLocation = true;
    // Registers the awaited reply without sending anything; the request itself goes out later,
    // from onLocationChanged or through askNearList.
    CNetRequest::expect(kMsgG2CGetNearRoleList);
    // Asked only after m_waitingLocation has been raised, because onLocationChanged drops a
    // position while the flag is down, and one that came back at once would be lost.
    CLocationServer::getHinstance()->requestLocation();
    CWaiting* waiting = CWaiting::getHinstance();
    engine::CallFunc* timeout = engine::CallFunc::create([] {
        if (CChallengeView* view = CChallengeView::m_this) view->onLocationTimeout();
    });
    waiting->setTimeoutCallback(timeout);
    // Only while the view is shown: another screen's expiry must not ask for the nearby list.
    whileEntered([timeout] {
        // Another screen may have installed its own callback in the meantime. Comparing the
        // pointers removes ours and leaves a foreign one in place.
        if (CWaiting* w = CWaiting::m_this)
            if (w->getTimeoutCallback() == timeout) w->setTimeoutCallback(nullptr);
    });
}

// With the flag down, a position or time-out that comes after leaving sends nothing.
void CChallengeView::onLeaveView() { m_waitingLocation = false; }

void CChallengeView::setMyRankAndPower(int rank, int power) {
    m_rank = rank;
    m_power = power;
    // The values are kept even when there is nothing to show them in yet; onSetUp passes them
    // through here again once both items exist.
    if (m_rankItem == nullptr) return;
    m_rankItem->setString(std::to_string(rank));
    m_powerItem->setString(std::to_string(power));
}

void CChallengeView::onShowRank(engine::Node*) {
    CGameLog("onShowRank");
    CRank::getHinstance()->show();
}

// Names the reply to wait for, unlike the bare send in onLocationChanged, whose reply was already
// announced by onEnterView.
void CChallengeView::askNearList() { CNetRequest::send(kMsgC2GGetNearRoleList, kMsgG2CGetNearRoleList); }

void CChallengeView::onRefreshPlayer(engine::Node*) { askNearList(); }

void CChallengeView::onLocationChanged() {
    if (!isEntered() || !m_waitingLocation) return;  // a late position: the list was asked for already
    // Lowered before sending, so one entry into the view sends at most one position, and the
    // time-out no longer asks a second time.
    m_waitingLocation = false;
    CLocationServer* location = CLocationServer::getHinstance();
    Location msg;
    msg.set_longitude(location->getLongitude());
    msg.set_latitude(location->getLatitude());
    // The position goes out ahead of the list request, since the list depends on where the player
    // is.
    NetServer::Send(kMsgC2GLocation, msg);
    // Awaited since entering.
    NetServer::Send(kMsgC2GGetNearRoleList);
}

// No position came in time, so the list is requested without sending one. The flag goes down
// first, and a position that arrives afterwards is ignored.
void CChallengeView::onLocationTimeout() {
    if (!isEntered() || !m_waitingLocation) return;
    m_waitingLocation = false;
    // The indicator hides right after its time-out callback: ask once that has happened.
    CNetRequest::afterReply([] {
        if (CChallengeView* view = CChallengeView::m_this)
            if (view->isEntered()) view->askNearList();
    });
}

void CChallengeView::_onNearRoleList(G2CGetNearRoleList& msg) {
    // Copied because the panel and the buttons read the entries long after this handler has
    // returned.
    m_near = msg;
    // A list that came by way of the refresh button also ends the wait; a position arriving later
    // is then not sent.
    m_waitingLocation = false;
    if (m_radar == nullptr) return;
    m_radar->clearPlayerInfoList();
    for (int i = 0; i < m_near.data_size(); ++i) {
        nearbyPlayerIcon* icon = nearbyPlayerIcon::create(socialui::headPicture(m_near.data(i).type()));
        icon->setTag(i);
        // The index spreads the heads over the rings in turn: entries 0, 1, 2 and 3 go to rings 1,
        // 2, 3 and 1.
        m_radar->addPlayerInfo(icon, i % 3 + 1);
    }
    // The panel's tag was an index into the previous list and could now name a different player,
    // so the panel is closed.
    m_panel->setVisible(false);
}

const G2CGetNearRoleList_RoleData* CChallengeView::panelEntry() const {
    if (m_panel == nullptr) return nullptr;
    const int tag = m_panel->getTag();
    // The list may have been replaced by a shorter one since the panel was opened.
    if (tag < 0 || tag >= m_near.data_size()) return nullptr;
    // Points into m_near, so it is valid only until the next list arrives. The callers use it at
    // once and do not keep it.
    return &m_near.data(tag);
}

void CChallengeView::onPlayerClick(engine::Node* icon) {
    if (icon == nullptr) return;
    const int tag = icon->getTag();
    CGameLog("%d", tag);
    if (tag < 0 || tag >= m_near.data_size()) return;
    m_panel->setTag(tag);
    // Tells onBackgroundTouched that a head was touched, so that the panel opened here stays open.
    m_iconTouched = true;
    const engine::Size win = winSize();
    m_panel->setPosition(win.width / 2, win.height / 2);
    m_panel->show(m_near.data(tag));
}

// The flag spares the panel once. A head touch followed by a background call leaves it open and
// clears the flag; the next background call finds the flag down and hides it.
void CChallengeView::onBackgroundTouched(engine::Node*) {
    if (!m_iconTouched) m_panel->setVisible(false);
    m_iconTouched = false;
}

void CChallengeView::onPkWithPlayer(engine::Node*) {
    // Hiding leaves the tag alone, so panelEntry still finds the chosen player afterwards.
    m_panel->setVisible(false);
    const G2CGetNearRoleList_RoleData* entry = panelEntry();
    if (entry == nullptr) return;
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const std::vector<int> team = data->getTeamInfo();
    // The checks run in order and the first that fails ends the attempt with its own message:
    // entry 0 must not exceed 5 and entry 4 must be above zero.
    if (team[0] > 5) {
        uictl::showResultBox("leaderposerror");
        return;
    }
    if (team[4] <= 0) {
        uictl::showResultBox("teamcounterror");
        return;
    }
    // The bonus counts towards the total: 3 points and a bonus of 2 make 5 and open the purchase,
    // while 4 and 2 make 6 and go on.
    if (data->getActionPoint() + data->getActionPointBuff() <= kMinActionPoints) {
        CActionPurchase::getHinstance()->show(nullptr);
        return;
    }
    CFightPrepare::openChallenge(entry->role_id(), data->getRoleProfile().name(), entry->name());
}

void CChallengeView::onAddFriend(engine::Node*) {
    const G2CGetNearRoleList_RoleData* entry = panelEntry();
    if (entry == nullptr) return;
    C2GApplyBuddy msg;
    msg.set_buddy_role_id(entry->role_id());
    CNetRequest::send(kMsgC2GApplyBuddy, msg, kMsgG2CApplyBuddy);
}

void CChallengeView::onSendEmail(engine::Node*) {
    const G2CGetNearRoleList_RoleData* entry = panelEntry();
    if (entry == nullptr) return;
    CEmailBox::getHinstance()->openToWrite(entry->role_id(), entry->name());
}

void CChallengeView::_onApplyBuddy(G2CApplyBuddy& msg) {
    // Only the number is captured, because the lambda may run after msg is gone.
    const int result = msg.result();
    CNetRequest::afterReply([result] { uictl::showResultBox("jiahaoyou", result); });
}

// Any result other than 0 is a refusal: the preparation view, if it still exists, is told and the
// reason shown. On success the battle data is loaded first and the scene is changed last, so a
// failure on the way leaves the current scene in place.
void CChallengeView::_onPvp(G2CPVP& msg) {
    if (msg.result() != 0) {
        const int result = msg.result();
        CNetRequest::afterReply([result] {
            if (CFightPrepare* prepare = CFightPrepare::m_this) prepare->onChallengeRefused();
            uictl::showResultBox("duizhanjieguo", result);
        });
        return;
    }
    CFightScene* scene = CPublicDataManager::getHinstance()->getFightScene();
    if (scene == nullptr) return;
    scene->setIsMonsterAsEnemy(false);
    CPublicDataManager* pub = CPublicDataManager::getHinstance();
    pub->m_challengeGold = msg.gold();
    pub->m_challengeExp = msg.exp();
    CFightControl* control = CFightControl::getHinstance();
    control->setReadyCllback(
        engine::CallFuncN::create(scene, ENGINE_CALLFUNC_N(CFightScene::onFightDataCompleted)));
    control->setEndFightCall(nullptr);
    // Both parts have to be parsed before the action count and the names in the fight request are
    // read below.
    control->parseRoleData(msg.char_());
    control->parseFightData(msg.battle());
    const int size = CFightActionManager::getHinstance()->getActionSize();
    // A battle without actions has nothing to play. It is handled as a refusal, but with a log
    // entry and no result box, and before the map is set or the scene replaced.
    if (size == 0) {
        CGameLog("fight error,actionSize:%d,", size);
        CNetRequest::afterReply([] {
            if (CFightPrepare* prepare = CFightPrepare::m_this) prepare->onChallengeRefused();
        });
        return;
    }
    // A missing task is only logged; the battle still opens, with no new map image set here.
    if (const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(kChallengeTask)) {
        scene->setMapImage(task->loopImagId, 3, task->Battle_Scenes_ID);
    } else {
        CGameLog("task config err: taskid %d not find ", kChallengeTask);
    }
    if (CChallengeUi* bar = scene->getChallengeUI()) {
        const SFightRequest& request = control->getFightRequest();
        bar->setPlayerName(request.ownName, request.opponentName);
    }
    CExpCountView::getHinstance()->setRoleData(msg.char_summary());
    // The scene is looked up again when the lambda runs instead of being captured, since it may no
    // longer be there by then. It is made the running scene before being told that its data is
    // complete.
    CNetRequest::afterReply([] {
        CFightScene* fight = CPublicDataManager::getHinstance()->getFightScene();
        if (fight == nullptr) return;
        engine::Director::getInstance()->replaceScene(fight);
        fight->onFightDataCompleted();
    });
}
