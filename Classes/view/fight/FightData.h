#pragma once
// What the battle reads from and writes to the player's data, in one place.

#include <array>
#include <cstdint>
#include <string>

namespace net_protocol {
class G2CCharacter;
class G2CGetQuest;
}  // namespace net_protocol

namespace fightdata {
// The template id of the player's equipment piece `equipId`; 0 when it is not held.
int64_t equipTemplateOfPiece(uint64_t equipId);
}  // namespace fightdata
