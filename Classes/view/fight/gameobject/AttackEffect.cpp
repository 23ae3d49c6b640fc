/*
 * Shows a short-lived number or picture that rises and fades. A show call builds the content and
 * starts its actions, and the sequence on the node itself removes both at the end. addToSceneOf
 * attaches the node to the root of the tree, so its position is read in the root's space, not the
 * anchor's.
 */
#include "view/fight/gameobject/AttackEffect.h"

#include "Tools.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelAtlas.h"

CAttackEffect* CAttackEffect::create() {
    auto* effect = new CAttackEffect();
    effect->init();
    effect->autorelease();
    return effect;
}

// For -25 the cast gives 2^64 - 25, and 0 minus that wraps round to 25.
std::string CAttackEffect::magnitudeText(int64_t number) {
    // Unsigned negation: the magnitude of the most negative value is representable.
    const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    return std::to_string(magnitude);
}

void CAttackEffect::ShowWithNumber(int64_t number) {
    // The atlas starts at '0' and is given digits without a minus, so the font picture alone shows
    // the sign; zero counts as not negative.
    const char* font = number < 0 ? "font/numhong.png" : "font/numlv.png";
    engine::LabelAtlas* label = engine::LabelAtlas::create(magnitudeText(number), font, 43, 40, '0');
    if (label == nullptr) return;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    rise(label);
}

void CAttackEffect::ShowImageEffect(const std::string& frameName) {
    if (engine::Sprite* sprite = fightfx::sprite(frameName)) rise(sprite);
}

void CAttackEffect::rise(engine::Node* content) {
    addChild(content);
    content->runAction(engine::FadeOut::create(kRiseSeconds));
    runAction(engine::Sequence::create(engine::MoveBy::create(kRiseSeconds, engine::Vec2(0, kRiseDistance)),
                                       engine::RemoveSelf::create()));
}

void CAttackEffect::addToSceneOf(engine::Node* anchor) {
    engine::Node* root = anchor;
    while (root != nullptr && root->getParent() != nullptr) root = root->getParent();
    // A null anchor or one in a detached tree leads to the running scene; if there is none, the
    // effect is not added.
    if (dynamic_cast<engine::Scene*>(root) == nullptr)
        root = engine::Director::getInstance()->getRunningScene();
    if (root != nullptr) root->addChild(this, kZOrder);
}
