#include "uicontroll/GUITableView.h"

#include "uicontroll/NodeCallback.h"

using namespace engine;

GUITableView* GUITableView::create(unsigned int count, const Size& cellSize, const Size& viewSize,
                                   CallFuncN* fillCallback) {
    auto* list = new GUITableView();
    list->initWith(count, cellSize, viewSize, fillCallback);
    list->autorelease();
    if (count > 0) list->reloadData(true, false);
    return list;
}

GUITableView::~GUITableView() {
    // The table view outlives nothing of ours but may still hold us as data source and delegate.
    if (m_table != nullptr) {
        // The base destructor, which lets go of the children, runs after this body, so m_table can
        // still be used here.
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    uictl::replaceCallback(m_scrollCallback, nullptr);
    uictl::replaceCallback(m_touchedCallback, nullptr);
    uictl::replaceCallback(m_fillCallback, nullptr);
}

bool GUITableView::initWith(unsigned int count, const Size& cellSize, const Size& viewSize,
                            CallFuncN* fillCallback) {
    init();
    m_count = count;
    m_cellSize = cellSize;
    m_viewSize = viewSize;
    SetProcessForCellAtIndex(fillCallback);
    m_table = TableView::create(this, viewSize);
    m_table->setDirection(ScrollView::Direction::VERTICAL);
    m_table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    m_table->setDelegate(this);
    m_table->setContentOffset(Vec2(0, 0), false);
    m_table->setTouchPriority(kDefaultTouchPriority);
    setContentSize(viewSize);
    addChild(m_table);
    reloadData(true, false);
    offsetToStart();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void GUITableView::offsetToStart() {
    // Rows run from the top down, so a vertical list starts at the lowest y offset the container
    // allows, which brings the first row into view. A horizontal list starts at zero.
    if (m_table->getDirection() == ScrollView::Direction::HORIZONTAL)
        m_table->setContentOffset(Vec2(0, 0), false);
    else
        m_table->setContentOffset(Vec2(0, m_table->minContainerOffset().y), false);
}

void GUITableView::execute(CallFuncN* callback) {
    if (callback == nullptr) return;
    // The node argument is whatever the setter chose; without one it is the list.
    const bool preset = callback->getTarget() != nullptr;
    // The receiver may remove the list or replace the callback while it runs; both references keep
    // the objects valid for the lines after the call.
    callback->retain();
    retain();
    if (!preset) callback->setTarget(this);
    callback->execute();
    // Emptied again, or the next run would take this target for one chosen by the setter.
    if (!preset) callback->setTarget(nullptr);
    release();
    callback->release();
}

TableViewCell* GUITableView::tableCellAtIndex(TableView* table, unsigned int idx) {
    TableViewCell* cell = table->dequeueCell();
    // Overwrites the previous row's cell even with null. A stale pointer left here would be
    // returned for two rows at once.
    setCurrentCell(cell, idx);
    if (m_fillCallback != nullptr) execute(m_fillCallback);
    // The table view must always get a cell back.
    if (m_currentCell == nullptr) createCell();
    return m_currentCell;
}

void GUITableView::tableCellTouched(TableView* table, TableViewCell* cell) {
    m_touchedCell = cell;
    execute(m_touchedCallback);
}

void GUITableView::scrollViewDidScroll(ScrollView* view) { execute(m_scrollCallback); }

void GUITableView::setScrollCall(CallFuncN* callback) { uictl::replaceCallback(m_scrollCallback, callback); }
void GUITableView::setTouchedCallback(CallFuncN* callback) {
    uictl::replaceCallback(m_touchedCallback, callback);
}
void GUITableView::setProcessForCellAtIndex(CallFuncN* callback) {
    uictl::replaceCallback(m_fillCallback, callback);
}

void GUITableView::SetProcessForCellAtIndex(CallFuncN* callback) {
    setProcessForCellAtIndex(callback);
    // A target set here counts as preset in execute(), which then leaves it in place after the
    // call.
    if (callback != nullptr) callback->setTarget(this);
}

void GUITableView::SetTouchedCallback(CallFuncN* callback) {
    setTouchedCallback(callback);
    if (callback != nullptr) callback->setTarget(this);
}

void GUITableView::ReleaseCallback() {
    // The scroll callback stays. Rows can still be asked for afterwards: they get a reused cell as
    // it is, or an empty one from createCell().
    uictl::replaceCallback(m_fillCallback, nullptr);
    uictl::replaceCallback(m_touchedCallback, nullptr);
}

TableViewCell* GUITableView::createCell() {
    TableViewCell* cell = TableViewCell::create();
    cell->setIdx(m_currentIndex);
    m_currentCell = cell;
    return cell;
}

void GUITableView::setCurrentCell(TableViewCell* cell, unsigned int index) {
    m_currentIndex = index;
    m_currentCell = cell;
    if (cell != nullptr) cell->setIdx(index);
}

void GUITableView::reloadData(bool resetOffset, bool animated) {
    // An animated scroll still running would go on moving the container after the reload.
    if (m_table->getContainer() != nullptr) m_table->getContainer()->stopAllActions();
    const Vec2 before = m_table->getContentOffset();
    // The table view itself returns to the start when the direction changed since its last reload.
    m_table->reloadData();
    // The old offset may lie outside the new contents when the count shrank, so the container is
    // moved back within its bounds afterwards.
    if (!resetOffset) m_table->setContentOffset(before, false);
    m_table->relocateContainer(animated);
}

void GUITableView::setNumOfCells(unsigned int count, bool reload) {
    m_prevCount = m_count;
    m_count = count;
    if (reload) reloadData(true, false);
}

void GUITableView::updateCellAtIndex(unsigned int index) {
    if (index >= m_count) return;
    m_table->updateCellAtIndex(index);
}

void GUITableView::removeCellAtIndex(unsigned int index) {
    if (index >= m_count) return;
    // The check above uses the old count: with 5 cells, indices 0 to 4 pass. With none, no index
    // passes, so the unsigned count cannot wrap below zero.
    --m_count;
    m_table->removeCellAtIndex(index);
}

void GUITableView::setDirectionHorizontal(bool horizontal) {
    // Nothing is laid out again here; the caller follows up with reloadData().
    m_table->setDirection(horizontal ? ScrollView::Direction::HORIZONTAL : ScrollView::Direction::VERTICAL);
}

void GUITableView::setViewOffset(const Vec2& offset, bool animated) {
    m_table->setContentOffset(offset, animated);
}

Vec2 GUITableView::getViewOffset() const { return m_table->getContentOffset(); }

void GUITableView::relocateContainer(bool animated) { m_table->relocateContainer(animated); }

void GUITableView::setTouchPriority(int priority) { m_table->setTouchPriority(priority); }

void GUITableView::setTouchMode(TouchMode mode) { m_table->setTouchMode(mode); }

void GUITableView::setTouchEnable(bool enabled) {
    m_touchEnabled = enabled;
    m_table->setTouchEnabled(enabled);
}

void GUITableView::setDragEnable(bool enabled) { m_table->setDragEnabled(enabled); }

Rect GUITableView::visibleRect() const {
    Rect r = boundingBox();
    // The bounding box is in the parent's coordinates, so the parent converts it. Without a parent
    // it is returned unconverted.
    if (getParent() != nullptr) r.origin = getParent()->convertToWorldSpace(r.origin);
    return r;
}

void GUITableView::onEnter() {
    Node::onEnter();
    m_table->setTouchEnabled(m_touchEnabled);
}

void GUITableView::onExit() {
    // Goes to the table directly and not through setTouchEnable(), so m_touchEnabled keeps the
    // wanted state for the next onEnter().
    m_table->setTouchEnabled(false);
    Node::onExit();
}
