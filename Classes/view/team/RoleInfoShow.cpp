/*
 * A dialog whose widgets are built once in the constructor and filled again in onEnter on every
 * showing. The two public ids are read only at that moment, so they must be set before show(). A
 * press on either button goes through onBtnClicked, which hides the dialog, records the button's
 * tag on it and, for a sale, hands it to the stored callback.
 */
#include "view/team/RoleInfoShow.h"

#include <algorithm>

#include "TextFormat.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "view/characters/IconContainer.h"
#include "view/characters/StarBar.h"
#include "view/team/RoleSheet.h"
#include "view/team/RoleTexts.h"

namespace {
constexpr float kButtonY = 60;
}  // namespace

CRoleInfoShow::CRoleInfoShow() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 160));
    setBgSize(kPanelWidth, kPanelHeight);
    engine::Node* panel = getBg();
    panel->setPosition(win.width / 2, win.height / 2);

    if (engine::Sprite* page = CTools::createSprite("juesezhi.png")) {
        page->setPosition(kPanelWidth / 2, kPanelHeight / 2 + 4);
        panel->addChild(page, 0);
    }
    m_icon = CIconContainer::create();
    m_icon->setCountVisible(false);
    m_icon->setPosition(82, kPanelHeight - 82);
    panel->addChild(m_icon, 1);
    m_name = GUILabelFont::create("", "", 24);
    m_name->setFontSize(24);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setColor(engine::Color3B(90, 40, 14));
    m_name->setPosition(140, kPanelHeight - 56);
    panel->addChild(m_name, 1);
    m_level = GUIKeyValueLabel::create(tableString("lv."), "1");
    m_level->setKeyColor(engine::Color3B(122, 62, 24));
    m_level->setValueColor(engine::Color3B(34, 30, 43));
    // A key/value label centres its text half its height below its position: clear of the stars.
    m_level->setPosition(142, kPanelHeight - 78);
    panel->addChild(m_level, 1);
    m_stars = CStarBar::create();
    m_stars->setPosition(140, kPanelHeight - 120);
    panel->addChild(m_stars, 1);
    m_sheet = CRoleSheet::create(220);
    m_sheet->setPosition((kPanelWidth - CRoleSheet::kWidth) / 2, kPanelHeight - 150 - CRoleSheet::kHeight);
    panel->addChild(m_sheet, 1);

    m_cancel = GUIButton::create("xiaoxiaolan.png", "xiaoxiaolan2.png", "quxiao.png", "quxiao2.png");
    m_cancel->setTag(kCancelTag);
    m_sell = GUIButton::create("xiaoxiaolan.png", "xiaoxiaolan2.png", "chushou1.png", "chushou2.png");
    m_sell->setTag(kSellTag);
    // Both buttons are children of the dialog and not of the panel, so they are placed in window
    // coordinates, unlike the widgets above.
    for (GUIButton* button : {m_cancel, m_sell}) {
        button->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRoleInfoShow::onBtnClicked)));
        button->setTouchPriority(controlPriority());
        button->setPositionY(kButtonY);
        addChild(button, 2);
    }
    // Besides hiding the sell button, this gives both buttons their x, which the loop leaves
    // unset.
    setSellEnable(false);
}

CRoleInfoShow::~CRoleInfoShow() { uictl::replaceCallback(m_sellCallback, nullptr); }

void CRoleInfoShow::setSellEnable(bool enable) {
    m_sellEnable = enable;
    const float width = engine::Director::getInstance()->getWinSize().width;
    m_sell->setVisible(enable);
    // On a window 800 wide, cancel stands at 320 beside sell at 480, or alone at 400.
    m_cancel->setPositionX(width * (enable ? 0.4f : 0.5f));
    m_sell->setPositionX(width * 0.6f);
}

void CRoleInfoShow::setBuyBtnCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_sellCallback, callback);
}

void CRoleInfoShow::onBtnClicked(engine::Node* button) {
    if (button == nullptr) return;
    const int tag = button->getTag();
    // The extra reference keeps the dialog alive through hide() and the callback, either of which
    // may drop the last one held elsewhere. The tag is set before the callback runs so that the
    // callback can read it, and the dialog is already hidden by then. Cancel runs no callback; its
    // tag is the only trace of the press.
    retain();
    hide();
    setTag(tag);
    if (tag == kSellTag) uictl::runCallback(m_sellCallback, this, this);
    release();
}

void CRoleInfoShow::onEnter() {
    Dialog::onEnter();
    const sRoleInfo* role = roletext::roleEntry(m_templateId);
    // The maximum comes from the role, the lit stars further down from the owned character.
    m_stars->setMaxStar(static_cast<short>(roletext::rareMax(role)));
    if (role != nullptr) {
        m_icon->setIcon(role->Character_Icon1, false);
    } else {
        // Without a role entry there is no icon to name, so the slot falls back to its border
        // picture.
        m_icon->setClosed(CIconContainer::kBorderPicture);
    }
    m_sheet->show(m_templateId, m_roleId);

    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const net_protocol::G2CCharacter* c = data->getMyRoleByCharId(m_roleId);
    if (c == nullptr) return;
    // The character in the first team slot stands for the player and carries the profile's name;
    // any other takes the role table's name, or an empty one without an entry.
    const bool leader = data->getTeamInfo()[0] == m_roleId;
    m_name->updateData(leader ? data->getRoleProfile().name()
                              : (role != nullptr ? role->Character_Name_Name : std::string()));
    // Clamped to the range of short before the cast: 40000 becomes 32767 where a bare cast would
    // turn it negative.
    m_stars->setCurStar(static_cast<short>(std::clamp(c->star(), 0, 32767)));
    m_level->updateData(c->level());
}
