#pragma once
// A character on a card: the card frame (which takes the touch), the fighter figure dressed like the
// character, its level, name and stars. The node is centred on the card. The figure is made afresh each
// time the node enters the stage and stays hidden until a character is shown.

#include <string>

#include "NP_Client.pb.h"
#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"
#include "view/fight/gameobject/Player.h"

class CStarBar;
class GUIKeyValueLabel;
class GUILabelFont;
class TouchableSprite;

class CRoleImageNode : public engine::Node {
public:
    static constexpr const char* kFramePicture = "dakaidian2.png";
    static constexpr int kMaxStars = 5;
    static constexpr float kFigureScale = 1.3f;

    static CRoleImageNode* create();
    ~CRoleImageNode() override;

    // Touch end of the card (retained); the node handed over is the target, this node when none. The
    // target is not retained: it is this node's owner (an ancestor), which outlives it.
    void setCallback(engine::CallFuncN* callback);
    void setCallbackTarget(engine::Node* target) { m_callbackTarget = target; }
    void setLevel(unsigned short level);
    void setLevelVisible(bool visible);
    void setStar(unsigned short stars);
    void setMaxStar(unsigned short stars);
    // Kept for callers; the stars follow setPlayerNodeVisible.
    void setStarVisible(bool) {}
    void setName(const std::string& text);
    // The role shown: its stars' maximum, its name (the player's own for the avatar roles) and its body.
    void setRoleTemplateId(int templateId);
    int getRoleTemplateId() const { return m_templateId; }
    void setBoneTexture(BodyPart part, const std::string& file);
    // Equipment of type 0 to 3 dresses the figure; jewelry (4) is not drawn on it.
    void changeEquip(int type, int resource);
    // The figure dresses in the character's worn equipment.
    void updateShowRoleEquip(const net_protocol::G2CCharacter* character);
    // The stars, the level and the figure together.
    void setPlayerNodeVisible(bool visible);

    TouchableSprite* getFrame() const { return m_frame; }
    CPlayer* getPlayer() const { return m_player; }
    CStarBar* getStarBar() const { return m_stars; }
    GUIKeyValueLabel* getLevelLabel() const { return m_level; }
    GUILabelFont* getNameLabel() const { return m_name; }
    bool isPlayerNodeVisible() const { return m_playerVisible; }

    void onEnter() override;

protected:
    CRoleImageNode() = default;
    bool initNode();
    void makePlayer();
    void _onFrameTouched(engine::Node* frame);

    TouchableSprite* m_frame = nullptr;  // child
    engine::CallFuncN* m_callback = nullptr;
    engine::Node* m_callbackTarget = nullptr;
    CPlayer* m_player = nullptr;          // child, remade on entering
    GUIKeyValueLabel* m_level = nullptr;  // child
    GUILabelFont* m_name = nullptr;       // child
    CStarBar* m_stars = nullptr;          // child
    int m_templateId = 0;
    bool m_playerVisible = false;
    bool m_levelVisible = true;
};
