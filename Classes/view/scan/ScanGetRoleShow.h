#pragma once
// The companion a scan found: its figure on a card, its name and stars over the sheet of its values,
// skills and story, with OK and "compose" (straight to the composition page with it as the main
// character). The scan view sets the two ids before showing it.

#include "Singleton.h"
#include "uicontroll/Dialog.h"

class CPlayer;
class CRoleSheet;
class CStarBar;
class GUIButton;
class GUILabelFont;

class CScanGetRoleShow : public Dialog, public CSingleton<CScanGetRoleShow> {
public:
    static constexpr float kPanelWidth = 420, kPanelHeight = 600;

    CScanGetRoleShow();

    void setRoleId(int characterId) { m_roleId = characterId; }
    int getRoleId() const { return m_roleId; }
    void setTemplateId(int templateId) { m_templateId = templateId; }
    int getTemplateId() const { return m_templateId; }

    void _onOkBtn(engine::Node* button);
    void _onComposeBtn(engine::Node* button);

    void onEnter() override;

    CPlayer* getPlayer() const { return m_player; }
    GUILabelFont* getNameLabel() const { return m_name; }
    CStarBar* getStarBar() const { return m_stars; }
    CRoleSheet* getSheet() const { return m_sheet; }
    GUIButton* getOkButton() const { return m_ok; }
    GUIButton* getComposeButton() const { return m_compose; }

private:
    int m_roleId = -1;
    int m_templateId = 0;
    CPlayer* m_player = nullptr;     // child, made on each showing
    GUILabelFont* m_name = nullptr;  // child of the panel
    CStarBar* m_stars = nullptr;     // child
    CRoleSheet* m_sheet = nullptr;   // child of the panel
    GUIButton* m_ok = nullptr;       // child
    GUIButton* m_compose = nullptr;  // child
};
