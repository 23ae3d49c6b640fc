#pragma once
// The hub's home page: background, the welcome picture with its text, the mail indicator and the gift
// box. Each visit asks for the mail list (the social view takes the answer and sets the count here).

#include "Singleton.h"
#include "engine/scene/Layer.h"

class CMessageTip;
class GUILabelFont;
class TouchableSprite;
namespace engine {
class Scale9Sprite;
}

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
    GUILabelFont* getWelcome() const { return m_welcome; }
    engine::Scale9Sprite* getWelcomeBubble() const { return m_bubble; }

    void onEnter() override;
    void _onGiftBox(engine::Node* sender);
    void _onMessageTip(engine::Node* sender);

private:
    void addWelcome(engine::Node* npc);

    TouchableSprite* m_giftBox = nullptr;      // child
    GUILabelFont* m_welcome = nullptr;         // child of the figure
    engine::Scale9Sprite* m_bubble = nullptr;  // child of the figure
    CMessageTip* m_messageTip = nullptr;       // child; also a singleton of its own
};
