#pragma once
// A player state for screen tests, written into the player data in one go:
//
//   testsupport::PlayerState().name("Tester").level(3).gold(20000).actionPoints(40, 120).team({1, 2, 3, 4,
//   5})
//       .guideStep(100).quest(70324).apply();
//
// Only what is named is written; the rest of the player data stays as it was.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "PlayerDataAccess.h"

namespace testsupport {

class PlayerState {
public:
    PlayerState& roleId(std::uint64_t id) {
        return add([id](CPlayerDataManager* d) { access::roleProfile(d).set_role_id(id); });
    }
    PlayerState& name(const std::string& n) {
        return add([n](CPlayerDataManager* d) { access::roleProfile(d).set_name(n); });
    }
    PlayerState& roleType(net_protocol::ERoleType t) {
        return add([t](CPlayerDataManager* d) { access::roleProfile(d).set_type(t); });
    }
    PlayerState& level(int l, int exp = 0) {
        return add([l, exp](CPlayerDataManager* d) {
            access::baseData(d).set_level(l);
            access::baseData(d).set_exp(exp);
        });
    }
    PlayerState& gold(int g) {
        return add([g](CPlayerDataManager* d) { access::gold(d) = g; });
    }
    PlayerState& gems(int g) {
        return add([g](CPlayerDataManager* d) { access::gems(d) = g; });
    }
    // The points, their maximum and buff, in the base data and the header's fields alike.
    PlayerState& actionPoints(int ap, int max, int buff = 0) {
        return add([ap, max, buff](CPlayerDataManager* d) {
            access::baseData(d).set_ap(ap);
            access::baseData(d).set_ap_max(max);
            access::baseData(d).set_ap_buff(buff);
            access::actionPoint(d) = ap;
            access::actionPointMax(d) = max;
            access::actionPointBuff(d) = buff;
        });
    }
    PlayerState& guideStep(int s) {
        return add([s](CPlayerDataManager* d) { access::guideStep(d) = s; });
    }
    // The characters held, replacing those there were.
    PlayerState& characters(std::vector<net_protocol::G2CCharacter> list) {
        return add([list](CPlayerDataManager* d) { access::characters(d) = list; });
    }
    PlayerState& items(std::vector<net_protocol::Item> list) {
        return add([list](CPlayerDataManager* d) { access::items(d) = list; });
    }
    PlayerState& equips(std::vector<net_protocol::Equip> list) {
        return add([list](CPlayerDataManager* d) { access::equips(d) = list; });
    }
    // The five slots from slot 0; missing slots are empty (-1).
    PlayerState& team(std::initializer_list<int> ids) {
        std::vector<int> slots(ids);
        return add([slots](CPlayerDataManager* d) {
            for (int i = 0; i < CPlayerDataManager::kTeamSize; ++i)
                access::team(d)[i] =
                    i < static_cast<int>(slots.size()) ? slots[i] : CPlayerDataManager::kEmptySlot;
        });
    }
    // The quest progress, through the manager's own setter (announced like the server's).
    PlayerState& quest(int reached, int count = 0, int current = 0,
                       net_protocol::EQuestState state = net_protocol::kQuestStateInvalid,
                       net_protocol::EQuestState next = net_protocol::kQuestStateInvalid) {
        return add([=](CPlayerDataManager* d) {
            net_protocol::G2CGetQuest q;
            q.set_quest_id(reached);
            q.set_quest_count(count);
            q.set_current_quest_id(current);
            q.set_current_quest_state(state);
            q.set_next_quest_state(next);
            q.set_battle_lose(false);
            d->setTaskState(q);
        });
    }

    // Writes the state into `data` (the player data singleton when null).
    void apply(CPlayerDataManager* data = nullptr) const {
        if (data == nullptr) data = CPlayerDataManager::getHinstance();
        for (const auto& step : m_steps) step(data);
    }

private:
    using access = PlayerDataTestAccess;
    PlayerState& add(std::function<void(CPlayerDataManager*)> step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    std::vector<std::function<void(CPlayerDataManager*)>> m_steps;
};

}  // namespace testsupport
