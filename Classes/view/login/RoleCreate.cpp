/*
 * Lets the player pick one of six heroes and a name, sends the choice to the server and leads a
 * created role through the story into the game. onEnter builds the children when m_built is false,
 * and the page dots then hold the chosen hero's index, which onSureBtnClicke reads back as the
 * role type. The server's answer comes in through the handler registered by the constructor and is
 * kept in m_reply, because the role in it is needed only after the story. playStory empties the
 * screen, and onStoryMoveEnd clears m_built so that the next entry starts afresh.
 */
#include "view/login/RoleCreate.h"
#include "TextFormat.h"

#include "GameLog.h"
#include "Net/MsgHandlerManager.h"
#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/MainCardSel.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/characters/MaskBorder.h"
#include "view/fight/gameobject/Player.h"
#include "view/login/EntryCommon.h"
#include "view/login/LevelPointShow.h"
#include "view/login/RoleIntroNode.h"
#include "view/login/ServerListView.h"
#include "view/story/StoryPlayer.h"

namespace {
constexpr const char* kCard = "dakaidian.png";
constexpr const char* kChosenCard = "dakaidian2.png";
// Digits, letters and non-ASCII text.
constexpr int kNameInputLimit = kLimitDigits | kLimitLetters | kLimitNonAscii | kLimitNonAscii2;
constexpr float kCarouselY = 370;
// Where the description panel sits in the carousel: right of the middle card, level with it.
const engine::Vec2 kIntroPlace(497, 20);
// Added to half the card's size: on a card of 200 by 300 the figure would stand at (30, 70).
const engine::Vec2 kFigureOffset(-70, -80);
// How far left of the window's centre the carousel puts its middle card.
constexpr float kMiddleCardLeft = 115;
// Half the row of six 16-point dots 5 apart, from the first dot's centre to the last one's.
constexpr float kDotsHalfWidth = 5 * (16 + LevelPointShow::kDotGap) / 2;

std::string text(const char* key) { return tableString(key); }

// Callers test the result for null and then leave the description as it was.
const sRoleInfo* heroOf(int type) { return CRoleConfig::getHinstance()->getRoleConfigById(type); }
}  // namespace

// Registering here and not in build() gives one registration per object, however often the screen
// is rebuilt. The children wait for onEnter.
CRoleCreate::CRoleCreate() {
    init();
    CGameMsgHandlerManager::getHinstance()
        ->Register<CRoleCreate, kMsgP2CCreateRole, net_protocol::P2CCreateRole>(
            this, &CRoleCreate::_onCreateRoleResult);
}

CRoleCreate::~CRoleCreate() {}

// size() counts bytes, not characters: a single three-byte character is too short, while two of
// them (6 bytes) or "abcd" (4) pass. The upper bound is wider than the kNameMaxBytes given to the
// field, so the two limits are separate and changing one does not move the other.
bool CRoleCreate::isAcceptableName(const std::string& name) {
    return name.size() >= kNameMinBytes && name.size() <= kNameLimitBytes && entry::isValidUtf8(name);
}

// A screen that is still built keeps its typed name and chosen card when it enters again. Building
// comes before the base call so that the children already exist when the layer enters.
void CRoleCreate::onEnter() {
    if (!m_built) build();
    engine::Layer::onEnter();
}

void CRoleCreate::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // The server list is given up only once the transition has ended, not already in onEnter.
    entry::releaseSingleton<CServerListView>();
}

// Also resets what the last creation left behind: m_story and m_entering would otherwise block
// playStory and onStoryMoveEnd the second time round, and m_reply would still carry the previous
// role.
void CRoleCreate::build() {
    removeAllChildren();
    m_cards.clear();
    m_story = nullptr;
    m_entering = false;
    m_reply.Clear();
    m_built = true;
    CTools::setFontInfo(20, engine::Color3B(255, 255, 0), CTools::getFontName());
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    if (engine::Node* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg);

    m_createButton =
        GUIButton::create("green_normal.png", "green_down.png", "create_normal.png", "create_down.png");
    m_createButton->setPosition(win.width / 2, 70);
    m_createButton->setTouchPriority(kTouchPriority);
    m_createButton->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRoleCreate::onSureBtnClicke)));
    addChild(m_createButton, 2);

    addCards();

    if (engine::Sprite* mark = CTools::createSprite("guagou.png")) {
        mark->setPosition(win.width / 2, 210);
        addChild(mark, 2);
    }
    if (engine::Sprite* plate = CTools::createSprite("lankuai.png")) {
        plate->setPosition(365, 530);
        addChild(plate, 2);
        GUIProgressBar* stars = GUIProgressBar::create("ui/loading/starProg.png", "ui/loading/starBg.png");
        // The bar is a child of the screen, not of the plate, so its place is worked out from the
        // plate's: (365 - 5, 530 - 15) gives (360, 515).
        stars->setPosition(plate->getPositionX() - 5, plate->getPositionY() - 15);
        stars->setPercentage(20);
        addChild(stars, 3);
    }

    addNameField();

    // Centred under the middle card, clear of the check mark at its corner.
    m_pageDots = LevelPointShow::create(kHeroCount, 0);
    // The position is that of the first dot, hence the step back by half the row. In a window 960
    // wide the row starts near 480 - 115 - 52 = 313.
    m_pageDots->setPosition(win.width / 2 - kMiddleCardLeft - kDotsHalfWidth, 195);
    addChild(m_pageDots, 2);
}

// Makes the cards, the carousel and the description. Hero 0 is the starting choice in three places
// that must agree: the highlighted front card, the text from heroOf(0) and the start index that
// build() gives the page dots.
void CRoleCreate::addCards() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_carousel = MainCardSel::create();
    for (int i = 0; i < kHeroCount; ++i) {
        TouchableSprite* card = TouchableSprite::create(kCard);
        // The tag is the hero's index. onCardSelMoveEnd uses it as config id and dot index, and
        // through the dots it becomes the role type sent to the server, so the order of the cards
        // matters.
        card->setTag(i);
        CPlayer* figure = CPlayer::create();
        // Without a figure the card is still added, so m_cards keeps kHeroCount entries and the
        // tags stay in step with the dots.
        if (figure != nullptr) {
            figure->setEnableHpBar(false);
            figure->setBoneTexture(kBodyPart1, CPlayer::templatePartFile(1, i));
            figure->setBoneTexture(kBodyPart14, CPlayer::templatePartFile(14, i));
            const engine::Size size = card->getContentSize();
            figure->setPosition(size.width / 2 + kFigureOffset.x, size.height / 2 + kFigureOffset.y);
            card->addChild(figure);
        }
        m_carousel->addSpriteImage(card);
        m_cards.push_back(card);
    }
    m_cards.front()->setNormalSprite(kChosenCard);
    // The callback is set after the front card and before initShow; from then on onCardSelMoveEnd
    // alone moves the highlight.
    m_carousel->setCallBack(
        nullptr, engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRoleCreate::onCardSelMoveEnd)));
    m_carousel->initShow();
    m_carousel->setPosition(0, kCarouselY);
    addChild(m_carousel, 1);

    if (CMaskBorder* panel = CMaskBorder::create(engine::Size(480, 350))) {
        panel->setPosition(win.width / 2, 30);
        m_carousel->addChild(panel, -2);
    }

    m_intro = CRoleIntroNode::create();
    if (const sRoleInfo* hero = heroOf(0)) m_intro->updateInfo(*hero);
    addChild(m_intro);
    m_carousel->setRoleIntroNode(m_intro);
    m_intro->setPosition(kIntroPlace);
}

// Makes the name field and the hint beside it that the name has reached its longest. The field's
// callbacks switch the hint on when a piece is refused for its length and off after a deletion.
void CRoleCreate::addNameField() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_nameField = UIEditBox::create("", 35, kNameFieldWidth, 35, 1);
    m_nameField->setEditBg("textBackground.png");
    m_nameField->setPosition(win.width / 2 - 100, 120);
    m_nameField->setCursorColor(engine::Color3B(255, 255, 255));
    m_nameField->setMaxCharCount(kNameMaxBytes);
    m_nameField->setInputLimit(kNameInputLimit);
    m_nameField->setColor(engine::Color3B(255, 255, 0));
    m_nameField->setTouchPriority(kTouchPriority);
    m_nameField->setTitle(text("shurunicheng"), kTitleLeft);
    if (engine::LabelTTF* title = m_nameField->getTitleNode()) {
        title->setFontSize(27);
        title->setColor(engine::Color3B(253, 146, 80));
        title->enableStroke(engine::Color3B(0, 0, 0), 1);
    }
    // Left of the field, 2 further left than the field's own title place.
    m_nameField->setXSpace(-2);
    // The typed text is taller than the 35-point field: its background frames the whole line.
    if (engine::Scale9Sprite* bg = m_nameField->getEditBg()) {
        // "Ag" has both a tall letter and a descender, so it gives the full line height; it is
        // removed again before the player sees the field. For a line of 40 the background becomes
        // 314 by 50, centred at (148, 20).
        m_nameField->setString("Ag");
        const float line = m_nameField->getContentSize().height;
        m_nameField->setString("");
        bg->setPreferredSize(engine::Size(kNameFieldWidth + 14, line + 10));
        bg->setPosition(kNameFieldWidth / 2 - 2, line / 2);
    }
    addChild(m_nameField, 2);

    m_nameFull = GUILabelFont::create(text("nichengzuichang"), "", 18);
    m_nameFull->setColor(engine::Color3B(255, 220, 120));
    m_nameFull->setDimensions(250, 0);
    m_nameFull->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    m_nameFull->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The hint begins 20 right of the field: in a window 960 wide at 380 + 300 + 20 = 700, and its
    // 250 points of width end at 950.
    m_nameFull->setPosition(m_nameField->getPositionX() + kNameFieldWidth + 20, 140);
    m_nameFull->setVisible(false);
    addChild(m_nameFull, 2);
    m_nameField->regCallBack(
        kEditLengthRefused, engine::CallFuncN::create([](engine::Node*) {
            // The callback captures nothing and looks the screen up afresh. The second test is
            // needed too, since playStory removes the hint and sets m_nameFull to null while the
            // screen lives on.
            if (CRoleCreate::m_this != nullptr && CRoleCreate::m_this->m_nameFull != nullptr)
                CRoleCreate::m_this->m_nameFull->setVisible(true);
        }));
    // Deleting makes room again.
    m_nameField->regCallBack(
        kEditAfterDelete, engine::CallFuncN::create([](engine::Node*) {
            if (CRoleCreate::m_this != nullptr && CRoleCreate::m_this->m_nameFull != nullptr)
                CRoleCreate::m_this->m_nameFull->setVisible(false);
        }));
}

void CRoleCreate::onCardSelMoveEnd(engine::Node* middleCard) {
    if (middleCard == nullptr) return;
    const int chosen = middleCard->getTag();
    // Each card is set anew, so the earlier choice loses its highlight without having to be
    // remembered.
    for (TouchableSprite* card : m_cards)
        card->setNormalSprite(card->getTag() == chosen ? kChosenCard : kCard);
    m_pageDots->setShowIndex(chosen);
    if (const sRoleInfo* hero = heroOf(chosen)) m_intro->updateInfo(*hero);
}

void CRoleCreate::onSureBtnClicke(engine::Node* sender) {
    // Bytes, as the server counts them; a name cut inside a character is never sent.
    const std::string name = m_nameField->getString();
    // The dots are the only store of the choice. The index is checked against the protocol's enum
    // before the cast, and a bad one ends in the same box as a bad name.
    const int type = m_pageDots->getShowIndex();
    if (!isAcceptableName(name) || !net_protocol::ERoleType_IsValid(type)) {
        entry::showResultBox("chuangjianshibai");
        return;
    }
    net_protocol::C2PCreateRole request;
    request.set_name(name);
    request.set_type(static_cast<net_protocol::ERoleType>(type));
    // The last argument names the awaited reply; _onCreateRoleResult accepts an answer only while
    // that id is pending.
    CNetRequest::send(kMsgC2PCreateRole, request, kMsgP2CCreateRole);
}

void CRoleCreate::_onCreateRoleResult(net_protocol::P2CCreateRole& msg) {
    if (!CNetRequest::isPending(kMsgP2CCreateRole)) {
        CGameLog("%d without a creation pending, ignored", kMsgP2CCreateRole);
        return;
    }
    m_reply = msg;
    CGameLog("%d", msg.result());
    switch (msg.result()) {
        case 0:
            // Entering with a role nobody named would enter role 0: a success without one is a failure.
            if (!msg.has_role()) {
                entry::showResultBox("chuangjianshibai");
                return;
            }
            // The story starts through afterReply and not inside the handler, as playStory removes
            // all children. The screen may be gone by then, so m_this is looked up again.
            CNetRequest::afterReply([] {
                if (CRoleCreate::m_this != nullptr) CRoleCreate::m_this->playStory();
            });
            return;
        case 1:
            entry::showResultBox("duocichuangjian");
            return;
        case 2:
            entry::showResultBox("nichengzhanyong");
            return;
        case 3:
            entry::showResultBox("chuangjianshibai");
            return;
        default:
            return;
    }
}

// Runs once per build: m_story stays set until the next build(). The pointers are cleared right
// after removeAllChildren because the children they named no longer belong to the screen.
void CRoleCreate::playStory() {
    if (!m_built || m_story != nullptr) return;
    removeAllChildren();
    m_nameField = nullptr;
    m_nameFull = nullptr;
    m_createButton = nullptr;
    m_carousel = nullptr;
    m_intro = nullptr;
    m_pageDots = nullptr;
    m_cards.clear();

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* bg = CTools::createSprite("ui/jpgBackground/storybeijing.jpg")) {
        bg->setPosition(win.width / 2, win.height / 2);
        addChild(bg);
    }
    m_story = CStoryPlayer::create();
    // Without a player nothing would ever report the end of the story, so the game is entered at
    // once.
    if (m_story == nullptr) {
        onStoryMoveEnd(nullptr);
        return;
    }
    m_story->setMoveEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRoleCreate::onStoryMoveEnd)));
    addChild(m_story, 1);
}

void CRoleCreate::onStoryMoveEnd(engine::Node* player) {
    // A second end report must not enter the game twice; the flag holds until build() clears it.
    if (m_entering) return;
    m_entering = true;
    m_built = false;  // the next entry (another account, same process) builds the screen again
    entry::enterGameAs(m_reply.has_role() ? m_reply.role() : net_protocol::P2CRoleProfile());
}

void CRoleCreate::onTimeout(engine::Node* sender) {
    if (CWaiting::m_this != nullptr) CWaiting::m_this->hide();
}
