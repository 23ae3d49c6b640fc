/*
 * Fills four of the network layer's hook slots with the client's real message box, busy indicator,
 * public data and request helper; slots not assigned here keep what they held before.
 */
#include "GameHooks.h"

#include "Net/MessageDispatch.h"
#include "Net/NetHooks.h"
#include "data/PublicDataManager.h"
#include "engine/actions/InstantActions.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "view/NetRequest.h"
#include "view/Waiting.h"

namespace {
void showConnectionBox(ENetMessageBox kind) {
    GUIMessageBox* box = GUIMessageBox::createWithOneButton(GUIMessageBox::kDefaultPanel, 550, 350);
    if (box == nullptr) return;
    box->setTitle((*CStringConfig::getHinstance())["lianjieshibai"]);
    // Only a lost connection gives the button a callback, which leads to the log-off hook; after a
    // failed connect none is set.
    if (kind == ENetMessageBox::kConnectionLost) {
        box->setCallBack(engine::CallFuncN::create(CMessageDispatch::getHinstance(),
                                                   ENGINE_CALLFUNC_N(CMessageDispatch::_onNetError)));
    }
    box->show();
}
}  // namespace

void installGameHooks() {
    NetHooks& hooks = netHooks();
    hooks.showConnectionLostBox = showConnectionBox;
    hooks.hideWaiting = [] {
        if (CWaiting::m_this != nullptr) CWaiting::m_this->hide();
    };
    hooks.isDisconnectExpected = [] { return CPublicDataManager::getHinstance()->isExpectedDisconnect(); };
    // Takes the code of each handled frame off the awaited answers.
    hooks.frameHandled = &CNetRequest::onFrameHandled;
}
