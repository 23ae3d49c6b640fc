#pragma once
// Role creation: six heroes on a card carousel with the chosen one's description, a name field and the
// create button. A created role plays the opening story, then the game is entered.
//
// The screen is built each time it enters the stage after it was emptied (a created role empties it for
// the story), so a second creation in the same process finds it whole again.

#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/scene/Layer.h"
#include "uicontroll/TouchPriority.h"

class CRoleIntroNode;
class CStoryPlayer;
class GUIButton;
class GUILabelFont;
class LevelPointShow;
class MainCardSel;
class TouchableSprite;
class UIEditBox;
class GUILabelFont;

class CRoleCreate : public engine::Layer, public CSingleton<CRoleCreate> {
public:
    static constexpr int kTouchPriority = touchprio::kRoleCreate;
    static constexpr int kHeroCount = 6;
    static constexpr int kNameMaxBytes = 12;
    static constexpr float kNameFieldWidth = 300;
    static constexpr std::size_t kNameMinBytes = 4;
    static constexpr std::size_t kNameLimitBytes = 32;

    CRoleCreate();
    ~CRoleCreate() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void onSureBtnClicke(engine::Node* sender);
    void _onCreateRoleResult(net_protocol::P2CCreateRole& msg);
    void onCardSelMoveEnd(engine::Node* middleCard);
    void onStoryMoveEnd(engine::Node* player);
    void onTimeout(engine::Node* sender);

    // A name the server may be sent: 4 to 32 bytes of well-formed UTF-8.
    static bool isAcceptableName(const std::string& name);

    UIEditBox* getNameField() const { return m_nameField; }
    GUIButton* getCreateButton() const { return m_createButton; }
    MainCardSel* getCarousel() const { return m_carousel; }
    CRoleIntroNode* getIntro() const { return m_intro; }
    LevelPointShow* getPageDots() const { return m_pageDots; }
    const std::vector<TouchableSprite*>& getCards() const { return m_cards; }
    CStoryPlayer* getStoryPlayer() const { return m_story; }
    // Says what the longest name is; shown when the field refuses a piece for its length.
    GUILabelFont* getNameFullHint() const { return m_nameFull; }

private:
    void build();
    void addCards();
    void addNameField();
    // The story shown after a successful creation, in place of everything else.
    void playStory();

    UIEditBox* m_nameField = nullptr;       // child
    GUILabelFont* m_nameFull = nullptr;     // child
    GUIButton* m_createButton = nullptr;    // child
    MainCardSel* m_carousel = nullptr;      // child
    CRoleIntroNode* m_intro = nullptr;      // child of the carousel
    LevelPointShow* m_pageDots = nullptr;   // child
    std::vector<TouchableSprite*> m_cards;  // children of the carousel
    CStoryPlayer* m_story = nullptr;        // child while the story plays
    net_protocol::P2CCreateRole m_reply;
    bool m_built = false;
    bool m_entering = false;  // the story ended and the game is being entered
};
