/*
 * Shows the tasks of one point in a table beside the point's story and reports the one chosen.
 * loadTask keeps the ids the player has reached, and the table then asks _onTaskCellUpdate to fill
 * each cell, reusing cells and their CTaskItemNode. A touch, or onTouchCell with an index, ends in
 * choose, which hides the dialog, stores the task in m_selected and runs the callback set by the
 * owner. The quest state is read anew at each filling, so the pips follow the progress at that
 * moment.
 */
#include "view/map/TaskListView.h"

#include <algorithm>
#include <cstdio>

#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "guilde/GuideGate.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "view/characters/IconContainer.h"

namespace {
const engine::Size kCellSize(370, 104);
const engine::Size kListSize(370, 320);
const engine::Size kPanelSize(425, 435);
const engine::Size kStorySize(300, 350);
// A required pip and its done pip share the same place; the done one has the higher z order and
// covers the other when visible.
constexpr float kPipX[CTaskItemNode::kMaxPips] = {275, 305, 335};
constexpr float kPipY = 80;

void showPips(engine::Sprite* const (&pips)[CTaskItemNode::kMaxPips], int count) {
    // A count outside the range is cut to it: a negative one shows no pip, one above kMaxPips
    // shows them all.
    const int shown = std::clamp(count, 0, CTaskItemNode::kMaxPips);
    for (int i = 0; i < CTaskItemNode::kMaxPips; ++i) pips[i]->setVisible(i < shown);
}

int countVisible(engine::Sprite* const (&pips)[CTaskItemNode::kMaxPips]) {
    int n = 0;
    for (engine::Sprite* pip : pips) n += pip->isVisible() ? 1 : 0;
    return n;
}
}  // namespace

// ---------------------------------------------------------------- CTaskItemNode

CTaskItemNode* CTaskItemNode::create(const engine::Size& size) {
    auto* node = new CTaskItemNode();
    node->initWithSize(size);
    node->autorelease();
    return node;
}

bool CTaskItemNode::initWithSize(const engine::Size& size) {
    init();
    setContentSize(size);
    m_bg = CTools::createScale9("xiaolan.png");
    // The background is 3 lower than the cell, 101 instead of 104, which leaves a narrow gap
    // between neighbouring rows.
    m_bg->setPreferredSize(engine::Size(size.width, size.height - 3));
    m_bg->setPosition(size.width / 2, size.height / 2);
    addChild(m_bg, 0);

    m_icon = CIconContainer::create();
    m_icon->setPosition(60, 53);
    // The icon's count label carries the level here, written by setLevelTip.
    m_icon->getCountLabel()->setColor(engine::Color3B(0, 255, 255));
    m_icon->setCountVisible(true);
    addChild(m_icon, 1);

    // The label is created only together with its plate. Without the picture m_action stays null,
    // which is why setActionNeed tests it.
    if (engine::Sprite* plate = CTools::createSprite("apxiaotiepai.png")) {
        plate->setPosition(175, 32);
        addChild(plate, 1);
        // The plate says what the number is; the number stands beside it.
        m_action = GUILabelFont::create("9", "", 22);
        m_action->setAnchorPoint(engine::Vec2(0, 0.5f));
        // The position is in the plate's coordinates, 6 past its right edge. With the anchor at
        // the left middle, longer numbers grow away from the plate.
        m_action->setPosition(plate->getContentSize().width + 6, plate->getContentSize().height / 2);
        plate->addChild(m_action);
    }
    m_boss = CTools::createSprite("xiaoguaishou.png");
    m_boss->setPosition(335, 35);
    m_boss->setVisible(false);
    addChild(m_boss, 1);

    m_name = GUILabelFont::create("taskName", "", 24);
    m_name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_name->setPosition(185, 83);
    addChild(m_name, 1);

    for (int i = 0; i < kMaxPips; ++i) {
        m_required[i] = CTools::createSprite("renwu_p1.png");
        m_required[i]->setPosition(kPipX[i], kPipY);
        addChild(m_required[i], 2);
        m_done[i] = CTools::createSprite("renwu_p2.png");
        m_done[i]->setPosition(kPipX[i], kPipY);
        m_done[i]->setVisible(false);
        addChild(m_done[i], 3);
    }
    return true;
}

void CTaskItemNode::setName(const std::string& name) { m_name->updateData(name); }
void CTaskItemNode::setIcon(const std::string& file) { m_icon->setIcon(file, false); }
void CTaskItemNode::setIsSel(bool selected) { m_icon->setIsSelect(selected); }
void CTaskItemNode::setActionNeed(const std::string& text) {
    if (m_action != nullptr) m_action->updateData(text);
}
void CTaskItemNode::setFightTimes(int count) { showPips(m_done, count); }
void CTaskItemNode::setShouldFightTimes(int count) { showPips(m_required, count); }
void CTaskItemNode::setIsBoss(bool boss) { m_boss->setVisible(boss); }

void CTaskItemNode::setLevelTip(int level) {
    // The longest text is "LV-2147483648", 13 characters and the terminator, so 24 bytes hold
    // every int.
    char text[24];
    std::snprintf(text, sizeof text, "LV%d", level);
    m_icon->getCountLabel()->updateData(text);
}

int CTaskItemNode::visibleRequiredPips() const { return countVisible(m_required); }
int CTaskItemNode::visibleDonePips() const { return countVisible(m_done); }

// ---------------------------------------------------------------- CTaskListView

CTaskListView::CTaskListView() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 200));
    setBgSize(kPanelSize.width, kPanelSize.height);
    engine::Node* panel = getBg();
    panel->setPosition(win.width / 2 + 130, win.height / 2);

    // The table starts with no cells; loadTask sets their number once a point is entered.
    m_table = GUITableView::create(
        0, kCellSize, kListSize,
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTaskListView::_onTaskCellUpdate)));
    m_table->SetTouchedCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTaskListView::_onItemClicked)));
    // The table and the cancel button have a priority of their own, which setTouchPriority of the
    // dialog does not change here.
    m_table->setTouchPriority(kListPriority);
    m_table->setPosition(kPanelSize.width / 2, kPanelSize.height / 2 - 25);
    panel->addChild(m_table, 1);

    if (engine::Sprite* plate = CTools::createSprite("qiaokelikuang.png")) {
        plate->setPosition(kPanelSize.width / 2, kPanelSize.height - 50);
        panel->addChild(plate, 1);
        m_title = GUILabelFont::create("", "", 25);
        m_title->setColor(engine::Color3B(253, 157, 0));
        m_title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(m_title);
    }

    m_cancel =
        GUIButton::create("green_normal.png", "green_down.png", "cancel_normal.png", "cancel_down.png");
    m_cancel->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTaskListView::_onCancel)));
    m_cancel->setTouchPriority(kListPriority);
    m_cancel->setPosition(kPanelSize.width / 2, -28);
    panel->addChild(m_cancel, 1);

    engine::Scale9Sprite* story = CTools::createScale9("dakuangkuangbeijing.png");
    story->setPreferredSize(kStorySize);
    // The story is a child of the dialog, not of the panel, so it is placed by the window: 230
    // left of the middle, while the panel's position is 130 right of it.
    story->setPosition(win.width / 2 - 230, win.height / 2);
    addChild(story, 1);
    for (float y : {280.f, 80.f}) {
        if (engine::Sprite* clip = CTools::createSprite("xiaokouzi.png")) {
            clip->setPosition(300, y);
            clip->setRotation(90);
            story->addChild(clip, 2);
        }
    }
    if (engine::Sprite* paper = CTools::createSprite("juqingzhi.png")) {
        paper->setPosition(150, 170);
        story->addChild(paper, 1);
        m_story = GUILabelFont::create("", "", 25);
        m_story->setColor(engine::Color3B(156, 0, 0));
        // Anchored at its top left corner, the text keeps its first line in place and grows
        // downwards as the story gets longer.
        m_story->setAnchorPoint(engine::Vec2(0, 1));
        m_story->setHorizontalAlignment(engine::TextHAlignment::LEFT);
        m_story->setVerticalAlignment(engine::TextVAlignment::TOP);
        m_story->setDimensions(220, 0);
        m_story->setPosition(20, 250);
        paper->addChild(m_story);
    }
}

CTaskListView::~CTaskListView() { uictl::replaceCallback(m_itemTouched, nullptr); }

void CTaskListView::setTitle(const std::string& text) {
    if (m_title != nullptr) m_title->updateData(text);
}

void CTaskListView::setStory(const std::string& text) {
    if (m_story != nullptr) m_story->updateData(text);
}

void CTaskListView::setItemTouchCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_itemTouched, callback);
}

// The qualified name calls the Layer's version; without it the method would call itself.
void CTaskListView::setTouchPriority(int priority) { engine::Layer::setTouchPriority(priority); }

void CTaskListView::loadTask(const std::vector<int>& taskIds) {
    // Tasks beyond the current quest get no cell at all: with quest 12 reached, the ids 11, 12 and
    // 13 give two cells. The order of the ids is kept, since a cell's index is its place in
    // m_taskIds.
    const int reached = CPlayerDataManager::getHinstance()->getQuestState().quest_id();
    m_taskIds.clear();
    for (int id : taskIds)
        if (id <= reached) m_taskIds.push_back(id);
    m_table->setNumOfCells(static_cast<unsigned int>(m_taskIds.size()), true);
}

void CTaskListView::onEnter() {
    Dialog::onEnter();
    // During the tutorial the list cannot be dragged. This is decided on each entry because the
    // guide step moves on between openings.
    m_table->setDragEnable(CGuideGate::isTutorialOver(CPlayerDataManager::getHinstance()->getGuideStep()));
}

void CTaskListView::_onTaskCellUpdate(engine::Node*) {
    // No current cell means there is none to reuse, so one is created. The item inside is found by
    // its tag and built only once per cell, so every visible property must be set again below.
    engine::TableViewCell* cell = m_table->getCurrentCell();
    if (cell == nullptr) cell = m_table->createCell();
    auto* item = static_cast<CTaskItemNode*>(cell->getChildByTag(kItemTag));
    if (item == nullptr) {
        item = CTaskItemNode::create(kCellSize);
        cell->addChild(item, 0, kItemTag);
    }
    const unsigned int index = m_table->getCurrentIndex();
    // The index is checked against m_taskIds before it is used, so one past the end is treated
    // like an unknown task.
    const sTaskInfo* task =
        index < m_taskIds.size() ? CTaskConfig::getHinstance()->getTaskById(m_taskIds[index]) : nullptr;
    // A task the table lacks shows nothing.
    item->setVisible(task != nullptr);
    if (task == nullptr) {
        // A reused item would otherwise keep the id of the task it showed before, and choose looks
        // the task up by that id.
        item->setTaskId(0);
        return;
    }
    const net_protocol::G2CGetQuest quest = CPlayerDataManager::getHinstance()->getQuestState();
    const int runs = resconfig::toInt(task->turn.c_str());
    item->setTaskId(task->Quest_ID);
    item->setName(task->taskName);
    item->setActionNeed(task->needAction);
    item->setIsBoss(task->Chapter_Type);
    item->setLevelTip(task->Quest_LV);
    item->setIcon(task->taskIcon);
    item->setShouldFightTimes(runs);
    // A task before the current quest counts as fully done; the current one shows the runs made so
    // far. With quest 12, a count of 1 and 3 runs needed, task 11 shows 3 of 3 and task 12 shows 1
    // of 3.
    item->setFightTimes(task->Quest_ID < quest.quest_id() ? runs : quest.quest_count());
}

void CTaskListView::choose(engine::Node* cell) {
    // Hiding or the callback may drop the last other reference to the dialog, while its members
    // are still used afterwards. The extra reference lasts until the end of the method.
    retain();
    hide();
    auto* item = cell == nullptr ? nullptr : static_cast<CTaskItemNode*>(cell->getChildByTag(kItemTag));
    // m_selected is set before the callback, whose receiver asks the list for the selected task.
    // When the cell is null or its task unknown, the selection becomes null and the dialog closes
    // without a report.
    m_selected = item == nullptr ? nullptr : CTaskConfig::getHinstance()->getTaskById(item->getTaskId());
    if (item != nullptr && m_selected != nullptr) uictl::runCallback(m_itemTouched, item, item);
    release();
}

void CTaskListView::_onItemClicked(engine::Node*) { choose(m_table->getTouchedCell()); }

void CTaskListView::onTouchCell(int index) {
    // A negative index is refused before the cast, which would turn it into a large number. An
    // empty table refuses every index.
    if (index < 0 || static_cast<unsigned int>(index) >= m_table->getNumOfCells()) return;
    // The cell is refreshed first, so that the item's task id matches the index when choose reads
    // it; the cell is then recorded as if it had been touched.
    m_table->updateCellAtIndex(static_cast<unsigned int>(index));
    engine::TableViewCell* cell = m_table->getTableView()->cellAtIndex(static_cast<unsigned int>(index));
    m_table->m_touchedCell = cell;
    choose(cell);
}

void CTaskListView::_onCancel(engine::Node*) {
    // An earlier choice is forgotten, so the list does not keep offering it after a cancel. The
    // owner's callback is not run.
    m_selected = nullptr;
    hide();
}
