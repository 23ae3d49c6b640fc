/*
 * Draws a fill level with an engine timer child over an optional picture child, and keeps both in
 * step with the node. Type, direction and anchor are kept on the node as well as passed to the
 * children, so that a picture set later picks them up. Fill animations run as actions on the
 * timer, not on the bar, which is why setting a value, pausing and resuming address the timer.
 * Without a timer the value reads as 0 and the calls that change it do nothing.
 */
#include "uicontroll/GUIProgressBar.h"

#include "Tools.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/ActionManager.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"

using namespace engine;

GUIProgressBar* GUIProgressBar::create(const std::string& barPicture, const std::string& backgroundPicture) {
    auto* bar = new GUIProgressBar();
    bar->init();
    // The pictures sit on the node's origin; the anchor decides how they lie around it.
    bar->setIgnoreAnchorPointForPosition(true);
    // Type and direction come before setProgress(), which copies them to the timer it makes.
    bar->m_type = ProgressTimer::Type::BAR;
    bar->m_dir = 0;
    bar->setProgress(barPicture);
    // Set after the bar picture, so the content size ends up as the background's when that picture
    // loads.
    if (!backgroundPicture.empty()) bar->setProgressBg(backgroundPicture);
    bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    bar->autorelease();
    return bar;
}

void GUIProgressBar::setProgress(const std::string& picture) {
    float percent = 0;
    // The fill level survives a change of picture: a bar at 40 is read here and set again on the
    // new timer, while a first picture starts at 0. Actions running on the old timer end with it.
    if (m_timer != nullptr) {
        percent = m_timer->getPercentage();
        removeChild(m_timer, true);
        m_timer = nullptr;
    }
    Sprite* sprite = CTools::createSprite(picture);
    if (sprite == nullptr) return;
    m_timer = ProgressTimer::create(sprite);
    if (m_timer == nullptr) return;
    m_timer->setType(m_type);
    m_timer->setAnchorPoint(getAnchorPoint());
    m_timer->setPercentage(percent);
    applyDir();
    // Order 1 keeps the fill above the background at 0 and below the label at 2, whichever of them
    // is added first.
    addChild(m_timer, 1);
    setContentSize(sprite->getContentSize());
}

void GUIProgressBar::setProgressBg(const std::string& picture) {
    if (m_bg != nullptr) {
        removeChild(m_bg, true);
        m_bg = nullptr;
    }
    m_bg = CTools::createSprite(picture);
    if (m_bg == nullptr) return;
    m_bg->setAnchorPoint(getAnchorPoint());
    addChild(m_bg, 0);
    setContentSize(m_bg->getContentSize());
}

void GUIProgressBar::setType(ProgressTimer::Type type) {
    m_type = type;
    if (m_timer != nullptr) m_timer->setType(type);
}

void GUIProgressBar::setDir(int dir) {
    // applyDir() indexes its six-entry tables with m_dir unchecked, so a value outside 0 to 5 must
    // not get past here.
    if (dir < 0 || dir > 5) return;
    m_dir = dir;
    applyDir();
}

void GUIProgressBar::applyDir() {
    if (m_timer == nullptr) return;
    // The rate picks the axis that follows the percentage and the midpoint picks the edge that
    // stays put. Direction 1 has rate (1, 0) and midpoint x = 1, so the width grows from the right
    // edge.
    static const Vec2 midpoints[6] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 0.5f}, {0, 0.5f}};
    static const Vec2 rates[6] = {{1, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 0}};
    m_timer->setMidpoint(midpoints[m_dir]);
    m_timer->setBarChangeRate(rates[m_dir]);
}

void GUIProgressBar::setColor(const Color3B& color) {
    Node::setColor(color);
    if (m_timer != nullptr && m_timer->getSprite() != nullptr) m_timer->getSprite()->setColor(color);
    if (m_timer != nullptr) m_timer->setColor(color);
    if (m_bg != nullptr) m_bg->setColor(color);
}

void GUIProgressBar::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    if (m_timer != nullptr) m_timer->setAnchorPoint(anchor);
    if (m_bg != nullptr) m_bg->setAnchorPoint(anchor);
}

void GUIProgressBar::setPercentage(float percent) {
    if (m_timer == nullptr) return;
    // A running fill would write its own value over this one on its next step. Stopping it also
    // drops a callback waiting at its end.
    m_timer->stopAllActions();
    m_timer->setPercentage(percent);
}

float GUIProgressBar::getPercentage() const { return m_timer != nullptr ? m_timer->getPercentage() : 0.f; }

void GUIProgressBar::animFromTo(float duration, float from, float to, CallFuncN* callback) {
    if (m_timer == nullptr) return;
    if (from == -1) from = m_timer->getPercentage();
    FiniteTimeAction* fill = ProgressFromTo::create(duration, from, to);
    Action* action = fill;
    if (callback != nullptr) {
        // The captured reference keeps the callback alive until the action is destroyed, as the
        // caller may let go of its own before the fill ends.
        RefPtr<CallFuncN> keep(callback);
        auto* done = CallFunc::create([this, keep]() { uictl::runCallback(keep.get(), this, this); });
        action = Sequence::create(fill, done);
    }
    // With a callback the tag goes on the whole sequence, so stopping by the bar's tag on the
    // timer ends the fill and the callback together.
    action->setTag(getTag());
    m_timer->runAction(action);
}

void GUIProgressBar::animBy(float delta) {
    // At 40 a delta of 10 fills from 40 to 50 in 0.3 seconds.
    const float now = getPercentage();
    animFromTo(kAnimBySeconds, now, now + delta, nullptr);
}

void GUIProgressBar::setIsPauseAni(bool pause) {
    if (m_timer == nullptr) return;
    // Pausing goes by target: it freezes what runs on the timer and leaves actions on the bar
    // itself going.
    ActionManager* actions = Director::getInstance()->getActionManager();
    if (pause)
        actions->pauseTarget(m_timer);
    else
        actions->resumeTarget(m_timer);
}

void GUIProgressBar::enableLabel(bool on, const std::string& fntFile) {
    if (!on) {
        if (m_label != nullptr) removeChild(m_label, true);
        m_label = nullptr;
        return;
    }
    // A second call keeps the first label and its font; to change the font, switch the label off
    // first.
    if (m_label != nullptr) return;
    if (!fntFile.empty()) {
        m_label = GUILabelFont::createWithFnt("", fntFile);
    } else {
        m_label = GUILabelFont::create("", "", 12);
        m_label->setFontSize(12);
    }
    m_label->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_label->setColor(CTools::getFontColor());
    m_labelPosType = kLabelCentre;
    addChild(m_label, 2);
}

void GUIProgressBar::updateLabel(const std::string& text, int posType) {
    if (m_label == nullptr) return;
    m_label->updateData(text);
    m_labelPosType = posType;
    if (posType == kLabelCentre) {
        m_label->setAnchorPoint(Vec2(0.5f, 0.5f));
    } else if (posType == kLabelLeft) {
        // With the default anchor the picture is centred on the node's origin, so a bar 200 wide
        // with an x offset of 5 puts the label's left edge at -100 + 5 = -95.
        const Size bar = m_timer != nullptr ? m_timer->getContentSize() : getContentSize();
        m_label->setAnchorPoint(Vec2(0, 0.5f));
        m_label->setPosition(-bar.width / 2 + m_labelOffset.x, bar.height / 2 + m_labelOffset.y);
    }
}

Rect GUIProgressBar::boundingBox() const {
    Node* box = m_bg != nullptr ? static_cast<Node*>(m_bg) : static_cast<Node*>(m_timer);
    if (box == nullptr) return Rect(convertToWorldSpace(Vec2()), Size());
    // A child's box is in this node's coordinates, so this node does the conversion. The size is
    // left in the bar's own units.
    Rect r = box->boundingBox();
    r.origin = convertToWorldSpace(r.origin);
    return r;
}
