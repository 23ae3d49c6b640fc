#pragma once
// Friends, friendship requests and the mailbox (hub entry 8). The view owns the mail list: it follows the
// server's mail messages whether shown or not and hands the unread count to the home view. Row buttons
// act on the friend or mail whose id the row shows, looked up in the current list: a row index kept across
// a refresh would name another entry.

#include <cstdint>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class CIconContainer;
class CMaskBorder;
class GUIButton;
class GUIKeyValueLabel;
class GUILabelFont;
class GUITableView;
class UIMenuBar;

// A friend or request row.
class sFriendListCell : public engine::Node {
public:
    static sFriendListCell* create();
    ~sFriendListCell() override;

    void setIsFriendRequest(bool request);
    // Both buttons; the node handed over is the pressed button (tag 1 or 2), its parent this row.
    void setBtnCallback(engine::CallFuncN* callback);
    void setName(const std::string& name);
    void fill(const net_protocol::G2CGetBuddyList_Buddy& buddy, int index);

    std::uint64_t m_roleId = 0;
    int m_index = -1;

    GUIButton* getButton(int tag) const { return tag == 1 ? m_first : m_second; }
    GUILabelFont* getNameLabel() const { return m_name; }
    bool isFriendRequest() const { return m_request; }

private:
    sFriendListCell() = default;
    bool initCell();

    CIconContainer* m_icon = nullptr;
    GUILabelFont* m_name = nullptr;
    GUIKeyValueLabel* m_level = nullptr;
    GUIKeyValueLabel* m_record = nullptr;
    GUIKeyValueLabel* m_friends = nullptr;
    GUIKeyValueLabel* m_lastOnline = nullptr;
    GUIButton* m_first = nullptr;
    GUIButton* m_second = nullptr;
    bool m_request = false;
};

// A mail row.
class sEmailListCell : public engine::Node {
public:
    static sEmailListCell* create();

    void setBtnCallback(engine::CallFuncN* callback);
    // The time left of a mail made at `makeTime` (seconds since the epoch, 64-bit).
    void setTime(std::int64_t makeTime);
    void fill(const net_protocol::Mail& mail, int index);

    std::uint64_t m_mailId = 0;
    std::int64_t m_makeTime = 0;
    int m_index = -1;

    GUIButton* getDeleteButton() const { return m_delete; }
    GUIButton* getViewButton() const { return m_view; }
    GUIKeyValueLabel* getSenderLabel() const { return m_sender; }
    GUIKeyValueLabel* getTimeLabel() const { return m_time; }
    GUILabelFont* getContentLabel() const { return m_content; }

private:
    sEmailListCell() = default;
    bool initCell();

    GUIKeyValueLabel* m_sender = nullptr;
    GUILabelFont* m_content = nullptr;
    GUIKeyValueLabel* m_time = nullptr;
    GUIButton* m_delete = nullptr;
    GUIButton* m_view = nullptr;
};

class CSocialView : public CHubView, public CSingleton<CSocialView> {
public:
    enum Tab { kFriendsTab = 0, kRequestsTab = 1, kMailTab = 2 };
    static constexpr int kMaxFriends = 30;
    static constexpr int kRowWidgetTag = 1;

    CSocialView();
    ~CSocialView() override;

    void onPageBtnClicked(engine::Node* node);
    // Opens the mailbox tab (the home view's mail shortcut).
    void showRecvView();
    void onFriendInfoPageButtonClick(engine::Node* button);
    void onEmailInfoPageButtonClick(engine::Node* button);
    void _onFillFriendCell(engine::Node* table);
    void _onFillEmailCell(engine::Node* table);

    void _onBuddyList(net_protocol::G2CGetBuddyList& msg);
    void _onDeleteBuddy(net_protocol::G2CDeleteBuddy& msg);
    void _onAcceptBuddy(net_protocol::G2CAcceptBuddy& msg);
    void _onAllMail(net_protocol::G2CGetAllMail& msg);
    void _onNewMail(net_protocol::Mail& msg);
    void _onDeleteMail(net_protocol::G2CDeleteMail& msg);
    void _onUpdateMail(net_protocol::G2CUpdateMail& msg);

    int getTab() const { return m_tab; }
    const net_protocol::G2CGetBuddyList& getBuddyList() const { return m_buddies; }
    const std::vector<net_protocol::Mail>& getMails() const { return m_mails; }
    int unreadCount() const;
    const net_protocol::Mail* findMail(std::uint64_t mailId) const;
    const net_protocol::G2CGetBuddyList_Buddy* findBuddy(std::uint64_t roleId, bool request) const;

    GUITableView* getFriendTable() const { return m_friendTable; }
    GUITableView* getMailTable() const { return m_mailTable; }
    UIMenuBar* getMenuBar() const { return m_menuBar; }
    GUIKeyValueLabel* getFriendCounter() const { return m_friendCount; }
    GUILabelFont* getRequestCounter() const { return m_requestCount; }
    GUILabelFont* getMailCounter() const { return m_mailCount; }

protected:
    void onSetUp() override;
    void onEnterView() override;

private:
    void showTab(int tab);
    void refillFriends();
    void mailsChanged();
    const google::protobuf::RepeatedPtrField<net_protocol::G2CGetBuddyList_Buddy>& shownBuddies() const;

    int m_tab = kFriendsTab;
    net_protocol::G2CGetBuddyList m_buddies;
    std::vector<net_protocol::Mail> m_mails;

    CMaskBorder* m_border = nullptr;
    GUITableView* m_friendTable = nullptr;
    GUITableView* m_mailTable = nullptr;
    UIMenuBar* m_menuBar = nullptr;
    GUIKeyValueLabel* m_friendCount = nullptr;
    GUILabelFont* m_requestCount = nullptr;
    GUILabelFont* m_mailCount = nullptr;
};
