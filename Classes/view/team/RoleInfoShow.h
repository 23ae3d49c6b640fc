#pragma once
// A character's page: its icon, name, level and stars over the sheet of its values, skills and story,
// with a cancel button and, when the caller allows it, a sell button. The caller sets the two ids before
// showing it; the sell button hands the dialog to the sell callback.
//
//   CRoleInfoShow* info = CRoleInfoShow::getHinstance();
//   info->m_roleId = character.character_id();
//   info->m_templateId = character.template_id();
//   info->setSellEnable(true);
//   info->setBuyBtnCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onSell)));
//   info->show();

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "uicontroll/Dialog.h"

class CIconContainer;
class CRoleSheet;
class CStarBar;
class GUIButton;
class GUIKeyValueLabel;
class GUILabelFont;

class CRoleInfoShow : public Dialog, public CSingleton<CRoleInfoShow> {
public:
    static constexpr int kCancelTag = 2;
    static constexpr int kSellTag = 4;
    static constexpr float kPanelWidth = 420, kPanelHeight = 600;

    CRoleInfoShow();
    ~CRoleInfoShow() override;

    void setRoleId(int characterId) { m_roleId = characterId; }
    int getRoleId() const { return m_roleId; }
    void setTemplateId(int templateId) { m_templateId = templateId; }
    int getTemplateId() const { return m_templateId; }
    // Shows the sell button (cancel and sell side by side) or hides it (cancel alone, centred).
    void setSellEnable(bool enable);
    bool isSellEnable() const { return m_sellEnable; }
    // Retained; called with the dialog when sell is pressed.
    void setBuyBtnCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getBuyBtnCallback() const { return m_sellCallback; }
    // Hides the dialog; its tag becomes the button's (2 cancel, 4 sell).
    void onBtnClicked(engine::Node* button);

    void onEnter() override;

    // The ids shown (the caller sets them before show()).
    int m_roleId = -1;
    int m_templateId = 0;

    CIconContainer* getIcon() const { return m_icon; }
    GUILabelFont* getNameLabel() const { return m_name; }
    GUIKeyValueLabel* getLevelLabel() const { return m_level; }
    CStarBar* getStarBar() const { return m_stars; }
    CRoleSheet* getSheet() const { return m_sheet; }
    GUIButton* getCancelButton() const { return m_cancel; }
    GUIButton* getSellButton() const { return m_sell; }

private:
    CIconContainer* m_icon = nullptr;     // child of the panel
    GUILabelFont* m_name = nullptr;       // child of the panel
    GUIKeyValueLabel* m_level = nullptr;  // child of the panel
    CStarBar* m_stars = nullptr;          // child of the panel
    CRoleSheet* m_sheet = nullptr;        // child of the panel
    GUIButton* m_cancel = nullptr;        // child
    GUIButton* m_sell = nullptr;          // child
    engine::CallFuncN* m_sellCallback = nullptr;
    bool m_sellEnable = false;
};
