#pragma once
// A three-card carousel (left, middle, right) turned by swipes or by tapping a side card. The cards
// not shown wait in a reserve ring. One live instance at a time.

#include <deque>
#include <string>
#include <vector>

#include "engine/base/CallFunc.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "uicontroll/TouchPriority.h"

class TouchableSprite;

class MainCardSel : public engine::Node, public engine::TouchDelegate {
public:
    static constexpr int kTouchPriority = touchprio::kCardCarousel;
    // A horizontal swipe longer than this turns the carousel; shorter is a tap.
    static constexpr int kSwipeThreshold = 10;
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kScaleSeconds = 0.55f;
    static constexpr float kSideScale = 0.8f;

    // The live instance, made when there is none.
    static MainCardSel* create();
    static MainCardSel* getLiveInstance() { return s_live; }
    ~MainCardSel() override;

    void addPicFromFile(const std::string& name);
    void addSpriteImage(TouchableSprite* card);
    // Needs at least three cards: last -> left, first -> middle, second -> right.
    void initShow();
    void setCallBack(engine::CallFuncN* selectionChanged, engine::CallFuncN* moveEnded);
    void setRoleIntroNode(engine::Node* node);
    void setEnable(bool enabled) { m_enabled = enabled; }
    bool isEnable() const { return m_enabled; }
    void setIsMoveEnd(bool done) { m_moving = !done; }
    bool isMoving() const { return m_moving; }
    TouchableSprite* getMidNode() const { return m_middle; }
    TouchableSprite* getLeftNode() const { return m_left; }
    TouchableSprite* getRightNode() const { return m_right; }
    const std::deque<TouchableSprite*>& getReserve() const { return m_ring; }
    // toLeft: the right card comes to the middle.
    void starMove(bool toLeft);
    void ItemClicked(engine::Node* card);
    void endMove();

    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onEnter() override;
    void onExit() override;

protected:
    MainCardSel() = default;
    void applyZOrders();
    void onLeftGone(engine::Node* card);
    void onTurnDone();
    engine::Vec2 leftPlace() const;
    engine::Vec2 middlePlace() const;
    engine::Vec2 rightPlace() const;
    engine::Vec2 offLeft() const;
    engine::Vec2 offRight() const;

    static MainCardSel* s_live;

    engine::Node* m_intro = nullptr;  // retained
    engine::CallFuncN* m_selectionChanged = nullptr;
    engine::CallFuncN* m_moveEnded = nullptr;
    int m_startX = 0;
    int m_endX = 0;
    TouchableSprite* m_left = nullptr;  // children
    TouchableSprite* m_middle = nullptr;
    TouchableSprite* m_right = nullptr;
    std::deque<TouchableSprite*> m_ring;  // children, hidden
    bool m_moving = false;
    bool m_enabled = true;
};
