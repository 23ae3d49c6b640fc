/*
 * Hosts two pages under one tab bar and swaps them. Entering the view and pressing a tab both end
 * in showPage, which takes both pages off their parent and adds the chosen one at a fixed depth.
 * The pages are singletons that keep their state between showings, so the destructor takes them
 * off before the view's own children go.
 */
#include "view/strengthen/StrengthenView.h"

#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "uicontroll/UIMenuBar.h"
#include "view/strengthen/ComposeView.h"
#include "view/strengthen/EvolutionView.h"

namespace {
constexpr int kPageZOrder = 2;

// Off whatever holds it, without cleanup: a page keeps its actions and callbacks between showings.
void detach(engine::Node* page) {
    if (page != nullptr && page->getParent() != nullptr) page->removeFromParentAndCleanup(false);
}
}  // namespace

CStrengthenView::CStrengthenView() : CHubView(kStrengthenView) {
    // The pages take their answers from the start (the storehouse's evolution answers too).
    CComposeView::getHinstance();
    CEvolutionView::getHinstance();
}

CStrengthenView::~CStrengthenView() {
    // Goes through m_this instead of getHinstance so that tearing the view down does not ask for a
    // page to be made; detach accepts null.
    detach(CComposeView::m_this);
    detach(CEvolutionView::m_this);
}

void CStrengthenView::onSetUp() {
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);
    engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijing.png");
    panel->setPreferredSize(engine::Size(760, 430));
    panel->setPosition(400, 230);
    addChild(panel, 1);

    m_tabs = UIMenuBar::create(10, false);
    m_tabs->addItem("anniu.png", "anniu2.png", kComposeTab, "hecheng.png", "hecheng.png");
    m_tabs->addItem("anniu.png", "anniu2.png", kEvolutionTab, "jinhua.png", "jinhua.png");
    m_tabs->alignItems();
    m_tabs->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStrengthenView::_onTabClicked)));
    m_tabs->setPosition(180, 467);
    addChild(m_tabs, 3);
}

void CStrengthenView::onEnterView() {
    m_tabs->setSelected(kComposeTab);
    showPage(kComposeTab);
}

void CStrengthenView::_onTabClicked(engine::Node* item) {
    if (item == nullptr) return;
    showPage(item->getTag());
}

void CStrengthenView::showPage(int tag) {
    // Any tag but 1 becomes the evolution tab, so a tag of 7 is stored as 2 and m_page holds one
    // of the two known tags.
    m_page = tag == kComposeTab ? kComposeTab : kEvolutionTab;
    CComposeView* compose = CComposeView::getHinstance();
    CEvolutionView* evolution = CEvolutionView::getHinstance();
    // Both pages come off first, so addChild below gets a node without a parent even when the tab
    // already showing is pressed again.
    detach(compose);
    detach(evolution);
    if (m_tabs != nullptr) m_tabs->setSelected(m_page);
    addChild(m_page == kComposeTab ? static_cast<engine::Node*>(compose) : evolution, kPageZOrder);
}
