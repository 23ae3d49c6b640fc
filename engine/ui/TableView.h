#pragma once
// A scroll view of cells supplied by a data source, one direction only. Only the cells in view
// exist; cells that scroll out are recycled (dequeueCell hands them back for reuse). A tap (a
// touch that did not move past the drag threshold) on a cell is reported to the delegate, also
// while dragging is switched off.

#include <set>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    // Index of the row this cell shows (kInvalidIndex when recycled).
    static constexpr long kInvalidIndex = -1;
    long getIdx() const { return m_idx; }
    void setIdx(long idx) { m_idx = idx; }
    void reset() { m_idx = kInvalidIndex; }
    std::string getDescription() const override;

protected:
    TableViewCell();
    long m_idx = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    virtual Size tableCellSizeForIndex(TableView* table, unsigned int idx) { return cellSizeForTable(table); }
    // Return a cell for the index (dequeueCell() first, else a new one).
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize,
                             Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate* d) { m_tableDelegate = d; }
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Recycles every cell and asks again for the visible ones. When the direction changed since
    // the last reload the offset returns to the start (the first cell in view).
    void reloadData();
    // Asks again for one cell (ignored when the index is not below the count).
    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    // The data source already counts one cell less; the cells after it move up one place.
    void removeCellAtIndex(unsigned int idx);
    // A recycled cell, or null.
    TableViewCell* dequeueCell();
    // The cell shown for an index, or null when it is not in view.
    TableViewCell* cellAtIndex(unsigned int idx) const;
    const std::vector<TableViewCell*>& getCellsInUse() const { return m_cellsUsed; }
    // Offset (in the container) of a cell's bottom-left corner.
    Vec2 offsetFromIndex(unsigned int idx) const;
    unsigned int getCellCount() const {
        return static_cast<unsigned int>(m_positions.empty() ? 0 : m_positions.size() - 1);
    }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

    // Fills the view after every scroll.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;

protected:
    TableView() = default;
    void updateCellPositions();
    void updateContentSize();
    void moveCellOutOfSight(TableViewCell* cell);
    void setIndexForCell(unsigned int idx, TableViewCell* cell);
    void insertUsed(TableViewCell* cell);
    long indexFromOffset(Vec2 offset) const;  // within the container, from its top for TOP_DOWN
    TableViewCell* cellAtPoint(const Vec2& world) const;
    bool vertical() const { return m_direction != Direction::HORIZONTAL; }

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    VerticalFillOrder m_fillOrder = VerticalFillOrder::BOTTOM_UP;
    std::vector<float> m_positions;           // cumulative cell starts along the scroll axis
    std::vector<TableViewCell*> m_cellsUsed;  // children of the container, by index
    std::vector<TableViewCell*> m_cellsFree;  // retained
    TableViewCell* m_touchedCell = nullptr;
    Direction m_oldDirection = Direction::NONE;
    bool m_filling = false;
};

}  // namespace engine
