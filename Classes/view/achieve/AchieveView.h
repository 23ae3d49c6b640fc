/*
 * Declares a list row with a name, a description, three reward slots and a state, and the
 * singleton hub view that works with such rows. The view keeps two vectors side by side, the
 * entries of the table and the records taken from server messages, and answers isFinished and
 * isGet by achievement id. Touches and cell filling arrive as plain node callbacks, so a row
 * carries its own m_achieveId to tie the node back to its achievement.
 */
#pragma once
// Achievements (hub entry 9): every achievement of the table, marked reached or claimed from the records
// the server reports, claimed one by one or all at once. The records follow the server whether the view
// is shown or not, so the home view's marker can show a new one.

#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "res/ResConfig.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class CIconContainer;
class CMaskBorder;
class GUIButton;
class GUILabelFont;
class GUITableView;
class TouchableSprite;
namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

class CAchieveItem : public engine::Node {
public:
    // The state travels as a plain int through setState and getState, so the numeric values
    // matter; the field starts at kOpen.
    enum eAchieveState { kOpen = 0, kClaimable = 1, kClaimed = 2 };
    static constexpr int kRewards = 3;
    static CAchieveItem* create(const engine::Size& size);
    ~CAchieveItem() override;

    void setName(const std::string& name);
    void setDesc(const std::string& desc);
    void setIconAndCount(int index, const std::string& icon, int count);
    void setState(int state);
    int getState() const { return m_state; }
    void setTouchCallback(engine::CallFuncN* callback);
    void updatePos();

    int m_achieveId = 0;

    GUILabelFont* getNameLabel() const { return m_name; }
    engine::Sprite* getStamp() const { return m_stamp; }
    engine::Scale9Sprite* getBackground() const { return m_bg; }
    // Indexes 0 to 2 are valid; -1 or 3 gives null instead of reading outside the array. A valid
    // slot is null too as long as nothing has been put in it, so test the result.
    CIconContainer* getReward(int i) const { return i >= 0 && i < kRewards ? m_rewards[i] : nullptr; }
    TouchableSprite* getTouchArea() const { return m_touch; }

private:
    CAchieveItem() = default;
    bool initItem(const engine::Size& size);

    engine::Size m_size;
    int m_state = kOpen;
    engine::Scale9Sprite* m_bg = nullptr;
    GUILabelFont* m_name = nullptr;
    GUILabelFont* m_desc = nullptr;
    CIconContainer* m_rewards[kRewards] = {nullptr, nullptr, nullptr};
    engine::Sprite* m_stamp = nullptr;
    TouchableSprite* m_touch = nullptr;
};

class CAchieveView : public CHubView, public CSingleton<CAchieveView> {
public:
    CAchieveView();
    ~CAchieveView() override;

    bool isFinished(int id) const;
    bool isGet(int id) const;
    void _onItemTouched(engine::Node* item);
    void _onClaimAll(engine::Node*);
    void _onFillCell(engine::Node* table);

    void _onAchievements(net_protocol::G2CGetAchievement& msg);
    void _onAchievementReached(net_protocol::Achievement& msg);
    void _onAchievementChanged(net_protocol::Achievement& msg);
    void _onBonusResult(net_protocol::G2CGetAchievementBonus& msg);

    const std::vector<sAchieveInfo>& getEntries() const { return m_entries; }
    const std::vector<net_protocol::Achievement>& getRecords() const { return m_records; }
    GUITableView* getTable() const { return m_table; }
    GUIButton* getClaimAllButton() const { return m_claimAll; }

protected:
    void onSetUp() override;
    void onEnterView() override;

private:
    void reload();

    std::vector<sAchieveInfo> m_entries;
    std::vector<net_protocol::Achievement> m_records;
    // These start as null, so the getters above return null until the widgets have been created.
    CMaskBorder* m_border = nullptr;
    GUITableView* m_table = nullptr;
    GUIButton* m_claimAll = nullptr;
};
