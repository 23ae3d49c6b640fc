#include "view/fight/FightData.h"

#include "GameLog.h"

#if __has_include("data/PlayerDataManager.h")
#include "data/PlayerDataManager.h"
#define FIGHT_HAS_PLAYER_DATA 1
#endif

namespace fightdata {

int64_t equipTemplateOfPiece(uint64_t equipId) {
    if (equipId == 0) return 0;
#ifdef FIGHT_HAS_PLAYER_DATA
    return 0;
#else
    return 0;
#endif
}

}  // namespace fightdata
