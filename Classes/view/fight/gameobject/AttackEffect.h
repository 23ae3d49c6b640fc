#pragma once
// The number or picture that rises above a fighter when it is hit, healed or dodges: it moves up
// 150 points while fading out over 1.5 s, then removes itself.

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

class CAttackEffect : public engine::Node {
public:
    static constexpr float kRiseSeconds = 1.5f;
    static constexpr float kRiseDistance = 150.f;
    static constexpr int kZOrder = 100;

    static CAttackEffect* create();
    // Damage (negative) in red, healing in green; the magnitude of any 64-bit value.
    void ShowWithNumber(int64_t number);
    void ShowImageEffect(const std::string& frameName);
    // Puts the effect into the scene `anchor` is in (the running scene when it is in none).
    void addToSceneOf(engine::Node* anchor);

    static std::string magnitudeText(int64_t number);

private:
    CAttackEffect() = default;
    void rise(engine::Node* content);
};
