#pragma once
// A scrolling list with recycled cells, filled by the owning view through a callback: the callback
// reads the current index and cell (making the cell with createCell() when there is none to reuse)
// and fills it.

#include "engine/base/CallFunc.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "uicontroll/TouchPriority.h"

class GUITableView : public engine::Node,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate {
public:
    static constexpr int kDefaultTouchPriority = touchprio::kTableView;

    static GUITableView* create(unsigned int count, const engine::Size& cellSize,
                                const engine::Size& viewSize, engine::CallFuncN* fillCallback);
    ~GUITableView() override;

    // Public: read by the fill and touched callbacks.
    unsigned int m_currentIndex = 0;
    // Null during a fill when there is no cell to reuse. It keeps pointing at the last row filled,
    // so read it inside the fill callback.
    engine::TableViewCell* m_currentCell = nullptr;
    // Set just before the touched callback runs. A touch does not change m_currentIndex, so take
    // the row from this cell's own index.
    engine::TableViewCell* m_touchedCell = nullptr;

    // Data source and delegate.
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned int idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override {}
    // The same size for the whole list; rows of different heights are not supported.
    engine::Size cellSizeForTable(engine::TableView* table) override { return m_cellSize; }
    unsigned int numberOfCellsInTableView(engine::TableView* table) override { return m_count; }

    virtual engine::CallFuncN* getScrollCall() const { return m_scrollCallback; }
    virtual void setScrollCall(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getTouchedCallback() const { return m_touchedCallback; }
    virtual void setTouchedCallback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getProcessForCellAtIndex() const { return m_fillCallback; }
    virtual void setProcessForCellAtIndex(engine::CallFuncN* callback);
    // These two also make the list the callback's node.
    void SetProcessForCellAtIndex(engine::CallFuncN* callback);
    void SetTouchedCallback(engine::CallFuncN* callback);
    void ReleaseCallback();

    engine::TableViewCell* createCell();
    void setCurrentCell(engine::TableViewCell* cell, unsigned int index);
    unsigned int getCurrentIndex() const { return m_currentIndex; }
    engine::TableViewCell* getCurrentCell() const { return m_currentCell; }
    engine::TableViewCell* getTouchedCell() const { return m_touchedCell; }

    void reloadData(bool resetOffset = true, bool animated = false);
    // Shows the first row at the top (the left end of a horizontal list).
    void scrollToStart() { offsetToStart(); }
    void setNumOfCells(unsigned int count, bool reload);
    unsigned int getNumOfCells() const { return m_count; }
    unsigned int getPrevNumOfCells() const { return m_prevCount; }
    void updateCellAtIndex(unsigned int index);
    void removeCellAtIndex(unsigned int index);
    void setDirectionHorizontal(bool horizontal);
    void setViewOffset(const engine::Vec2& offset, bool animated);
    engine::Vec2 getViewOffset() const;
    const engine::Size& getViewSize() const { return m_viewSize; }
    const engine::Size& getCellSize() const { return m_cellSize; }
    void relocateContainer(bool animated);
    void setTouchPriority(int priority);
    void setTouchMode(engine::TouchMode mode);
    void setTouchEnable(bool enabled);
    bool isTouchEnable() const { return m_touchEnabled; }
    void setDragEnable(bool enabled);
    engine::TableView* getTableView() const { return m_table; }
    // The list's bounding box with its origin in world coordinates.
    engine::Rect visibleRect() const;

    void onEnter() override;
    void onExit() override;

protected:
    GUITableView() = default;
    bool initWith(unsigned int count, const engine::Size& cellSize, const engine::Size& viewSize,
                  engine::CallFuncN* fillCallback);
    // Does nothing for a null callback, so callers need not check.
    void execute(engine::CallFuncN* callback);
    void offsetToStart();

    engine::CallFuncN* m_scrollCallback = nullptr;
    engine::CallFuncN* m_touchedCallback = nullptr;
    engine::CallFuncN* m_fillCallback = nullptr;
    engine::TableView* m_table = nullptr;  // child
    engine::Size m_cellSize;
    engine::Size m_viewSize;
    unsigned int m_count = 0;
    // Kept for the owner to compare with the new count; the list itself does not use it.
    unsigned int m_prevCount = 0;
    bool m_touchEnabled = true;
};
