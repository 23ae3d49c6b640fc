#pragma once
// The details of an item or a piece of equipment, shared by the storehouse (inventory mode: cancel, sell,
// use) and the shop (confirm mode: cancel, OK). Callers fill the settings, then show it; a button hides it
// and every button but cancel reaches the OK callback with the button as its node.
//
//   CItemDetailDialog* d = CItemDetailDialog::getHinstance();
//   d->m_inventoryMode = false; d->m_tab = kPageItems; d->setTemplateId(id); d->setMaxCount(keep);
//   d->setOkBtnClickCallback(engine::CallFuncN::create(this,
//   ENGINE_CALLFUNC_N(CShopView::onBuyDialogCallback))); d->show();

#include <cstdint>
#include <string>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "uicontroll/Dialog.h"

class CIconContainer;
class GUIButton;
class GUILabelFont;
class UIEditBox;

class CItemDetailDialog : public Dialog, public CSingleton<CItemDetailDialog> {
public:
    enum ButtonTag { kOkTag = 1, kCancelTag = 2, kUseTag = 3, kSellTag = 4 };
    static constexpr int kMaxDigits = 3;

    CItemDetailDialog();
    ~CItemDetailDialog() override;

    void setOkBtnClickCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getOkBtnClickCallback() const { return m_okCallback; }
    void setIcon(const std::string& file);
    void setName(const std::string& text);
    void setDesc(const std::string& text);
    // The quantity chooser and the icon's count show only for more than one.
    void setMaxCount(int count);
    int getMaxCount() const { return m_maxCount; }
    void setTemplateId(int id) { m_templateId = id; }
    int getTemplateId() const { return m_templateId; }
    // The quantity field's text.
    std::string getInputValue() const;
    // The typed quantity as a number (0 when it is not one).
    int getInputCount() const;

    // Settings made before showing.
    bool m_inventoryMode = false;
    bool m_sellAllowed = false;
    std::int64_t m_objectId = -1;
    int m_tab = 0;            // the caller's tab or page: 0 items, 1 equipment, 2 characters
    int m_itemFunction = -1;  // Item_Function of the item, -1 for none

    // Whether the use button applies to an item function (5 to 8).
    static bool isUsableFunction(int function) { return function >= 5 && function <= 8; }

    GUIButton* getButton(int tag) const;
    UIEditBox* getQuantityField() const { return m_field; }
    engine::Node* getQuantityChooser() const { return m_chooser; }
    CIconContainer* getIconSlot() const { return m_icon; }
    GUILabelFont* getNameLabel() const { return m_name; }
    GUILabelFont* getDescLabel() const { return m_desc; }

    void onEnter() override;
    void _onButton(engine::Node* button);
    void _onMinus(engine::Node* button);
    void _onPlus(engine::Node* button);
    void _onQuantityTyped(engine::Node* field);

private:
    GUIButton* makeButton(const char* bg, const char* bgPressed, const char* title, const char* titlePressed,
                          int tag);
    void layoutButtons();
    void setQuantity(int count);

    engine::CallFuncN* m_okCallback = nullptr;
    int m_maxCount = 1;
    int m_templateId = -1;
    CIconContainer* m_icon = nullptr;  // children of the panel
    GUILabelFont* m_name = nullptr;
    GUILabelFont* m_desc = nullptr;
    engine::Node* m_chooser = nullptr;  // child
    UIEditBox* m_field = nullptr;       // child of the chooser
    GUIButton* m_ok = nullptr;          // children
    GUIButton* m_cancel = nullptr;
    GUIButton* m_sell = nullptr;
    GUIButton* m_use = nullptr;
};
