/*
 * Builds the server dialog once, in the constructor, and fills its table from a private copy of
 * the manager's list. When the opening transition ends, the dialog shows what the manager already
 * holds and then asks the gate for a new list; when that arrives, the manager calls
 * updateServerList and the rows are counted again. The table pulls each row through
 * _onServerListCellUpdate and reports touches through _onServerItemClicked. Both find the server
 * with serverAtRow, so the row drawn and the row chosen follow the same order.
 */
#include "view/login/ServerListView.h"

#include "GameLog.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/TableView.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "view/login/LoginView.h"
#include "view/login/ServerCellItem.h"

CServerListView::CServerListView() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg);

    if (engine::Scale9Sprite* frame = CTools::createScale9("fuwuqiwaikuang.png")) {
        const engine::Size frameSize(win.width * 0.7f, win.height * 0.7f);
        frame->setContentSize(frameSize);
        frame->setPosition(win.width / 2, win.height / 2);
        addChild(frame);
        if (engine::Sprite* plate = CTools::createSprite("biaotikuang.png")) {
            const engine::Size plateSize = plate->getContentSize();
            // The position is in the frame's own coordinates. Half the plate's height below the
            // top edge would put it flush with the frame; the extra 30 lets it stand out above.
            plate->setPosition(frameSize.width / 2, frameSize.height - plateSize.height / 2 + 30);
            frame->addChild(plate, 2);
            if (engine::Sprite* title = CTools::createSprite("fuwuqiliebiao.png")) {
                title->setPosition(plateSize.width / 2, plateSize.height / 2);
                plate->addChild(title);
            }
        }
    }

    // The table starts with no rows, since m_servers is still empty here. At 300 high with rows of
    // 50, six rows fit in view at once.
    m_list = GUITableView::create(
        0, engine::Size(kRowWidth, kRowHeight), engine::Size(kRowWidth, kViewHeight),
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CServerListView::_onServerListCellUpdate)));
    m_list->SetTouchedCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CServerListView::_onServerItemClicked)));
    m_list->setPosition(win.width / 2, win.height / 2);
    addChild(m_list, 1);

    m_closeButton =
        GUIButton::create("green_normal_min.png", "green_down_min.png", "guanbitext.png", "guanbitext.png");
    m_closeButton->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CServerListView::_onCloseClicked)));
    m_closeButton->setPosition(win.width / 2, 60);
    addChild(m_closeButton, 1);
}

CServerListView::~CServerListView() {
    // Gives back the reference held on the stored callback.
    if (m_selectChange != nullptr) m_selectChange->release();
}

void CServerListView::onEnter() {
    // The opener may have moved the dialog's priority: its own controls stay one ahead of it.
    m_list->setTouchPriority(controlPriority());
    m_closeButton->setTouchPriority(controlPriority());
    Dialog::onEnter();
}

void CServerListView::onEnterTransitionDidFinish() {
    Dialog::onEnterTransitionDidFinish();
    m_servers.clear();
    // The count drops to zero together with the vector, so the table has no rows left that point
    // into the old copy.
    m_list->setNumOfCells(0, true);
    m_servers = CServerManager::getHinstance()->getAllServers();
    showRowCount();
    // Asked for only after the held list is on show, so the player has rows to look at while the
    // connection is made.
    CServerManager::getHinstance()->reauestServerList();
    m_list->setDragEnable(true);
}

// Changes only the private copy. The table keeps its row count until showRowCount runs, and the
// next updateServerList replaces the whole copy, added entries included.
void CServerListView::addServer(const ServerInfo& info) { m_servers.push_back(info); }

void CServerListView::updateServerList() {
    m_servers = CServerManager::getHinstance()->getAllServers();
    showRowCount();
}

void CServerListView::showRowCount() {
    m_list->setNumOfCells(static_cast<unsigned int>(m_servers.size()), true);
    // The list opens at its first row (the newest server), however long it is.
    engine::TableView* table = m_list->getTableView();
    // Must follow setNumOfCells, because the lowest offset depends on the height of all the rows
    // together.
    table->setContentOffset(engine::Vec2(0, table->minContainerOffset().y), false);
}

void CServerListView::setServerSelectChange(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_selectChange, callback);
}

// Mirrors the index: with three servers, row 0 gives element 2 and row 2 gives element 0, while
// rows -1 and 3 give null. The pointer leads into m_servers, so it must not be kept past the next
// change of that vector.
const ServerInfo* CServerListView::serverAtRow(int row) const {
    const int n = static_cast<int>(m_servers.size());
    if (row < 0 || row >= n) return nullptr;
    return &m_servers[static_cast<std::size_t>(n - 1 - row)];
}

void CServerListView::_onServerListCellUpdate(engine::Node* node) {
    auto* list = static_cast<GUITableView*>(node);
    const int row = static_cast<int>(list->m_currentIndex);
    engine::TableViewCell* cell = list->m_currentCell;
    CTools::setFontColor(engine::Color3B(0, 0, 0));
    // Only a new cell is given an item. A reused one already carries its item under kCellItemTag,
    // and the steps below overwrite what it showed before.
    if (cell == nullptr) {
        cell = list->createCell();
        CServerCellItem* item = CServerCellItem::create(list->getCellSize());
        item->setPosition(list->getCellSize().width / 2, list->getCellSize().height / 2);
        item->setTag(kCellItemTag);
        cell->addChild(item);
    }
    auto* item = static_cast<CServerCellItem*>(cell->getChildByTag(kCellItemTag));
    const ServerInfo* info = serverAtRow(row);
    if (item == nullptr) return;
    // Visibility is set on every update: a reused cell may have been hidden for a row outside the
    // list, and must reappear once it has a server again.
    item->setVisible(info != nullptr);
    if (info == nullptr) return;
    item->setId(row);
    item->setIsSel(row == m_selectedIndex);
    item->setServerInfo(*info);
}

void CServerListView::_onServerItemClicked(engine::Node* node) {
    auto* list = static_cast<GUITableView*>(node);
    engine::TableViewCell* cell = list->m_touchedCell;
    if (cell == nullptr) return;
    const int row = static_cast<int>(cell->getIdx());
    CGameLog("Click:%d", row);
    const ServerInfo* info = serverAtRow(row);
    // The choice is handed over before hide(), while the pointer into this dialog's list is known
    // to hold. A maintenance server leaves the login's target as it was.
    if (info != nullptr && serverStateOf(*info) != EServerState::kMaintenance)
        CLoginView::getHinstance()->setCurrentSelectServer(*info);
    hide();
}

void CServerListView::_onSureBtnClicked(engine::Node* sender) { hide(); }

void CServerListView::_onCloseClicked(engine::Node* sender) { close(); }
