#include "uicontroll/MainCardSel.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"

using namespace engine;

MainCardSel* MainCardSel::s_live = nullptr;

namespace {
float winWidth() { return Director::getInstance()->getWinSize().width; }
TouchDispatcher* dispatcher() { return Director::getInstance()->getTouchDispatcher(); }
}  // namespace

// In a window 960 wide the places are x = 150, 365 and 810, and cards come from or leave to -200
// and 1160, outside the window's range.
Vec2 MainCardSel::leftPlace() const { return Vec2(150, 0); }
Vec2 MainCardSel::middlePlace() const { return Vec2(winWidth() / 2 - 115, -5); }
Vec2 MainCardSel::rightPlace() const { return Vec2(winWidth() - 150, 0); }
Vec2 MainCardSel::offLeft() const { return Vec2(-200, 0); }
Vec2 MainCardSel::offRight() const { return Vec2(winWidth() + 200, 0); }

MainCardSel* MainCardSel::create() {
    // A second caller gets the living carousel with its cards and callbacks, not an empty one.
    if (s_live != nullptr) return s_live;
    auto* sel = new MainCardSel();
    sel->init();
    sel->autorelease();
    // Holds no reference: the carousel lives as long as its parent or another owner keeps it, and
    // the destructor clears this pointer.
    s_live = sel;
    return sel;
}

MainCardSel::~MainCardSel() {
    if (s_live == this) s_live = nullptr;
    if (dispatcher() != nullptr) dispatcher()->removeDelegate(this);
    if (m_intro != nullptr) m_intro->release();
    uictl::replaceCallback(m_selectionChanged, nullptr);
    uictl::replaceCallback(m_moveEnded, nullptr);
}

void MainCardSel::addPicFromFile(const std::string& name) { addSpriteImage(TouchableSprite::create(name)); }

void MainCardSel::addSpriteImage(TouchableSprite* card) {
    if (card == nullptr) return;
    addChild(card);
    card->setScale(kSideScale);
    card->setVisible(false);  // also disables it until it is shown
    card->setPosition(middlePlace());
    // No callback target is set on the card here, so it reports itself as the node and
    // ItemClicked() can compare it with the side cards.
    card->setTouchEndCallback(CallFuncN::create(this, ENGINE_CALLFUNC_N(MainCardSel::ItemClicked)));
    m_ring.push_back(card);
}

void MainCardSel::initShow() {
    if (m_ring.size() < 3) return;
    // Cards A, B, C, D give D on the left, A in the middle, B on the right and C in reserve. The
    // last card goes left because it precedes the first in the circle.
    m_left = m_ring.back();
    m_ring.pop_back();
    m_middle = m_ring.front();
    m_ring.pop_front();
    m_right = m_ring.front();
    m_ring.pop_front();
    m_left->setPosition(leftPlace());
    m_middle->setPosition(Vec2(middlePlace().x, 0));
    m_middle->setScale(1.0f);
    m_right->setPosition(rightPlace());
    m_left->setVisible(true);
    m_middle->setVisible(true);
    m_right->setVisible(true);
    applyZOrders();
}

void MainCardSel::applyZOrders() {
    if (m_middle != nullptr) reorderChild(m_middle, 5);
    if (m_right != nullptr) reorderChild(m_right, 3);
    if (m_left != nullptr) reorderChild(m_left, 1);
}

void MainCardSel::setCallBack(CallFuncN* selectionChanged, CallFuncN* moveEnded) {
    uictl::replaceCallback(m_selectionChanged, selectionChanged);
    uictl::replaceCallback(m_moveEnded, moveEnded);
}

void MainCardSel::setRoleIntroNode(Node* node) {
    if (node == m_intro) return;
    if (node != nullptr) {
        // Retained before it leaves its old parent, whose reference may be the last one.
        node->retain();
        node->setAnchorPoint(Vec2(0, 0.5f));
        if (node->getParent() != nullptr) node->removeFromParentAndCleanup(false);
        addChild(node, 5);
    }
    if (m_intro != nullptr) m_intro->release();
    m_intro = node;
}

void MainCardSel::onLeftGone(Node* card) {
    // Serves cards leaving on either side. Hiding waits for the end of the move so that the card
    // is seen sliding out.
    card->setVisible(false);
    applyZOrders();
}

void MainCardSel::onTurnDone() { endMove(); }

void MainCardSel::starMove(bool toLeft) {
    if (m_left == nullptr || m_middle == nullptr || m_right == nullptr) return;
    if (m_intro != nullptr) m_intro->setVisible(false);
    auto* gone = CallFuncN::create(this, ENGINE_CALLFUNC_N(MainCardSel::onLeftGone));
    auto* done = CallFunc::create(this, ENGINE_CALLFUNC(MainCardSel::onTurnDone));
    TouchableSprite* entering = nullptr;
    if (toLeft) {
        TouchableSprite* leaving = m_left;
        // The leaving card joins the ring first, so that a ring of three cards still has one to bring in.
        m_ring.push_back(leaving);
        entering = m_ring.front();
        m_ring.pop_front();
        if (entering != leaving) {
            leaving->stopAllActions();
            leaving->runAction(Sequence::create(MoveTo::create(kMoveSeconds, offLeft()), gone));
        }
        reorderChild(leaving, -1);
        m_middle->stopAllActions();
        m_middle->runAction(Spawn::create(MoveTo::create(kMoveSeconds, leftPlace()),
                                          ScaleTo::create(kScaleSeconds, kSideScale)));
        m_right->stopAllActions();
        m_right->runAction(Spawn::create(MoveTo::create(kMoveSeconds, middlePlace()),
                                         Sequence::create(ScaleTo::create(kScaleSeconds, 1.0f), done)));
        entering->stopAllActions();
        entering->setPosition(offRight());
        entering->setVisible(true);
        entering->runAction(Spawn::create(MoveTo::create(kMoveSeconds, rightPlace()),
                                          ScaleTo::create(kScaleSeconds, kSideScale)));
        m_left = m_middle;
        m_middle = m_right;
        m_right = entering;
    } else {
        TouchableSprite* leaving = m_right;
        m_ring.push_front(leaving);
        entering = m_ring.back();
        m_ring.pop_back();
        if (entering != leaving) {
            leaving->stopAllActions();
            leaving->runAction(Sequence::create(MoveTo::create(kMoveSeconds, offRight()), gone));
        }
        reorderChild(leaving, -1);
        m_middle->stopAllActions();
        m_middle->runAction(Spawn::create(MoveTo::create(kMoveSeconds, rightPlace()),
                                          ScaleTo::create(kScaleSeconds, kSideScale)));
        m_left->stopAllActions();
        m_left->runAction(
            Spawn::create(MoveTo::create(kMoveSeconds, middlePlace()), ScaleTo::create(kScaleSeconds, 1.0f)));
        entering->stopAllActions();
        entering->setPosition(offLeft());
        entering->setVisible(true);
        entering->runAction(Spawn::create(Sequence::create(MoveTo::create(kMoveSeconds, leftPlace()), done),
                                          ScaleTo::create(kScaleSeconds, kSideScale)));
        m_right = m_middle;
        m_middle = m_left;
        m_left = entering;
    }
    applyZOrders();
    if (m_selectionChanged != nullptr) {
        m_moving = true;
        uictl::runCallback(m_selectionChanged, m_middle, this);
    }
}

void MainCardSel::endMove() {
    if (m_intro != nullptr) m_intro->setVisible(true);
    uictl::runCallback(m_moveEnded, m_middle, this);
    // Cleared after the callback, so a card click handled during it does not start another turn.
    m_moving = false;
}

void MainCardSel::ItemClicked(Node* card) {
    if (m_moving || !m_enabled) return;
    // A tapped card moves to the middle, so the left one turns the carousel right. Clicks on the
    // middle card do nothing here.
    if (card == m_left)
        starMove(false);
    else if (card == m_right)
        starMove(true);
}

void MainCardSel::touchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty() || !m_enabled || m_moving) return;
    m_startX = static_cast<int>(touches.front()->getLocation().x);
}

void MainCardSel::touchesEnded(const std::vector<Touch*>& touches) {
    if (touches.empty() || !m_enabled || m_moving) return;
    m_endX = static_cast<int>(touches.front()->getLocation().x);
    // From 300 to 280 gives -20, a turn to the left. Exactly 10 either way still counts as a tap.
    const int d = m_endX - m_startX;
    m_startX = m_endX = 0;
    if (d < -kSwipeThreshold) {
        m_moving = true;
        starMove(true);
    } else if (d > kSwipeThreshold) {
        m_moving = true;
        starMove(false);
    } else {
        // A tap: the cards decide whether it was a click on one of them.
        retain();
        // Copied first, because a click can turn the carousel and change the three pointers during
        // the loop; one card could then be asked twice and another missed.
        TouchableSprite* cards[3] = {m_left, m_middle, m_right};
        for (TouchableSprite* card : cards) {
            if (card != nullptr) card->touchesEnded(touches);
        }
        release();
    }
}

void MainCardSel::onEnter() {
    Node::onEnter();
    if (dispatcher() != nullptr) dispatcher()->addStandardDelegate(this, kTouchPriority);
}

void MainCardSel::onExit() {
    if (dispatcher() != nullptr) dispatcher()->removeDelegate(this);
    Node::onExit();
}
