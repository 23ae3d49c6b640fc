#pragma once
// Messages the tests feed the client, filled with every required field so that they encode.

#include <cstdint>
#include <vector>

#include "NP_Client.pb.h"

namespace testsupport::msg {

// A character with plain attributes, wearing nothing.
inline net_protocol::G2CCharacter character(int id, int templateId, int level = 1) {
    net_protocol::G2CCharacter c;
    c.set_character_id(id);
    c.set_template_id(templateId);
    c.set_star(1);
    c.set_level(level);
    c.set_exp(0);
    c.set_hp(100);
    c.set_atk(10);
    c.set_def(10);
    c.set_dodge(1);
    c.set_crit(1);
    c.set_helmet(0);
    c.set_chest(0);
    c.set_pants(0);
    c.set_weapon(0);
    c.set_jewelry(0);
    c.set_hp_change(0);
    c.set_atk_change(0);
    c.set_def_change(0);
    c.set_dodge_change(0);
    c.set_crit_change(0);
    return c;
}

inline net_protocol::Item item(std::uint64_t id, int templateId, int count) {
    net_protocol::Item i;
    i.set_item_id(id);
    i.set_template_id(templateId);
    i.set_count(count);
    return i;
}

// A piece of equipment worn by `wearer` (0 or less: by nobody).
inline net_protocol::Equip equip(std::uint64_t id, int templateId, int wearer) {
    net_protocol::Equip e;
    e.set_equip_id(id);
    e.set_template_id(templateId);
    e.set_character_id(wearer);
    return e;
}

inline net_protocol::Team team(const std::vector<int>& ids) {
    net_protocol::Team t;
    for (int id : ids) t.add_character_id(id);
    return t;
}

}  // namespace testsupport::msg
