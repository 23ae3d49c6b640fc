/*
 * Lists the configured achievements with their rewards and lets the player claim them singly or
 * all at once. m_entries, copied from the configuration, gives the rows; m_records, filled by
 * server messages, gives their state. Entering the view requests the records, and each message
 * that changes them calls reload(), after which _onFillCell() builds rows from both lists. A claim
 * only sends a request: the row changes when the server reports the changed record, while the
 * bonus reply just shows a result box.
 */
#include "view/achieve/AchieveView.h"

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TableView.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/TouchableSprite.h"
#include "Net/NetRequest.h"
#include "view/characters/IconContainer.h"
#include "view/characters/MaskBorder.h"
#include "view/main/HomeView.h"
#include "view/social/SocialUi.h"

using namespace net_protocol;

namespace {
const engine::Size kRowSize(735, 105);
// 405 / 105 is about 3.9, so the fourth row is cut off at the edge, and the rest is reached by
// scrolling.
const engine::Size kTableSize(730, 405);
const engine::Color3B kWhite(255, 255, 255);
constexpr int kItemTag = 1;
}  // namespace

// ---------------------------------------------------------------- CAchieveItem

CAchieveItem* CAchieveItem::create(const engine::Size& size) {
    auto* item = new CAchieveItem();
    item->initItem(size);
    item->autorelease();
    return item;
}

CAchieveItem::~CAchieveItem() {}

// m_size has to be set and the reward slots created before updatePos() places them.
bool CAchieveItem::initItem(const engine::Size& size) {
    init();
    m_size = size;
    setContentSize(size);
    m_bg = CTools::createScale9("xiaolan.png");
    m_bg->setContentSize(size);
    m_bg->setPosition(size.width / 2, size.height / 2);
    addChild(m_bg, 0);
    m_name = socialui::label("", 25, kWhite);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(30, size.height - 28);
    addChild(m_name, 1);
    m_desc = socialui::label("", 20, kWhite);
    m_desc->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_desc->setDimensions(size.width * 0.7f, 0);
    m_desc->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    m_desc->setPosition(10, 42);
    addChild(m_desc, 1);
    // Iterates by reference to the pointer, so the new containers are stored in m_rewards itself.
    for (CIconContainer*& slot : m_rewards) {
        slot = CIconContainer::create();
        if (slot->getCountLabel() != nullptr) slot->getCountLabel()->setColor(kWhite);
        addChild(slot, 1);
    }
    updatePos();
    m_stamp = CTools::createSprite("kelingqu.png");
    m_stamp->setPosition(290, 18);
    // Stays hidden until setState() finds the achievement reached.
    m_stamp->setVisible(false);
    addChild(m_stamp, 2);
    // A fully transparent sprite over the whole row takes the touches. Its anchor at the corner
    // makes it cover the row exactly, and layer 3 puts it above the other children.
    m_touch = TouchableSprite::create();
    m_touch->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    m_touch->setContentSize(size);
    m_touch->setAnchorPoint(engine::Vec2(0, 0));
    m_touch->setOpacity(0);
    addChild(m_touch, 3);
    return true;
}

// Slots run from right to left: with a width of 735 their x positions are 685, 595 and 505.
void CAchieveItem::updatePos() {
    for (int k = 0; k < kRewards; ++k)
        m_rewards[k]->setPosition(m_size.width - 50 - 90 * k, m_size.height / 2);
}

void CAchieveItem::setName(const std::string& name) { m_name->updateData(name); }
void CAchieveItem::setDesc(const std::string& desc) { m_desc->updateData(desc); }

void CAchieveItem::setIconAndCount(int index, const std::string& icon, int count) {
    CIconContainer* slot = getReward(index);
    // An index without a slot is ignored.
    if (slot == nullptr) return;
    slot->setIcon(icon, false);
    slot->setCount(count);
    slot->setCountVisible(true);
    // A reward with a count of zero or less hides its whole slot, so achievements with fewer
    // rewards show no empty icons.
    slot->setVisible(count > 0);
}

// An open row has no stamp and a faded background (opacity 100). Claimable and claimed rows are
// opaque and differ in the stamp's picture.
void CAchieveItem::setState(int state) {
    m_state = state;
    m_stamp->setVisible(state != kOpen);
    if (state == kClaimable) {
        m_stamp->setDisplayFrame(CTools::getSpriteFrame("kelingqu.png"));
    } else if (state == kClaimed) {
        m_stamp->setDisplayFrame(CTools::getSpriteFrame("yilingqu.png"));
    }
    m_bg->setOpacity(state == kOpen ? 100 : 255);
}

void CAchieveItem::setTouchCallback(engine::CallFuncN* callback) { m_touch->setTouchEndCallback(callback); }

// ---------------------------------------------------------------- CAchieveView

CAchieveView::CAchieveView() : CHubView(kAchieveView) {
    // The handlers are registered here, before onSetUp() creates the table, which is why reload()
    // checks m_table for null.
    handle<kMsgG2CGetAchievement>(this, &CAchieveView::_onAchievements);
    handle<kMsgG2CAchievementReached>(this, &CAchieveView::_onAchievementReached);
    handle<kMsgG2CAchievementChanged>(this, &CAchieveView::_onAchievementChanged);
    handle<kMsgG2CGetAchievementBonus>(this, &CAchieveView::_onBonusResult);
    // Null configuration entries are skipped, so a row index refers to m_entries and not to the
    // configuration list.
    for (const sAchieveInfo* info : CAchieveConfig::getHinstance()->getList())
        if (info != nullptr) m_entries.push_back(*info);
}

CAchieveView::~CAchieveView() {}

void CAchieveView::onSetUp() {
    socialui::addBackground(this);
    m_border = CMaskBorder::create(engine::Size(785, 450));
    m_border->setPosition(400, 220);
    addChild(m_border);
    m_table = GUITableView::create(static_cast<unsigned>(m_entries.size()), kRowSize, kTableSize, nullptr);
    // The table calls _onFillCell() for a row, which then asks the table for the current cell and
    // index.
    m_table->SetProcessForCellAtIndex(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CAchieveView::_onFillCell)));
    m_table->setPosition(0, 2);
    m_border->setContentNode(m_table);
    m_claimAll = GUIButton::create("green2_normal_min.png", "green2_down_min.png", "yijianlingqu.png",
                                   "yijinglingqu2.png");
    m_claimAll->setPosition(680, 480);
    m_claimAll->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CAchieveView::_onClaimAll)));
    addChild(m_claimAll, 2);
}

void CAchieveView::onEnterView() {
    // Sent on each entry, so the reply replaces whatever records were gathered before.
    CNetRequest::send(kMsgC2GGetAchievement, kMsgG2CGetAchievement);
    // Entering the view clears the box that _onAchievementReached() may have turned on.
    CHomeView::getHinstance()->setBoxVisible(false);
}

// A record exists only for a reached achievement, so finding the id is enough, whether or not the
// reward was taken.
bool CAchieveView::isFinished(int id) const {
    for (const Achievement& a : m_records)
        if (a.achievement_id() == id) return true;
    return false;
}

// Stricter than isFinished(): the record must also be marked received. An id without a record
// gives false in both.
bool CAchieveView::isGet(int id) const {
    for (const Achievement& a : m_records)
        if (a.achievement_id() == id && a.received()) return true;
    return false;
}

void CAchieveView::reload() {
    // No method here changes m_entries after the constructor, so the count stays the same; the
    // call makes the table show the new m_records.
    if (m_table != nullptr) m_table->setNumOfCells(static_cast<unsigned>(m_entries.size()), true);
}

void CAchieveView::_onFillCell(engine::Node*) {
    engine::TableViewCell* cell = m_table->getCurrentCell();
    // A null current cell means there is none to reuse, so a new one is made and registered under
    // the current index.
    if (cell == nullptr) {
        cell = m_table->createCell();
        m_table->setCurrentCell(cell, m_table->getCurrentIndex());
    }
    // A reused cell still holds the row of another index. Emptying it before the range check also
    // leaves a cell beyond the list blank.
    cell->removeAllChildren();
    const unsigned index = m_table->getCurrentIndex();
    if (index >= m_entries.size()) return;
    const sAchieveInfo& e = m_entries[index];
    CAchieveItem* item = CAchieveItem::create(kRowSize);
    item->setTag(kItemTag);
    item->m_achieveId = e.id;
    item->setName(e.name);
    item->setDesc(e.desc);
    item->setIconAndCount(0, e.Award1_icon, e.Award1_Num);
    item->setIconAndCount(1, e.Award2_icon, e.Award2_Num);
    item->setIconAndCount(2, e.Award3_icon, e.Award3_Num);
    // For id 7: no record gives open, a record not yet received gives claimable, a received one
    // gives claimed. isGet() alone could not tell the first two apart.
    item->setState(!isFinished(e.id) ? CAchieveItem::kOpen
                   : isGet(e.id)     ? CAchieveItem::kClaimed
                                     : CAchieveItem::kClaimable);
    item->setTouchCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CAchieveView::_onItemTouched)));
    cell->addChild(item);
}

void CAchieveView::_onItemTouched(engine::Node* node) {
    // The row's touch area reports itself (a retained callback target would hold the row for ever).
    auto* item = dynamic_cast<CAchieveItem*>(node);
    // The node may be the touch sprite, whose parent is the row; a node that is neither is
    // ignored.
    if (item == nullptr && node != nullptr) item = dynamic_cast<CAchieveItem*>(node->getParent());
    if (item == nullptr) return;
    const int id = item->m_achieveId;
    // Decided from m_records and not from the row's stored state, so an open or already claimed
    // achievement sends nothing.
    if (!isFinished(id) || isGet(id)) return;
    CGameLog("%d", id);
    C2GGetAchievementBonus msg;
    msg.add_achievement_id(id);
    CNetRequest::send(kMsgC2GGetAchievementBonus, msg, kMsgG2CGetAchievementBonus);
}

void CAchieveView::_onClaimAll(engine::Node*) {
    C2GGetAchievementBonus msg;
    // Collects the reached but unclaimed ids into one request: with records 3 (received), 5 and 9
    // it asks for 5 and 9. If none is left, a box is shown and nothing is sent.
    for (const Achievement& a : m_records)
        if (!a.received()) msg.add_achievement_id(a.achievement_id());
    if (msg.achievement_id_size() == 0) {
        uictl::showResultBox("wujiangli");
        return;
    }
    CNetRequest::send(kMsgC2GGetAchievementBonus, msg, kMsgG2CGetAchievementBonus);
}

void CAchieveView::_onAchievements(G2CGetAchievement& msg) {
    // Replaces the whole list, so records missing from the reply are dropped.
    m_records.assign(msg.achievement().begin(), msg.achievement().end());
    reload();
}

void CAchieveView::_onAchievementReached(Achievement& msg) {
    m_records.push_back(msg);
    reload();
    // Without a parent the view is not on display, so the home view's box signals the new
    // achievement instead.
    if (getParent() == nullptr) CHomeView::getHinstance()->setBoxVisible(true);
}

void CAchieveView::_onAchievementChanged(Achievement& msg) {
    // Overwrites the matching record in place; an id that is not in the list adds nothing.
    for (Achievement& a : m_records)
        if (a.achievement_id() == msg.achievement_id()) a = msg;
    reload();
}

void CAchieveView::_onBonusResult(G2CGetAchievementBonus& msg) {
    // Copied out as a plain number, so the deferred lambda does not depend on `msg` still
    // existing.
    const int result = msg.result();
    CNetRequest::afterReply([result] {
        if (result == 0) {
            uictl::showResultBox("lingquchenggong");
        } else {
            // A non-zero result is passed on to the box along with its text key.
            uictl::showResultBox("chengjiujieguo", result);
        }
    });
}
