#pragma once
// Strengthening: two tabs over one panel, composition (feed other characters into one for experience)
// and evolution (raise a character's star with items and gold). The pages are kept and only moved
// between showings.

#include "Singleton.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class UIMenuBar;

class CStrengthenView : public CHubView, public CSingleton<CStrengthenView> {
public:
    static constexpr int kComposeTab = 1;
    static constexpr int kEvolutionTab = 2;

    CStrengthenView();
    ~CStrengthenView() override;

    // The composition page for tag 1, the evolution page for any other.
    void showPage(int tag);
    void _onTabClicked(engine::Node* bar);

    int getPage() const { return m_page; }
    UIMenuBar* getTabs() const { return m_tabs; }

protected:
    void onSetUp() override;
    void onEnterView() override;

private:
    UIMenuBar* m_tabs = nullptr;  // child
    int m_page = kComposeTab;
};
