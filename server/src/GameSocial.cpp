// Buddies, mail, rankings, collection, login bonus, achievements, locations and the guide step.

#include <algorithm>
#include <cmath>
#include <set>

#include "Game.h"
#include "GameInternal.h"
#include "protocol/MsgCodes.h"

namespace devserver {

using namespace net_protocol;

namespace {

// What each achievement of the table asks for. The table names achievements only by id and text, so
// the server keeps the conditions; ids missing from the table are never reached.
enum class Goal { kWinBattle, kClearCity, kTeamFull, kCompanions, kEvolve, kLevel, kFriends };
// What `value` means depends on the goal: for kClearCity it is the number of the city, for the
// other goals a threshold that checkAchievements compares with >=. kWinBattle ignores it and asks
// for any win at all.
struct AchieveRule {
    int id;
    Goal goal;
    int value;
};
// The first number of each entry must match an id of the achievement table, since reach() drops
// ids it does not find there. The ids also key the stored achievements, so renumbering an entry
// would detach it from what roles have already reached.
constexpr AchieveRule kAchieveRules[] = {
    {1, Goal::kWinBattle, 1}, {2, Goal::kClearCity, 1},   {3, Goal::kClearCity, 2}, {4, Goal::kClearCity, 3},
    {5, Goal::kTeamFull, 5},  {6, Goal::kCompanions, 20}, {7, Goal::kEvolve, 1},    {8, Goal::kLevel, 20},
    {9, Goal::kLevel, 50},    {10, Goal::kFriends, 5},
};

// Great-circle distance by the haversine formula, with arguments in degrees and the result in
// metres. `a` is the squared sine of half the angle between the points, and atan2 turns it back
// into that half angle, hence the factor 2. One degree of latitude along a meridian gives 6371000
// * pi / 180, about 111195 m.
double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLon = (lon2 - lon1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

}  // namespace

// ---- mail ----

std::uint64_t Game::mailTo(std::uint64_t roleId, int type, std::uint64_t senderId,
                           const std::string& senderName, const std::string& content,
                           const std::vector<std::pair<int, int>>& attachments) {
    // Three attachments per mail; more make more mails.
    std::uint64_t last = 0;
    // Index of the first attachment not yet put into a mail; it runs on across the rounds of the
    // loop. Seven attachments make mails of 3, 3 and 1. The loop tests at its end, so a mail
    // without attachments is still sent once.
    std::size_t next = 0;
    do {
        // The room is checked anew for each mail, because every round adds one. A long attachment
        // list can therefore be delivered in part, with the earlier mails kept and the rest noted
        // as lost.
        if (m_store.mailCount(roleId, m_clock.now() - rules::kMailLifetime) >= rules::kMailBoxMax) {
            // A box this full would no longer fit in its answer: what does not fit is lost, and said so.
            std::string lost;
            for (std::size_t k = next; k < attachments.size(); ++k)
                lost +=
                    " " + std::to_string(attachments[k].first) + "x" + std::to_string(attachments[k].second);
            note("role " + std::to_string(roleId) + ": mail box full, a mail from " +
                 std::to_string(senderId) + " not delivered" +
                 (lost.empty() ? std::string() : ", attachments lost:" + lost));
            // The id of the last mail that was stored, or 0 when not even the first one fitted. A
            // non-zero result does not tell a caller that all attachments arrived.
            return last;
        }
        MailRow m;
        m.roleId = roleId;
        m.type = type;
        m.senderId = senderId;
        m.senderName = senderName;
        m.content = content;
        m.makeTime = m_clock.now();
        // `k` restarts with each mail while `next` keeps counting, so the slots of a mail are
        // filled from the front and the next mail goes on where this one ended.
        for (int k = 0; k < 3 && next < attachments.size(); ++k, ++next) {
            m.templates[k] = attachments[next].first;
            m.counts[k] = attachments[next].second;
        }
        // The row is stored before the message is built: the store hands out the id, and the
        // client needs it to read, empty or delete this mail later.
        m.id = m_store.insertMail(m);
        last = m.id;
        Mail out;
        fillMail(m, &out);
        sendToRole(roleId, kMsgG2CMail, out);
    } while (next < attachments.size());
    return last;
}

void Game::fillMail(const MailRow& m, Mail* out) {
    out->set_mail_id(m.id);
    out->set_mail_type(static_cast<EMailType>(m.type));
    out->set_sender_role_id(m.senderId);
    out->set_sender_name(m.senderName);
    out->set_content(m.content);
    out->set_make_time(m.makeTime);
    out->set_template_id1(m.templates[0]);
    out->set_count1(m.counts[0]);
    out->set_template_id2(m.templates[1]);
    out->set_count2(m.counts[1]);
    out->set_template_id3(m.templates[2]);
    out->set_count3(m.counts[2]);
    out->set_is_read(m.read);
}

void Game::onGetAllMail(Ctx& c, const std::string&) {
    // Expired mails go first, by the same cut-off that mailTo and onSendMail count with. Otherwise
    // they would take up rows of the limited answer.
    m_store.purgeMails(c.role.roleId, m_clock.now() - rules::kMailLifetime);
    G2CGetAllMail all;
    // A box never holds more than this; a database of an older server might, and its answer must still fit.
    for (const MailRow& m : m_store.mails(c.role.roleId, rules::kMailBoxMax)) fillMail(m, all.add_mail());
    send(c.session.id, kMsgG2CGetAllMail, all);
}

void Game::onDeleteMail(Ctx& c, const std::string& body) {
    C2GDeleteMail msg;
    if (!parse(body, &msg)) throw BadRequest("delete mail body does not parse");
    // The id comes from the client, so the owner of the row is compared before anything is done
    // with it. An unknown id and another role's mail are treated alike.
    std::optional<MailRow> m = m_store.mail(msg.mail_id());
    if (!m || m->roleId != c.role.roleId) {
        // The answer carries no result: a mail that is not the role's is simply not deleted.
        note("role " + std::to_string(c.role.roleId) + ": delete of mail " + std::to_string(msg.mail_id()) +
             " refused (not its own)");
        return;
    }
    m_store.deleteMail(m->id);
    G2CDeleteMail reply;
    reply.set_mail_id(m->id);
    send(c.session.id, kMsgG2CDeleteMail, reply);
}

// Checks the receiver, then the text, then the room, and answers with the first thing that fails.
// Writing to oneself gives the same result as an unknown receiver. The length limit counts bytes,
// so text with multi-byte characters reaches it with fewer characters.
void Game::onSendMail(Ctx& c, const std::string& body) {
    C2GSendMail msg;
    if (!parse(body, &msg)) throw BadRequest("send mail body does not parse");
    G2CSendMail reply;
    const std::string& text = msg.content();
    const bool receiverOk = msg.receiver_role_id() != c.role.roleId && m_store.role(msg.receiver_role_id());
    if (!receiverOk) {
        reply.set_result(kMailNoReceiver);
    } else if (text.empty() || text.size() > rules::kMailMaxBytes || !rules::plainText(text)) {
        reply.set_result(kMailBadText);
    } else if (m_store.mailCount(msg.receiver_role_id(), m_clock.now() - rules::kMailLifetime) >=
               rules::kMailBoxForPlayers) {
        reply.set_result(kNoRoom);
    } else {
        // An empty attachment list means exactly one round in mailTo, so a player's message
        // becomes a single mail.
        mailTo(msg.receiver_role_id(), kMailTypeNormal, c.role.roleId, c.role.name, text, {});
        reply.set_result(kOk);
    }
    send(c.session.id, kMsgG2CSendMail, reply);
}

namespace {

// Carries just the parts of a mail that change after delivery: the three attachment slots and the
// read mark. Call it after the row has been changed, as it copies the values of that moment.
G2CUpdateMail mailUpdate(const MailRow& m) {
    G2CUpdateMail up;
    up.set_mail_id(m.id);
    up.set_template_id1(m.templates[0]);
    up.set_count1(m.counts[0]);
    up.set_template_id2(m.templates[1]);
    up.set_count2(m.counts[1]);
    up.set_template_id3(m.templates[2]);
    up.set_count3(m.counts[2]);
    up.set_is_read(m.read);
    return up;
}

}  // namespace

void Game::onReadMail(Ctx& c, const std::string& body) {
    C2GReadMail msg;
    if (!parse(body, &msg)) throw BadRequest("read mail body does not parse");
    std::optional<MailRow> m = m_store.mail(msg.mail_id());
    if (!m || m->roleId != c.role.roleId) {
        note("role " + std::to_string(c.role.roleId) + ": read of mail " + std::to_string(msg.mail_id()) +
             " refused (not its own)");
        return;
    }
    // Reading a mail again writes nothing to the store but is still answered, so a client that
    // repeats the request gets the current state.
    if (!m->read) {
        m->read = true;
        m_store.saveMail(*m);
    }
    send(c.session.id, kMsgG2CUpdateMail, mailUpdate(*m));
}

// Hands over all attachments of a mail or none. A first pass adds up the room they need, and only
// if both boxes can take everything does a second pass give them, empty the slots and save the
// mail. The result is sent last, after the messages about the changed mail.
void Game::onGetMailAttachment(Ctx& c, const std::string& body) {
    C2GGetMailAttachment msg;
    if (!parse(body, &msg)) throw BadRequest("attachment body does not parse");
    G2CGetMailAttachment reply;
    std::optional<MailRow> m = m_store.mail(msg.mail_id());
    int result = kOk;
    bool any = false;
    int newStacks = 0;
    int newEquips = 0;
    if (m && m->roleId == c.role.roleId) {
        for (int k = 0; k < 3; ++k) {
            const int t = m->templates[k];
            if (t <= 0 || m->counts[k] <= 0) continue;
            any = true;
            // Items stack, so one takes a new place only when the role has none of it yet,
            // whatever the count. Equipment takes one place per piece. A mail with 5 of an owned
            // item, 3 of a new item and 2 pieces of equipment needs 1 stack and 2 equipment
            // places.
            if (m_tables.item(t)) {
                if (itemCount(c.role, t) == 0) ++newStacks;
            } else if (m_tables.equip(t)) {
                newEquips += m->counts[k];
            }
        }
    }
    // A mail that does not exist, one that belongs to someone else and one with empty slots all
    // get the same result. This test also guards the code below, which reads `m` only when the
    // result is kOk.
    if (!m || m->roleId != c.role.roleId || !any) {
        result = kAttachNothing;
    } else if (m_store.itemStackCount(c.role.roleId) + newStacks > c.role.itemBox ||
               m_store.unwornEquipCount(c.role.roleId) + newEquips > c.role.equipBox) {
        result = kAttachBagFull;
    }
    if (result == kOk) {
        for (int k = 0; k < 3; ++k) {
            const int t = m->templates[k];
            const int n = m->counts[k];
            if (t > 0 && n > 0) {
                if (m_tables.item(t)) {
                    giveItem(c, t, n, kMailTypeNormal);
                } else if (m_tables.equip(t)) {
                    for (int i = 0; i < n && i < rules::kMaxBoxSize; ++i) giveEquip(c, t);
                }
                // A template neither table knows is dropped with the mail's other contents.
            }
            // Emptied slots are what prevents a second payout: a repeated request finds no slot
            // with a template and a count, so `any` stays false and the answer is kAttachNothing.
            m->templates[k] = 0;
            m->counts[k] = 0;
        }
        m->read = true;
        m_store.saveMail(*m);
        send(c.session.id, kMsgG2CUpdateMail, mailUpdate(*m));
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CGetMailAttachment, reply);
}

// ---- buddies ----

void Game::fillBuddy(const RoleRow& other, std::int64_t makeTime, G2CGetBuddyList::Buddy* out) {
    out->set_buddy_role_id(other.roleId);
    out->set_make_time(makeTime);
    out->set_name(other.name);
    out->set_type(static_cast<ERoleType>(other.type));
    out->set_level(other.level);
    out->set_buddy_count(m_store.buddyCount(other.roleId));
    out->set_pvp_total_count(other.pvpTotal);
    out->set_pvp_win_count(other.pvpWin);
    // Whole days since the last login, rounded down: 200000 seconds give 2. The lower bound of 0
    // covers a login time that lies ahead of the clock.
    out->set_last_login_day(
        static_cast<std::int32_t>(std::max<std::int64_t>(0, (m_clock.now() - other.lastLoginAt) / 86400)));
}

// Sends friends and open requests to this role as two separate lists of one message. A row whose
// role can no longer be loaded is left out. The session is passed separately because the list may
// go to a player other than the one whose request is being handled.
void Game::sendBuddyList(SessionId s, std::uint64_t roleId) {
    G2CGetBuddyList list;
    for (const BuddyRow& b : m_store.buddies(roleId))
        if (std::optional<RoleRow> other = m_store.role(b.roleId))
            fillBuddy(*other, b.makeTime, list.add_buddy_data());
    for (const BuddyRow& b : m_store.applicationsTo(roleId))
        if (std::optional<RoleRow> other = m_store.role(b.roleId))
            fillBuddy(*other, b.makeTime, list.add_apply_data());
    send(s, kMsgG2CGetBuddyList, list);
}

// Refreshes the list of another player after a change made by someone else. An offline player gets
// nothing here and sees the change when the client next asks for the list.
void Game::pushBuddyList(std::uint64_t roleId) {
    const auto it = m_online.find(roleId);
    if (it != m_online.end()) sendBuddyList(it->second, roleId);
}

void Game::onGetBuddyList(Ctx& c, const std::string&) { sendBuddyList(c.session.id, c.role.roleId); }

void Game::onDeleteBuddy(Ctx& c, const std::string& body) {
    C2GDeleteBuddy msg;
    if (!parse(body, &msg)) throw BadRequest("delete buddy body does not parse");
    G2CDeleteBuddy reply;
    // The answer names the removed buddy; 0 tells the client that nothing was removed.
    const bool removed =
        msg.buddy_role_id() != 0 && m_store.removeBuddies(c.role.roleId, msg.buddy_role_id());
    reply.set_buddy_role_id(removed ? msg.buddy_role_id() : 0);
    send(c.session.id, kMsgG2CDeleteBuddy, reply);
    // The other side did not ask for this change, so its client gets the whole list again, and
    // only when something was really removed.
    if (removed) pushBuddyList(msg.buddy_role_id());
}

// Asks another role for friendship, or closes it at once if that role has already asked. The
// checks run from the most basic to the most special and the first that applies decides the
// result. Both friend lists are checked for room even for a plain request, since the same path may
// add the friends directly.
void Game::onApplyBuddy(Ctx& c, const std::string& body) {
    C2GApplyBuddy msg;
    if (!parse(body, &msg)) throw BadRequest("apply buddy body does not parse");
    G2CApplyBuddy reply;
    const std::uint64_t other = msg.buddy_role_id();
    int result = kOk;
    if (other == c.role.roleId)
        result = kBuddySelf;
    else if (!m_store.role(other))
        result = kNotNow;
    else if (m_store.isBuddy(c.role.roleId, other))
        result = kBuddyAlready;
    else if (m_store.buddyCount(c.role.roleId) >= rules::kMaxFriends)
        result = kBuddyMyListFull;
    else if (m_store.buddyCount(other) >= rules::kMaxFriends)
        result = kBuddyTheirListFull;
    else if (m_store.hasApplication(c.role.roleId, other))
        result = kAlreadyDone;
    else if (!m_store.hasApplication(other, c.role.roleId) &&
             m_store.applicationCountTo(other) >= rules::kMaxBuddyApplications)
        result = kNoRoom;  // the other's list of requests is full (asking back still makes friends)
    if (result == kOk) {
        // The first argument of hasApplication is the one who asked, the second the one asked.
        // Here the order is turned round, to look for a request coming from the other role.
        if (m_store.hasApplication(other, c.role.roleId)) {
            // Both asked: they are friends.
            m_store.removeApplication(other, c.role.roleId);
            m_store.addBuddies(c.role.roleId, other, m_clock.now());
        } else {
            m_store.addApplication(c.role.roleId, other, m_clock.now());
        }
        // Pushed in both cases: the other player sees either a new friend or a new request.
        pushBuddyList(other);
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CApplyBuddy, reply);
    // Runs after the answer, so the client learns of the friendship before a message about an
    // achievement that follows from it.
    if (result == kOk) checkAchievements(c);
}

// Accepts a request that must still be waiting in the store; an id that never asked gets kNotNow.
// The room is checked again on both sides, because either list may have filled up since the
// request was made.
void Game::onAcceptBuddy(Ctx& c, const std::string& body) {
    C2GAcceptBuddy msg;
    if (!parse(body, &msg)) throw BadRequest("accept buddy body does not parse");
    G2CAcceptBuddy reply;
    const std::uint64_t other = msg.buddy_role_id();
    int result = kOk;
    if (!m_store.hasApplication(other, c.role.roleId))
        result = kNotNow;
    else if (m_store.isBuddy(c.role.roleId, other))
        result = kBuddyAlready;
    else if (m_store.buddyCount(c.role.roleId) >= rules::kMaxFriends)
        result = kBuddyMyListFull;
    else if (m_store.buddyCount(other) >= rules::kMaxFriends)
        result = kBuddyTheirListFull;
    if (result == kOk) {
        m_store.removeApplication(other, c.role.roleId);
        // Clears a request in the opposite direction too, so that none stays open between two
        // roles that are now friends.
        m_store.removeApplication(c.role.roleId, other);
        m_store.addBuddies(c.role.roleId, other, m_clock.now());
        pushBuddyList(other);
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CAcceptBuddy, reply);
    // Checks the accepting role alone. The one who asked gets its friend goal counted at its own
    // next check, at the latest when it opens the achievement list.
    if (result == kOk) checkAchievements(c);
}

void Game::onRefuseBuddy(Ctx& c, const std::string& body) {
    C2GRefuseBuddy msg;
    if (!parse(body, &msg)) throw BadRequest("refuse buddy body does not parse");
    // The refusal has no answer of its own; the list shows the request gone.
    m_store.removeApplication(msg.buddy_role_id(), c.role.roleId);
    sendBuddyList(c.session.id, c.role.roleId);
}

// ---- ranking, collection, login bonus ----

void Game::onGetRankingList(Ctx& c, const std::string& body) {
    C2GGetRankingList msg;
    if (!parse(body, &msg)) throw BadRequest("ranking body does not parse");
    int offset = 0;
    int limit = rules::kRankingRows;
    // Without `top` the window is centred on the asker. If kRankingRows were 50, rank 100 would
    // give offset 74 and 51 rows, places 75 to 125, with 25 rows on either side. Near the top the
    // offset is held at 0, so rank 10 would get places 1 to 51.
    if (!msg.top()) {
        const int rank = m_store.rankOf(c.role);
        offset = std::max(0, rank - 1 - rules::kRankingRows / 2);
        limit = rules::kRankingRows + 1;
    }
    G2CGetRankingList list;
    // Ranks are numbered by position from the offset on, so two roles with equal points still get
    // different places.
    int place = offset;
    for (const RoleRow& r : m_store.ranking(offset, limit)) {
        G2CGetRankingList::RankingData* row = list.add_data();
        row->set_role_id(r.roleId);
        row->set_name(r.name);
        row->set_level(r.level);
        row->set_total_count(r.pvpTotal);
        row->set_win_count(r.pvpWin);
        row->set_point(r.point);
        row->set_rank(++place);
        // A team slot holds the id of a character, and the message wants its template. Empty slots
        // and characters that no longer exist are skipped, so the position in the answer does not
        // tell the team slot.
        for (int id : r.team) {
            if (id <= 0) continue;
            if (std::optional<CharRow> ch = m_store.character(r.roleId, id))
                row->add_char_template_id(ch->templateId);
        }
    }
    send(c.session.id, kMsgG2CGetRankingList, list);
}

void Game::onGetCollection(Ctx& c, const std::string&) {
    G2CGetCollection all;
    for (const auto& [type, item] : m_store.collection(c.role.roleId)) {
        Collection* e = all.add_collection();
        e->set_type(static_cast<ECollectionType>(type));
        e->set_item_id(item);
    }
    send(c.session.id, kMsgG2CGetCollection, all);
}

// Grants the bonus at most once per day number. A further request on the same day only repeats the
// stored count as received and gives nothing.
void Game::onGetLoginBonus(Ctx& c, const std::string&) {
    RoleRow& role = c.role;
    G2CLoginBonus bonus;
    if (role.bonusDay == today()) {
        bonus.set_count(std::max(role.bonusCount, 1));
        bonus.set_received(true);
        send(c.session.id, kMsgG2CLoginBonus, bonus);
        return;
    }
    const int days = static_cast<int>(m_tables.loginAwards().size());
    // A bonus taken yesterday continues the run, any gap starts it again at 1, and the run wraps
    // after the last award. With 7 awards, a count of 3 yesterday gives 4 today, and 7 gives 8,
    // which becomes 1. Without any awards the count just grows.
    int count = role.bonusDay == today() - 1 ? role.bonusCount + 1 : 1;
    if (days > 0 && count > days) count = 1;
    // First the day's bonus as not yet taken (the client shows it), then taken once it is in the bag.
    bonus.set_count(count);
    bonus.set_received(false);
    send(c.session.id, kMsgG2CLoginBonus, bonus);
    if (days > 0) {
        // Counts start at 1 and the table at 0, so day 4 takes entry 3.
        const LoginAwardInfo& award = m_tables.loginAwards()[static_cast<std::size_t>(count - 1)];
        // The table names its award by icon. An icon that leads to no item gives nothing, yet the
        // day is still marked as taken below.
        if (const int item = m_tables.itemByIcon(award.icon))
            giveItem(c, item, std::max(award.count, 1), kMailTypeLogin);
    }
    // Marking the day is what blocks a second grant, so it has to happen on every path that gets
    // here, with or without an item. The role is only flagged as changed; nothing is saved at this
    // point.
    role.bonusDay = today();
    role.bonusCount = count;
    c.roleDirty = true;
    bonus.set_received(true);
    send(c.session.id, kMsgG2CLoginBonusReceived, bonus);
}

// ---- achievements ----

void Game::reach(Ctx& c, int achievementId) {
    // Looks the id up before the store is touched, so an achievement the table does not know
    // leaves no row behind. A false from addAchievement ends the method as well, which keeps the
    // message to the client from being sent again at later checks.
    bool inTable = false;
    for (const AchieveInfo& a : m_tables.achievements())
        if (a.id == achievementId) inTable = true;
    if (!inTable || !m_store.addAchievement(c.role.roleId, achievementId)) return;
    Achievement a;
    a.set_achievement_id(achievementId);
    a.set_received(false);
    send(c.session.id, kMsgG2CAchievementReached, a);
}

// Tests every rule against the present state of the role and passes those that hold to reach(),
// which sorts out the ones already recorded. It keeps no progress of its own, so it can be called
// after any change and as often as needed. A goal once recorded stays so, even if its condition no
// longer holds.
void Game::checkAchievements(Ctx& c) {
    const RoleRow& role = c.role;
    for (const AchieveRule& rule : kAchieveRules) {
        bool done = false;
        switch (rule.goal) {
            case Goal::kWinBattle:
                done = role.pvpWin > 0;
                break;
            case Goal::kClearCity: {
                // A city counts as cleared when the role is past its last task, or stands on it
                // with all turns done. With last task 12 of 3 turns, questReached 13 is enough;
                // questReached 12 needs questCount 3, and 2 is too few. The test `last > 0` keeps
                // a city without tasks from counting as cleared.
                const int last = m_tables.lastTaskOfCity(rule.value);
                const TaskInfo* t = m_tables.task(last);
                done = last > 0 && (role.questReached > last ||
                                    (t && role.questReached == last && role.questCount >= t->turn));
                break;
            }
            case Goal::kTeamFull:
                done = std::count_if(role.team.begin(), role.team.end(), [](int id) { return id > 0; }) >=
                       rule.value;
                break;
            case Goal::kCompanions:
                // One character is not counted as a companion, so a value of 20 asks for 21
                // characters in the store.
                done = m_store.characterCount(role.roleId) - 1 >= rule.value;
                break;
            case Goal::kEvolve:
                done = role.evolveCount >= rule.value;
                break;
            case Goal::kLevel:
                done = role.level >= rule.value;
                break;
            case Goal::kFriends:
                done = m_store.buddyCount(role.roleId) >= rule.value;
                break;
        }
        if (done) reach(c, rule.id);
    }
}

void Game::onGetAchievement(Ctx& c, const std::string&) {
    // The check comes first so that the list below includes goals met since the last one. The
    // messages for newly reached achievements therefore arrive before the list.
    checkAchievements(c);
    G2CGetAchievement all;
    for (const auto& [id, received] : m_store.achievements(c.role.roleId)) {
        Achievement* a = all.add_achievement();
        a->set_achievement_id(id);
        a->set_received(received);
    }
    send(c.session.id, kMsgG2CGetAchievement, all);
}

// Claims the awards of one or more achievements, all or nothing. The whole list is checked before
// the first award is given, so one bad id refuses the request without any change.
void Game::onGetAchievementBonus(Ctx& c, const std::string& body) {
    C2GGetAchievementBonus msg;
    if (!parse(body, &msg)) throw BadRequest("achievement bonus body does not parse");
    G2CGetAchievementBonus reply;
    std::map<int, bool> reached;
    for (const auto& [id, received] : m_store.achievements(c.role.roleId)) reached[id] = received;
    int result = msg.achievement_id_size() == 0 ? kAchieveNotReached : kOk;
    std::set<int> ids;
    // `ids` collects what will be paid and finds repeats on the way: a request for 3 and 3 fails
    // to insert the second one and ends as kAchieveClaimed, just like an award taken earlier. An
    // id missing from `reached` was not earned.
    for (int id : msg.achievement_id()) {
        const auto it = reached.find(id);
        if (it == reached.end())
            result = kAchieveNotReached;
        else if (it->second || !ids.insert(id).second)
            result = kAchieveClaimed;
        if (result != kOk) break;
    }
    if (result == kOk) {
        for (int id : ids) {
            for (const AchieveInfo& a : m_tables.achievements()) {
                if (a.id != id) continue;
                for (int k = 0; k < 3; ++k) {
                    // An award slot with no count, or with an icon that leads to no item, is
                    // passed over. The achievement is marked received below all the same.
                    if (a.awardCounts[k] <= 0) continue;
                    if (const int item = m_tables.itemByIcon(a.awardIcons[k]))
                        giveItem(c, item, a.awardCounts[k], kMailTypeAchievement);
                }
            }
            m_store.setAchievementReceived(c.role.roleId, id);
            Achievement changed;
            changed.set_achievement_id(id);
            changed.set_received(true);
            // Each claimed achievement gets its own message; the overall result follows once after
            // them.
            send(c.session.id, kMsgG2CAchievementChanged, changed);
        }
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CGetAchievementBonus, reply);
}

// ---- location and nearby players ----

void Game::onLocation(Ctx& c, const std::string& body) {
    Location msg;
    if (!parse(body, &msg)) throw BadRequest("location body does not parse");
    const double lon = msg.longitude();
    const double lat = msg.latitude();
    // The finite test is needed besides the ranges: every comparison with NaN is false, so NaN
    // would slip through them and spoil the distances later. The bounds themselves, such as 180
    // and -90, are accepted.
    if (!std::isfinite(lon) || !std::isfinite(lat) || lon < -180 || lon > 180 || lat < -90 || lat > 90) {
        note("role " + std::to_string(c.role.roleId) + ": location out of range ignored");
        return;
    }
    c.role.hasLocation = true;
    c.role.longitude = lon;
    c.role.latitude = lat;
    c.roleDirty = true;
}

// Lists other players, nearest first, then fills free rows with recently seen ones. A role that
// has not sent a location gets recent players only.
void Game::onGetNearRoleList(Ctx& c, const std::string&) {
    // Points into `located` or `recent` instead of copying the row, so both vectors must stay
    // alive and unchanged until the answer has been built.
    struct Near {
        const RoleRow* role;
        double distance;  // < 0: unknown
    };
    std::vector<RoleRow> located = c.role.hasLocation ? m_store.rolesWithLocation() : std::vector<RoleRow>();
    std::vector<Near> rows;
    // Starts with the asker's own id, which keeps that role out of the recent players as well.
    std::set<std::uint64_t> listed{c.role.roleId};
    for (const RoleRow& r : located) {
        if (r.roleId == c.role.roleId) continue;
        rows.push_back({&r, distanceMetres(c.role.latitude, c.role.longitude, r.latitude, r.longitude)});
    }
    // Equal distances are ordered by role id, so players at the same spot keep the same order from
    // one request to the next.
    std::sort(rows.begin(), rows.end(), [](const Near& a, const Near& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.role->roleId < b.role->roleId;
    });
    if (rows.size() > static_cast<std::size_t>(rules::kNearbyRows)) rows.resize(rules::kNearbyRows);
    // Filled after the cut, so a located player who did not make the list may still come in below
    // as a recent one, then without a distance.
    for (const Near& n : rows) listed.insert(n.role->roleId);
    // Fill up with recently seen players whose distance is not known.
    const std::vector<RoleRow> recent = m_store.recentRoles(rules::kNearbyRows + 1);
    for (const RoleRow& r : recent) {
        if (rows.size() >= static_cast<std::size_t>(rules::kNearbyRows)) break;
        if (listed.insert(r.roleId).second) rows.push_back({&r, -1});
    }
    G2CGetNearRoleList list;
    for (const Near& n : rows) {
        G2CGetNearRoleList::RoleData* d = list.add_data();
        d->set_role_id(n.role->roleId);
        d->set_name(n.role->name);
        d->set_type(static_cast<ERoleType>(n.role->type));
        d->set_level(n.role->level);
        // An unknown distance leaves the field unset instead of sending -1. The cap keeps the
        // conversion within 32 bits; real distances stay far below it, as half the way round the
        // earth is about 20 million metres.
        if (n.distance >= 0) d->set_distance(static_cast<std::int32_t>(std::min(n.distance, 2.0e9)));
        d->set_point(n.role->point);
    }
    send(c.session.id, kMsgG2CGetNearRoleList, list);
}

// ---- guide ----

void Game::onGetGuide(Ctx& c, const std::string&) {
    G2CGetGuide g;
    g.set_step(c.role.guideStep);
    send(c.session.id, kMsgG2CGetGuide, g);
}

void Game::onGuideStepDone(Ctx& c, const std::string&) {
    // Surplus reports past the last step are not counted.
    const int steps = m_tables.guideStepCount();
    // Without any steps in the tables there is no upper limit, and the counter goes on with each
    // report.
    if (steps > 0 && c.role.guideStep >= steps) return;
    // The body is ignored: each report moves the role on by exactly one step. As the tests below
    // compare for equality after the increase, each gift is given once, when its step is reached.
    ++c.role.guideStep;
    c.roleDirty = true;
    if (c.role.guideStep == rules::kTutorialScanStep) grantTutorialScan(c);
    // The report of the first quest brings potions for its preparation, where the tutorial takes one.
    if (c.role.guideStep == rules::kTutorialQuestStep) {
        for (const auto& [id, info] : m_tables.items()) {
            // Takes the first item in table order that has type 0 and can be used at level 1, and
            // stops there. If no item fits, the step counts without a gift.
            if (info.type != 0 || info.levelLimit > 1) continue;
            giveItem(c, id, rules::kTutorialPotions, kMailTypeGuide);
            break;
        }
    }
}

void Game::grantTutorialScan(Ctx& c) {
    // The tutorial's scan shows the scanner without scanning: its companion comes with the step that ends
    // it, outside the team, so that the tutorial's team steps have someone to choose.
    if (m_store.characterCount(c.role.roleId) >= c.role.deckSize) return;
    const int templateId = rules::scanTemplate(m_tables, rules::kTutorialScanCode, 0);
    if (templateId == 0) return;
    CharRow ch;
    ch.roleId = c.role.roleId;
    ch.templateId = templateId;
    // The store assigns the id, which must be in the row before fillCharacter copies it for the
    // client.
    ch.id = m_store.insertCharacter(ch);
    G2CCharacter full;
    fillCharacter(ch, &full);
    send(c.session.id, kMsgG2CCharacter, full);
    collect(c, kCollectionTypeCharacterStar1, templateId);
}

}  // namespace devserver
