/*
 * Runs a scan from the start button to the dialog with the character found. starScan opens the
 * host's scanner, whose text comes back through the bridge to setScanResult; sendScan checks it on
 * a later scheduler pass and sends it, and _onScanResult takes the reply. The reply carries only
 * the character's id, and the full record may come before or after it. The id therefore stays in
 * m_pendingCharacter until presentPending finds the record, the wait runs out or the page is left.
 */
#include "view/scan/ScanView.h"

#include <algorithm>
#include <cstdio>

#include "GameLog.h"
#include "TextFormat.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideSteps.h"
#include "platform/JavaHelper.h"
#include "platform/NativeBridge.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/ResultBox.h"
#include "Net/NetRequest.h"
#include "view/scan/ScanGetRoleShow.h"
#include "view/team/RoleTexts.h"

namespace {
void presentGain() {
    // Looks the dialog up again because it runs later, after the dispatch pass. The parent test
    // keeps a second queued call from showing a dialog that is already up.
    CScanGetRoleShow* show = CSingleton<CScanGetRoleShow>::m_this;
    if (show != nullptr && show->getParent() == nullptr) show->show(nullptr);
}
}  // namespace

CScanView::CScanView() : CHubView(kScanView) {
    setKeypadEnabled(true);
    handle<kMsgG2CScanCharacter>(this, &CScanView::_onScanResult);
    // Brings changes of the character records to onDataChanged, which is how a record that comes
    // after the scan reply gets presented.
    subscribe({EPlayerDataPart::kCharacters});
    CScanGetRoleShow::getHinstance();
    // The host's scanner answers on the main thread through the bridge; the view that started it takes it.
    setScanResultHandler([](const std::string& result) {
        // The view is looked up when the result comes, not captured, so with no view there the
        // text is logged and dropped.
        if (CScanView* view = CScanView::m_this) {
            view->setScanResult(result);
        } else {
            CGameLog("onScanEnd: no scan view to take the result");
        }
    });
}

CScanView::~CScanView() {
    // The handler and both timers lead back to this view, so they are taken off before it goes.
    setScanResultHandler(nullptr);
    scheduler()->unschedule(ENGINE_SCHEDULE(CScanView::sendScan), this);
    scheduler()->unschedule(ENGINE_SCHEDULE(CScanView::_onCharacterWaitOver), this);
}

void CScanView::onSetUp() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);
    m_start =
        GUIButton::create("green_normal.png", "green_down.png", "kaishixunzhao.png", "kaishixunzhao.png");
    m_start->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CScanView::starScan)));
    m_start->setPosition(win.width / 2 + 100, win.height / 2 - 100);
    addChild(m_start, 3);

    if (engine::Sprite* caption = CTools::createSprite("shengyunengliang.png")) {
        caption->setAnchorPoint(engine::Vec2(1, 0.5f));
        caption->setPosition(win.width / 2 + 120, 140);
        addChild(caption, 2);
    }
    m_count = GUILabelFont::create("", "", 27);
    m_count->setFontSize(27);
    // Anchored at its left, while the caption is anchored at its right: the caption ends at +120
    // and the count starts at +130, so the gap stays 10 however long either gets.
    m_count->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_count->setColor(engine::Color3B(255, 255, 255));
    m_count->setPosition(win.width / 2 + 130, 140);
    addChild(m_count, 2);
    m_itemCaption = CTools::createSprite("saomiaojiacheng.png");
    m_itemCaption->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_itemCaption->setPosition(win.width / 2 + 120, 90);
    m_itemCaption->setVisible(false);
    addChild(m_itemCaption, 2);
    m_itemLabel = GUILabelFont::create("", "", 22);
    m_itemLabel->setFontSize(22);
    m_itemLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_itemLabel->setColor(engine::Color3B(120, 230, 110));
    m_itemLabel->setPosition(win.width / 2 + 140, 90);
    addChild(m_itemLabel, 2);

    if (engine::Sprite* figure = CTools::createSprite("saomiaoxiaoren.png")) {
        // Right of the guide's speech bubble, over the start button.
        figure->setPosition(win.width / 2 + 180, win.height / 2 + 100);
        addChild(figure, 1);
    }
    if (engine::Sprite* npc = CTools::createSprite("ui/loading/npc.png")) {
        npc->setPosition(243, 284);
        addChild(npc, 1);
        addHint(npc);
    }
}

void CScanView::addHint(engine::Node* npc) {
    // In a speech bubble at the figure's mouth, as the home page's welcome: on the figure the text would
    // hide its face.
    constexpr float kTailTipX = 232, kTailTipY = 178;  // in the figure picture
    constexpr float kTail = 10, kPadX = 18, kPadY = 14;
    GUILabelFont* hint = GUILabelFont::create(tableString("xunzhaohuoban"), "", 26);
    hint->setFontSize(26);
    hint->setColor(engine::Color3B(255, 255, 255));
    hint->setDimensions(210, 0);
    // Read after the width is fixed at 210, since wrapping decides the height and the bubble is
    // sized from it. A text of 210 by 60 gives a bubble of 256 by 88, with the text's centre at
    // 232 + 10 + 18 + 105 = 365 across and 178 + 14 + 30 = 222 up.
    const engine::Size text = hint->getContentSize();
    hint->setPosition(kTailTipX + kTail + kPadX + text.width / 2, kTailTipY + kPadY + text.height / 2);
    npc->addChild(hint, 1);
    engine::Scale9Sprite* bubble = CTools::createScale9("qipao.png");
    bubble->setContentSize(engine::Size(text.width + kTail + 2 * kPadX, text.height + 2 * kPadY));
    bubble->setAnchorPoint(engine::Vec2(0, 0));
    bubble->setPosition(kTailTipX, kTailTipY);
    npc->addChild(bubble, 0);
}

void CScanView::onEnterView() {
    refreshCount();
    // Setting the id to itself redraws the item's line. An id given before onSetUp was only
    // stored, as there was no label to write to yet.
    setUsingItemId(m_usingItemId);
}

void CScanView::onLeaveView() {
    // An unused scan item is not carried over to a later scan; a gain not yet shown is not shown later.
    forgetItem();
    stopWaiting();
}

void CScanView::refreshCount() {
    if (m_count == nullptr) return;
    // A negative count is shown as 0, in step with the test in starScan.
    const int remain = std::max(0, CPlayerDataManager::getHinstance()->getRemainScanCount());
    char text[128];
    std::snprintf(text, sizeof text, "%d%s", remain, tableString("ci").c_str());
    m_count->updateData(text);
}

void CScanView::setUsingItemId(int templateId) {
    m_usingItemId = templateId;
    if (m_itemLabel == nullptr) return;
    // An id without a config row empties the line and hides the caption, but the id stays set and
    // still goes out with the next scan.
    const sItemConfigInfo* item =
        templateId == kNoItem ? nullptr : CItemConfig::getHinstance()->getItemInfoByTemplateId(templateId);
    m_itemLabel->updateData(item != nullptr ? item->desc2 : std::string());
    m_itemCaption->setVisible(item != nullptr);
}

void CScanView::forgetItem() {
    m_usingItemId = kNoItem;
    if (m_itemLabel != nullptr) m_itemLabel->updateData("");
    if (m_itemCaption != nullptr) m_itemCaption->setVisible(false);
}

// ---------------------------------------------------------------- the scan

void CScanView::starScan(engine::Node* button) {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    if (!CGuideGate::isTutorialOver(data->getGuideStep())) {
        // The tutorial shows the scanner's place without scanning.
        CGameLog("curIndex,%d", CGuideGate::getCurrentStepId());
        CGuideGate::finishStepIf(guidestep::kScanButton, button);
        return;
    }
    // A negative count from the server is no scan left either.
    if (data->getRemainScanCount() > 0) {
        // Only opens the scanner. Its text arrives later, through the handler set in the
        // constructor.
        CJavaHelper::callActivity("starScanView");
    } else {
        uictl::showResultBox("saomiaoresult0");
    }
}

// Both limits are inclusive and count bytes, not characters: a UTF-8 character of three bytes
// counts as three.
bool CScanView::isCodeAcceptable(const std::string& code) {
    return code.size() >= kMinCodeBytes && code.size() <= kMaxCodeBytes;
}

void CScanView::setScanResult(const std::string& text) {
    m_scanResult = text;
    // One request per frame at most: a second hand-back before it only replaces the text.
    if (m_sendScheduled) return;
    m_sendScheduled = true;
    scheduler()->schedule(ENGINE_SCHEDULE(CScanView::sendScan), this, 0.f, false);
}

void CScanView::sendScan(float) {
    // With an interval of 0 the timer would fire on every frame, so it takes itself off first. The
    // flag is cleared before the check, so a refused code does not block the next result.
    scheduler()->unschedule(ENGINE_SCHEDULE(CScanView::sendScan), this);
    m_sendScheduled = false;
    if (!isCodeAcceptable(m_scanResult)) {
        CGameLog("scan code refused: %d bytes", static_cast<int>(m_scanResult.size()));
        uictl::showResultBox("saomiaoCodeInvalid");
        return;
    }
    net_protocol::C2GScanCharacter msg;
    msg.set_code(m_scanResult);
    // The item is not forgotten here but on a successful reply, so a scan the server turns down
    // leaves it for the next try.
    if (m_usingItemId != kNoItem) msg.set_item_template_id(m_usingItemId);
    CNetRequest::send(kMsgC2GScanCharacter, msg, kMsgG2CScanCharacter);
}

void CScanView::_onScanResult(net_protocol::G2CScanCharacter& msg) {
    // Taken over before the result is looked at, so the count shown is right after a failed scan
    // too.
    CPlayerDataManager::getHinstance()->setRemainScanCount(msg.remain_scan_count());
    refreshCount();
    if (msg.result() != 0) {
        uictl::showResultBox("saomiaoresult", msg.result());
        return;
    }
    CGameLog("scan get->%d", static_cast<int>(msg.character_id()));
    forgetItem();
    // Ends the wait for an earlier scan. It must come before the new id is stored, because it sets
    // m_pendingCharacter to 0.
    stopWaiting();
    if (!msg.has_character_id() || msg.character_id() <= 0) {
        uictl::showResultBox("peizhibucunzai");
        return;
    }
    m_pendingCharacter = msg.character_id();
    // The record may have come ahead of this reply; then no timer is needed.
    if (presentPending()) return;
    // The record is on its way: wait for it rather than call the companion unknown.
    m_waitScheduled = true;
    // The repeat count of 0 makes this a single call after the delay.
    scheduler()->schedule(ENGINE_SCHEDULE(CScanView::_onCharacterWaitOver), this, 0.f, 0,
                          kCharacterWaitSeconds, false);
}

// Returns false only while the record is not there yet. True means the matter is settled, be it
// with the dialog or with the message for a template that has no config row.
bool CScanView::presentPending() {
    const net_protocol::G2CCharacter* c =
        CPlayerDataManager::getHinstance()->getMyRoleByCharId(m_pendingCharacter);
    if (c == nullptr) return false;
    // Copied first, since stopWaiting clears the member.
    const int characterId = m_pendingCharacter;
    stopWaiting();
    if (roletext::roleEntry(c->template_id()) == nullptr) {
        uictl::showResultBox("peizhibucunzai");
        return true;
    }
    CScanGetRoleShow* show = CScanGetRoleShow::getHinstance();
    // Both ids go in before the dialog is shown, as its onEnter reads them.
    show->setRoleId(characterId);
    show->setTemplateId(c->template_id());
    // A dialog opens after the dispatch pass, not from inside a handler.
    CNetRequest::afterReply(&presentGain);
    return true;
}

void CScanView::onDataChanged(EPlayerDataPart part) {
    // The records also change for other reasons, hence the pending test. The return value can be
    // ignored: on false the id and the timer stay as they are for the next change.
    if (part == EPlayerDataPart::kCharacters && isPresentPending()) presentPending();
}

void CScanView::_onCharacterWaitOver(float) {
    // Read before stopWaiting, which wipes the id this answer depends on.
    const bool waiting = isPresentPending();
    stopWaiting();
    if (waiting) uictl::showResultBox("peizhibucunzai");
}

void CScanView::stopWaiting() {
    // Cleared even when no timer runs: a record found at once in _onScanResult leaves an id but no
    // wait.
    m_pendingCharacter = 0;
    if (!m_waitScheduled) return;
    m_waitScheduled = false;
    scheduler()->unschedule(ENGINE_SCHEDULE(CScanView::_onCharacterWaitOver), this);
}
