/*
 * Loads the story text into a label, places it in a scroll view that cannot be dragged, and
 * scrolls it once at a fixed speed. create() builds the nodes, the end of the enter transition
 * starts the scroll together with a timer, and either that timer or the skip button leads to
 * finish(). The flags m_started and m_ended let the start and the end happen only once each, even
 * if the node is entered again.
 */
#include "view/story/StoryPlayer.h"

#include <cmath>

#include "Tools.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/ScrollView.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/NodeCallback.h"

CStoryPlayer* CStoryPlayer::create() {
    auto* player = new CStoryPlayer();
    if (!player->init()) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

CStoryPlayer::~CStoryPlayer() {
    if (m_moveEnd != nullptr) m_moveEnd->release();
}

bool CStoryPlayer::init() {
    if (!engine::Node::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    // Shown as it stands: the file is text, not markup.
    std::string story;
    engine::FileUtils::getInstance()->getStringFromFile(kStoryFile, story);
    m_text =
        engine::LabelTTF::create(story, CTools::getFontName(), kFontSize, engine::Size(win.width * 0.7f, 0),
                                 engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (m_text == nullptr) return false;
    m_text->setColor(engine::Color3B(255, 255, 255));
    m_text->setAnchorPoint(engine::Vec2(0.f, 0.f));

    m_scroll = engine::ScrollView::create(engine::Size(win.width * 0.7f, win.height * 0.8f), m_text);
    if (m_scroll == nullptr) return false;
    m_scroll->setDirection(engine::ScrollView::Direction::VERTICAL);
    m_scroll->setDragEnabled(false);
    m_scroll->setContentSize(m_text->getContentSize());
    m_scroll->setPosition(win.width * 0.15f, win.height * 0.1f);
    addChild(m_scroll);

    m_skip =
        GUIButton::create("tiaoguobeijing.png", "tiaoguobeijing.png", "tiaoguoliang.png", "tiaoguoan.png");
    // A missing button does not fail init(): the timer alone still ends the story.
    if (m_skip != nullptr) {
        m_skip->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoryPlayer::onEndBtn)));
        m_skip->setPosition(win.width / 2, 33);
        addChild(m_skip, 1);
    }
    return true;
}

void CStoryPlayer::setMoveEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_moveEnd, callback);
}

// A label 600 points high takes 600 / 20 = 30 seconds, and the hold makes it 33. Needs m_text,
// which create() guarantees.
float CStoryPlayer::getPlaySeconds() const {
    return std::fabs(m_text->getContentSize().height) / kScrollSpeed + kHoldSeconds;
}

void CStoryPlayer::onEnterTransitionDidFinish() {
    engine::Node::onEnterTransitionDidFinish();
    if (m_started) return;  // it scrolls once
    m_started = true;
    const float height = m_text->getContentSize().height;
    // The offset climbs from -height to 0, so the distance is the text's height and the duration
    // matches the one in getPlaySeconds().
    m_scroll->setContentOffset(engine::Vec2(0, -height), false);
    m_scroll->setContentOffsetInDuration(engine::Vec2(0, 0), std::fabs(height) / kScrollSpeed);
    scheduleOnce(ENGINE_SCHEDULE(CStoryPlayer::onMoveEnd), getPlaySeconds());
}

void CStoryPlayer::onMoveEnd(float dt) { finish(); }

void CStoryPlayer::onEndBtn(engine::Node* sender) {
    unschedule(ENGINE_SCHEDULE(CStoryPlayer::onMoveEnd));
    finish();
}

void CStoryPlayer::finish() {
    if (m_ended) return;
    // Set before the callback, so that a nested call returns at once. The callback comes last
    // because the owner may remove the player in it.
    m_ended = true;
    if (m_skip != nullptr) m_skip->setEnable(false);
    uictl::runCallback(m_moveEnd, this, this);
}
