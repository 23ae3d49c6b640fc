#pragma once
// The server list dialog: the servers in reverse order of arrival (the last one received on top), each
// with its state. Touching a server that is not in maintenance makes it the login's target; any touch
// on a row closes the dialog.

#include <vector>

#include "Singleton.h"
#include "uicontroll/Dialog.h"
#include "view/login/ServerManager.h"

class GUIButton;
class GUITableView;

class CServerListView : public Dialog, public CSingleton<CServerListView> {
public:
    static constexpr float kRowWidth = 580;
    static constexpr float kRowHeight = 50;
    static constexpr float kViewHeight = 300;
    static constexpr int kCellItemTag = 1;

    CServerListView();
    ~CServerListView() override;

    void addServer(const ServerInfo& info);
    // Takes the manager's list again and shows as many rows.
    void updateServerList();
    // Stored and retained; nothing runs it.
    void setServerSelectChange(engine::CallFuncN* callback);

    const std::vector<ServerInfo>& getServers() const { return m_servers; }
    // The server row `row` shows (rows run from the last server to the first); null outside the list.
    const ServerInfo* serverAtRow(int row) const;
    GUITableView* getList() const { return m_list; }
    GUIButton* getCloseButton() const { return m_closeButton; }
    int getSelectedIndex() const { return m_selectedIndex; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void _onServerListCellUpdate(engine::Node* list);
    void _onServerItemClicked(engine::Node* list);
    void _onSureBtnClicked(engine::Node* sender);
    void _onCloseClicked(engine::Node* sender);

private:
    void showRowCount();

    std::vector<ServerInfo> m_servers;
    GUITableView* m_list = nullptr;      // child
    GUIButton* m_closeButton = nullptr;  // child
    engine::CallFuncN* m_selectChange = nullptr;
    int m_selectedIndex = -1;
};
