/*
 * Presents the character a scan has brought in. The constructor builds the fixed parts once, and
 * onEnter fills them from the two ids on each showing, so both ids must be set before the dialog
 * is shown. Name, star maximum and sheet go by the template id, while the current stars and the
 * figure wait for the player's own record of the character. Either button hides the dialog; the
 * compose button then hands the character to the composition page.
 */
#include "view/scan/ScanGetRoleShow.h"

#include <algorithm>

#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/StarBar.h"
#include "view/fight/gameobject/Player.h"
#include "view/main/MainScene.h"
#include "view/strengthen/ComposeView.h"
#include "view/team/RoleSheet.h"
#include "view/team/RoleTexts.h"

namespace {
constexpr float kCardX = 170, kCardScale = 1.35f;
constexpr float kFigureScale = 1.5f;
}  // namespace

CScanGetRoleShow::CScanGetRoleShow() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 0));
    setBgSize(kPanelWidth, kPanelHeight);
    engine::Node* panel = getBg();
    panel->setPosition(win.width / 2 + 65, win.height / 2);

    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) {
        // Over the dialog's own dimming, under its panel.
        addChild(bg, 0);
        reorderChild(panel, 1);
    }
    if (engine::Sprite* page = CTools::createSprite("xinxizhi.png")) {
        page->setPosition(kPanelWidth / 2, kPanelHeight / 2 + 4);
        panel->addChild(page, 0);
    }
    // The name box over the page's top, the stars on their plate under it.
    if (engine::Sprite* nameBox = CTools::createSprite("qiaokelikuang.png")) {
        nameBox->setPosition(kPanelWidth / 2, kPanelHeight - 48);
        panel->addChild(nameBox, 2);
        // Made only when the box picture loads, so m_name can stay null and onEnter tests for it.
        // The same holds for m_stars and its plate.
        m_name = GUILabelFont::create("", "", 24);
        m_name->setFontSize(24);
        m_name->setColor(engine::Color3B(255, 236, 196));
        m_name->setPosition(nameBox->getContentSize().width / 2, nameBox->getContentSize().height / 2);
        nameBox->addChild(m_name, 1);
    }
    if (engine::Sprite* plate = CTools::createSprite("lankuai.png")) {
        plate->setPosition(kPanelWidth / 2, kPanelHeight - 100);
        panel->addChild(plate, 1);
        m_stars = CStarBar::create();
        m_stars->setPosition(plate->getContentSize().width / 2 - 85 * CStarBar::kScale,
                             plate->getContentSize().height / 2);
        plate->addChild(m_stars, 1);
    }
    m_sheet = CRoleSheet::create(225);
    // Centres the sheet across the panel and puts its top 140 below the panel's top, at 600 - 140
    // = 460, whatever the sheet's height.
    m_sheet->setPosition((kPanelWidth - CRoleSheet::kWidth) / 2, kPanelHeight - 140 - CRoleSheet::kHeight);
    panel->addChild(m_sheet, 1);

    if (engine::Sprite* card = CTools::createSprite("dakaidian2.png")) {
        card->setScale(kCardScale);
        card->setPosition(kCardX, win.height / 2);
        addChild(card, 1);
    }
    m_compose = GUIButton::create("red_normal.png", "red_down.png", "hencheng1.png", "hencheng2.png");
    m_compose->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CScanGetRoleShow::_onComposeBtn)));
    m_compose->setPosition(win.width - 100, 250);
    m_ok = GUIButton::create("green_normal.png", "green_down.png", "queding1.png", "queding2.png");
    // The card and the figure stand on the page's left, the dialog's own panel on the right.
    m_ok->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CScanGetRoleShow::_onOkBtn)));
    m_ok->setPosition(win.width - 100, 100);
    for (GUIButton* button : {m_compose, m_ok}) {
        button->setTouchPriority(controlPriority());
        addChild(button, 3);
    }
}

void CScanGetRoleShow::onEnter() {
    Dialog::onEnter();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const sRoleInfo* role = roletext::roleEntry(m_templateId);
    if (m_stars != nullptr) m_stars->setMaxStar(static_cast<short>(roletext::rareMax(role)));
    if (m_name != nullptr) m_name->updateData(role != nullptr ? role->Character_Name_Name : std::string());
    m_sheet->show(m_templateId, m_roleId);

    const net_protocol::G2CCharacter* c = CPlayerDataManager::getHinstance()->getMyRoleByCharId(m_roleId);
    // What needs only the template is filled by now; the current stars and the figure are set only
    // with a record.
    if (c == nullptr) return;
    // The bar takes a short, so the count is held within its range first: 40000 would otherwise
    // turn into -25536.
    if (m_stars != nullptr) m_stars->setCurStar(static_cast<short>(std::clamp(c->star(), 0, 32767)));
    if (m_player != nullptr) {
        m_player->removeFromParent();
        // Cleared at once, because the old figure may be gone after its removal and the create
        // below can return null.
        m_player = nullptr;
    }
    m_player = CPlayer::create();
    if (m_player == nullptr) return;
    m_player->setScale(kFigureScale);
    m_player->setEnableHpBar(false);
    m_player->setName("");
    // Steps back by half the scaled width so that the figure is centred on the card: a width of
    // 100 would give 100 * 1.5 / 2 = 75, so x = 95.
    m_player->setPosition(kCardX - CPlayer::kWidth * kFigureScale / 2, win.height / 2 - 115);
    m_player->setBoneTexture(kBodyPart1, CPlayer::templatePartFile(1, m_templateId));
    m_player->setBoneTexture(kBodyPart14, CPlayer::templatePartFile(14, m_templateId));
    addChild(m_player, 2);
}

void CScanGetRoleShow::_onOkBtn(engine::Node*) { hide(); }

void CScanGetRoleShow::_onComposeBtn(engine::Node*) {
    const int characterId = m_roleId;
    // Hiding may drop the last reference to the dialog while this method still runs; the extra one
    // holds it until release at the end.
    retain();
    hide();
    // The composition page forgets its choice on entering: the character is handed over after the switch.
    if (CMainScene::m_this != nullptr) CMainScene::m_this->switchToView(kStrengthenView);
    // The parent test makes sure the composition page is really on screen; if the switch did not
    // bring it up, the character is not handed over.
    if (CComposeView::m_this != nullptr && CComposeView::m_this->getParent() != nullptr)
        CComposeView::m_this->setComposeRoleId(characterId);
    release();
}
