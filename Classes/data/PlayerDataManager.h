#pragma once
// The client's copy of the logged-in player's state on the game server: the role profile, the base
// data, the characters, items and equipment, the team of five, the quest in progress and the tutorial step.
// Its sources are split by area: PlayerDataManager.cpp (registrations, announcements, log-off),
// PlayerEntry.cpp (entry, kick, resources), PlayerRoster.cpp (characters, team), PlayerInventory.cpp (items,
// equipment), PlayerProgress.cpp (quest, guide).
// Server messages fill it during the entry into the game and keep it current afterwards; views read it (by
// id, by template, filtered lists) and redraw when a part they show changes (getRevision, addChangeListener).
//
// Each handler has one shape: check, decode (the registry does), update the data, mark what changed. Handlers
// build no screens; the only UI they make is a result box (kick, refused team change), and
// the one screen change (the main scene at the end of the entry) runs after the reply through
// CNetRequest::afterReply.
//
// Entry into the game (requestEnterGame, after login or role creation stored the profile):
//   6000004 -> 6100005 _onEnterGame sends 6200001 -> 6300001 base data, 6300002 _onEnterWorld sends 6200200
//   and 6201400 -> 6300200 characters, then 6200300, 6200400, 6200500, 6200600 -> items, equipment -> 6300500
//   team: the main scene opens (only while entering: a team message at any other time changes the team alone)
//   -> 6300600 quest progress -> 6301400 guide step.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"

namespace engine {
class Node;
}

// The parts of the player data a view may show; each change of a part raises its revision by one.
enum class EPlayerDataPart {
    kHead,        // level, experience, gold, gems, action points (the head display)
    kCharacters,  // the character list or a character's properties
    kItems,
    kEquips,
    kTeam,
    kQuest,
    kGuide,
    kCount
};

class CPlayerDataManager : public engine::Ref, public CSingleton<CPlayerDataManager> {
public:
    // What the player data asks of the screens above it; the application installs them at start-up
    // (app/GameHooks.cpp). Empty slots do nothing.
    struct Hooks {
        std::function<void()> openHub;  // the entry is complete: the main scene with its home view
        std::function<void(const net_protocol::G2CGetQuest&)> resumeQuest;  // a quest found in progress
        // A one-button box titled `title`; `onOk` (may be empty) runs on its button.
        std::function<void(const std::string& title, std::function<void()> onOk)> showResult;
        std::function<bool()> isOnLoginScene;
    };
    static Hooks& hooks();

    static constexpr int kTeamSize = 5;
    static constexpr int kEmptySlot = -1;

    // Registers the 22 handlers.
    CPlayerDataManager();
    ~CPlayerDataManager() override;

    // ---- Handlers (codes in protocol/MsgCodes.h)
    void handleLoginFaild(net_protocol::P2CKick& msg);                     // 6100001
    void _onEnterGame();                                                   // 6100005
    void _onRecvPlayerBaseData(net_protocol::G2CInitData& msg);            // 6300001
    void _onEnterWorld();                                                  // 6300002
    void _updatePlayerResInfo(net_protocol::G2CUpdateRes& msg);            // 6300004
    void _updateAction(net_protocol::G2CUpdateAP& msg);                    // 6300100
    void _onRecvPlayerRoles(net_protocol::G2CGetAllCharacter& msg);        // 6300200
    void _onAddRoleMessage(net_protocol::G2CCharacter& msg);               // 6300201
    void _removePlayerRoles(net_protocol::G2CRemoveCharacter& msg);        // 6300204
    void _updateRoleInfos(net_protocol::G2CUpdateCharacterProperty& msg);  // 6300205
    void _onGetAllItemsResult(net_protocol::G2CGetAllItem& msg);           // 6300300
    void _onAddNewItems(net_protocol::Item& msg);                          // 6300301
    void _onDeleteItesm(net_protocol::G2CDeleteItem& msg);                 // 6300302
    void _onUpdateItem(net_protocol::G2CUpdateItem& msg);                  // 6300303
    void _onGetAllEquipsResult(net_protocol::G2CGetAllEquip& msg);         // 6300400
    void _onAddNewEquip(net_protocol::Equip& msg);                         // 6300401
    void _onDeleteEquip(net_protocol::G2CDeleteEquip& msg);                // 6300402
    void _onUpdateEquip(net_protocol::G2CUpdateEquip& msg);                // 6300403
    void getTeamInfoResult(net_protocol::Team& msg);                       // 6300500
    void updateTeamResult(net_protocol::G2CUpdateTeam& msg);               // 6300501
    void _onRecvPlayerTaskInfo(net_protocol::G2CGetQuest& msg);            // 6300600
    void _getGuideStep(net_protocol::G2CGetGuide& msg);                    // 6301400
    // The kick box's button: closes the connection on the login scene, otherwise the settings' log-off.
    void _onKickMessage(engine::Node* sender);

    // ---- Requests
    // C2PEnterGame (6000004) with `roleId`; the busy indicator stays until the team reply. Starts the entry
    // sequence: the next team message opens the main scene.
    void requestEnterGame(std::uint64_t roleId);
    // Team (6200501) with the five ids in slot order; nothing without them. The team changes only when the
    // reply accepts it.
    void requestUpdateTeamInfo(const int* ids);
    // Whether the entry sequence is under way (requested, and the team not yet arrived).
    bool isEnteringGame() const { return m_entryStep != EEntryStep::kNone; }

    // ---- Queries (main thread). Lists are copies; a pointer stays valid until its list next changes.
    std::vector<net_protocol::G2CCharacter> getMyRoles() const;
    std::vector<net_protocol::G2CCharacter> getMyRoles(const std::vector<std::uint64_t>& excluded) const;
    net_protocol::G2CCharacter* getMyRoleByIndex(int index);
    net_protocol::G2CCharacter* getMyRoleByCharId(int characterId);
    // isPlayer: the profile's name; otherwise the template's Character_Name_Name; "null" when not found.
    std::string getRoleNameByRoleDBId(int characterId, bool isPlayer) const;

    std::vector<int> getTeamInfo() const { return std::vector<int>(m_team, m_team + kTeamSize); }
    bool isTeamMember(int characterId) const;

    net_protocol::Item* getItemByTemplateId(int templateId);
    int getItemCountByTemplateId(int templateId) const;
    std::vector<net_protocol::Item> getMyAllItemsWithFilterTemplateId(
        const std::vector<std::uint64_t>& excluded) const;
    // Stacks usable in battle (item table Item_Type "0" or "2"), not excluded, the first stack of each
    // template.
    std::vector<net_protocol::Item> getFightItems(const std::vector<std::uint64_t>& excluded) const;

    net_protocol::Equip* getEquipsByTemplateId(int templateId);
    net_protocol::Equip* getEquipsById(std::uint64_t equipId);
    std::vector<net_protocol::Equip> getEquips(const std::vector<std::uint64_t>& excluded) const;
    // Pieces nobody wears whose Equip_Type is `type` and whose equip_id is not excluded.
    std::vector<net_protocol::Equip> getEquipsByType(int type,
                                                     const std::vector<std::uint64_t>& excluded) const;

    net_protocol::G2CGetQuest getTaskState() const { return m_taskState; }
    void setTaskState(const net_protocol::G2CGetQuest& quest);
    // Whether a quest progress has arrived (or been set) since start or the last clear.
    bool hasTaskState() const { return m_hasTaskState; }

    // One callback of each kind, retained; setting one releases the one before (null clears).
    void setItemChangCall(engine::CallFunc* callback);
    engine::CallFunc* getItemChangCall() const { return m_itemChangeCall; }
    void setEquipChangCall(engine::CallFunc* callback);
    engine::CallFunc* getEquipChangCall() const { return m_equipChangeCall; }

    // The scans left, as the scan answer gives them (clamped to the field like the login's count).
    void setRemainScanCount(std::int64_t count) { m_remainScanCount = clampTo16(count); }

    // Log-off or account switch: characters, items and equipment emptied, team slots -1, no current quest,
    // gold and gems 0, the fight scene released. The rest stays until the next entry overwrites it.
    void clearCurrentPlayerData();

    // ---- What changed. Views compare a part's revision with the one they drew, or listen: a listener runs
    // once per changed part after the dispatch pass that changed it (so a purchase that changes gold, gems
    // and points in three messages redraws the header once). Main thread.
    unsigned getRevision(EPlayerDataPart part) const { return m_revisions[static_cast<int>(part)]; }
    int addChangeListener(std::function<void(EPlayerDataPart)> listener);
    void removeChangeListener(int id);
    void markChanged(EPlayerDataPart part);
    // Runs the listeners of every part marked since the last announcement (the dispatcher's pass-done hook).
    void announceChanges();

    // ---- Read access (views read through these; the fields below become private).
    const net_protocol::P2CRoleProfile& getRoleProfile() const { return m_roleProfile; }
    const net_protocol::G2CInitData& getBaseData() const { return m_baseData; }
    int getLevel() const { return m_baseData.level(); }
    int getDeckSize() const { return m_deckSize; }
    int getItemBoxSize() const { return m_itemBoxSize; }
    int getEquipBoxSize() const { return m_equipBoxSize; }
    // A capacity the server granted (the storehouse's widening answers); marks the part of its kind.
    void setDeckSize(int size);
    void setItemBoxSize(int size);
    void setEquipBoxSize(int size);
    int getGold() const { return m_gold; }
    int getGems() const { return m_gems; }
    int getRemainScanCount() const { return m_remainScanCount; }
    int getActionPoint() const { return m_actionPoint; }
    int getActionPointMax() const { return m_actionPointMax; }
    int getActionPointBuff() const { return m_actionPointBuff; }
    int getRemainBuyApCount() const { return m_remainBuyApCount; }
    int getGuideStep() const { return m_guideStep; }
    const std::vector<net_protocol::G2CCharacter>& getCharacters() const { return m_characters; }
    const std::vector<net_protocol::Item>& getItems() const { return m_items; }
    const std::vector<net_protocol::Equip>& getEquipList() const { return m_equips; }
    const net_protocol::G2CGetQuest& getQuestState() const { return m_taskState; }
    // The character id in team slot 0 to 4; -1 for an empty slot or a slot outside the team.
    int getTeamSlot(int slot) const { return slot >= 0 && slot < kTeamSize ? m_team[slot] : kEmptySlot; }

    // ---- The writes other screens make (each is announced).
    // The login and role creation store the chosen role's profile.
    void setRoleProfile(const net_protocol::P2CRoleProfile& profile);
    // The battle replay puts the recorded fighters into the team's slots.
    void replaceTeam(const int (&ids)[kTeamSize]);

private:
    // Tests set up player states through their own accessor (tests/support/PlayerDataAccess.h).
    friend struct PlayerDataTestAccess;

    // ---- The data, by area: the entry (profile, base data, resources), the roster and team, the inventory,
    // progress (quest, guide).
    net_protocol::P2CRoleProfile m_roleProfile;  // copied in by the login and role-creation views
    net_protocol::G2CInitData m_baseData;        // level and exp follow the team leader
    std::int16_t m_deckSize = 0;                 // character capacity
    std::int16_t m_itemBoxSize = 0;
    std::int16_t m_equipBoxSize = 0;
    std::int32_t m_gold = 0;
    std::int32_t m_gems = 0;
    std::int16_t m_remainScanCount = 0;
    std::int32_t m_actionPoint = 0;
    std::int32_t m_actionPointMax = 0;
    std::int32_t m_actionPointBuff = 0;
    std::int32_t m_remainBuyApCount = 0;
    std::int32_t m_guideStep = 0;
    std::vector<net_protocol::G2CCharacter> m_characters;
    std::vector<net_protocol::Item> m_items;
    std::vector<net_protocol::Equip> m_equips;
    int m_team[kTeamSize] = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    net_protocol::G2CGetQuest m_taskState;

public:
    // A server capacity or count as the 16-bit field holds it: clamped, never wrapped.
    static std::int16_t clampTo16(std::int64_t value);
    // Writes ids into the five slots from slot 0; slots without an id become -1, ids past the fifth are
    // ignored.
    static void fillTeam(int (&team)[kTeamSize], const google::protobuf::RepeatedField<std::int32_t>& ids);

private:
    void registerHandlers();
    enum class EEntryStep;
    // Moves the entry from `awaited` to `next`; false (and a log line) when `awaited` is not the step.
    bool takeEntryStep(EEntryStep awaited, EEntryStep next, int code);
    void applyResource(const net_protocol::G2CRes& res);
    void runChangeCall(engine::CallFunc* callback);
    static void openMainScene();

    engine::CallFunc* m_itemChangeCall = nullptr;
    engine::CallFunc* m_equipChangeCall = nullptr;
    // The answer the entry sequence waits for: each step is taken only while its request is pending, so
    // an answer the client never asked for (or a repeated one) moves nothing.
    enum class EEntryStep {
        kNone,
        kEnterGame,   // 6000004 sent, 6100005 awaited
        kWorld,       // 6200001 sent, 6300002 awaited
        kCharacters,  // 6200200 sent, 6300200 awaited
        kTeam,        // 6200500 sent, 6300500 awaited
    };
    EEntryStep m_entryStep = EEntryStep::kNone;
    bool m_hasTaskState = false;
    unsigned m_revisions[static_cast<int>(EPlayerDataPart::kCount)] = {};
    struct Listener {
        int id;
        std::function<void(EPlayerDataPart)> fn;
    };
    std::vector<Listener> m_listeners;
    unsigned m_pendingParts = 0;  // bit per EPlayerDataPart
    bool m_flushPosted = false;
    int m_nextListenerId = 1;
};
