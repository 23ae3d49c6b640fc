/*
 * Runs the game's server side: client frames come in through onFrame, are matched to a handler,
 * and are answered from a queue once their changes are stored. A session climbs through phases
 * from connected to logged in, entered and in world, and the route table names the lowest phase a
 * request needs. Handlers work on a Ctx that holds the session and a fresh copy of its role, and
 * they set roleDirty to have that copy saved. Answers and closings wait in m_out and m_closing
 * until flush, or are dropped by discard when the request fails. m_sessions and m_online live in
 * memory and must agree on which session plays which role. Action points grow with time and are
 * worked out on demand by refreshAp, while payments arrive outside any session through
 * onPaymentNotice.
 */
#include "Game.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "GameInternal.h"
#include "protocol/ExternalReader.h"
#include "protocol/MsgCodes.h"

namespace devserver {

using namespace net_protocol;

std::int64_t SystemClock::now() { return static_cast<std::int64_t>(std::time(nullptr)); }

Game::Game(Store& store, const Tables& tables, Clock& clock, Transport& transport, devauth::Secret secret,
           GameOptions options)
    : m_store(store),
      m_tables(tables),
      m_clock(clock),
      m_transport(transport),
      m_secret(std::move(secret)),
      m_options(std::move(options)) {
    // refreshAp divides by this value, so zero must not get through. tick also depends on it for
    // the delay between checks.
    if (m_options.apRegenSeconds < 1) m_options.apRegenSeconds = 1;
}

Game::~Game() = default;

const std::unordered_map<std::int32_t, Game::Route>& Game::routes() {
    // Built once, on the first call. The phase is a minimum, not an exact match, so a login may
    // arrive again from a session already in the world, and onLogin has to cope with that.
    static const std::unordered_map<std::int32_t, Route> table = {
        {kMsgC2PLoginVostrik, {&Game::onLogin, Phase::kConnected}},
        {kMsgC2PCreateRole, {&Game::onCreateRole, Phase::kLoggedIn}},
        {kMsgC2PEnterGame, {&Game::onEnterGame, Phase::kLoggedIn}},
        {kMsgC2GEnterWorld, {&Game::onEnterWorld, Phase::kEntered}},
        {kMsgC2GBuyAP, {&Game::onBuyAp, Phase::kInWorld}},
        {kMsgC2GGetAllCharacter, {&Game::onGetAllCharacter, Phase::kInWorld}},
        {kMsgC2GScanCharacter, {&Game::onScanCharacter, Phase::kInWorld}},
        {kMsgC2GDismissCharacter, {&Game::onDismissCharacter, Phase::kInWorld}},
        {kMsgC2GCombineCharacter, {&Game::onCombineCharacter, Phase::kInWorld}},
        {kMsgC2GEvolveCharacter, {&Game::onEvolveCharacter, Phase::kInWorld}},
        {kMsgC2GAddCharacterDeckSize, {&Game::onAddDeckSize, Phase::kInWorld}},
        {kMsgC2GUpdateCharacterEquip, {&Game::onUpdateCharacterEquip, Phase::kInWorld}},
        {kMsgC2GGetAllItem, {&Game::onGetAllItem, Phase::kInWorld}},
        {kMsgC2GBuyItem, {&Game::onBuyItem, Phase::kInWorld}},
        {kMsgC2GSellItem, {&Game::onSellItem, Phase::kInWorld}},
        {kMsgC2GAddItemBoxSize, {&Game::onAddItemBoxSize, Phase::kInWorld}},
        {kMsgC2GGetAllEquip, {&Game::onGetAllEquip, Phase::kInWorld}},
        {kMsgC2GBuyEquip, {&Game::onBuyEquip, Phase::kInWorld}},
        {kMsgC2GSellEquip, {&Game::onSellEquip, Phase::kInWorld}},
        {kMsgC2GAddEquipBoxSize, {&Game::onAddEquipBoxSize, Phase::kInWorld}},
        {kMsgC2GGetTeam, {&Game::onGetTeam, Phase::kInWorld}},
        {kMsgC2GUpdateTeam, {&Game::onUpdateTeam, Phase::kInWorld}},
        {kMsgC2GGetQuest, {&Game::onGetQuest, Phase::kInWorld}},
        {kMsgC2GQuest, {&Game::onQuest, Phase::kInWorld}},
        {kMsgC2GQuestSummaryStart, {&Game::onQuestSummaryStart, Phase::kInWorld}},
        {kMsgC2GQuestSummaryEnd, {&Game::onQuestSummaryEnd, Phase::kInWorld}},
        {kMsgC2GGetBuddyList, {&Game::onGetBuddyList, Phase::kInWorld}},
        {kMsgC2GDeleteBuddy, {&Game::onDeleteBuddy, Phase::kInWorld}},
        {kMsgC2GApplyBuddy, {&Game::onApplyBuddy, Phase::kInWorld}},
        {kMsgC2GAcceptBuddy, {&Game::onAcceptBuddy, Phase::kInWorld}},
        {kMsgC2GRefuseBuddy, {&Game::onRefuseBuddy, Phase::kInWorld}},
        {kMsgC2GGetAllMail, {&Game::onGetAllMail, Phase::kInWorld}},
        {kMsgC2GDeleteMail, {&Game::onDeleteMail, Phase::kInWorld}},
        {kMsgC2GSendMail, {&Game::onSendMail, Phase::kInWorld}},
        {kMsgC2GReadMail, {&Game::onReadMail, Phase::kInWorld}},
        {kMsgC2GGetMailAttachment, {&Game::onGetMailAttachment, Phase::kInWorld}},
        {kMsgC2GGetRankingList, {&Game::onGetRankingList, Phase::kInWorld}},
        {kMsgC2GPVP, {&Game::onPvp, Phase::kInWorld}},
        {kMsgC2GGetCollection, {&Game::onGetCollection, Phase::kInWorld}},
        {kMsgC2GGetLoginBonus, {&Game::onGetLoginBonus, Phase::kInWorld}},
        {kMsgC2GGetAchievement, {&Game::onGetAchievement, Phase::kInWorld}},
        {kMsgC2GGetAchievementBonus, {&Game::onGetAchievementBonus, Phase::kInWorld}},
        {kMsgC2GLocation, {&Game::onLocation, Phase::kInWorld}},
        {kMsgC2GGetNearRoleList, {&Game::onGetNearRoleList, Phase::kInWorld}},
        {kMsgC2GGetGuide, {&Game::onGetGuide, Phase::kInWorld}},
        {kMsgC2GGuideStepDone, {&Game::onGuideStepDone, Phase::kInWorld}},
        {kMsgC2GTempAddRes, {&Game::onTempAddRes, Phase::kInWorld}},
    };
    return table;
}

bool Game::parse(const std::string& body, google::protobuf::MessageLite* msg) {
    // The partial parse accepts a body that lacks required fields; IsInitialized then rejects it.
    // Handlers can therefore read required fields without checking that they are present.
    return msg->ParsePartialFromString(body) && msg->IsInitialized();
}

// ---- sessions and frames ----

void Game::onConnect(SessionId session) {
    Session s;
    s.id = session;
    s.connectedAt = m_clock.now();
    m_sessions[session] = s;

    int pending = 0;
    // The new session is already in the map and counts here. With a limit of 20, the 21st waiting
    // connection starts the search for one to close.
    for (const auto& [sid, other] : m_sessions) pending += other.phase == Phase::kConnected;
    if (pending <= std::max(1, m_options.maxPendingLogins)) return;
    // Session ids grow with time: the first one waiting is the oldest. A burst of players connects before
    // their logins are read: only a connection that has sent nothing makes way, never one whose login is
    // on its way (none at all: the login time-out clears the rest).
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->second.phase != Phase::kConnected || it->first == session) continue;
        if (!m_transport.hasSentNothing(it->first)) continue;
        note("session " + std::to_string(it->first) +
             ": too many connections waiting to log in, closing the oldest silent one");
        // The id is used for the close before the entry that holds it is erased. The loop must end
        // here, since the iterator is no longer valid.
        m_transport.close(it->first);
        // Forgotten now: it no longer counts, and nothing it still sends is taken.
        m_sessions.erase(it);
        return;
    }
}

int Game::playerCount() const {
    int n = 0;
    // A session counts as a player from its login on, even before it has chosen a role.
    for (const auto& [sid, s] : m_sessions) n += s.phase != Phase::kConnected;
    return n;
}

void Game::onDisconnect(SessionId session) {
    const auto it = m_sessions.find(session);
    if (it == m_sessions.end()) return;
    if (it->second.roleId) {
        const auto online = m_online.find(it->second.roleId);
        // The entry is removed only if it still points to this session. When the role has since
        // entered from another connection, the newer entry must stay.
        if (online != m_online.end() && online->second == session) m_online.erase(online);
    }
    m_sessions.erase(it);
}

void Game::onFrame(SessionId sid, std::int32_t code, const std::string& body) {
    const auto sit = m_sessions.find(sid);
    if (sit == m_sessions.end()) return;
    Session& s = sit->second;

    const auto& table = routes();
    const auto route = table.find(code);
    if (route == table.end()) {
        note("session " + std::to_string(sid) + ": unknown code " + std::to_string(code) + ", closing");
        m_transport.close(sid);
        return;
    }
    // Phases are compared by their numeric order, so the enum values must rise in the order a
    // client passes through them.
    if (static_cast<int>(s.phase) < static_cast<int>(route->second.needs)) {
        note("session " + std::to_string(sid) + ": code " + std::to_string(code) + " out of order, closing");
        kick(sid, kNoticeSessionExpired, "request out of order");
        // No handler runs on this path, so the kick notice and the closing that kick queued have
        // to be flushed here.
        flush();
        return;
    }

    try {
        // The transaction opens before the role is read, so the read, the handler's changes and
        // the save belong together. Handlers must not open a transaction of their own, as SQLite
        // does not nest BEGIN.
        Transaction tx(m_store.db());
        Ctx c{s, RoleRow{}, false};
        // Before a role has been entered roleId is 0 and c.role is an empty row. Handlers for the
        // early phases must not rely on it.
        if (s.roleId) {
            std::optional<RoleRow> role = m_store.role(s.roleId);
            if (!role) throw BadRequest("the session's role is gone");
            c.role = std::move(*role);
        }
        (this->*(route->second.handler))(c, body);
        // Handlers change the copy in c.role, and without roleDirty those changes are lost when
        // the request ends.
        if (c.roleDirty) m_store.saveRole(c.role);
        tx.commit();
        // Answers leave after the commit, so a client is not told of a result that the database
        // then fails to keep.
        flush();
    } catch (const BadRequest& e) {
        // The Transaction was destroyed while the exception unwound, so the database is already
        // rolled back here. What remains is to drop the queued answers.
        discard();
        note("session " + std::to_string(sid) + ": code " + std::to_string(code) + ": " + e.what() +
             ", closing");
        m_transport.close(sid);
    } catch (const std::exception& e) {
        // A database failure or stored data that no longer reads: nothing of the request is kept.
        discard();
        note("session " + std::to_string(sid) + ": code " + std::to_string(code) + ": failed: " + e.what() +
             ", closing");
        m_transport.close(sid);
    }
}

void Game::tick() {
    const std::int64_t now = m_clock.now();
    // The ids are gathered first and closed afterwards, so no connection is closed while the map
    // is being walked.
    std::vector<SessionId> idle;
    for (auto& [sid, s] : m_sessions) {
        if (s.phase == Phase::kConnected && now - s.connectedAt >= m_options.loginTimeoutSeconds)
            idle.push_back(sid);
    }
    for (SessionId sid : idle) {
        note("session " + std::to_string(sid) + ": no login in time, closing");
        m_transport.close(sid);
    }

    for (auto& [sid, s] : m_sessions) {
        // nextApCheck, set by refreshAp, spares the database a read for each player on each tick.
        if (s.phase != Phase::kInWorld || now < s.nextApCheck) continue;
        try {
            Transaction tx(m_store.db());
            std::optional<RoleRow> role = m_store.role(s.roleId);
            // Leaving early lets the Transaction destructor roll back; nothing was changed.
            if (!role) continue;
            Ctx c{s, std::move(*role), false};
            const int before = c.role.ap;
            refreshAp(c.role);
            // Without a gained point nothing is written. The stored apTime still holds the start
            // of the wait, so the elapsed time is not lost.
            if (c.role.ap != before) {
                c.roleDirty = true;
                sendAp(c);
            }
            if (c.roleDirty) m_store.saveRole(c.role);
            tx.commit();
            flush();
        } catch (const std::exception& e) {
            discard();
            note(std::string("action point update failed: ") + e.what());
            // refreshAp may not have run, so the next check is moved on by hand. Otherwise the
            // failing update would be tried again on the next tick.
            s.nextApCheck = now + m_options.apRegenSeconds;
        }
    }
}

// ---- output ----

void Game::note(const std::string& line) {
    if (log) log(line);
}

std::optional<std::string> Game::refusalFor(const google::protobuf::MessageLite& msg) {
    const auto* full = dynamic_cast<const google::protobuf::Message*>(&msg);
    if (!full) return std::nullopt;
    const google::protobuf::FieldDescriptor* result = full->GetDescriptor()->FindFieldByName("result");
    if (!result || result->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_INT32 ||
        result->is_repeated())
        return std::nullopt;
    std::unique_ptr<google::protobuf::Message> refusal(full->New());
    refusal->GetReflection()->SetInt32(refusal.get(), result, kNotNow);
    // Other required fields are still unset in the new message, and a client could not parse an
    // answer without them. Such types get no refusal.
    if (!refusal->IsInitialized()) return std::nullopt;
    return refusal->SerializeAsString();
}

void Game::send(SessionId s, std::int32_t code, const google::protobuf::MessageLite& msg) {
    std::string body = msg.SerializeAsString();
    // A body of exactly kMaxBodyLength still goes out. One byte more and it is swapped for a
    // refusal, or dropped if the message type allows none.
    if (body.size() > CExternalReader::kMaxBodyLength) {
        std::optional<std::string> refusal = refusalFor(msg);
        note("bug: answer " + std::to_string(code) + " to session " + std::to_string(s) + " is " +
             std::to_string(body.size()) + " bytes, over the frame limit; " +
             (refusal ? "a refusal is sent instead" : "nothing is sent"));
        if (!refusal) return;
        body = std::move(*refusal);
    }
    // The answer is only queued here. Code that sends outside onFrame must call flush itself, or
    // the answer waits for the next one.
    m_out.push_back({s, code, std::move(body)});
}

void Game::sendEmpty(SessionId s, std::int32_t code) { m_out.push_back({s, code, std::string()}); }

void Game::sendToRole(std::uint64_t roleId, std::int32_t code, const google::protobuf::MessageLite& msg) {
    // A role that is not in the world has no entry, and the message is silently dropped. Anything
    // that must reach it later has to be stored as well.
    const auto it = m_online.find(roleId);
    if (it != m_online.end()) send(it->second, code, msg);
}

void Game::flush() {
    std::vector<Outgoing> out;
    // Both queues are emptied before the first send, so anything queued in the meantime waits for
    // the next flush and does not disturb this loop.
    out.swap(m_out);
    std::vector<SessionId> closing;
    closing.swap(m_closing);
    for (const Outgoing& o : out) {
        if (o.code == kMsgG2CQuest && !m_options.recordQuestDir.empty()) recordQuest(o.session, o.body);
        m_transport.send(o.session, o.code, o.body);
    }
    // Closing comes after all sends, so that a kicked client's notice is handed over before its
    // connection is closed.
    for (SessionId s : closing) m_transport.close(s);
}

void Game::recordQuest(SessionId s, const std::string& body) {
    const auto it = m_sessions.find(s);
    const std::uint64_t roleId = it == m_sessions.end() ? 0 : it->second.roleId;
    // The name is ours (role id and a count), never the client's; an existing file is never replaced.
    const std::string prefix = m_options.recordQuestDir + "/quest-" + std::to_string(roleId) + "-";
    // The counter starts at 0 for each role after a restart, so the first name tried for role 7 is
    // quest-7-1.bin. Names taken by earlier runs are stepped over through EEXIST below.
    int& next = m_recordNext[roleId];
    for (int tries = 0; tries < 1000000; ++tries) {
        const std::string path = prefix + std::to_string(++next) + ".bin";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            note("quest answer not recorded: " + path + ": " + std::strerror(errno));
            return;
        }
        std::size_t done = 0;
        while (done < body.size()) {
            // write may take just part of the data or be interrupted by a signal, so the loop goes
            // on from the bytes already done.
            const ssize_t w = ::write(fd, body.data() + done, body.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        ::close(fd);
        // A half-written file is removed, so a recording that exists under its final name is
        // complete.
        if (done != body.size()) {
            ::unlink(path.c_str());
            note("quest answer not recorded: " + path + ": write failed");
        } else {
            note("quest answer recorded: " + path);
        }
        return;
    }
    note("quest answer not recorded: no free name in " + m_options.recordQuestDir);
}

void Game::discard() {
    m_out.clear();
    m_closing.clear();
}

void Game::kick(SessionId s, int noticeType, const std::string& text) {
    P2CKick kickMsg;
    P2CSystemNotice* notice = kickMsg.mutable_notice();
    notice->set_type(noticeType);
    notice->add_text(text);
    send(s, kMsgP2CKick, kickMsg);
    // The session stays in the map with its phase unchanged; its connection is closed by the next
    // flush. If the request fails afterwards, discard drops the notice and the closing together.
    m_closing.push_back(s);
}

// Ends other sessions that hold this role, so that one connection at a time plays it. The role id
// must not be 0, which would match sessions that have not entered a role.
void Game::kickOtherSessions(SessionId keep, std::uint64_t roleId) {
    for (auto& [sid, other] : m_sessions) {
        if (sid == keep || other.roleId != roleId) continue;
        note("session " + std::to_string(sid) + ": role " + std::to_string(roleId) +
             " entered elsewhere, kicked");
        // The old session loses its role at once, before its connection is gone. A late game
        // request from it then fails the phase check in onFrame and cannot touch the role.
        other.roleId = 0;
        other.phase = Phase::kLoggedIn;
        kick(sid, kNoticeSignedInElsewhere, "signed in elsewhere");
    }
    const auto it = m_online.find(roleId);
    if (it != m_online.end() && it->second != keep) m_online.erase(it);
}

// ---- account and entry ----

void Game::onLogin(Ctx& c, const std::string& body) {
    C2PLoginVostrik msg;
    if (!parse(body, &msg)) throw BadRequest("login body does not parse");
    Session& s = c.session;
    if (m_options.maintenance) {
        kick(s.id, kNoticeMaintenance, "maintenance");
        return;
    }
    // Only logged-in players count; a player logging in again on its own connection is one of them.
    if (playerCount() - (s.phase != Phase::kConnected ? 1 : 0) >= m_options.maxSessions) {
        kick(s.id, kNoticeServerFull, "server full");
        return;
    }
    std::string member;
    // The token proves who the member is, and the id in the message is just a claim. Both must
    // name the same member, or a valid token could open someone else's account.
    const bool valid =
        msg.member_id() > 0 &&
        devauth::verifyLoginToken(m_secret, msg.token(), m_clock.now(), m_options.tokenMaxAge, &member) &&
        member == std::to_string(msg.member_id());
    if (!valid) {
        note("session " + std::to_string(s.id) + ": login of member " + std::to_string(msg.member_id()) +
             " refused: bad token");
        kick(s.id, kNoticeSessionExpired, "login token refused");
        return;
    }
    // A repeated login gives up the role played so far. Its online entry must go before roleId is
    // cleared, because onDisconnect could no longer find it afterwards.
    if (s.roleId) {
        const auto online = m_online.find(s.roleId);
        if (online != m_online.end() && online->second == s.id) m_online.erase(online);
    }
    s.memberId = msg.member_id();
    s.roleId = 0;
    s.phase = Phase::kLoggedIn;
    m_store.touchAccount(s.memberId, m_clock.now());
    note("session " + std::to_string(s.id) + ": member " + std::to_string(s.memberId) + " logged in");

    P2CLogin reply;
    // A member without a role gets a reply with the role field unset.
    if (std::optional<RoleRow> role = m_store.roleByMember(s.memberId)) {
        P2CRoleProfile* p = reply.mutable_role();
        p->set_role_id(role->roleId);
        p->set_name(role->name);
        p->set_type(static_cast<ERoleType>(role->type));
    }
    send(s.id, kMsgP2CLogin, reply);
}

void Game::onCreateRole(Ctx& c, const std::string& body) {
    C2PCreateRole msg;
    if (!parse(body, &msg)) throw BadRequest("create role body does not parse");
    Session& s = c.session;
    P2CCreateRole reply;
    const std::string& name = msg.name();
    // The length is counted in bytes, so characters outside ASCII use up more of the 32. A name
    // made of spaces alone is refused.
    const bool nameOk = name.size() >= 4 && name.size() <= 32 && rules::plainText(name) &&
                        name.find_first_not_of(' ') != std::string::npos;
    // The order of the checks decides which result is reported: an existing role comes before a
    // bad name, and a bad name before a taken one.
    if (m_store.roleByMember(s.memberId)) {
        reply.set_result(kCreateOneRolePerAccount);
    } else if (!nameOk) {
        reply.set_result(kCreateBadName);
    } else if (m_store.nameTaken(name)) {
        reply.set_result(kCreateNameTaken);
    } else {
        const std::int64_t now = m_clock.now();
        RoleRow r;
        r.memberId = s.memberId;
        r.name = name;
        r.type = msg.type();
        r.gold = rules::kStartGold;
        r.gems = rules::kStartGems;
        r.ap = rules::kApMax;
        r.apTime = now;
        r.apBuyDay = today();
        r.deckSize = r.itemBox = r.equipBox = rules::kStartBoxSize;
        r.scanDay = today();
        r.questReached = m_tables.firstTask();
        // A configured start beyond the last step is cut down to the step count, which is also the
        // value used for a finished guide.
        r.guideStep = m_options.guideDone ? m_tables.guideStepCount()
                                          : std::min(m_options.guideStart, m_tables.guideStepCount());
        r.point = rules::kStartPoint;
        r.createdAt = r.lastLoginAt = now;
        // The row is inserted before the characters because they need its id as their owner. The
        // team is not known yet, which is why the role is saved again further down.
        r.roleId = m_store.insertRole(r);

        // The hero (template = role type) leads; four companions fill the team so that quests can start.
        CharRow hero;
        hero.roleId = r.roleId;
        hero.templateId = r.type;
        r.team[0] = m_store.insertCharacter(hero);
        int slot = 1;
        for (const auto& [id, info] : m_tables.roles()) {
            if (slot >= rules::kTeamSize) break;
            // Templates up to kHeroTemplateMax are heroes and are skipped as companions. If the
            // table has too few others, the remaining slots keep their default value.
            if (id <= rules::kHeroTemplateMax) continue;
            CharRow mate;
            mate.roleId = r.roleId;
            mate.templateId = id;
            r.team[slot++] = m_store.insertCharacter(mate);
        }
        for (const CharRow& ch : m_store.characters(r.roleId))
            m_store.addCollection(r.roleId, 1, ch.templateId);
        m_store.saveRole(r);

        // A welcome mail with three useful things, so the first attachment can be taken.
        std::vector<std::pair<int, int>> gifts;
        // Takes the first item in table order that passes the test and pairs its id with 2. A test
        // that nothing passes adds nothing, so the mail can hold fewer than three gifts.
        auto pick = [&](auto pred) {
            for (const auto& [id, info] : m_tables.items())
                if (pred(info)) {
                    gifts.emplace_back(id, 2);
                    return;
                }
        };
        pick([](const ItemInfo& i) { return i.type == 0; });
        pick([](const ItemInfo& i) { return i.type == 3; });
        pick([](const ItemInfo& i) { return i.function == 8; });
        if (!gifts.empty()) mailTo(r.roleId, kMailTypeGuide, 0, "", "", gifts);

        reply.set_result(0);
        P2CRoleProfile* p = reply.mutable_role();
        p->set_role_id(r.roleId);
        p->set_name(r.name);
        p->set_type(static_cast<ERoleType>(r.type));
        note("session " + std::to_string(s.id) + ": role " + std::to_string(r.roleId) + " created");
    }
    send(s.id, kMsgP2CCreateRole, reply);
}

void Game::onEnterGame(Ctx& c, const std::string& body) {
    C2PEnterGame msg;
    if (!parse(body, &msg)) throw BadRequest("enter game body does not parse");
    Session& s = c.session;
    std::optional<RoleRow> role = m_store.role(msg.role_id());
    // The role id comes from the client, so it must belong to the member that the login token
    // proved.
    if (!role || role->memberId != s.memberId) {
        note("session " + std::to_string(s.id) + ": entry with a role of another account refused");
        kick(s.id, kNoticeGeneric, "not your role");
        return;
    }
    kickOtherSessions(s.id, role->roleId);
    s.roleId = role->roleId;
    s.phase = Phase::kEntered;
    // onFrame read c.role before this session had the role, so the row is put in by hand. With
    // roleDirty set, onFrame then saves the new login time.
    c.role = std::move(*role);
    c.role.lastLoginAt = m_clock.now();
    c.roleDirty = true;
    sendEmpty(s.id, kMsgP2CEnterGame);
}

void Game::onEnterWorld(Ctx& c, const std::string&) {
    Session& s = c.session;
    s.phase = Phase::kInWorld;
    // This must come before refreshAp, which finds the session through m_online to set its
    // nextApCheck.
    m_online[c.role.roleId] = s.id;
    refreshAp(c.role);
    c.roleDirty = true;

    G2CInitData init;
    init.set_level(c.role.level);
    // Experience is stored in 64 bits but sent in 32, so a larger value is shown as INT32_MAX and
    // not wrapped into a negative one.
    init.set_exp(static_cast<std::int32_t>(std::min<std::int64_t>(c.role.exp, INT32_MAX)));
    G2CRes* gold = init.add_res();
    gold->set_type(kResTypeGold);
    gold->set_value(clampU32(c.role.gold));
    G2CRes* gems = init.add_res();
    gems->set_type(kResTypeGem);
    gems->set_value(clampU32(c.role.gems));
    init.set_ap(c.role.ap);
    init.set_ap_max(rules::kApMax);
    init.set_ap_buff(c.role.apBuff);
    send(s.id, kMsgG2CInitData, init);
    sendAp(c);
    sendEmpty(s.id, kMsgG2CEnterWorld);

    G2CNotice notices;
    for (const Notice& n : m_options.notices) {
        G2CNotice::Notice* out = notices.add_notice();
        out->set_image_url(n.imageUrl);
        out->set_content_url(n.contentUrl);
    }
    send(s.id, kMsgG2CNotice, notices);
}

// ---- action points and resources ----

void Game::refreshAp(RoleRow& role) {
    const std::int64_t now = m_clock.now();
    const int regen = m_options.apRegenSeconds;
    if (role.ap >= rules::kApMax) {
        // No waiting time builds up while the points are full. The first point spent therefore
        // starts a whole new interval.
        role.apTime = now;
    } else if (now > role.apTime) {
        // With 60 seconds a point and 150 seconds gone, 2 points are gained. apTime moves on by
        // 120, so the other 30 seconds count towards the next point.
        const std::int64_t gained = (now - role.apTime) / regen;
        if (gained > 0) {
            role.ap = static_cast<int>(std::min<std::int64_t>(rules::kApMax, role.ap + gained));
            role.apTime += gained * regen;
            if (role.ap >= rules::kApMax) role.apTime = now;
        }
    } else {
        role.apTime = now;  // the clock went back
    }
    // The purchase count is valid only together with its day. The first refresh on a new day
    // resets it.
    if (role.apBuyDay != today()) {
        role.apBuyDay = today();
        role.apBuyCount = 0;
    }
    // A role outside the world has no check to plan. For one in the world, the next check falls
    // when its next point is due, or one interval from now if it is full.
    const auto it = m_online.find(role.roleId);
    if (it != m_online.end()) {
        const auto s = m_sessions.find(it->second);
        if (s != m_sessions.end())
            s->second.nextApCheck = role.ap >= rules::kApMax ? now + regen : role.apTime + regen;
    }
}

void Game::sendAp(Ctx& c) {
    G2CUpdateAP ap;
    ap.set_ap(c.role.ap);
    ap.set_ap_buff(c.role.apBuff);
    // A count left from an earlier day is taken as 0, so the number shown is right even if the
    // role was not refreshed today.
    const int bought = c.role.apBuyDay == today() ? c.role.apBuyCount : 0;
    ap.set_remain_buy_count(std::max(0, rules::kApBuysPerDay - bought));
    send(c.session.id, kMsgG2CUpdateAP, ap);
}

void Game::sendRes(Ctx& c) {
    G2CUpdateRes res;
    G2CRes* gold = res.add_res();
    gold->set_type(kResTypeGold);
    gold->set_value(clampU32(c.role.gold));
    G2CRes* gems = res.add_res();
    gems->set_type(kResTypeGem);
    gems->set_value(clampU32(c.role.gems));
    send(c.session.id, kMsgG2CUpdateRes, res);
}

void Game::onBuyAp(Ctx& c, const std::string&) {
    // Refreshing first brings points and purchase count up to date. Otherwise yesterday's
    // purchases could block this one, or gems be spent on points that time has already filled.
    refreshAp(c.role);
    c.roleDirty = true;
    G2CBuyAP reply;
    const int remain = rules::kApBuysPerDay - c.role.apBuyCount;
    if (remain <= 0) {
        reply.set_result(kApNoPurchasesLeft);
    } else if (c.role.ap >= rules::kApMax) {
        reply.set_result(kApFull);
    } else if (c.role.gems < rules::kApBuyCostGems) {
        reply.set_result(kNotEnoughMoney);
    } else {
        c.role.gems -= rules::kApBuyCostGems;
        c.role.ap = rules::kApMax;
        // The points are full again, so the wait for the next one starts from now.
        c.role.apTime = m_clock.now();
        ++c.role.apBuyCount;
        sendRes(c);
        sendAp(c);
        reply.set_result(0);
    }
    // Worked out again because a successful purchase has just raised the count. On a refusal it
    // equals remain, cut off at 0.
    reply.set_remain_buy_count(std::max(0, rules::kApBuysPerDay - c.role.apBuyCount));
    send(c.session.id, kMsgG2CBuyAP, reply);
}

void Game::onTempAddRes(Ctx& c, const std::string& body) {
    C2GTempAddRes msg;
    if (!parse(body, &msg)) throw BadRequest("resource request body does not parse");
    // Gems are credited by the payment channel's notice only; the client's count is not a claim.
    note("role " + std::to_string(c.role.roleId) + ": client reports a payment (asks for " +
         std::to_string(msg.count()) + "), sending the credited balance " + std::to_string(c.role.gems));
    // onFrame has just read the role from the database, so a payment credited since the last
    // request is already in this balance.
    sendRes(c);
}

Game::PayStatus Game::onPaymentNotice(const devauth::PaymentNotice& notice, const std::string& sign) {
    const std::int64_t now = m_clock.now();
    if (!devauth::verifyPayment(m_secret, notice, sign, now, devauth::kPaymentNoticeMaxAge)) {
        // The check above gives one answer for both a bad signature and a bad age. The age is
        // tested again here to pick the status, with a small allowance for an issuer whose clock
        // runs ahead.
        const bool fresh = notice.issuedAt <= now + devauth::kClockSkewSeconds &&
                           now - notice.issuedAt <= devauth::kPaymentNoticeMaxAge;
        note("payment notice " + notice.orderId + " refused: " + (fresh ? "bad signature" : "too old"));
        return fresh ? PayStatus::kBadSignature : PayStatus::kExpired;
    }
    const GemInfo* gem = m_tables.gemByName(notice.product);
    const double price = std::strtod(notice.price.c_str(), nullptr);
    // The price arrives as text, so it is compared with a tolerance: for a table price of 0.99,
    // "0.990" passes and "1.00" does not. The gems are later worked out from the table price, not
    // from this text.
    if (!gem || std::fabs(gem->price - price) > 0.005) {
        note("payment notice " + notice.orderId + " refused: unknown product or price");
        return PayStatus::kUnknownProduct;
    }
    try {
        Transaction tx(m_store.db());
        // The transaction takes the write lock before this lookup, so two copies of a notice
        // cannot both find the order unpaid. A repeat reports kAlreadyCredited and adds no gems.
        if (m_store.payment(notice.orderId)) return PayStatus::kAlreadyCredited;
        const std::int64_t member = std::strtoll(notice.memberId.c_str(), nullptr, 10);
        std::optional<RoleRow> role = m_store.roleByMember(member);
        if (!role) {
            note("payment notice " + notice.orderId + " refused: member has no role");
            return PayStatus::kNoRole;
        }
        PaymentRow p;
        p.orderId = notice.orderId;
        p.memberId = member;
        p.roleId = role->roleId;
        p.gems = gemsForPrice(gem->price);
        role->gems += p.gems;
        // The new balance and the payment row are committed together. Gems without the row could
        // be credited again by a repeated notice, and a row without gems would block the credit
        // for good.
        m_store.saveRole(*role);
        m_store.insertPayment(p, notice.product, notice.price, now);
        tx.commit();
        note("payment " + notice.orderId + ": " + std::to_string(p.gems) + " gems credited to role " +
             std::to_string(role->roleId));
        // No message goes to the player from here. The new balance reaches the client with the
        // next resource update, such as the one onTempAddRes sends.
        return PayStatus::kCredited;
    } catch (const std::exception& e) {
        note(std::string("payment notice failed: ") + e.what());
        return PayStatus::kFailed;
    }
}

std::int64_t Game::gemsForPrice(double price) {
    // Rounds to the nearest whole gem: a price of 4.99 gives 49.9 and so 50 gems, where cutting
    // off the fraction would give 49.
    return static_cast<std::int64_t>(std::llround(price * 10.0));
}

}  // namespace devserver
