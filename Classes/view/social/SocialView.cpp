/*
 * Shows friends, friendship requests and mails in three tabs, drawn from two lists that server
 * messages fill. Handlers registered in the constructor replace or edit m_buddies and m_mails,
 * then refresh the counters and the table on show. That table calls a fill method for a row, which
 * builds a row widget from the entry at the current index. A pressed row button leads to a click
 * handler, which finds the entry again by the id kept in the row and sends a request or opens the
 * mail dialog. The lists change on the server's messages, not on the press.
 */
#include "view/social/SocialView.h"

#include <algorithm>
#include <cstdio>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "TextFormat.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TableView.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/UIMenuBar.h"
#include "Net/NetRequest.h"
#include "view/characters/IconContainer.h"
#include "view/characters/MaskBorder.h"
#include "view/main/HomeView.h"
#include "view/social/EmailBox.h"
#include "view/social/SocialUi.h"

using namespace net_protocol;

namespace {
// A row is as wide as the table, and 400 / 110 leaves a little over three and a half rows in
// sight. Both initCell methods place their parts by fixed offsets, so a new row size means
// checking those too.
const engine::Size kRowSize(700, 110);
const engine::Size kTableSize(700, 400);
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kWhite(255, 255, 255);

GUIButton* rowButton(const char* bg, const char* bgDown, const char* title, const char* titleDown, int tag) {
    GUIButton* b = GUIButton::create(bg, bgDown, title, titleDown);
    // The two buttons of a row share one callback, and the click handlers tell them apart by this
    // tag alone.
    b->setTag(tag);
    return b;
}

// The row's background and its widget (tag 1) in a fresh or recycled cell.
engine::TableViewCell* prepareCell(GUITableView* table) {
    // With no cell to reuse for the current index, a new one is made and registered with the table
    // under that index. Either way the fill methods get a cell they can add to.
    engine::TableViewCell* cell = table->getCurrentCell();
    if (cell == nullptr) {
        cell = table->createCell();
        table->setCurrentCell(cell, table->getCurrentIndex());
    }
    // A recycled cell still holds the row it showed before. Without this the new background and
    // row would be stacked on top of the old ones.
    cell->removeAllChildren();
    engine::Scale9Sprite* bg = CTools::createScale9("xiaolan.png");
    bg->setContentSize(kRowSize);
    bg->setPosition(kRowSize.width / 2, kRowSize.height / 2);
    cell->addChild(bg, 0);
    return cell;
}

// Only a normal mail shows the name it carries; the other types get a fixed text from the string
// table. The row and the mail dialog both take the name from here, so they agree.
std::string senderName(const Mail& mail) {
    return mail.mail_type() == kMailTypeNormal ? mail.sender_name() : tableString("fasongzhe");
}
}  // namespace

// ---------------------------------------------------------------- sFriendListCell

sFriendListCell* sFriendListCell::create() {
    // The parts are built before the cell is handed out, so fill can use them unchecked. After
    // autorelease the cell has no lasting owner until a parent takes it, which the fill methods
    // see to with addChild.
    auto* cell = new sFriendListCell();
    cell->initCell();
    cell->autorelease();
    return cell;
}

sFriendListCell::~sFriendListCell() {}

bool sFriendListCell::initCell() {
    init();
    m_icon = CIconContainer::create();
    m_icon->setCountVisible(false);
    addChild(m_icon);
    m_name = socialui::label(tableString("haoyoumingzi"), 25, kBlack);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(55, 38);
    addChild(m_name);
    struct {
        GUIKeyValueLabel** label;
        const char* key;
        float x, y;
    } rows[] = {{&m_level, "dengji", 50, 8},
                {&m_record, "zhanji", 50, -17},
                {&m_friends, "haoyou", 200, 8},
                {&m_lastOnline, "zuihoushangxian", 200, -17}};
    // Each entry holds the address of a member pointer, so one pass builds the label, stores it in
    // its member and attaches it. The values start empty and are set by fill.
    for (auto& r : rows) {
        *r.label = socialui::keyValue(r.key, "", 20, kWhite);
        (*r.label)->setPosition(r.x, r.y);
        addChild(*r.label);
    }
    // Offsets count from the row's own position, which the fill method puts at (70, 55) in the
    // cell. This button at (450, -20) therefore lands at (520, 35), and the second one 100 further
    // right.
    m_first = rowButton("xiaoxiaolan.png", "xiaoxiaolan2.png", "shanchu.png", "shanchu2.png", 1);
    m_first->setPosition(kRowSize.width - 250, -20);
    addChild(m_first);
    m_second = rowButton("xiaoxiaohong.png", "xiaoxiaohong2.png", "fayoujian.png", "fayoujian2.png", 2);
    m_second->setPosition(kRowSize.width - 150, -20);
    addChild(m_second);
    return true;
}

// The same two buttons serve both kinds of row and only their captions change. Tag 1 deletes a
// friend or accepts a request, tag 2 writes a mail or refuses the request. The click handler reads
// m_request to choose the meaning, so captions and flag must change together.
void sFriendListCell::setIsFriendRequest(bool request) {
    m_request = request;
    if (request) {
        m_first->setTitleNode(CTools::createSprite("tongguoshenqing.png"),
                              CTools::createSprite("tongguoshenqing2.png"));
        m_second->setTitleNode(CTools::createSprite("jujueshenqing.png"),
                               CTools::createSprite("jujueshenqing2.png"));
    } else {
        m_first->setTitleNode(CTools::createSprite("shanchu.png"), CTools::createSprite("shanchu2.png"));
        m_second->setTitleNode(CTools::createSprite("fayoujian.png"), CTools::createSprite("fayoujian2.png"));
    }
}

void sFriendListCell::setBtnCallback(engine::CallFuncN* callback) {
    m_first->SetCallback(callback);
    m_second->SetCallback(callback);
}

void sFriendListCell::setName(const std::string& name) { m_name->updateData(name); }

// Copies what the row needs out of the entry and keeps no reference to it, so the row outlives a
// replaced list. m_roleId is what a later click goes by; m_index only records where the entry
// stood.
void sFriendListCell::fill(const G2CGetBuddyList_Buddy& buddy, int index) {
    m_roleId = buddy.buddy_role_id();
    m_index = index;
    setName(buddy.name());
    m_level->updateData(buddy.level());
    m_icon->setIcon(socialui::headPicture(buddy.type()), false);
    m_icon->setCountVisible(false);
    char text[64];
    // Wins come first, then games played: 12 wins in 20 games read "12/20". Two ints and a slash
    // take at most 23 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%d/%d", buddy.pvp_win_count(), buddy.pvp_total_count());
    m_record->updateData(text);
    std::snprintf(text, sizeof text, "%d", buddy.last_login_day());
    m_lastOnline->updateData(text + tableString("tianyiqian"));
    std::snprintf(text, sizeof text, "%d/%d", buddy.buddy_count(), CSocialView::kMaxFriends);
    m_friends->updateData(text);
}

// ---------------------------------------------------------------- sEmailListCell

sEmailListCell* sEmailListCell::create() {
    auto* cell = new sEmailListCell();
    cell->initCell();
    cell->autorelease();
    return cell;
}

bool sEmailListCell::initCell() {
    init();
    m_sender = socialui::keyValue("faxinren", "", 25, kWhite);
    m_sender->setPosition(-60, 44);
    addChild(m_sender);
    // The text box is 420 wide (0.6 of 700) and 41 high, hung from its top left corner at (-50,
    // 10). It thus reaches from y 10 down to -31, under the sender line, and ends at x 370, before
    // the buttons at 425 and 535.
    m_content = socialui::label("", 20, kBlack);
    m_content->setAnchorPoint(engine::Vec2(0, 1));
    m_content->setDimensions(kRowSize.width * 0.6f, 41);
    m_content->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    m_content->setVerticalAlignment(engine::TextVAlignment::TOP);
    m_content->setPosition(-50, 10);
    addChild(m_content);
    m_time = socialui::keyValue("shengyushijian", "", 20, kWhite);
    m_time->setPosition(380, 48);
    addChild(m_time);
    // Here tag 1 deletes and tag 2 opens the mail, though the delete button stands on the right.
    // onEmailInfoPageButtonClick depends on these numbers, not on the positions.
    m_delete = rowButton("xiaoxiaohong.png", "xiaoxiaohong2.png", "shanchu.png", "shanchu2.png", 1);
    m_delete->setPosition(535, -20);
    addChild(m_delete);
    m_view = rowButton("xiaoxiaolan.png", "xiaoxiaolan2.png", "chakan.png", "chakan2.png", 2);
    m_view->setPosition(425, -20);
    addChild(m_view);
    return true;
}

void sEmailListCell::setBtnCallback(engine::CallFuncN* callback) {
    m_delete->SetCallback(callback);
    m_view->SetCallback(callback);
}

// The text is a snapshot against the clock at the moment of the call and does not count down by
// itself. A mail made two days ago has 604800 - 172800 = 432000 seconds left, which is 7200
// minutes and shows as 5 days.
void sEmailListCell::setTime(std::int64_t makeTime) {
    m_makeTime = makeTime;
    m_time->updateData(socialui::mailTimeLeft(makeTime, socialui::nowSeconds()));
}

// The mail id is kept for the click handler, as with the role id of a friend row. For a mail that
// is not normal the text key is built from the type number, so type 3 looks up "mailType3"; a new
// type needs an entry of that form in the string table.
void sEmailListCell::fill(const Mail& mail, int index) {
    m_mailId = mail.mail_id();
    m_index = index;
    m_sender->updateData(senderName(mail));
    setTime(mail.make_time());
    // A system mail says what it brings in the dialog; the row shows its kind.
    m_content->updateData(mail.mail_type() == kMailTypeNormal
                              ? mail.content()
                              : tableString("mailType" + std::to_string(static_cast<int>(mail.mail_type()))));
}

// ---------------------------------------------------------------- CSocialView

CSocialView::CSocialView() : CHubView(kSocialView) {
    // Registering here rather than in onSetUp lets the lists and the unread count follow the
    // server before the view is ever built. The price is that a handler may run while the widget
    // pointers are still null, so each use of them there is guarded.
    handle<kMsgG2CGetBuddyList>(this, &CSocialView::_onBuddyList);
    handle<kMsgG2CDeleteBuddy>(this, &CSocialView::_onDeleteBuddy);
    handle<kMsgG2CAcceptBuddy>(this, &CSocialView::_onAcceptBuddy);
    handle<kMsgG2CGetAllMail>(this, &CSocialView::_onAllMail);
    handle<kMsgG2CMail>(this, &CSocialView::_onNewMail);
    handle<kMsgG2CDeleteMail>(this, &CSocialView::_onDeleteMail);
    handle<kMsgG2CUpdateMail>(this, &CSocialView::_onUpdateMail);
    // The mail dialog answers its own requests: it exists as long as the view does.
    CEmailBox::getHinstance();
}

CSocialView::~CSocialView() {}

void CSocialView::onSetUp() {
    socialui::addBackground(this);
    m_border = CMaskBorder::create(engine::Size(760, 450));
    m_border->setPosition(400, 228);
    addChild(m_border);

    // The two tables lie at the same place in the border and showTab makes one of them visible.
    // This one serves both the friends and the requests tab. They start with no cells;
    // setNumOfCells later sets how many rows the callback has to fill.
    m_friendTable = GUITableView::create(0, kRowSize, kTableSize, nullptr);
    m_friendTable->SetProcessForCellAtIndex(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSocialView::_onFillFriendCell)));
    m_friendTable->setPosition(0, 0);
    m_border->setContentNode(m_friendTable);
    m_mailTable = GUITableView::create(0, kRowSize, kTableSize, nullptr);
    m_mailTable->SetProcessForCellAtIndex(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSocialView::_onFillEmailCell)));
    m_mailTable->setPosition(0, 0);
    m_mailTable->setVisible(false);
    m_border->setContentNode(m_mailTable);

    m_menuBar = UIMenuBar::create(5, false);
    const char* captions[] = {"haoyou.png", "haoyouqingqiu.png", "shoujianxiang.png"};
    // The loop counter becomes the item's tag, and onPageBtnClicked passes that tag to showTab as
    // the tab number. The captions must therefore stay in the order of the Tab enum.
    for (int tag = 0; tag < 3; ++tag) {
        // Two sprites of the same picture are needed because a node can have only one parent, and
        // the item takes one for each state.
        engine::Sprite* normal = CTools::createSprite(captions[tag]);
        engine::Sprite* selected = CTools::createSprite(captions[tag]);
        normal->setPosition(0, 8);
        selected->setPosition(0, 8);
        m_menuBar->addItem("anniu.png", "anniu2.png", tag, normal, selected);
    }
    m_menuBar->setPosition(240, 475);
    m_menuBar->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSocialView::onPageBtnClicked)));
    addChild(m_menuBar, 1);

    engine::Node* counters = engine::Node::create();
    counters->setPosition(80, 425);
    addChild(counters, 2);
    // The count is the key and "/30" the value, so 12 friends read as 12 followed by "/30". The
    // limit is written out here while the rows use kMaxFriends; change the two together.
    m_friendCount = socialui::keyValue("", "/30", 20, kWhite);
    m_friendCount->setPosition(0, 46);
    counters->addChild(m_friendCount);
    m_requestCount = socialui::label("0", 20, kWhite);
    m_requestCount->setPosition(160, 38);
    counters->addChild(m_requestCount);
    m_mailCount = socialui::label("0", 20, kWhite);
    m_mailCount->setPosition(300, 38);
    counters->addChild(m_mailCount);
    // Messages may have filled the lists before these labels existed, so the counters start from
    // the present sizes instead of waiting for the next answer.
    m_friendCount->setKey(std::to_string(m_buddies.buddy_data_size()));
    m_requestCount->updateData(std::to_string(m_buddies.apply_data_size()));
    m_mailCount->updateData(std::to_string(m_mails.size()));
    showTab(m_tab);
}

// Both tables are emptied so that rows from an earlier visit do not stay up while the fresh lists
// are on their way. The lists themselves are kept, and _onBuddyList and _onAllMail refill the
// table of the current tab when the answers come.
void CSocialView::onEnterView() {
    m_friendTable->setNumOfCells(0, true);
    m_mailTable->setNumOfCells(0, true);
    CNetRequest::send(kMsgC2GGetBuddyList, kMsgG2CGetBuddyList);
    CNetRequest::send(kMsgC2GGetAllMail, kMsgG2CGetAllMail);
}

void CSocialView::onPageBtnClicked(engine::Node* node) {
    if (node == nullptr) return;
    showTab(node->getTag());
}

void CSocialView::showRecvView() { showTab(kMailTab); }

// A number outside 0 to 2 is ignored and leaves the current tab as it is. The check relies on the
// Tab values being consecutive, with mail last.
void CSocialView::showTab(int tab) {
    if (tab < kFriendsTab || tab > kMailTab) return;
    m_tab = tab;
    // The tab is stored before this test, so a choice made too early, for instance through
    // showRecvView, is not lost: onSetUp passes m_tab in again.
    if (!isSetUp()) return;  // built with this tab on set-up
    m_friendTable->setVisible(tab != kMailTab);
    m_mailTable->setVisible(tab == kMailTab);
    m_menuBar->setSelected(tab);
    // The table that comes into view is always refilled, because changes that arrived while it was
    // hidden were not passed on to it.
    if (tab == kMailTab) {
        m_mailTable->setNumOfCells(static_cast<unsigned>(m_mails.size()), true);
    } else {
        refillFriends();
    }
}

// The result refers into m_buddies and holds until the next _onBuddyList replaces it. On the mail
// tab it yields the friends, but the callers that refill the table leave that tab out.
const google::protobuf::RepeatedPtrField<G2CGetBuddyList_Buddy>& CSocialView::shownBuddies() const {
    return m_tab == kRequestsTab ? m_buddies.apply_data() : m_buddies.buddy_data();
}

void CSocialView::refillFriends() {
    if (m_friendTable == nullptr) return;
    m_friendTable->setNumOfCells(static_cast<unsigned>(shownBuddies().size()), true);
}

// The node argument is not needed, since the table itself knows which row it is asking for. The
// cell is prepared before the range check, so a row beyond the end of the list shows just its
// background and no stale entry.
void CSocialView::_onFillFriendCell(engine::Node*) {
    engine::TableViewCell* cell = prepareCell(m_friendTable);
    const unsigned index = m_friendTable->getCurrentIndex();
    const auto& list = shownBuddies();
    if (index >= static_cast<unsigned>(list.size())) return;  // a row the list no longer has
    sFriendListCell* row = sFriendListCell::create();
    row->setTag(kRowWidgetTag);
    row->setPosition(70, kRowSize.height / 2);
    // The row remembers which list it was built from. A click then searches that list, whatever
    // tab is current by that time.
    row->setIsFriendRequest(m_tab == kRequestsTab);
    row->fill(list.Get(static_cast<int>(index)), static_cast<int>(index));
    row->setBtnCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSocialView::onFriendInfoPageButtonClick)));
    cell->addChild(row, 1);
}

void CSocialView::_onFillEmailCell(engine::Node*) {
    engine::TableViewCell* cell = prepareCell(m_mailTable);
    const unsigned index = m_mailTable->getCurrentIndex();
    if (index >= m_mails.size()) return;  // a row the list no longer has
    sEmailListCell* row = sEmailListCell::create();
    row->setTag(kRowWidgetTag);
    row->setPosition(70, kRowSize.height / 2);
    row->fill(m_mails[index], static_cast<int>(index));
    row->setBtnCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSocialView::onEmailInfoPageButtonClick)));
    cell->addChild(row, 1);
}

// Searches one list only, as chosen by `request`, and returns null when the role is not in it. The
// pointer leads into m_buddies and must not be kept past the next buddy list message.
const G2CGetBuddyList_Buddy* CSocialView::findBuddy(std::uint64_t roleId, bool request) const {
    for (const G2CGetBuddyList_Buddy& b : request ? m_buddies.apply_data() : m_buddies.buddy_data())
        if (b.buddy_role_id() == roleId) return &b;
    return nullptr;
}

// The pointer leads into the vector: adding, deleting or reloading mails can make it invalid, so
// use it at once or copy the mail.
const Mail* CSocialView::findMail(std::uint64_t mailId) const {
    for (const Mail& m : m_mails)
        if (m.mail_id() == mailId) return &m;
    return nullptr;
}

// The pressed button's parent is the row, which holds only while the buttons are direct children
// of it. Anything else fails the cast and is ignored.
void CSocialView::onFriendInfoPageButtonClick(engine::Node* button) {
    auto* row = button != nullptr ? dynamic_cast<sFriendListCell*>(button->getParent()) : nullptr;
    if (row == nullptr) return;
    // The row's own role, still in the list it came from: its index may name another entry by now.
    const G2CGetBuddyList_Buddy* buddy = findBuddy(row->m_roleId, row->isFriendRequest());
    // The list may have been replaced since the row was drawn, for example after the other player
    // withdrew. Nothing is sent then; the press is only logged.
    if (buddy == nullptr) {
        CGameLog("social: role %llu is no longer listed", static_cast<unsigned long long>(row->m_roleId));
        return;
    }
    if (row->isFriendRequest()) {
        if (button->getTag() == 1) {
            C2GAcceptBuddy msg;
            msg.set_buddy_role_id(buddy->buddy_role_id());
            // The last argument names the answer this request expects. _onAcceptBuddy receives it
            // and asks for a new list, so the row is left alone here.
            CNetRequest::send(kMsgC2GAcceptBuddy, msg, kMsgG2CAcceptBuddy);
        } else {
            // No answer of its own: the server sends the list without the request.
            C2GRefuseBuddy msg;
            msg.set_buddy_role_id(buddy->buddy_role_id());
            NetServer::Send(kMsgC2GRefuseBuddy, msg);
        }
        return;
    }
    if (button->getTag() == 1) {
        C2GDeleteBuddy msg;
        msg.set_buddy_role_id(buddy->buddy_role_id());
        CNetRequest::send(kMsgC2GDeleteBuddy, msg, kMsgG2CDeleteBuddy);
        return;
    }
    CEmailBox::getHinstance()->openToWrite(buddy->buddy_role_id(), buddy->name());
}

void CSocialView::onEmailInfoPageButtonClick(engine::Node* button) {
    auto* row = button != nullptr ? dynamic_cast<sEmailListCell*>(button->getParent()) : nullptr;
    if (row == nullptr) return;
    const Mail* mail = findMail(row->m_mailId);
    if (mail == nullptr) {
        CGameLog("social: mail %llu is no longer listed", static_cast<unsigned long long>(row->m_mailId));
        return;
    }
    if (button->getTag() == 1) {
        // The row goes when the server confirms the deletion.
        C2GDeleteMail msg;
        msg.set_mail_id(mail->mail_id());
        NetServer::Send(kMsgC2GDeleteMail, msg);
        return;
    }
    // The dialog call gets a copy because a pointer into m_mails would dangle if the list changed
    // during it. The id for the read message below comes from the copy for the same reason.
    const Mail copy = *mail;
    CEmailBox::getHinstance()->openToRead(copy, senderName(copy));
    // Sent on each opening, even of a mail already read. The local read flag is not touched here;
    // it follows the server's messages, such as the one _onUpdateMail handles, and the unread
    // count with it.
    C2GReadMail read;
    read.set_mail_id(copy.mail_id());
    NetServer::Send(kMsgC2GReadMail, read);
}

// ---------------------------------------------------------------- answers

void CSocialView::_onBuddyList(G2CGetBuddyList& msg) {
    m_buddies = msg;
    // The friend and request counters are created together in onSetUp, so testing one covers both.
    if (m_friendCount != nullptr) {
        m_friendCount->setKey(std::to_string(m_buddies.buddy_data_size()));
        m_requestCount->updateData(std::to_string(m_buddies.apply_data_size()));
    }
    if (m_tab != kMailTab) refillFriends();
}

// A role id of 0 in the answer means that the deletion failed. On success the whole list is
// fetched again instead of removing one entry here, so counters and rows are renewed in one place,
// _onBuddyList.
void CSocialView::_onDeleteBuddy(G2CDeleteBuddy& msg) {
    if (msg.buddy_role_id() != 0) {
        CNetRequest::send(kMsgC2GGetBuddyList, kMsgG2CGetBuddyList);
        return;
    }
    CNetRequest::afterReply([] { uictl::showResultBox("haoyoushanchushibai"); });
}

void CSocialView::_onAcceptBuddy(G2CAcceptBuddy& msg) {
    const int result = msg.result();
    if (result == 0) {
        CNetRequest::send(kMsgC2GGetBuddyList, kMsgG2CGetBuddyList);
        return;
    }
    // The result is captured by value because the lambda may run after msg is gone.
    CNetRequest::afterReply([result] { uictl::showResultBox("jiahaoyou", result); });
}

void CSocialView::_onAllMail(G2CGetAllMail& msg) {
    m_mails.assign(msg.mail().begin(), msg.mail().end());
    mailsChanged();
}

// A new mail goes to the end, so the rows before it keep their index.
void CSocialView::_onNewMail(Mail& msg) {
    m_mails.push_back(msg);
    mailsChanged();
}

void CSocialView::_onDeleteMail(G2CDeleteMail& msg) {
    auto it = std::find_if(m_mails.begin(), m_mails.end(),
                           [&](const Mail& m) { return m.mail_id() == msg.mail_id(); });
    // An id that is not in the list changes nothing, so the refresh is skipped. After an erase the
    // later mails move up, number 3 becoming number 2, which is why clicks go by id.
    if (it == m_mails.end()) return;
    m_mails.erase(it);
    mailsChanged();
}

void CSocialView::_onUpdateMail(G2CUpdateMail& msg) {
    // The loop takes references so that the stored mail itself is changed. Only the three item
    // slots and the read flag are overwritten; sender, text and time stay as they were.
    for (Mail& m : m_mails) {
        if (m.mail_id() != msg.mail_id()) continue;
        m.set_template_id1(msg.template_id1());
        m.set_count1(msg.count1());
        m.set_template_id2(msg.template_id2());
        m.set_count2(msg.count2());
        m.set_template_id3(msg.template_id3());
        m.set_count3(msg.count3());
        m.set_is_read(msg.is_read());
        break;
    }
    mailsChanged();
}

int CSocialView::unreadCount() const {
    return static_cast<int>(
        std::count_if(m_mails.begin(), m_mails.end(), [](const Mail& m) { return !m.is_read(); }));
}

// Each handler that alters m_mails ends here, and a new one must too, or counter, rows and home
// view drift apart. The table is refilled only while its tab is current. The home view gets the
// unread count in any case, even before this view is built.
void CSocialView::mailsChanged() {
    if (m_mailCount != nullptr) m_mailCount->updateData(std::to_string(m_mails.size()));
    if (m_mailTable != nullptr && m_tab == kMailTab)
        m_mailTable->setNumOfCells(static_cast<unsigned>(m_mails.size()), true);
    CHomeView::getHinstance()->setNewMessageCount(unreadCount());
}
