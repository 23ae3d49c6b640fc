#pragma once
// The quests of one task point: a list of task rows (icon with level, action cost, boss marker, pips of
// battle runs) beside the point's story. Choosing a row hides the list and reports the row.

#include <string>
#include <vector>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"
#include "uicontroll/Dialog.h"
#include "uicontroll/TouchPriority.h"

class CIconContainer;
class GUIButton;
class GUILabelFont;
class GUITableView;
struct sTaskInfo;
namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

// One row of the task list.
class CTaskItemNode : public engine::Node {
public:
    static constexpr int kMaxPips = 3;

    static CTaskItemNode* create(const engine::Size& size);

    void setName(const std::string& name);
    void setIcon(const std::string& file);
    void setIsSel(bool selected);
    void setActionNeed(const std::string& text);
    // Pips of runs done and runs required; counts are kept within 0 to 3.
    void setFightTimes(int count);
    void setShouldFightTimes(int count);
    void setIsBoss(bool boss);
    void setLevelTip(int level);
    void setTaskId(int id) { m_taskId = id; }
    int getTaskId() const { return m_taskId; }

    CIconContainer* getIcon() const { return m_icon; }
    GUILabelFont* getNameLabel() const { return m_name; }
    GUILabelFont* getActionLabel() const { return m_action; }
    engine::Sprite* getBossMarker() const { return m_boss; }
    int visibleRequiredPips() const;
    int visibleDonePips() const;

protected:
    CTaskItemNode() = default;
    bool initWithSize(const engine::Size& size);

    engine::Scale9Sprite* m_bg = nullptr;  // children
    CIconContainer* m_icon = nullptr;
    GUILabelFont* m_action = nullptr;
    engine::Sprite* m_boss = nullptr;
    GUILabelFont* m_name = nullptr;
    engine::Sprite* m_required[kMaxPips] = {};
    engine::Sprite* m_done[kMaxPips] = {};
    int m_taskId = 0;
};

class CTaskListView : public Dialog, public CSingleton<CTaskListView> {
public:
    static constexpr int kItemTag = 1;
    static constexpr int kListPriority = touchprio::kTaskList;

    CTaskListView();
    ~CTaskListView() override;

    void setTitle(const std::string& text);
    void setStory(const std::string& text);
    // Keeps, in order, the ids not above the quest reached; one row each.
    void loadTask(const std::vector<int>& taskIds);
    const std::vector<int>& getTaskIds() const { return m_taskIds; }
    const sTaskInfo* getSelectTaskInfo() const { return m_selected; }
    void setItemTouchCallback(engine::CallFuncN* callback);
    // Acts as a touch of row i (the guide uses it).
    void onTouchCell(int index);
    void setTouchPriority(int priority);

    GUITableView* getTable() const { return m_table; }
    GUILabelFont* getTitleLabel() const { return m_title; }
    GUILabelFont* getStoryLabel() const { return m_story; }
    GUIButton* getCancelButton() const { return m_cancel; }

    void onEnter() override;
    void _onTaskCellUpdate(engine::Node* table);
    void _onItemClicked(engine::Node* table);
    void _onCancel(engine::Node* button);

private:
    void choose(engine::Node* cell);

    const sTaskInfo* m_selected = nullptr;
    std::vector<int> m_taskIds;
    engine::CallFuncN* m_itemTouched = nullptr;
    GUITableView* m_table = nullptr;  // children
    GUILabelFont* m_title = nullptr;
    GUILabelFont* m_story = nullptr;
    GUIButton* m_cancel = nullptr;
};
