#pragma once
// The summary after a quest (or a challenge): first the rewards (gold, experience, items won, extra
// box rewards), then one row per character with its level and attribute changes and an animated
// experience bar. Closing the last view returns to the scene below.

#include <cstdint>
#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "view/SceneBase.h"

class CIconContainer;
class CImageItemNode;
class GUIButton;
class GUIKeyValueLabel;
class GUILabelFont;
class GUIProgressBar;
class GUITableView;
namespace engine {
class LabelAtlas;
class Sprite;
}  // namespace engine

class CCountScene : public CSceneBase {
public:
    static CCountScene* create();
    void onEnter() override;
    void onExit() override;
    void _onRewardsClosed(engine::Node*);
    void _onCharactersClosed(engine::Node*);

private:
    CCountScene() = default;
    bool m_closing = false;
};

// A title picture and a row of icons.
class CCountItem : public engine::Node {
public:
    static CCountItem* create(const std::string& titleFrame);
    void clear();
    // An icon for a drop type (3 to 26), tagged; false (with the engine box) when it has no picture.
    bool addIconWithItemType(int dropType, int tag);
    // The picture of a drop type's item for the current quest; "" when there is none.
    static std::string getIconByType(int dropType);
    void setItemImage(int tag, const std::string& picture);
    void itemTouchCallback(engine::CallFuncN* callback);
    void runBoxAni();
    // The row's icons stay within this width from the row's origin (0: no limit).
    void setMaxWidth(float width);
    std::size_t getIconCount() const { return m_icons.size(); }
    const std::vector<CIconContainer*>& getIcons() const { return m_icons; }
    engine::Sprite* getTitle() const { return m_title; }

private:
    CCountItem() = default;
    float firstX() const;
    void layoutIcons();
    engine::Sprite* m_title = nullptr;
    std::vector<CIconContainer*> m_icons;  // children
    float m_nextX = 0;
    float m_gap = 0;
    float m_maxWidth = 0;
};

class CItemCountView : public engine::Node, public CSingleton<CItemCountView> {
public:
    CItemCountView();
    ~CItemCountView() override;

    void setViewClosedCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getViewClosedCallback() const { return m_closed; }
    void _onQuestSummaryResult(net_protocol::G2CQuestSummaryStart& msg);
    void _onRequestEndSummaryResult(net_protocol::G2CQuestSummaryEnd& msg);
    void _onRequestEndSummary(engine::Node*);
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    GUIButton* getOkButton() const { return m_ok; }
    CImageItemNode* row(int index) const {
        return m_rows[index];
    }  // 0 to 4: small gold, exp, box; big gold, exp
    CCountItem* itemsWon() const { return m_itemsWon; }
    CCountItem* boxRewards() const { return m_boxRewards; }
    engine::Sprite* getTitle() const { return m_title; }
    const std::vector<int32_t>& getExtraIndexes() const { return m_extraIndexes; }

private:
    engine::CallFuncN* m_closed = nullptr;  // retained
    engine::Sprite* m_title = nullptr;
    CImageItemNode* m_rows[5] = {};
    CCountItem* m_itemsWon = nullptr;
    CCountItem* m_boxRewards = nullptr;
    GUIButton* m_ok = nullptr;
    std::vector<int32_t> m_extraIndexes;
    std::vector<int> m_extraTypes;
    bool m_asked = false;     // the summary was requested since entering
    bool m_answered = false;  // and its answer arrived
};

class CExpNodeItem : public engine::Node {
public:
    using CharSummary = net_protocol::G2CQuestSummaryStart_CharSummary;
    static constexpr int kMaxLevel = 80;
    static constexpr float kSecondsPerPercent = 0.03f;

    static CExpNodeItem* create();
    void updateByRoleInfo(const CharSummary& summary);
    void setName(const std::string& name);
    void setIcon(const std::string& picture);
    void setLevel(int level);
    void setHp(int hp);
    void setAtk(int atk);
    void setDef(int def);
    void setExp(int exp);
    void setHpChange(int change);
    void setAtkChange(int change);
    void setDefChange(int change);
    void runLevelAni();

    // The experience needed at `level` (ExpNext); 0 when unknown.
    static int need(int level);
    // What "to next level" shows: the points missing at `level` holding `exp`, 0 at the highest.
    static int missingExp(int level, int exp);
    GUILabelFont* getHpLabel() const { return m_hp; }
    GUILabelFont* getAtkLabel() const { return m_atk; }
    GUILabelFont* getDefLabel() const { return m_def; }
    int getShownLevel() const { return m_level; }
    int getLevelUps() const { return m_levelUps; }
    bool isFinished() const { return m_finished; }
    float getBarPercentage() const;
    const std::string& getExpText() const { return m_expText; }
    void onEnterTransitionDidFinish() override;

private:
    CExpNodeItem() = default;
    bool initItem();
    void fillTo(float from, float to, bool thenLevelUp);
    void onFilled(engine::Node*);
    void finish();

    GUILabelFont* m_name = nullptr;
    CIconContainer* m_icon = nullptr;
    engine::LabelAtlas* m_levelLabel = nullptr;
    GUIKeyValueLabel* m_exp = nullptr;
    GUIProgressBar* m_bar = nullptr;
    GUILabelFont *m_hp = nullptr, *m_atk = nullptr, *m_def = nullptr;
    CImageItemNode *m_hpRise = nullptr, *m_atkRise = nullptr, *m_defRise = nullptr;
    CharSummary m_summary;
    bool m_hasSummary = false;
    bool m_animated = false;
    bool m_finished = false;
    int m_level = 0;
    int m_levelUps = 0;
    std::string m_expText;
};

class CExpCountView : public engine::Node, public CSingleton<CExpCountView> {
public:
    CExpCountView();
    ~CExpCountView() override;
    void setRoleData(const google::protobuf::RepeatedPtrField<CExpNodeItem::CharSummary>& summaries);
    void setViewClosedCallback(engine::CallFuncN* callback);
    void onEnter() override;
    void _onFillCell(engine::Node* table);
    void _onOk(engine::Node*);
    const std::vector<CExpNodeItem::CharSummary>& getRoleData() const { return m_roles; }
    GUITableView* getTable() const { return m_table; }
    GUIButton* getOkButton() const { return m_ok; }

private:
    std::vector<CExpNodeItem::CharSummary> m_roles;
    GUITableView* m_table = nullptr;
    GUIButton* m_ok = nullptr;
    engine::CallFuncN* m_closed = nullptr;  // retained
};
