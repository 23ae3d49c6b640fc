#pragma once
// The hub's vertical navigation bar: twelve entries in a list, one highlighted; touching one selects it
// and reports the bar through the item-touched callback.

#include <string>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"
#include "uicontroll/TouchPriority.h"

namespace engine {
class Sprite;
}
class GUITableView;

class CNavBar : public engine::Node, public CSingleton<CNavBar> {
public:
    static constexpr int kItemCount = 12;  // the hub table's rows
    static constexpr int kTouchPriority = touchprio::kNavBar;
    static constexpr int kFrameTag = 1;
    static constexpr int kPictureTag = 2;
    static constexpr int kSparkleTag = 3;
    static constexpr int kSparkleEffectId = 10002;
    static constexpr const char* kMoreBelowPicture = "daohanggengduo.png";

    CNavBar();
    ~CNavBar() override;

    // Selects and highlights entry i without the callback.
    void setSelected(int index);
    int getCurrentSelect() const { return m_curSelect; }
    void setItemTouchedCall(engine::CallFuncN* callback);
    void setDragEnable(bool enabled);
    bool isDragEnabled() const { return m_dragEnabled; }
    // The list's content offset is (0, y).
    void moveByDistance(float y, bool animated);
    float getDistance() const;
    // Also switches the list's visibility and its touch handling.
    void setVisible(bool visible) override;
    GUITableView* getList() const { return m_list; }
    // Whether entry i shows the sparkle and the blue frame.
    static bool isHighlightedEntry(int index) { return index >= 1 && index <= 3; }

    // Whether entries lie below the bar's bottom edge (the sign there shows it).
    bool hasMoreBelow() const;
    engine::Sprite* getMoreBelowSign() const { return m_moreBelow; }
    void update(float dt) override;

    void _onCellUpdate(engine::Node* list);
    void _onCellTouched(engine::Node* list);

private:
    void select(int index);
    void updateMoreBelow();

    int m_curSelect = -1;
    int m_prevSelect = -1;
    bool m_dragEnabled = true;
    engine::CallFuncN* m_itemTouched = nullptr;
    GUITableView* m_list = nullptr;         // child
    engine::Sprite* m_moreBelow = nullptr;  // child
};
