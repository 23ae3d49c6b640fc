#pragma once
// The opening story: the text of "config/gameStory.xml" scrolls up like film credits, with a skip
// button below. Three seconds after the text has scrolled in, or on skip, the move-end callback runs,
// once; the owner removes the player.

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class GUIButton;
namespace engine {
class LabelTTF;
class ScrollView;
}  // namespace engine

class CStoryPlayer : public engine::Node {
public:
    static constexpr const char* kStoryFile = "config/gameStory.xml";
    static constexpr float kScrollSpeed = 20;  // points per second
    static constexpr float kHoldSeconds = 3;
    static constexpr float kFontSize = 30;

    static CStoryPlayer* create();
    ~CStoryPlayer() override;

    // Retained; null clears it.
    void setMoveEndCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getMoveEndCallback() const { return m_moveEnd; }

    void onEnterTransitionDidFinish() override;
    void onMoveEnd(float dt);
    void onEndBtn(engine::Node* sender);

    bool hasEnded() const { return m_ended; }
    // Seconds from the start of the scroll to the timed end.
    float getPlaySeconds() const;
    engine::LabelTTF* getTextLabel() const { return m_text; }
    engine::ScrollView* getScrollView() const { return m_scroll; }
    GUIButton* getSkipButton() const { return m_skip; }

protected:
    CStoryPlayer() = default;
    bool init() override;
    // Runs the callback the first time only: the timed end and the skip button may both come.
    void finish();

    engine::CallFuncN* m_moveEnd = nullptr;
    engine::LabelTTF* m_text = nullptr;      // the scroll view's container
    engine::ScrollView* m_scroll = nullptr;  // child
    GUIButton* m_skip = nullptr;             // child
    bool m_started = false;
    bool m_ended = false;
};
