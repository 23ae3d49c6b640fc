/*
 * Shows a long list of cells while keeping only those near the view as children of the scrolled
 * container. updateCellPositions measures the cells and updateContentSize then sizes the
 * container; the conversions between offsets and indices rely on both. scrollViewDidScroll does
 * the filling: it works out the visible range, recycles the cells outside it and asks the data
 * source for the missing ones. Cells pass between m_cellsUsed, sorted by index, and m_cellsFree,
 * which holds a reference of its own. The touch methods turn a touch that stayed within the drag
 * threshold into a tap on a cell.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {

TableViewCell::TableViewCell() = default;

TableViewCell* TableViewCell::create() {
    TableViewCell* c = new TableViewCell();
    c->autorelease();
    return c;
}

std::string TableViewCell::getDescription() const { return "TableViewCell " + std::to_string(m_idx); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    TableView* t = new TableView();
    t->initWithViewSize(viewSize, container);
    t->setDataSource(dataSource);
    t->autorelease();
    t->updateCellPositions();
    t->updateContentSize();
    return t;
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    ScrollView::initWithViewSize(viewSize, container);
    // The base class is named because setDelegate in this class takes the table's own delegate.
    // The table itself listens to the scrolling and passes it on.
    ScrollView::setDelegate(this);
    m_direction = Direction::VERTICAL;
    m_oldDirection = Direction::NONE;
    return true;
}

TableView::~TableView() {
    // Only free cells carry a reference taken by the table; cells in use belong to the container
    // as its children.
    for (TableViewCell* c : m_cellsFree) c->release();
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == m_fillOrder) return;
    m_fillOrder = order;
    // The first cell is somewhere else now: the next reload shows it again.
    m_oldDirection = Direction::NONE;
    if (!m_cellsUsed.empty()) reloadData();
}

// Stores the start of each cell plus one closing entry, the total length. Sizes 40, 60 and 50 give
// 0, 40, 100, 150, so the size of cell i is the difference between entries i + 1 and i. Without
// cells the single entry 0 remains and getCellCount gives 0.
void TableView::updateCellPositions() {
    const unsigned n = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    m_positions.assign(n + 1, 0.f);
    float at = 0;
    for (unsigned i = 0; i < n; ++i) {
        m_positions[i] = at;
        const Size s = m_dataSource->tableCellSizeForIndex(this, i);
        at += vertical() ? s.height : s.width;
    }
    m_positions[n] = at;
}

void TableView::updateContentSize() {
    const float total = m_positions.empty() ? 0 : m_positions.back();
    // Across the scroll axis the container is as large as the view, so there is nothing to scroll
    // that way.
    const Size size = vertical() ? Size(m_viewSize.width, total) : Size(total, m_viewSize.height);
    ScrollView::setContentSize(size);
    if (m_oldDirection != m_direction) {
        // First show (or a new direction): the first cell in view.
        if (vertical() && m_fillOrder == VerticalFillOrder::TOP_DOWN)
            ScrollView::setContentOffset(Vec2(0, minContainerOffset().y), false);
        else
            ScrollView::setContentOffset(Vec2(0, 0), false);
        m_oldDirection = m_direction;
    }
}

// Needs positions and container size to agree, since TOP_DOWN measures from the container's top
// while node coordinates start at the bottom. With sizes 40, 60 and 50 the container is 150 high
// and cell 1 lies at 150 - 40 - 60 = 50. An index past the last cell gives the zero offset.
Vec2 TableView::offsetFromIndex(unsigned int idx) const {
    if (idx + 1 >= m_positions.size()) return Vec2();
    if (!vertical()) return Vec2(m_positions[idx], 0);
    float y = m_positions[idx];
    if (m_fillOrder == VerticalFillOrder::TOP_DOWN) {
        const float h = m_positions[idx + 1] - m_positions[idx];
        y = getContainerSize().height - y - h;
    }
    return Vec2(0, y);
}

// Finds the first start beyond d and steps back one. With starts 0, 40 and 100, d = 40 gives cell
// 1 and d = 39 gives cell 0. The closing total is left out of the search, and results outside the
// list are clamped to the first or last cell, so callers that must tell a miss check the range
// themselves. Only an empty table gives -1.
long TableView::indexFromOffset(Vec2 offset) const {
    const long n = static_cast<long>(getCellCount());
    if (n == 0) return -1;
    float d = vertical() ? offset.y : offset.x;
    if (vertical() && m_fillOrder == VerticalFillOrder::TOP_DOWN) d = getContainerSize().height - d;
    // Last start at or before d.
    auto it = std::upper_bound(m_positions.begin(), m_positions.begin() + n, d);
    long idx = static_cast<long>(it - m_positions.begin()) - 1;
    return std::clamp(idx, 0L, n - 1);
}

TableViewCell* TableView::cellAtIndex(unsigned int idx) const {
    for (TableViewCell* c : m_cellsUsed)
        if (c->getIdx() == static_cast<long>(idx)) return c;
    return nullptr;
}

// Hands out the cell that has been free longest. The caller has to add it to a parent or retain it
// before the pool lets go of it.
TableViewCell* TableView::dequeueCell() {
    if (m_cellsFree.empty()) return nullptr;
    TableViewCell* c = m_cellsFree.front();
    m_cellsFree.erase(m_cellsFree.begin());
    c->autorelease();  // the free list's reference goes to this frame's pool
    return c;
}

// Edits m_cellsUsed, so callers that loop over the cells in use walk a copy. The delegate is told
// first, while the cell still has its index and parent.
void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
    if (cell == m_touchedCell) m_touchedCell = nullptr;
    // Taken before removeChild, which drops the container's reference and could otherwise destroy
    // the cell.
    cell->retain();
    m_cellsFree.push_back(cell);
    m_cellsUsed.erase(std::remove(m_cellsUsed.begin(), m_cellsUsed.end(), cell), m_cellsUsed.end());
    cell->reset();
    if (cell->getParent() == m_container) m_container->removeChild(cell, true);
}

// Keeps m_cellsUsed sorted by index and free of duplicates. The cell must already have its new
// index, as the binary search compares by it; an earlier entry of the same cell is taken out
// first.
void TableView::insertUsed(TableViewCell* cell) {
    m_cellsUsed.erase(std::remove(m_cellsUsed.begin(), m_cellsUsed.end(), cell), m_cellsUsed.end());
    auto it = std::lower_bound(m_cellsUsed.begin(), m_cellsUsed.end(), cell,
                               [](TableViewCell* a, TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    m_cellsUsed.insert(it, cell);
}

void TableView::setIndexForCell(unsigned int idx, TableViewCell* cell) {
    // A cell taken from the free list is no longer free.
    auto fit = std::find(m_cellsFree.begin(), m_cellsFree.end(), cell);
    // Covers a data source that returns a free cell without going through dequeueCell. The free
    // list's reference is handed to the pool, as it is there.
    if (fit != m_cellsFree.end()) {
        m_cellsFree.erase(fit);
        cell->autorelease();
    }
    // With the anchor at the corner, the position is the cell's bottom-left, which is what
    // offsetFromIndex returns.
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(static_cast<long>(idx));
    if (!cell->getParent()) m_container->addChild(cell);
    insertUsed(cell);
}

void TableView::reloadData() {
    // Everything is recycled before new cells are requested, so the data source can reuse these
    // cells in the fill below.
    const std::vector<TableViewCell*> used = m_cellsUsed;
    for (TableViewCell* c : used) moveCellOutOfSight(c);
    m_touchedCell = nullptr;
    updateCellPositions();
    updateContentSize();
    // updateContentSize sets the offset only after a change of direction or fill order, so the
    // fill is requested here for the other cases.
    if (getCellCount() > 0) scrollViewDidScroll(this);
}

void TableView::updateCellAtIndex(unsigned int idx) {
    if (!m_dataSource || idx >= m_dataSource->numberOfCellsInTableView(this)) return;
    // The data source may have grown since the last measurement. Without a fresh table of
    // positions the new cell would be placed at the zero offset.
    if (idx >= getCellCount()) {
        updateCellPositions();
        updateContentSize();
    }
    // The old cell is freed first, so the data source can dequeue that same cell for its
    // replacement. If it returns null the place stays empty, and a later fill asks again while the
    // index is in view.
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
    if (cell) setIndexForCell(idx, cell);
}

// Expects the data source to count the new cell already; an index at or past that count is
// ignored.
void TableView::insertCellAtIndex(unsigned int idx) {
    if (!m_dataSource) return;
    const unsigned n = m_dataSource->numberOfCellsInTableView(this);
    if (idx >= n) return;
    // Adding one to each index from idx on keeps the list sorted and leaves idx unoccupied for the
    // new cell.
    for (TableViewCell* c : m_cellsUsed)
        if (c->getIdx() >= static_cast<long>(idx)) c->setIdx(c->getIdx() + 1);
    updateCellPositions();
    updateContentSize();
    // Under TOP_DOWN even cells before idx move, because the container grew. With cells 40 high,
    // going from 3 to 4 moves cell 0 from 120 - 40 = 80 to 160 - 40 = 120.
    for (TableViewCell* c : m_cellsUsed) c->setPosition(offsetFromIndex(static_cast<unsigned>(c->getIdx())));
    updateCellAtIndex(idx);
    // The new cell was made whether or not it is in view; this pass recycles it if it lies
    // outside.
    scrollViewDidScroll(this);
}

void TableView::removeCellAtIndex(unsigned int idx) {
    if (!m_dataSource) return;
    // Freed before the later cells move down by one, otherwise two cells would share idx.
    if (TableViewCell* c = cellAtIndex(idx)) moveCellOutOfSight(c);
    for (TableViewCell* c : m_cellsUsed)
        if (c->getIdx() > static_cast<long>(idx)) c->setIdx(c->getIdx() - 1);
    updateCellPositions();
    updateContentSize();
    // Cells past the new end are gone for good.
    const std::vector<TableViewCell*> used = m_cellsUsed;
    for (TableViewCell* c : used)
        if (c->getIdx() >= static_cast<long>(getCellCount())) moveCellOutOfSight(c);
    for (TableViewCell* c : m_cellsUsed) c->setPosition(offsetFromIndex(static_cast<unsigned>(c->getIdx())));
    scrollViewDidScroll(this);
}

void TableView::scrollViewDidScroll(ScrollView*) {
    // Making cells can change the content size or offset and so lead back here. m_filling turns
    // such nested calls away, and they do not reach the table delegate either.
    if (m_filling || !m_dataSource || !m_container) return;
    m_filling = true;
    // The measured count and the live count can differ between a data change and the next reload.
    // The smaller one keeps requests valid for both.
    const unsigned n = std::min(getCellCount(), m_dataSource->numberOfCellsInTableView(this));
    if (n > 0) {
        // The view's corners in the container's space.
        const Vec2 a = m_container->convertToNodeSpace(convertToWorldSpace(Vec2(0, 0)));
        const Vec2 b =
            m_container->convertToNodeSpace(convertToWorldSpace(Vec2(m_viewSize.width, m_viewSize.height)));
        // Shrunk a little so a cell that only touches an edge of the view is not asked for.
        constexpr float kEdge = 0.01f;
        // With cells 40 high and a view from 0 to 80, an exact upper edge of 80 would select cell
        // 2; 79.99 selects cell 1.
        long first = indexFromOffset(Vec2(std::min(a.x, b.x) + kEdge, std::min(a.y, b.y) + kEdge));
        long last = indexFromOffset(Vec2(std::max(a.x, b.x) - kEdge, std::max(a.y, b.y) - kEdge));
        // Under TOP_DOWN the lower corner lies further from the top and so gives the larger index.
        if (first > last) std::swap(first, last);
        last = std::min(last, static_cast<long>(n) - 1);
        // Cells that left the view are recycled before missing ones are requested, so one scroll
        // step can reuse them at once.
        const std::vector<TableViewCell*> used = m_cellsUsed;
        for (TableViewCell* c : used)
            if (c->getIdx() < first || c->getIdx() > last) moveCellOutOfSight(c);
        for (long i = first; i <= last; ++i)
            if (!cellAtIndex(static_cast<unsigned>(i))) updateCellAtIndex(static_cast<unsigned>(i));
    } else {
        const std::vector<TableViewCell*> used = m_cellsUsed;
        for (TableViewCell* c : used) moveCellOutOfSight(c);
    }
    m_filling = false;
    if (m_tableDelegate) m_tableDelegate->scrollViewDidScroll(this);
}

void TableView::scrollViewDidZoom(ScrollView*) {
    if (m_tableDelegate) m_tableDelegate->scrollViewDidZoom(this);
}

TableViewCell* TableView::cellAtPoint(const Vec2& world) const {
    if (!m_container || !getViewRect().containsPoint(world)) return nullptr;
    const Vec2 p = m_container->convertToNodeSpace(world);
    const float total = m_positions.empty() ? 0 : m_positions.back();
    const float d = vertical()
                        ? (m_fillOrder == VerticalFillOrder::TOP_DOWN ? getContainerSize().height - p.y : p.y)
                        : p.x;
    // indexFromOffset clamps, so without this check a tap in the empty space past a short list
    // would count as a tap on its end cell.
    if (d < 0 || d > total) return nullptr;
    const long idx = indexFromOffset(p);
    return idx < 0 ? nullptr : cellAtIndex(static_cast<unsigned>(idx));
}

bool TableView::touchBegan(Touch* touch) {
    if (!m_visible) return false;
    const bool claimed = ScrollView::touchBegan(touch);
    if (claimed) {
        m_touchedCell = cellAtPoint(touch->getLocation());
        if (m_touchedCell && m_tableDelegate) m_tableDelegate->tableCellHighlight(this, m_touchedCell);
    }
    return claimed;
}

void TableView::touchMoved(Touch* touch) {
    // The base class runs first because m_touchMoved is read right after. Once the touch is a
    // drag, the highlight is taken back and no tap follows.
    ScrollView::touchMoved(touch);
    if (m_touchedCell && m_touchMoved) {
        if (m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, m_touchedCell);
        m_touchedCell = nullptr;
    }
}

void TableView::touchEnded(Touch* touch) {
    if (touch->getId() != m_touchId) return;
    // The delegate may reload or remove the table.
    retain();
    if (m_visible && !m_touchMoved) {
        // The tapped cell is the one under the finger at the end, which may differ from the one
        // highlighted at the start.
        TableViewCell* cell = cellAtPoint(touch->getLocation());
        if (m_touchedCell && m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, m_touchedCell);
        // Cleared before tableCellTouched, where the delegate may recycle cells.
        m_touchedCell = nullptr;
        if (cell && m_tableDelegate) m_tableDelegate->tableCellTouched(this, cell);
    }
    ScrollView::touchEnded(touch);
    release();
}

void TableView::touchCancelled(Touch* touch) {
    if (touch->getId() != m_touchId) return;
    // A cancelled touch takes back the highlight without reporting a tap.
    if (m_touchedCell && m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, m_touchedCell);
    m_touchedCell = nullptr;
    ScrollView::touchCancelled(touch);
}

void TableView::onExit() {
    m_touchedCell = nullptr;
    ScrollView::onExit();
}

}  // namespace engine
