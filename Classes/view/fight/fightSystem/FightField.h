#pragma once
// What a skill action needs of the battlefield: the fighters by side and slot, and the layer the
// projectiles fly in. The fight scene is one; tests can supply their own.

class IGameObject;
namespace engine {
class Node;
}

class IFightField {
public:
    static constexpr int kSlots = 5;
    virtual ~IFightField() = default;
    // The shown fighter in slot `pos` of the own side (true) or of the current enemy; null for a slot
    // outside 0 to 4, an empty one or a hidden fighter.
    virtual IGameObject* fighterAt(bool myself, int pos) = 0;
    virtual engine::Node* effectLayer() = 0;
};
