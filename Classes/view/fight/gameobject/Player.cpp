/*
 * Shows a fighter as an armature whose bones carry exchangeable pictures, and reports the end of
 * its movements. Dressing runs from the template and equipment ids through changeEquip and the
 * file name builders to setBoneTexture, which swaps the skin of one bone. Movements are started by
 * the do methods, and the armature answers through onMovementEvent. The flag m_busy links the two:
 * while it is set, the end of a looping movement counts as the end of the action; while it is
 * clear, the idle and running loops repeat silently. If the armature or a movement is missing, a
 * timer reports the end instead.
 */
#include "view/fight/gameobject/Player.h"

#include <cstdio>

#include "GameLog.h"
#include "NP_Client.pb.h"
#include "engine/armature/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIProgressBar.h"
#include "view/fight/FightData.h"

namespace {
constexpr float kFallbackEndSeconds = 0.5f;

struct DefaultPart {
    int bone;
    const char* picture;  // "" for an empty skin
};
// The bones each kind dresses, in order, with the default body (resource number 0).
constexpr DefaultPart kChestParts[] = {{5, "bodypart/5/5_20001.png"},
                                       {6, ""},
                                       {3, "bodypart/3/3_20001.png"},
                                       {4, ""},
                                       {2, "bodypart/2/2_20001.png"}};
// The pictures stand for resource number 0 only. With another number each listed bone gets a file
// of its own, also those with an empty default: number 7 gives bone 11 "bodypart/11/11_7.png".
constexpr DefaultPart kPantsParts[] = {{9, "bodypart/9/9_20001.png"},
                                       {7, "bodypart/7/7_20001.png"},
                                       {10, "bodypart/10/10_20001.png"},
                                       {8, "bodypart/8/8_20001.png"},
                                       {11, ""}};
}  // namespace

// The figure comes back autoreleased, so the caller has to add it to a parent or retain it. On
// failure it is deleted directly, because it has not been handed to the pool yet.
CPlayer* CPlayer::create() {
    auto* player = new CPlayer();
    if (!player->init()) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

// The armature is let go by the base class after this body, and may live longer if something else
// holds it. Unhooking the listener keeps it from calling a destroyed player.
CPlayer::~CPlayer() {
    if (m_armature != nullptr) m_armature->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
}

// The order matters: the base class makes the bar that is placed here, and the armature has to
// exist before bones are dressed and the idle movement starts.
bool CPlayer::init() {
    if (!IGameObject::init()) return false;
    // Dodging leads to the left for the own side; the fight scene sets 1 on its mirrored enemy
    // figures.
    m_backDirection = -1;
    setAnchorPoint(engine::Vec2(0, 0));
    setContentSize(engine::Size(kWidth, kHeight));
    m_shadow = engine::Sprite::createWithSpriteFrameName("yinying.png");
    if (m_shadow == nullptr) m_shadow = engine::Sprite::create();
    m_shadow->setPosition(60, 10);
    addChild(m_shadow, 0);
    if (getHpBar() != nullptr) getHpBar()->setPosition(60, 180);
    createBoneAnimation();
    setBoneTexture(kBodyPart15, "");
    setBoneTexture(kBodyPart11, "");
    doWaiting();
    return true;
}

// The listener is taken off before the removal, since removeFromParent may free the armature, or
// leave it alive in other hands and still sending events.
void CPlayer::createBoneAnimation() {
    if (m_armature != nullptr) {
        m_armature->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
        m_armature->removeFromParent();
        m_armature = nullptr;
    }
    setArmatureName(kArmatureName);
}

// Adds an armature without removing a former one; createBoneAnimation does that first. If the
// armature is missing, m_armature stays null and the figure lives on without a body.
void CPlayer::setArmatureName(const std::string& name) {
    m_armature = engine::Armature::create(name);
    if (m_armature == nullptr) {
        CGameLog("armature %s missing", name.c_str());
        return;
    }
    m_armature->getAnimation()->setMovementEventCallFunc(this,
                                                         ENGINE_MOVEMENT_EVENT(CPlayer::onMovementEvent));
    m_armature->setPosition(60, 70);
    addChild(m_armature, 1);
    // A new armature starts in the default body. The loop relies on the equipment kinds being
    // numbered without gaps from 0 to 3.
    for (int kind = kEquipWeapon; kind <= kEquipPants; ++kind) changeEquip(static_cast<eEquipType>(kind), 0);
}

void CPlayer::setBoneTexture(BodyPart part, const std::string& file) {
    if (m_armature == nullptr) return;
    const std::string boneName = std::to_string(static_cast<int>(part));
    engine::Bone* bone = m_armature->getBone(boneName);
    if (bone == nullptr) {
        CGameLog("Bone:%s == nullptr ", boneName.c_str());
        return;
    }
    engine::Sprite* skin = nullptr;
    if (!file.empty()) {
        // A picture already in the frame cache is used from there; otherwise it is loaded as a file.
        if (engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(file)) {
            skin = engine::Sprite::createWithSpriteFrame(frame);
        } else {
            skin = engine::Sprite::create(file);
        }
    }
    // The skin, possibly null for an empty one, is stored at index 1 and that index is selected,
    // so the bone's display at index 0 is not overwritten.
    bone->addDisplay(skin, 1);
    bone->changeDisplayByIndex(1);
}

std::string CPlayer::getBoneTexture(BodyPart part) const {
    if (m_armature == nullptr) return "";
    engine::Bone* bone = m_armature->getBone(std::to_string(static_cast<int>(part)));
    if (bone == nullptr) return "";
    auto* skin = dynamic_cast<engine::Sprite*>(bone->getDisplayRenderNode());
    return skin != nullptr ? skin->getPictureName() : "";
}

// The longest result, with three full-length ints, has 48 characters and fits the buffer. Bone 5
// and number 20001 give "bodypart/5/5_20001.png".
std::string CPlayer::bodyPartFile(int bone, int resourceNumber) {
    char name[64];
    std::snprintf(name, sizeof name, "bodypart/%d/%d_%d.png", bone, bone, resourceNumber);
    return name;
}

// Unlike bodyPartFile, pads the number to five digits: bone 1 and template 7 give
// "bodypart/1/1_00007.png".
std::string CPlayer::templatePartFile(int bone, int templateId) {
    char name[64];
    std::snprintf(name, sizeof name, "bodypart/%d/%d_%05d.png", bone, bone, templateId);
    return name;
}

// Number 0 means nothing worn: the weapon bone is emptied, chest and trousers go back to the
// default pictures, and the helmet case leaves bone 14 alone, so the template's picture stays
// there.
void CPlayer::changeEquip(eEquipType kind, int res) {
    switch (kind) {
        case kEquipWeapon:
            setBoneTexture(kBodyPart15, res == 0 ? "" : bodyPartFile(15, res));
            break;
        case kEquipHelmet:
            if (res != 0) setBoneTexture(kBodyPart14, bodyPartFile(14, res));
            break;
        case kEquipChest:
            for (const DefaultPart& p : kChestParts)
                setBoneTexture(static_cast<BodyPart>(p.bone),
                               res == 0 ? p.picture : bodyPartFile(p.bone, res));
            break;
        case kEquipPants:
            for (const DefaultPart& p : kPantsParts)
                setBoneTexture(static_cast<BodyPart>(p.bone),
                               res == 0 ? p.picture : bodyPartFile(p.bone, res));
            break;
    }
}

int CPlayer::equipResource(int64_t equipTemplateId) {
    // The configuration is looked up by int, so a larger 64-bit id is turned away here instead of
    // being cut down to the id of some other piece.
    if (equipTemplateId <= 0 || equipTemplateId > INT32_MAX) return 0;
    const sEquipInfo* info = CEquipConfig::getHinstance()->getEquipById(static_cast<int>(equipTemplateId));
    return info != nullptr ? resconfig::toInt(info->Equip_Res.c_str()) : 0;
}

// Has to run before dressEquipment: both write bone 14, and a worn helmet must replace the
// template's picture.
void CPlayer::dressTemplate(int templateId) {
    setBoneTexture(kBodyPart1, templatePartFile(1, templateId));
    setBoneTexture(kBodyPart14, templatePartFile(14, templateId));
}

void CPlayer::dressEquipment(int64_t weapon, int64_t helmet, int64_t chest, int64_t pants) {
    changeEquip(kEquipWeapon, equipResource(weapon));
    changeEquip(kEquipHelmet, equipResource(helmet));
    changeEquip(kEquipChest, equipResource(chest));
    changeEquip(kEquipPants, equipResource(pants));
}

void CPlayer::updateShow(const net_protocol::G2CCharacter* character) {
    if (character == nullptr) {
        for (int kind = kEquipWeapon; kind <= kEquipPants; ++kind)
            changeEquip(static_cast<eEquipType>(kind), 0);
        return;
    }
    // The character names its worn pieces, so each is first turned into an equipment template id;
    // the overload without arguments already holds such ids.
    dressTemplate(character->template_id());
    dressEquipment(fightdata::equipTemplateOfPiece(character->weapon()),
                   fightdata::equipTemplateOfPiece(character->helmet()),
                   fightdata::equipTemplateOfPiece(character->chest()),
                   fightdata::equipTemplateOfPiece(character->pants()));
}

void CPlayer::updateShow() {
    dressTemplate(m_templateId);
    dressEquipment(m_weaponId, m_helmetId, m_chestId, m_pantsId);
}

bool CPlayer::playAnimation(const std::string& name, int loop) {
    if (m_armature == nullptr) return false;
    return m_armature->getAnimation()->play(name, -1, -1, loop);
}

void CPlayer::setTopRotationY(int degrees) {
    if (getHpBar() != nullptr) getHpBar()->setRotationY(static_cast<float>(degrees));
}

// The node's position is its left edge, and 60 is half the width. Turned by 180 degrees, the
// figure extends to the left instead: x 300 gives a centre of 360, or 240 when turned. The range
// of one degree either way absorbs float error.
engine::Vec2 CPlayer::getPositionAtScreen() {
    engine::Vec2 p = IGameObject::getPositionAtScreen();
    const float ry = getRotationY();
    p.x += (ry >= 179.f && ry <= 181.f) ? -60.f : 60.f;
    return p;
}

void CPlayer::onMovementEvent(engine::Armature*, engine::MovementEventType type, const std::string&) {
    switch (type) {
        case engine::MovementEventType::START:
            runStartCallback();
            break;
        case engine::MovementEventType::COMPLETE:
            runEndCallback();
            break;
        case engine::MovementEventType::LOOP_COMPLETE:
            if (m_busy) {
                // Stopped before the callback, because the callback may start the next movement,
                // which a later stop would end at once.
                m_armature->getAnimation()->stop();
                runEndCallback();
            }
            break;
    }
}

void CPlayer::playBusy(const char* movement) {
    m_busy = true;
    if (!playAnimation(movement, -1)) endAfter(kFallbackEndSeconds);
}

void CPlayer::doShortRange() { playBusy("kanren"); }
void CPlayer::doRemoteAttack() { playBusy("shejian"); }
void CPlayer::doMagicAttack() { playBusy("shifa"); }

// Marks the fighter busy even for a heal or a dodge, so a loop that is already playing, such as
// the idle one, reports the end when its current pass is over.
void CPlayer::changeCurrentHp(int change, int hitType) {
    m_busy = true;
    IGameObject::changeCurrentHp(change, hitType);
}

void CPlayer::doHurt(int change, int hitType) {
    // Read before the hit is applied. A fighter that dies from this very hit gets its end from the
    // death movement started inside changeCurrentHp, so no timer may be added for it; one that was
    // dead before needs the timer.
    const bool wasDead = isDeath();
    changeCurrentHp(change, hitType);
    if (!isDeath() && !isHealType(m_hitSkillType)) {
        if (!playAnimation("shouji", -1)) endAfter(kFallbackEndSeconds);
    } else if (m_armature == nullptr || wasDead) {
        // No movement is running that would report the end: the idle loop is missing, or the
        // fighter lies dead on the last frame of its death.
        endAfter(kFallbackEndSeconds);
    }
}

// Clearing m_busy lets the idle loop repeat without reporting ends. The shadow goes back to the
// place from which doDeath moved it.
void CPlayer::doWaiting() {
    m_busy = false;
    if (m_shadow != nullptr) m_shadow->setPosition(60, 10);
    playAnimation("daiji", -1);
}

void CPlayer::doRun() {
    m_busy = false;
    playAnimation("paobu", -1);
}

void CPlayer::doDeath() {
    if (m_shadow != nullptr) m_shadow->setPosition(60, 26);
    engine::AudioEngine::getInstance()->playEffect("music/death.mp3");
    playBusy("daodisiwang");
}
