/*
 * Toggles a single two-button prompt that is built once, kept retained and reused, and ends the
 * director only when the box comes back with tag 1.
 */
#include "view/settings/ExitShow.h"

#include "TextFormat.h"
#include "Tools.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/ResultBox.h"

CExitShow::CExitShow() {
    m_box = GUIMessageBox::createWithTwoButtons(GUIMessageBox::kDefaultPanel, uictl::kResultBoxWidth,
                                                uictl::kResultBoxHeight);
    if (m_box == nullptr) return;
    m_box->retain();
    // Kept whole between showings.
    m_box->setClearOnClose(false);
    // The font colour is state shared through CTools, so white is set for the title alone and the
    // former colour is put back; otherwise text made later would turn white too.
    const engine::Color3B before = CTools::getFontColor();
    CTools::setFontColor(engine::Color3B(255, 255, 255));
    m_box->setTitle(tableString("quedingtuichu"));
    CTools::setFontColor(before);
    m_box->setCallBack(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CExitShow::onButton)));
}

CExitShow::~CExitShow() {
    if (m_box == nullptr) return;
    // The callback targets this object, so it is detached before the box leaves its parent and is
    // released.
    m_box->setCallBack(nullptr);
    if (m_box->getParent() != nullptr) m_box->removeFromParentAndCleanup(true);
    m_box->release();
}

bool CExitShow::isShown() const { return m_box != nullptr && m_box->getParent() != nullptr; }

void CExitShow::show() {
    if (m_box == nullptr) return;
    if (isShown())
        m_box->hide();
    else
        m_box->show();
}

void CExitShow::onButton(engine::Node* box) {
    if (box != nullptr && box->getTag() == 1) engine::Director::getInstance()->end();
}
