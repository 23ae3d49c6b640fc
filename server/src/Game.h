#pragma once
// The account and game server's rules: one call per received frame, answers queued for the network.
// Each request runs in one SQLite transaction; its answers leave only when it commits, so a request
// that is refused or fails halfway changes nothing and tells nothing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Battle.h"
#include "NP_Client.pb.h"
#include "Rules.h"
#include "Store.h"
#include "Tables.h"
#include "devauth/DevAuth.h"
#include "devauth/PaymentNotice.h"

namespace devserver {

using SessionId = std::uint64_t;

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() = 0;  // seconds since the epoch
};

class SystemClock : public Clock {
public:
    std::int64_t now() override;
};

// Where the game's answers go.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void send(SessionId session, std::int32_t code, const std::string& body) = 0;
    // Closes the connection once what was sent to it has left.
    virtual void close(SessionId session) = 0;
    // Whether the connection has sent no byte at all so far (nothing received, nothing waiting to be
    // read). A transport that cannot tell says so of every connection.
    virtual bool hasSentNothing(SessionId session) { return true; }
};

struct Notice {
    std::string imageUrl;
    std::string contentUrl;
};

struct GameOptions {
    std::uint64_t seed = 1;
    std::int64_t tokenMaxAge = 24 * 3600;
    int apRegenSeconds = 300;
    bool maintenance = false;
    int maxSessions = 500;       // logged-in players
    int maxPendingLogins = 256;  // connections that have not logged in yet; the oldest silent one makes way
    int loginTimeoutSeconds = 10;
    std::vector<Notice> notices;
    bool guideDone = false;      // new roles start with the guide finished (tests, demos)
    int guideStart = 0;          // steps new roles start with (demos resume the tutorial there)
    std::string recordQuestDir;  // when set, every quest answer's body is also written there
};

class Game {
public:
    Game(Store& store, const Tables& tables, Clock& clock, Transport& transport, devauth::Secret secret,
         GameOptions options);
    ~Game();

    // A new connection. When more than `maxPendingLogins` have not logged in, the oldest of them that has
    // sent nothing at all is closed, so connections that never log in cannot keep a real player out; one
    // that has sent its login (read or still waiting to be read) is never closed to make room.
    void onConnect(SessionId session);
    void onDisconnect(SessionId session);
    // One received frame. An unknown code or a body that does not parse closes the connection.
    void onFrame(SessionId session, std::int32_t code, const std::string& body);
    // Regains action points of roles in the world and drops connections that never logged in.
    void tick();

    // Connections to the game port, logged in or not.
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }
    // Logged-in players: what the session limit counts and the server list shows.
    int playerCount() const;
    bool maintenance() const { return m_options.maintenance; }
    int maxSessions() const { return m_options.maxSessions; }

    enum class PayStatus {
        kCredited,
        kAlreadyCredited,
        kBadSignature,
        kExpired,
        kUnknownProduct,
        kNoRole,
        kFailed
    };
    // A payment channel's notice (already decoded). Credits the gems of a known product once per order.
    PayStatus onPaymentNotice(const devauth::PaymentNotice& notice, const std::string& sign);

    // An answer over the frame limit is a server bug and never sent: what goes instead is the same message
    // with only its result set to "not possible now", or nothing (nullopt) when the message has no result.
    static std::optional<std::string> refusalFor(const google::protobuf::MessageLite& msg);

    // Gems credited for a gem pack: ten per unit of its price.
    static std::int64_t gemsForPrice(double price);

    // A line for the server log (never carries a secret).
    std::function<void(const std::string&)> log;

private:
    enum class Phase { kConnected, kLoggedIn, kEntered, kInWorld };
    struct Session {
        SessionId id = 0;
        Phase phase = Phase::kConnected;
        std::int64_t memberId = 0;
        std::uint64_t roleId = 0;
        std::int64_t connectedAt = 0;
        std::int64_t nextApCheck = 0;
        // A challenge was fought and its summary not closed yet (the client ends it with a summary end).
        bool challengeSummaryOpen = false;
    };

    struct Outgoing {
        SessionId session;
        std::int32_t code;
        std::string body;
    };

    // Request context: the session, its role (loaded once), what to send and whether to close.
    struct Ctx {
        Session& session;
        RoleRow role;
        bool roleDirty = false;
    };

    using Handler = void (Game::*)(Ctx&, const std::string&);
    struct Route {
        Handler handler;
        Phase needs;
    };
    static const std::unordered_map<std::int32_t, Route>& routes();

    void note(const std::string& line);
    void reach(Ctx& c, int achievementId);

    // Output (queued until the request commits).
    void send(SessionId s, std::int32_t code, const google::protobuf::MessageLite& msg);
    void sendEmpty(SessionId s, std::int32_t code);
    void sendToRole(std::uint64_t roleId, std::int32_t code, const google::protobuf::MessageLite& msg);
    void flush();
    void discard();
    void recordQuest(SessionId s, const std::string& body);
    void kick(SessionId s, int noticeType, const std::string& text);

    // A body parses when it decodes and carries every required field.
    static bool parse(const std::string& body, google::protobuf::MessageLite* msg);

    // Account and entry.
    void onLogin(Ctx&, const std::string&);
    void onCreateRole(Ctx&, const std::string&);
    void onEnterGame(Ctx&, const std::string&);
    void onEnterWorld(Ctx&, const std::string&);
    void onTempAddRes(Ctx&, const std::string&);
    void onBuyAp(Ctx&, const std::string&);

    // Characters, items, equipment, team.
    void onGetAllCharacter(Ctx&, const std::string&);
    void onScanCharacter(Ctx&, const std::string&);
    void onDismissCharacter(Ctx&, const std::string&);
    void onCombineCharacter(Ctx&, const std::string&);
    void onEvolveCharacter(Ctx&, const std::string&);
    void onAddDeckSize(Ctx&, const std::string&);
    void onUpdateCharacterEquip(Ctx&, const std::string&);
    void onGetAllItem(Ctx&, const std::string&);
    void onBuyItem(Ctx&, const std::string&);
    void onSellItem(Ctx&, const std::string&);
    void onAddItemBoxSize(Ctx&, const std::string&);
    void onGetAllEquip(Ctx&, const std::string&);
    void onBuyEquip(Ctx&, const std::string&);
    void onSellEquip(Ctx&, const std::string&);
    void onAddEquipBoxSize(Ctx&, const std::string&);
    void onGetTeam(Ctx&, const std::string&);
    void onUpdateTeam(Ctx&, const std::string&);

    // Quests and challenges.
    void onGetQuest(Ctx&, const std::string&);
    void onQuest(Ctx&, const std::string&);
    void onQuestSummaryStart(Ctx&, const std::string&);
    void onQuestSummaryEnd(Ctx&, const std::string&);
    void onPvp(Ctx&, const std::string&);

    // Social and progression.
    void onGetBuddyList(Ctx&, const std::string&);
    void onDeleteBuddy(Ctx&, const std::string&);
    void onApplyBuddy(Ctx&, const std::string&);
    void onAcceptBuddy(Ctx&, const std::string&);
    void onRefuseBuddy(Ctx&, const std::string&);
    void onGetAllMail(Ctx&, const std::string&);
    void onDeleteMail(Ctx&, const std::string&);
    void onSendMail(Ctx&, const std::string&);
    void onReadMail(Ctx&, const std::string&);
    void onGetMailAttachment(Ctx&, const std::string&);
    void onGetRankingList(Ctx&, const std::string&);
    void onGetCollection(Ctx&, const std::string&);
    void onGetLoginBonus(Ctx&, const std::string&);
    void onGetAchievement(Ctx&, const std::string&);
    void onGetAchievementBonus(Ctx&, const std::string&);
    void onLocation(Ctx&, const std::string&);
    void onGetNearRoleList(Ctx&, const std::string&);
    void onGetGuide(Ctx&, const std::string&);
    void onGuideStepDone(Ctx&, const std::string&);

    // Shared pieces.
    std::int64_t today() { return m_clock.now() / 86400; }
    void refreshAp(RoleRow& role);
    void sendAp(Ctx& c);
    void sendRes(Ctx& c);
    void sendQuestState(Ctx& c);
    int remainingScans(const RoleRow& role);
    void grantTutorialScan(Ctx& c);
    void fillCharacter(const CharRow& ch, net_protocol::G2CCharacter* out);
    void sendCharacterUpdate(SessionId s, const CharRow& ch);
    void syncHero(Ctx& c, const CharRow& ch);
    // Adds experience to a fighter after a battle, stores it and fills its before/after summary.
    void grantExp(Ctx& c, CharRow& ch, std::int64_t exp,
                  net_protocol::G2CQuestSummaryStart::CharSummary* summary);
    bool isHero(const CharRow& ch) const { return ch.templateId <= rules::kHeroTemplateMax; }
    bool inTeam(const RoleRow& role, int characterId) const;
    void collect(Ctx& c, int type, int itemId);
    // Adds items to the role's bag; what does not fit goes out by mail. Returns false when the template is
    // unknown.
    bool giveItem(Ctx& c, int templateId, int count, int mailType);
    bool takeItem(Ctx& c, int templateId, int count);
    bool giveEquip(Ctx& c, int templateId);
    int itemCount(const RoleRow& role, int templateId);
    std::uint64_t mailTo(std::uint64_t roleId, int type, std::uint64_t senderId,
                         const std::string& senderName, const std::string& content,
                         const std::vector<std::pair<int, int>>& attachments);
    void fillMail(const MailRow& m, net_protocol::Mail* out);
    void fillBuddy(const RoleRow& other, std::int64_t makeTime, net_protocol::G2CGetBuddyList::Buddy* out);
    void sendBuddyList(SessionId s, std::uint64_t roleId);
    void pushBuddyList(std::uint64_t roleId);
    void checkAchievements(Ctx& c);
    Fighter characterFighter(const CharRow& ch, const std::string& heroName, int pos, bool mySide);
    std::vector<Fighter> teamFighters(const RoleRow& role, bool mySide);
    std::vector<Fighter> monsterWave(const TaskInfo& task, int wave);
    bool battleItems(Ctx& c, const google::protobuf::RepeatedField<std::int32_t>& ids, BattleItems* out,
                     int* result);
    bool reorderTeam(Ctx& c, const google::protobuf::RepeatedField<std::int32_t>& ids);
    void kickOtherSessions(SessionId keep, std::uint64_t roleId);

    Store& m_store;
    const Tables& m_tables;
    Clock& m_clock;
    Transport& m_transport;
    devauth::Secret m_secret;
    GameOptions m_options;

    std::map<SessionId, Session> m_sessions;
    std::unordered_map<std::uint64_t, SessionId> m_online;  // role in the world -> its session
    std::vector<Outgoing> m_out;
    std::vector<SessionId> m_closing;
    std::unordered_map<std::uint64_t, int> m_recordNext;  // role -> last number used for its recorded answers
};

}  // namespace devserver
