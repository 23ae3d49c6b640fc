#pragma once
// Before a quest battle or a challenge: the team on five pedestals (dragged into another order, the
// leader locked), five slots for battle items chosen through the item selection dialog, start and back.

#include <cstdint>
#include <string>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "view/SceneBase.h"
#include "view/fight/FightRequest.h"

class CDragContainer;
class GUIButton;
class GUITableView;
namespace engine {
class Sprite;
}

class CFightPrepare : public CSceneBase, public CSingleton<CFightPrepare> {
public:
    static constexpr int kSlots = 5;
    static constexpr const char* kDefaultScene = "ui/map/scene/1_minzhu.jpg";

    CFightPrepare();
    ~CFightPrepare() override;

    // The city map's way in: the quest and its background, then the scene is pushed.
    static void open(int questId, const std::string& background);
    // The challenge view's way in: the opponent and the two names the challenge bar shows, then the
    // scene is pushed.
    static void openChallenge(std::uint64_t opponentRoleId, const std::string& ownName,
                              const std::string& opponentName);

    // The battle being prepared; handed to the fight control on start.
    const SFightRequest& getRequest() const { return m_request; }
    // A challenge the server refused: the start button works again.
    void onChallengeRefused();

    void setPrepareBackground(const std::string& frame) { m_background = frame; }
    // The guide's way to choose: touch item slot i and pick the first entry of the list.
    void touchCellAtIndex(int index);

    void onEnter() override;
    void onExit() override;
    void _onItemListTouched(engine::Node* table);
    void _onFillItemCell(engine::Node* table);
    void onItemListClosed(engine::Node* cell);
    void _onItemUnselected(engine::Node*);
    void _onStarFightBtnTouched(engine::Node*);
    void _onBackBtnTouched(engine::Node*);

    // Whether the player may use the item template in a slot other than `slot`.
    bool _isCanUseItem(int templateId, int slot);

    int64_t m_items[kSlots] = {0, 0, 0, 0, 0};
    int m_lastTouched = -1;

    CDragContainer* getTeam() const { return m_team; }
    GUITableView* getItemList() const { return m_itemList; }
    GUIButton* getStartButton() const { return m_start; }
    GUIButton* getBackButton() const { return m_back; }
    engine::Sprite* getTitle() const { return m_title; }

private:
    void rebuildTeam();
    void showScenePicture();
    void openItemList(int slot);

    SFightRequest m_request;
    std::string m_background;
    engine::Node* m_panel = nullptr;
    engine::Sprite* m_title = nullptr;
    engine::Sprite* m_scenePicture = nullptr;
    CDragContainer* m_team = nullptr;
    GUITableView* m_itemList = nullptr;
    GUIButton* m_start = nullptr;
    GUIButton* m_back = nullptr;
    bool m_starting = false;
};
