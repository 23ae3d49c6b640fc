/*
 * Draws one tutorial step on an overlay that successive steps share. runStep first strips what the
 * previous step left, then adds speaker, highlight and arrow from the config tables, and last the
 * extras tied to a step's index. The highlight also sets up the shared touch filter, which
 * receives the step's end callback, so that callback has to be set before runStep. The scan
 * picture's button takes another path and reports through CGuideGate.
 */
#include "guilde/GuideStep.h"

#include "GameLog.h"
#include "Tools.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "guilde/GUITouchFilter.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideScreens.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIClippingLayer.h"
#include "uicontroll/NodeCallback.h"

namespace {
const engine::Color3B kWordColour(239, 90, 3);
constexpr float kWordSize = 25;
constexpr float kWordWidth = 350;
constexpr float kWordY = 110;
constexpr float kBubbleMargin = 14;
// The frame stands a little outside the cut-out, so the highlighted control shows whole.
constexpr float kFrameMargin = 8;
}  // namespace

CGuideStep* CGuideStep::create(const sGuideStepInfo& info, int index) { return new CGuideStep(info, index); }

CGuideStep::~CGuideStep() { uictl::replaceCallback(m_endCallback, nullptr); }

void CGuideStep::setEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_endCallback, callback);
}

void CGuideStep::runStep(GUIClippingLayer* overlay) {
    if (overlay == nullptr) return;
    overlay->clearAllClippingNode();
    // getChildByTag yields one child at a time, so the inner loop repeats until the tag is gone;
    // running a step twice therefore doesn't stack its pictures.
    for (int tag : {kSpeakerTag, kPictureTag, kArrowTag, kFrameTag})
        while (engine::Node* child = overlay->getChildByTag(tag)) child->removeFromParentAndCleanup(true);

    const CGuideConfigManager& config = *CGuideConfigManager::getHinstance();
    addSpeaker(overlay, config);
    addHighlight(overlay, config);
    addArrow(overlay, config);

    // Indexes count from 0 while step ids count from 1: index 2 is step 3, index 3 is step 4 and
    // index 16 is step 17.
    if (m_index == kPictureIndex) addScanPicture(overlay);
    if (IGuideScreens* screens = CGuideGate::getScreens()) {
        // This scroll is relative, so running the step again moves the bar another 330 (from -800
        // to -470, then to -140); the home entry sets an absolute position.
        if (m_index == kTeamEntryIndex) screens->moveNavBar(screens->navBarDistance() + kTeamEntryScroll);
        if (m_index == kHomeEntryIndex) screens->moveNavBar(kBarTop);
    }
}

// A missing speaker or speaker point only leaves the figure out; the rest of the step is still
// drawn.
void CGuideStep::addSpeaker(GUIClippingLayer* overlay, const CGuideConfigManager& config) {
    const sNpcInfo* npc = config.getNpc(m_info.npcInfoId);
    if (npc == nullptr) return;
    const sPointInfo* at = config.getPoint(npc->npcPointId);
    if (at == nullptr) return;
    engine::Sprite* speaker = CTools::createSprite(npc->npcImage);
    speaker->setPosition(static_cast<float>(at->xPos), static_cast<float>(at->yPos));
    CTools::setFontInfo(kWordSize, kWordColour, "");
    engine::LabelTTF* word = CTools::createLabelTTF(npc->npcWord);
    // Height 0 lets the label grow with its wrapped lines, so its size is read for the bubble only
    // after this.
    word->setDimensions(engine::Size(kWordWidth, 0));
    word->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    word->setPosition(speaker->getContentSize().width / 2, kWordY);
    speaker->addChild(word, 2);
    // The line reads on a bubble of its own over the figure.
    engine::Scale9Sprite* bubble = CTools::createScale9(kBubblePicture);
    const engine::Size text = word->getContentSize();
    bubble->setContentSize(engine::Size(text.width + kBubbleMargin * 2, text.height + kBubbleMargin * 2));
    // A speaker near the screen's edge keeps its line on the screen: the bubble slides inwards.
    const float winWidth = engine::Director::getInstance()->getWinSize().width;
    const float halfBubble = bubble->getContentSize().width / 2;
    // The word's centre in overlay coordinates: the speaker's left edge plus the word's offset
    // inside it. This relies on the speaker being anchored at its middle and unscaled.
    const float centreX =
        speaker->getPositionX() - speaker->getContentSize().width / 2 + word->getPositionX();
    float shift = 0;
    // With a 378 wide bubble centred at 100, the left edge would be at -89, so the shift is 89.
    if (centreX - halfBubble < 0) shift = halfBubble - centreX;
    // Tests the position already shifted, so for a bubble wider than the screen the right edge
    // wins and the left one is cut off.
    if (centreX + halfBubble + shift > winWidth) shift = winWidth - halfBubble - centreX;
    word->setPositionX(word->getPositionX() + shift);
    // Copied after the shift, so bubble and word move together; the word's higher z-order keeps it
    // in front.
    bubble->setPosition(word->getPosition());
    speaker->addChild(bubble, 1);
    overlay->addChild(speaker, 1, kSpeakerTag);
}

// The hole in the darkening and the touchable rectangle come from the same table row; change them
// together, or the player sees one area and can touch another. The frame is decoration and doesn't
// widen the touchable area.
void CGuideStep::addHighlight(GUIClippingLayer* overlay, const CGuideConfigManager& config) {
    GUITouchFilter* gate = GUITouchFilter::getHinstance();
    gate->clearTouchableRect();
    const sPointInfo* rect = config.getPoint(m_info.touchPoint);
    m_hasHighlight = rect != nullptr;
    if (rect == nullptr) {
        // Without a rectangle the gate would swallow every touch and nothing could finish the step.
        CGameLog("guide step %d: highlight point %d missing, touch gate off", m_info.id, m_info.touchPoint);
        m_centre = engine::Vec2();
        gate->setActive(false);
        gate->setTouchBeginCall(nullptr);
        return;
    }
    m_centre = engine::Vec2(static_cast<float>(rect->xPos), static_cast<float>(rect->yPos));
    const engine::Size size(static_cast<float>(rect->width), static_cast<float>(rect->height));
    engine::Scale9Sprite* hole =
        CTools::createScale9(rect->maskImage.empty() ? kDefaultMask : rect->maskImage);
    hole->setContentSize(size);
    overlay->addClippingNode(hole, m_centre.x, m_centre.y);

    engine::Scale9Sprite* frame = CTools::createScale9(kFramePicture);
    // The margin counts on both sides: a 100 x 60 highlight gets a 116 x 76 frame.
    frame->setContentSize(engine::Size(size.width + kFrameMargin * 2, size.height + kFrameMargin * 2));
    frame->setPosition(m_centre);
    overlay->addChild(frame, 1, kFrameTag);

    // Needed on each run, because an earlier step without a highlight may have switched the shared
    // gate off.
    gate->setActive(true);
    gate->addTouchableRect(rect->xPos, rect->yPos, rect->width, rect->height);
    // The gate gets the callback held now; one set later reaches it only at the next runStep.
    gate->setTouchBeginCall(m_endCallback);
}

void CGuideStep::addArrow(GUIClippingLayer* overlay, const CGuideConfigManager& config) {
    const sPointInfo* at = config.getPoint(m_info.arrowPointId);
    if (at == nullptr) return;
    engine::Sprite* arrow = CTools::createSprite(kArrowPicture);
    arrow->setPosition(static_cast<float>(at->xPos), static_cast<float>(at->yPos));
    arrow->setRotation(static_cast<float>(m_info.arrowRotation));
    // Shrinks to half size and back in one second, repeating until the arrow is removed.
    arrow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 0.5f), engine::ScaleTo::create(0.5f, 1.f))));
    overlay->addChild(arrow, 2, kArrowTag);
}

void CGuideStep::addScanPicture(GUIClippingLayer* overlay) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Sprite* background = CTools::createSprite("ui/jpgBackground/beijing.jpg");
    background->setPosition(win.width / 2, win.height / 2);
    engine::Sprite* phone = CTools::createSprite("ui/loading/shouji.png");
    // Measured from the background's corner, not the screen's, since the phone is its child; a 960
    // x 640 window gives (620, 480).
    phone->setPosition(win.width * 0.75f - 100, win.height * 0.75f);
    background->addChild(phone);
    GUIButton* ok =
        GUIButton::create("green_normal_min.png", "green_down_min.png", "queding2.png", "queding2.png");
    ok->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CGuideStep::onScanBtnTouch)));
    ok->setPosition(360, -240);
    phone->addChild(ok);
    overlay->addChild(background, -2, kPictureTag);
}

// Passing the step's own id means a press that comes after the tutorial has moved on is ignored.
void CGuideStep::onScanBtnTouch(engine::Node* node) { CGuideGate::finishStepIf(m_info.id, node); }
