/*
 * Declares the fighter that is drawn as one sprite, with the attack movements sharing a single
 * jump. The sprite moves inside the node, so the node's own position stays that of its slot. Set
 * m_templateId and call updateShow once before relying on restoreImage.
 */
#pragma once
// A monster: one still picture from config/monsterinfo.xml that moves by small jumps, a tombstone
// when it dies.

#include <string>

#include "view/fight/gameobject/GameObject.h"

class TouchableSprite;
namespace engine {
class SpriteFrame;
}

class CStaticObject : public IGameObject {
public:
    static constexpr const char* kTombstone = "mubei_6.png";
    static constexpr int kDeathEffectId = 10006;

    static CStaticObject* create();
    ~CStaticObject() override;
    bool init() override;

    void setImage(const std::string& frameName);
    void updateShow() override;

    engine::Vec2 getPositionAtScreen() override;
    void doWaiting() override;
    void doHurt(int change, int hitType) override;
    void doDeath() override;
    void restoreImage() override;
    engine::Size getImageSize() override;
    void doMagicAttack() override;
    void doRemoteAttack() override;
    void doShortRange() override;

    TouchableSprite* getSprite() const { return m_sprite; }

private:
    CStaticObject() = default;
    void jumpAttack();
    void placeBar();
    // Last step of the jump and hurt sequences; expects an end callback to be set.
    void onActionEnd(engine::Node*);
    void onDeathEffectEnd(engine::Node*);
    // Started by the timer of doDeath; restoreImage cancels it.
    void startDeathEffect(float);

    TouchableSprite* m_sprite = nullptr;           // child
    // Null until updateShow has run.
    engine::SpriteFrame* m_normalFrame = nullptr;  // retained
};
