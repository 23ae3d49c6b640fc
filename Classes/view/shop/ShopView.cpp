/*
 * Runs the shop screen: it builds three offer lists in one panel, shows one at a time and turns a
 * press on a buy button into a purchase. Items and equipment go through the shared detail dialog,
 * whose OK sends the request to the game server; gem packs skip the dialog and go straight to the
 * payment SDK. Replies and payment outcomes come back through handlers registered in the
 * constructor, which can run before the page is built, so the widgets are null until onSetUp. The
 * page number ties the parts together: it is the tag of each list and of each menu tab, and it
 * tells the dialog which kind is being bought.
 */
#include "view/shop/ShopView.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "GameLog.h"
#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "platform/GameSdk.h"
#include "res/ResConfig.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/UIMenuBar.h"
#include "Net/NetRequest.h"
#include "view/characters/MaskBorder.h"
#include "view/shop/ShopItemCell.h"
#include "view/shop/ShopLists.h"
#include "view/storehouse/ItemDetailDialog.h"

using namespace net_protocol;

namespace {
const engine::Size kPanelSize(800, 430);
}  // namespace

CShopView::CShopView() : CHubView(kShopView) {
    handle<kMsgG2CBuyItem>(this, &CShopView::_onBuyItemResult);
    handle<kMsgG2CBuyEquip>(this, &CShopView::_onBuyEquipResult);
    subscribe({EPlayerDataPart::kItems});
    CGameSdk* sdk = CGameSdk::getHinstance();
    sdk->setPaySuccessCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::_onPaySuccess)));
    sdk->setPayErrorCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::_onPayError)));
}

CShopView::~CShopView() {
    // The callbacks point at this view: they go with it.
    if (CGameSdk* sdk = CGameSdk::m_this) {
        // Reached only while the SDK object exists; m_this is tested so that there is nothing to
        // clear when it does not.
        sdk->setPaySuccessCallback(nullptr);
        sdk->setPayErrorCallback(nullptr);
    }
}

void CShopView::onSetUp() {
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);

    m_panel = CMaskBorder::create(kPanelSize);
    m_panel->setPosition(420, 220);
    addChild(m_panel, 1);
    m_items = CShopPropList::create();
    m_items->setBuyBtnClicked(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::onBuyItemClicked)));
    m_equips = CShopEquipList::create();
    m_equips->setBuyBtnClicked(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::onBuyEquipClicked)));
    m_gems = CShopGemList::create();
    m_gems->setBuyBtnClicked(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::onBuyGemClicked)));
    // Tags count up from kPageItems, so the order of the lists below must match the Page enum:
    // items 0, equipment 1, gem packs 2. showPage and getList rely on it.
    int tag = kPageItems;
    for (CShopListBase* list : {static_cast<CShopListBase*>(m_items), static_cast<CShopListBase*>(m_equips),
                                static_cast<CShopListBase*>(m_gems)}) {
        list->setTag(tag++);
        list->setPosition(0, 0);
        m_panel->setContentNode(list);
    }

    m_menuBar = UIMenuBar::create(6, false);
    m_menuBar->addItem("anniu.png", "anniu2.png", kPageItems, "daoju.png", "daoju.png");
    m_menuBar->addItem("anniu.png", "anniu2.png", kPageEquips, "zhuangbei.png", "zhuangbei.png");
    m_menuBar->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::onSwitchPage)));
    m_menuBar->setPosition(244, 457);
    addChild(m_menuBar, 2);
}

void CShopView::onEnterView() {
    // A gem page asked for before set-up wins over the remembered tab, once: the flag is cleared
    // first, so the next entry goes back to m_page.
    if (m_gemPageWanted) {
        m_gemPageWanted = false;
        showGemPage();
        return;
    }
    m_menuBar->setSelected(m_page);
    showPage(m_page);
    m_items->reload();
}

void CShopView::onDataChanged(EPlayerDataPart part) {
    // The subscription starts in the constructor, so a change can arrive before onSetUp has made
    // the list.
    if (part == EPlayerDataPart::kItems && m_items != nullptr) m_items->reload();
}

// A number that matches no list's tag hides all three.
void CShopView::showPage(int page) {
    for (CShopListBase* list : {static_cast<CShopListBase*>(m_items), static_cast<CShopListBase*>(m_equips),
                                static_cast<CShopListBase*>(m_gems)})
        list->setVisible(list->getTag() == page);
}

void CShopView::onSwitchPage(engine::Node* item) {
    if (item == nullptr) return;
    // Anything but the equipment tab counts as items, so m_page only ever holds one of the two
    // tabs.
    m_page = item->getTag() == kPageEquips ? kPageEquips : kPageItems;
    m_menuBar->setSelected(m_page);
    showPage(m_page);
}

void CShopView::showGemPage() {
    if (!isSetUp()) {
        // Not built yet: the page shows once the view enters.
        m_gemPageWanted = true;
        return;
    }
    // No tab carries 2: neither shows selected.
    m_menuBar->setSelected(kPageGems);
    // m_page is left alone, so entering the view again returns to the last tab and not to the gem
    // packs.
    showPage(kPageGems);
}

bool CShopView::isGemPageShown() const { return m_gems != nullptr && m_gems->isVisible(); }

CShopListBase* CShopView::getList(int page) const {
    switch (page) {
        case kPageItems:
            return m_items;
        case kPageEquips:
            return m_equips;
        case kPageGems:
            return m_gems;
        default:
            return nullptr;
    }
}

// ---- buying with gold and gems

void CShopView::onBuyItemClicked(engine::Node* node) {
    // A null node or one that is not an offer cell gives null here and the press is ignored.
    auto* offer = dynamic_cast<CShopItemCellBase*>(node);
    if (offer == nullptr) return;
    const sItemConfigInfo* info = CItemConfig::getHinstance()->getItemInfoByTemplateId(offer->m_templateId);
    if (info == nullptr) return;
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    // The dialog is shared with the equipment page, so callback, texts, limit, template and kind
    // are all set again before each show.
    dialog->setOkBtnClickCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::onBuyDialogCallback)));
    dialog->setName(info->name);
    dialog->setDesc(info->desc2);
    // Item_Keep is the most one purchase may buy.
    dialog->setMaxCount(resconfig::toInt(info->Item_Keep.c_str()));
    dialog->setTemplateId(offer->m_templateId);
    dialog->setIcon(offer->getIconFile());
    dialog->m_inventoryMode = false;
    // onBuyDialogCallback reads this to choose between the item and the equipment request.
    dialog->m_tab = kPageItems;
    dialog->show(nullptr);
}

void CShopView::onBuyEquipClicked(engine::Node* node) {
    auto* offer = dynamic_cast<CShopItemCellBase*>(node);
    if (offer == nullptr) return;
    const sEquipInfo* info = CEquipConfig::getHinstance()->getEquipById(offer->m_templateId);
    if (info == nullptr) return;
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    dialog->setOkBtnClickCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopView::onBuyDialogCallback)));
    dialog->setName(info->name);
    dialog->setDesc(info->desc2);
    // Equipment is bought singly: its request has no count field set, so the dialog must not offer
    // more than one.
    dialog->setMaxCount(1);
    dialog->setIcon(offer->getIconFile());
    dialog->setTemplateId(offer->m_templateId);
    dialog->m_inventoryMode = false;
    dialog->m_tab = kPageEquips;
    dialog->show(nullptr);
}

void CShopView::onBuyDialogCallback(engine::Node* button) {
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    // Template and count come from the dialog, not from the offer cell, which may have been
    // refilled for another offer since the dialog opened.
    const int templateId = dialog->getTemplateId();
    const int count = dialog->getInputCount();
    CGameLog("%d,%d,%d", button != nullptr ? button->getTag() : -1, templateId, count);
    // The kind of the offer the dialog shows decides the request, whatever page is in front now.
    if (dialog->m_tab == kPageEquips) {
        C2GBuyEquip msg;
        msg.set_equip_template_id(templateId);
        CNetRequest::send(kMsgC2GBuyEquip, msg, kMsgG2CBuyEquip);
    } else if (count >= 1) {
        // A count of 0 or less sends nothing at all.
        C2GBuyItem msg;
        msg.set_item_template_id(templateId);
        msg.set_count(count);
        CNetRequest::send(kMsgC2GBuyItem, msg, kMsgG2CBuyItem);
    }
}

// The box and the reload follow every reply, whatever its result; the reload reads the owned
// counts again.
void CShopView::_onBuyItemResult(G2CBuyItem& msg) {
    uictl::showResultBox("daojugoumai", msg.result());
    if (m_items != nullptr) m_items->reload();
}

// No reload here: equipment cells show the level needed, not an owned count, so a purchase changes
// nothing in them.
void CShopView::_onBuyEquipResult(G2CBuyEquip& msg) { uictl::showResultBox("zhuangbeigoumai", msg.result()); }

// ---- gem packs

bool CShopView::parsePrice(const std::string& text, float& price) {
    // The price argument is written only on success. Empty text and text longer than 16 characters
    // are refused before any parsing.
    if (text.empty() || text.size() > 16) return false;
    // Digits and points only. This shuts out forms strtod would accept, such as "-1", "1e3",
    // "0x10", "inf" or leading spaces.
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end check catches what the character filter lets through: "1.2.3" stops at the second
    // point and "." converts nothing, so both leave text behind and are refused.
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(value) || value < 0) return false;
    price = static_cast<float>(value);
    return true;
}

void CShopView::onBuyGemClicked(engine::Node* node) {
    auto* offer = dynamic_cast<CShopItemCellBase*>(node);
    if (offer == nullptr) return;
    const sGemInfo* info = CGemConfig::getHinstance()->getGemById(offer->m_templateId);
    if (info == nullptr) return;
    float price = 0;
    if (!parsePrice(info->Price, price)) {
        // A pack without a price is never offered to the channel (it would be paid at 0).
        CGameLog("CShopView: gem pack %d refused: price \"%s\" is not a number", offer->m_templateId,
                 info->Price.c_str());
        return;
    }
    CGameSdk::getHinstance()->payment(info->name, price, "");
}

void CShopView::_onPaySuccess(engine::Node*) {
    // The channel reported the purchase to the server; the client claims nothing and asks for the balance
    // it now holds (answered with the resources, which the header shows).
    C2GTempAddRes msg;
    msg.set_type(kResTypeGem);
    msg.set_count(0);
    CNetRequest::send(kMsgC2GTempAddRes, msg, kMsgG2CUpdateRes);
}

// The payment error carries no result code to show, and the shop's state is left as it was.
void CShopView::_onPayError(engine::Node*) { uictl::showResultBox("shopPayFailed"); }
