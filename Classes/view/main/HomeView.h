#pragma once
// The hub's home page: background, the welcome picture with its text, the mail indicator and the gift
// box. Each visit asks for the mail list (the social view takes the answer and sets the count here).

#include "Singleton.h"
#include "engine/scene/Layer.h"

class CMessageTip;
class TouchableSprite;

class CHomeView : public engine::Layer, public CSingleton<CHomeView> {
public:
    CHomeView();
    ~CHomeView() override;

    // The indicator shows n, and is visible exactly when n is at least 1.
    void setNewMessageCount(int count);
    void setBoxVisible(bool visible);
    // Count 0 and the gift box hidden (switching accounts).
    void clearNewMsgState();

    CMessageTip* getMessageTip() const { return m_messageTip; }
    TouchableSprite* getGiftBox() const { return m_giftBox; }

    void onEnter() override;
    void _onGiftBox(engine::Node* sender);
    void _onMessageTip(engine::Node* sender);

private:
    TouchableSprite* m_giftBox = nullptr;  // child
    CMessageTip* m_messageTip = nullptr;   // child; also a singleton of its own
};
