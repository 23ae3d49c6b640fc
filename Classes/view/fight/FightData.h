#pragma once
// What the fighters read of the player's data.

#include <cstdint>

namespace fightdata {
// The template id of the player's equipment piece `equipId`; 0 when it is not held.
int64_t equipTemplateOfPiece(uint64_t equipId);
}  // namespace fightdata
