#pragma once
// The shop: items and equipment for gold or gems, bought from the game server, and gem packs paid through
// the channel's payment. After a completed payment the shop only asks the server for the balance: the
// gems come from the server's answer (the channel has told the server of the purchase already), never
// from the client.

#include <string>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class CMaskBorder;
class CShopEquipList;
class CShopGemList;
class CShopListBase;
class CShopPropList;
class UIMenuBar;

class CShopView : public CHubView, public CSingleton<CShopView> {
public:
    enum Page { kPageItems = 0, kPageEquips = 1, kPageGems = 2 };

    CShopView();
    ~CShopView() override;

    void onSwitchPage(engine::Node* item);
    // Opens on the gem packs (the "not enough gems" prompt leads here); neither tab shows selected.
    void showGemPage();
    void onBuyItemClicked(engine::Node* offer);
    void onBuyEquipClicked(engine::Node* offer);
    void onBuyGemClicked(engine::Node* offer);
    // The purchase dialog's OK.
    void onBuyDialogCallback(engine::Node* button);

    void _onBuyItemResult(net_protocol::G2CBuyItem& msg);    // 6300304
    void _onBuyEquipResult(net_protocol::G2CBuyEquip& msg);  // 6300404
    // CGameSdk's payment outcome, on the main thread.
    void _onPaySuccess(engine::Node* node);
    void _onPayError(engine::Node* node);

    // A gem pack's price as the channel takes it: a plain decimal number of at least 0; false otherwise.
    static bool parsePrice(const std::string& text, float& price);

    int getPage() const { return m_page; }
    bool isGemPageShown() const;
    CShopListBase* getList(int page) const;
    UIMenuBar* getMenuBar() const { return m_menuBar; }

protected:
    void onSetUp() override;
    void onEnterView() override;
    void onDataChanged(EPlayerDataPart part) override;

private:
    void showPage(int page);

    int m_page = kPageItems;
    bool m_gemPageWanted = false;
    CMaskBorder* m_panel = nullptr;  // children
    UIMenuBar* m_menuBar = nullptr;
    CShopPropList* m_items = nullptr;  // children of the panel
    CShopEquipList* m_equips = nullptr;
    CShopGemList* m_gems = nullptr;
};
