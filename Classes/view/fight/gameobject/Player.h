#pragma once
// A character figure: the armature "baseAni" whose fifteen bones are dressed with body-part pictures
// chosen by the character template and its equipment. Used in battle (own side, and enemy characters
// in a challenge) and, without its hit-point bar, by the screens that show characters.

#include <cstdint>
#include <string>

#include "view/fight/gameobject/GameObject.h"

namespace engine {
class Armature;
class Sprite;
enum class MovementEventType;
}  // namespace engine
namespace net_protocol {
class G2CCharacter;
}

// Bones of the figure, named by their number in decimal.
enum BodyPart {
    kBodyPart1 = 1,
    kBodyPart2,
    kBodyPart3,
    kBodyPart4,
    kBodyPart5,
    kBodyPart6,
    kBodyPart7,
    kBodyPart8,
    kBodyPart9,
    kBodyPart10,
    kBodyPart11,
    kBodyPart12,
    kBodyPart13,
    kBodyPart14,
    kBodyPart15,
};

// Numbered as the protocol's equipment type.
enum eEquipType { kEquipWeapon = 0, kEquipHelmet = 1, kEquipChest = 2, kEquipPants = 3 };

class CPlayer : public IGameObject {
public:
    static constexpr const char* kArmatureName = "baseAni";
    static constexpr float kWidth = 120, kHeight = 160;

    static CPlayer* create();
    ~CPlayer() override;
    bool init() override;

    void setArmatureName(const std::string& name);
    void createBoneAnimation();
    // An empty file name, or a picture that can be had neither as a cached frame nor as a file,
    // gives the bone an empty skin.
    void setBoneTexture(BodyPart part, const std::string& file);
    void changeEquip(eEquipType kind, int resourceNumber);
    // Dresses from a character of the player data (template and worn equipment); null shows the
    // bare default figure.
    void updateShow(const net_protocol::G2CCharacter* character);
    // Dresses from the template and the four equipment template ids the fighter holds.
    void updateShow() override;
    // Plays a movement of the armature; false when there is no armature or no such movement.
    bool playAnimation(const std::string& name, int loop);
    void setTopRotationY(int degrees);

    engine::Vec2 getPositionAtScreen() override;
    void changeCurrentHp(int change, int hitType) override;
    void doRun() override;
    void doWaiting() override;
    void doHurt(int change, int hitType) override;
    void doDeath() override;
    void doMagicAttack() override;
    void doRemoteAttack() override;
    void doShortRange() override;

    engine::Armature* getArmature() const { return m_armature; }
    bool isBusy() const { return m_busy; }
    // The picture file a bone shows ("" for none), for tests and logs.
    std::string getBoneTexture(BodyPart part) const;

    static std::string bodyPartFile(int bone, int resourceNumber);
    static std::string templatePartFile(int bone, int templateId);
    // The Equip_Res of an equipment template, 0 when unknown.
    static int equipResource(int64_t equipTemplateId);

private:
    CPlayer() = default;
    void onMovementEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    void dressTemplate(int templateId);
    void dressEquipment(int64_t weapon, int64_t helmet, int64_t chest, int64_t pants);
    // An attack or death movement that cannot play still ends, a little later.
    void playBusy(const char* movement);

    engine::Armature* m_armature = nullptr;  // child
    engine::Sprite* m_shadow = nullptr;      // child
    bool m_busy = false;
};
