/*
 * Declares a list row that is filled through setters and a singleton dialog that holds the data
 * behind the rows. CRank keeps the last answer in m_list, and its table callback builds a
 * CRankCell from the entry at the wanted index. Rows are thrown away and rebuilt on each fill, so
 * anything that must last belongs in the dialog.
 */
#pragma once
// The ranking dialog: the top of the challenge ranking or the part around the player, each row with its
// team; the player's own place and points go to the nearby players' view.

#include <string>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "uicontroll/Dialog.h"

class CIconContainer;
class CMaskBorder;
class GUIButton;
class GUIKeyValueLabel;
class GUILabelFont;
class GUITableView;
namespace engine {
class LabelAtlas;
class Scale9Sprite;
}  // namespace engine

// The constructor is private, so rows come from create, which builds the children first; the
// setters rely on them. The pointers below refer to child nodes and do not own them.
class CRankCell : public engine::Node {
public:
    static constexpr int kTeamSlots = 5;
    static CRankCell* create(const engine::Size& size);

    void setName(const std::string& name);
    void setLevel(int level);
    void setPower(unsigned long power);
    void setVictory(int wins, int total);
    void setRank(int rank);
    void setIsMyself(bool myself);
    void setMemberImage(int index, int templateId);

    GUILabelFont* getNameLabel() const { return m_name; }
    GUIKeyValueLabel* getPowerLabel() const { return m_power; }
    GUIKeyValueLabel* getVictoryLabel() const { return m_victory; }
    GUIKeyValueLabel* getRankLabel() const { return m_rank; }
    engine::Scale9Sprite* getOwnBackground() const { return m_blue; }
    // Gives null outside 0 to 4, so setMemberImage can test the result instead of the index.
    CIconContainer* getMember(int i) const { return i >= 0 && i < kTeamSlots ? m_team[i] : nullptr; }

private:
    CRankCell() = default;
    bool initCell(const engine::Size& size);

    engine::Scale9Sprite* m_red = nullptr;
    engine::Scale9Sprite* m_blue = nullptr;
    GUILabelFont* m_name = nullptr;
    engine::LabelAtlas* m_level = nullptr;
    GUIKeyValueLabel* m_power = nullptr;
    GUIKeyValueLabel* m_victory = nullptr;
    GUIKeyValueLabel* m_rank = nullptr;
    CIconContainer* m_team[kTeamSlots] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

class CRank : public Dialog, public CSingleton<CRank> {
public:
    CRank();
    ~CRank() override;

    void onEnter() override;
    void _onViewTop(engine::Node*);
    void _onMyRank(engine::Node*);
    void _onClose(engine::Node*);
    void _onFillCell(engine::Node* table);
    void _onRankingList(net_protocol::G2CGetRankingList& msg);

    const net_protocol::G2CGetRankingList& getList() const { return m_list; }
    GUITableView* getTable() const { return m_table; }
    GUIButton* getTopButton() const { return m_top; }
    GUIButton* getMineButton() const { return m_mine; }
    GUIButton* getCloseButton() const { return m_close; }

private:
    void ask(bool top);

    // Empty until the first answer, then replaced as a whole by each later one.
    net_protocol::G2CGetRankingList m_list;
    CMaskBorder* m_border = nullptr;
    GUITableView* m_table = nullptr;
    GUIButton* m_top = nullptr;
    GUIButton* m_mine = nullptr;
    GUIButton* m_close = nullptr;
    // Used for both the table's cells and the rows put into them, so the two sizes agree.
    engine::Size m_rowSize;
};
