/*
 * Turns an equipment piece's id into its template id, answering 0 for id 0 without a lookup.
 */
#include "view/fight/FightData.h"

#include "data/PlayerDataManager.h"

namespace fightdata {

int64_t equipTemplateOfPiece(uint64_t equipId) {
    if (equipId == 0) return 0;
    const net_protocol::Equip* piece = CPlayerDataManager::getHinstance()->getEquipsById(equipId);
    return piece != nullptr ? piece->template_id() : 0;
}

}  // namespace fightdata
