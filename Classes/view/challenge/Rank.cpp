/*
 * Builds the ranking rows and runs the dialog around them. Requests go out from the constructor,
 * on entering and on either ranking button; the answers reach _onRankingList, which replaces
 * m_list and gives the table its new row count. To fill a cell the table calls _onFillCell, which
 * reads m_list at the table's current index and passes that entry to a new CRankCell through its
 * setters. The handler is registered before the first request and removed in the destructor, so
 * the two must stay paired.
 */
#include "view/challenge/Rank.h"

#include <cstdio>

#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetServer.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelAtlas.h"
#include "engine/ui/TableView.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "Net/NetRequest.h"
#include "view/challenge/ChallengeView.h"
#include "view/characters/IconContainer.h"
#include "view/characters/MaskBorder.h"
#include "view/social/SocialUi.h"

using namespace net_protocol;

namespace {
const engine::Color3B kWhite(255, 255, 255);
constexpr int kCellTag = 1;
constexpr float kTeamScale = 0.8f;
}  // namespace

// ---------------------------------------------------------------- CRankCell

CRankCell* CRankCell::create(const engine::Size& size) {
    auto* cell = new CRankCell();
    cell->initCell(size);
    // Autoreleased: the caller has to add the row to a parent or retain it to keep it.
    cell->autorelease();
    return cell;
}

// Both backgrounds get the same size and place, the blue one above the red, with texts and icons
// over both. Which colour shows is then only a matter of m_blue's opacity. They are 2 lower than
// the row, which leaves a thin gap between neighbouring rows.
bool CRankCell::initCell(const engine::Size& size) {
    init();
    setContentSize(size);
    const engine::Size back(size.width, size.height - 2);
    m_red = CTools::createScale9("beijingtiaohong.png");
    m_red->setContentSize(back);
    m_red->setPosition(size.width / 2, size.height / 2);
    addChild(m_red, 0);
    m_blue = CTools::createScale9("xiaolan.png");
    m_blue->setContentSize(back);
    m_blue->setPosition(size.width / 2, size.height / 2);
    addChild(m_blue, 1);
    m_name = socialui::label("", 25, kWhite);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(20, size.height - 23);
    addChild(m_name, 2);
    engine::Sprite* lv = CTools::createSprite("lv.png");
    lv->setPosition(40, 30);
    addChild(lv, 2);
    m_level = engine::LabelAtlas::create("0", "font/shuzi.png", 21, 26, '0');
    // The atlas may be missing; the row then shows no level, and setLevel makes the same check.
    if (m_level != nullptr) {
        m_level->setPosition(62, 17);
        addChild(m_level, 2);
    }
    // The team at four fifths of a slot, so five of them and the three labels after them fit a row.
    float slotRight = 0;
    for (int i = 0; i < kTeamSlots; ++i) {
        m_team[i] = CIconContainer::create();
        m_team[i]->setCountVisible(false);
        m_team[i]->setScale(kTeamScale);
        // The content size leaves out the scale, hence the factor. Slots are centred on their
        // position: at a scaled width of 80 the centres lie at 230, 330, 430, 530 and 630,
        // slotRight ends at 670 and the three lines start at 692.
        const float w = m_team[i]->getContentSize().width * kTeamScale;
        m_team[i]->setPosition(i * (w + 20) + 230, size.height / 2);
        addChild(m_team[i], 2);
        slotRight = m_team[i]->getPositionX() + w / 2;
    }
    const float x = slotRight + 22;
    m_power = socialui::keyValue("zhanli", "0", 20, kWhite);
    m_victory = socialui::keyValue("shengli", "0/100", 20, kWhite);
    m_rank = socialui::keyValue("paiming", "0", 20, kWhite);
    // Three lines 25 apart around the row's middle. A key/value line's parts sit on its anchor line,
    // half its height below its position: lifted by that much.
    const float lift = m_power->getContentSize().height / 2;
    // In a row 100 high the lines stand at 75, 50 and 25 before the lift.
    const float ys[] = {size.height / 2 + 25, size.height / 2, size.height / 2 - 25};
    GUIKeyValueLabel* lines[] = {m_power, m_victory, m_rank};
    for (int i = 0; i < 3; ++i) {
        lines[i]->setPosition(x, ys[i] + lift);
        addChild(lines[i], 2);
    }
    return true;
}

void CRankCell::setName(const std::string& name) { m_name->updateData(name); }

void CRankCell::setLevel(int level) {
    // A negative level becomes 0: the atlas starts at the character '0', and '-' comes before it
    // in ASCII.
    if (m_level != nullptr) m_level->setString(std::to_string(level < 0 ? 0 : level));
}

void CRankCell::setPower(unsigned long power) { m_power->updateData(std::to_string(power)); }

void CRankCell::setVictory(int wins, int total) {
    // Two ints of at most 11 characters each, the slash and the terminator need 24 bytes, so the
    // text is not cut off.
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d", wins, total);
    m_victory->updateData(text);
}

void CRankCell::setRank(int rank) { m_rank->updateData(std::to_string(rank)); }

// At opacity 0 the red background below comes through, which marks the player's own row.
void CRankCell::setIsMyself(bool myself) { m_blue->setOpacity(myself ? 0 : 255); }

// An index outside the team changes nothing. A template id of 0 or less, or one without a role
// entry, closes the slot, so a caller can pass 0 for a missing member.
void CRankCell::setMemberImage(int index, int templateId) {
    CIconContainer* slot = getMember(index);
    if (slot == nullptr) return;
    const sRoleInfo* role =
        templateId > 0 ? CRoleConfig::getHinstance()->getRoleConfigById(templateId) : nullptr;
    if (role == nullptr) {
        slot->setClosed(CIconContainer::kBorderPicture);
        return;
    }
    slot->setIcon(role->Character_Icon1, false);
    slot->setCountVisible(false);
}

// ---------------------------------------------------------------- CRank

CRank::CRank() {
    init();
    initWithBg("", engine::Color4B(0, 0, 0, 200));
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    socialui::addBackground(this);

    const engine::Size panel(890, 590);
    // Rows are 810 by 100; the table's view is 480 high and so shows 4.8 of them at a time.
    m_rowSize = engine::Size(panel.width - 80, 100);
    m_border = CMaskBorder::create(panel);
    m_border->setPosition(win.width / 2, win.height / 2 + 15);
    addChild(m_border, 1);
    m_table = GUITableView::create(0, m_rowSize, engine::Size(m_rowSize.width, 480), nullptr);
    // The table starts with 0 cells and gets its count with the first answer. The callback finds
    // its cell through m_table, not through its argument.
    m_table->SetProcessForCellAtIndex(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRank::_onFillCell)));
    m_table->setTouchPriority(controlPriority());
    // A little below the panel's centre: the first row stays clear of the title above it.
    m_table->setPosition(0, -10);
    m_border->setContentNode(m_table);

    engine::Scale9Sprite* title = CTools::createScale9("powerRank.png");
    title->setPosition(win.width / 2, win.height - 60);
    addChild(title, 5);

    m_top = GUIButton::create("green_normal_min.png", "green_down_min.png", "chakanpaiming.png",
                              "chakanpaiming1.png");
    m_top->setPosition(win.width * 0.25f, 35);
    m_top->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRank::_onViewTop)));
    m_mine = GUIButton::create("green2_normal_min.png", "green2_down_min.png", "wodepaiming.png",
                               "wodepaiming.png");
    m_mine->setPosition(win.width * 0.5f, 35);
    m_mine->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRank::_onMyRank)));
    m_close = GUIButton::create("red_normal_min.png", "red_down_min.png", "guanbi.png", "guanbi1.png");
    m_close->setPosition(win.width * 0.75f, 35);
    m_close->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRank::_onClose)));
    for (GUIButton* b : {m_top, m_mine, m_close}) {
        b->setTouchPriority(controlPriority());
        addChild(b, 5);
    }

    // Registered ahead of the request below, so that its answer finds a handler. The registration
    // lasts until the destructor, not just while the dialog is on screen.
    CGameMsgHandlerManager::getHinstance()->Register<CRank, kMsgG2CGetRankingList, G2CGetRankingList>(
        this, &CRank::_onRankingList);
    // The player's own place, for the nearby players' view; no busy indicator for this one.
    C2GGetRankingList msg;
    msg.set_top(false);
    NetServer::Send(kMsgC2GGetRankingList, msg);
}

// The registry refers to this object as the handler's owner, so the entry has to go with it; a
// later answer would otherwise be delivered to a destroyed dialog.
CRank::~CRank() {
    if (CGameMsgHandlerManager* registry = CGameMsgHandlerManager::m_this) registry->UnregisterOwner(this);
}

// Both kinds of answer come as the same message and the handler does not tell them apart, so the
// last one to arrive decides what the table shows.
void CRank::ask(bool top) {
    C2GGetRankingList msg;
    msg.set_top(top);
    // Through the request helper: the answer hides the indicator only when nothing else is awaited.
    CNetRequest::send(kMsgC2GGetRankingList, msg, kMsgG2CGetRankingList);
}

void CRank::onEnter() {
    Dialog::onEnter();
    // Each entry asks for the player's own part again, whichever list was shown before.
    ask(false);
}

void CRank::_onViewTop(engine::Node*) { ask(true); }
void CRank::_onMyRank(engine::Node*) { ask(false); }
void CRank::_onClose(engine::Node*) { hide(); }

void CRank::_onFillCell(engine::Node*) {
    engine::TableViewCell* cell = m_table->getCurrentCell();
    // No cell exists for this index yet, so one is made and handed to the table under the same
    // index.
    if (cell == nullptr) {
        cell = m_table->createCell();
        m_table->setCurrentCell(cell, m_table->getCurrentIndex());
    }
    // The table may hand back a cell that already holds a row; without this the new row would be
    // stacked on it.
    cell->removeAllChildren();
    const unsigned index = m_table->getCurrentIndex();
    // Tested after the clearing, so a cell past the end of the list is left blank instead of
    // keeping an old row.
    if (index >= static_cast<unsigned>(m_list.data_size())) return;
    const G2CGetRankingList_RankingData& d = m_list.data(static_cast<int>(index));
    CRankCell* row = CRankCell::create(m_rowSize);
    row->setTag(kCellTag);
    row->setName(d.name());
    row->setLevel(d.level());
    row->setVictory(d.win_count(), d.total_count());
    // Converting -1 to unsigned would give a huge number, so negative points show as 0.
    row->setPower(d.point() < 0 ? 0ul : static_cast<unsigned long>(d.point()));
    row->setRank(d.rank());
    row->setIsMyself(d.role_id() == CPlayerDataManager::getHinstance()->getRoleProfile().role_id());
    // A team of three has ids for slots 0 to 2; slots 3 and 4 get 0 and are closed.
    for (int k = 0; k < CRankCell::kTeamSlots; ++k)
        row->setMemberImage(k, k < d.char_template_id_size() ? d.char_template_id(k) : 0);
    cell->addChild(row);
}

void CRank::_onRankingList(G2CGetRankingList& msg) {
    // A copy, since cells are also filled after this handler has returned. It must be in place
    // before setNumOfCells, because the fill callback reads it.
    m_list = msg;
    m_table->setNumOfCells(static_cast<unsigned>(m_list.data_size()), true);
    const std::uint64_t me = CPlayerDataManager::getHinstance()->getRoleProfile().role_id();
    for (const G2CGetRankingList_RankingData& d : m_list.data()) {
        // The search ends at the first entry with the player's id. If the list has none, the
        // challenge view is not called and keeps what it had.
        if (d.role_id() != me) continue;
        CChallengeView::getHinstance()->setMyRankAndPower(d.rank(), d.point());
        break;
    }
}
