/*
 * Keeps the server's lasting state in SQLite: accounts, roles and what they own, mail, friends,
 * scan codes and payments. open() sets up the connection and migrates the file, and must come
 * before any other method. The rest are thin: each runs one or a few prepared statements and turns
 * rows into structs through the read helpers, which depend on the column order of the SELECT.
 * Apart from migrate(), no method here opens a transaction, so steps that must succeed together
 * have to be grouped by the caller. Lookups return an empty optional when there is no row, and
 * updates or deletes that match nothing pass silently.
 */
#include "Store.h"

#include <map>

#include "NP_Client.pb.h"

namespace devserver {

namespace {

// 1: character ids from one sequence shared by all roles; 2: each role numbers its own from 1.
constexpr int kSchemaVersion = 2;

// Runs at every open, so each statement tolerates what already exists. For the same reason,
// editing a column here does not change a table already in a file; that takes a new schema version
// and a step in migrate(). The UNIQUE and PRIMARY KEY rules carry game rules: one role per member,
// unique names, one stack per item template, one row per payment order.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS account(
  member_id INTEGER PRIMARY KEY,
  created_at INTEGER NOT NULL,
  last_login_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS role(
  role_id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL UNIQUE REFERENCES account(member_id),
  name TEXT NOT NULL UNIQUE,
  type INTEGER NOT NULL,
  level INTEGER NOT NULL, exp INTEGER NOT NULL,
  gold INTEGER NOT NULL, gems INTEGER NOT NULL,
  ap INTEGER NOT NULL, ap_time INTEGER NOT NULL, ap_buff INTEGER NOT NULL,
  ap_buy_day INTEGER NOT NULL, ap_buy_count INTEGER NOT NULL,
  deck_size INTEGER NOT NULL, item_box INTEGER NOT NULL, equip_box INTEGER NOT NULL,
  scan_day INTEGER NOT NULL, scan_used INTEGER NOT NULL,
  guide_step INTEGER NOT NULL,
  quest_reached INTEGER NOT NULL, quest_count INTEGER NOT NULL,
  cur_quest INTEGER NOT NULL, cur_state INTEGER NOT NULL, next_state INTEGER NOT NULL,
  battle_lose INTEGER NOT NULL, run_seq INTEGER NOT NULL,
  run_state TEXT NOT NULL, run_battle BLOB NOT NULL, run_summary BLOB NOT NULL,
  pvp_total INTEGER NOT NULL, pvp_win INTEGER NOT NULL, point INTEGER NOT NULL,
  has_location INTEGER NOT NULL, longitude REAL NOT NULL, latitude REAL NOT NULL,
  bonus_day INTEGER NOT NULL, bonus_count INTEGER NOT NULL, evolve_count INTEGER NOT NULL,
  created_at INTEGER NOT NULL, last_login_at INTEGER NOT NULL,
  team0 INTEGER NOT NULL, team1 INTEGER NOT NULL, team2 INTEGER NOT NULL, team3 INTEGER NOT NULL,
  team4 INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS role_point ON role(point DESC, pvp_win DESC, role_id);
CREATE TABLE IF NOT EXISTS character(
  role_id INTEGER NOT NULL REFERENCES role(role_id),
  character_id INTEGER NOT NULL,
  template_id INTEGER NOT NULL, star INTEGER NOT NULL, level INTEGER NOT NULL, exp INTEGER NOT NULL,
  PRIMARY KEY(role_id, character_id));
CREATE TABLE IF NOT EXISTS character_seq(
  role_id INTEGER PRIMARY KEY REFERENCES role(role_id),
  last_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS item(
  item_id INTEGER PRIMARY KEY,
  role_id INTEGER NOT NULL REFERENCES role(role_id),
  template_id INTEGER NOT NULL, count INTEGER NOT NULL,
  UNIQUE(role_id, template_id));
CREATE TABLE IF NOT EXISTS equip(
  equip_id INTEGER PRIMARY KEY,
  role_id INTEGER NOT NULL REFERENCES role(role_id),
  template_id INTEGER NOT NULL, character_id INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS equip_role ON equip(role_id);
CREATE INDEX IF NOT EXISTS equip_wearer ON equip(role_id, character_id);
CREATE TABLE IF NOT EXISTS mail(
  mail_id INTEGER PRIMARY KEY,
  role_id INTEGER NOT NULL REFERENCES role(role_id),
  mail_type INTEGER NOT NULL, sender_role_id INTEGER NOT NULL, sender_name TEXT NOT NULL,
  content TEXT NOT NULL, make_time INTEGER NOT NULL,
  template1 INTEGER NOT NULL, count1 INTEGER NOT NULL, template2 INTEGER NOT NULL, count2 INTEGER NOT NULL,
  template3 INTEGER NOT NULL, count3 INTEGER NOT NULL, is_read INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS mail_role ON mail(role_id);
CREATE TABLE IF NOT EXISTS buddy(
  role_id INTEGER NOT NULL, buddy_role_id INTEGER NOT NULL, make_time INTEGER NOT NULL,
  PRIMARY KEY(role_id, buddy_role_id));
CREATE TABLE IF NOT EXISTS buddy_apply(
  from_role INTEGER NOT NULL, to_role INTEGER NOT NULL, make_time INTEGER NOT NULL,
  PRIMARY KEY(from_role, to_role));
CREATE INDEX IF NOT EXISTS buddy_apply_to ON buddy_apply(to_role);
CREATE TABLE IF NOT EXISTS collection(
  role_id INTEGER NOT NULL, type INTEGER NOT NULL, item_id INTEGER NOT NULL,
  PRIMARY KEY(role_id, type, item_id));
CREATE TABLE IF NOT EXISTS achievement(
  role_id INTEGER NOT NULL, achievement_id INTEGER NOT NULL, received INTEGER NOT NULL,
  PRIMARY KEY(role_id, achievement_id));
CREATE TABLE IF NOT EXISTS scan_code(
  role_id INTEGER NOT NULL, code_hash TEXT NOT NULL,
  PRIMARY KEY(role_id, code_hash));
CREATE TABLE IF NOT EXISTS payment(
  order_id TEXT PRIMARY KEY, member_id INTEGER NOT NULL, role_id INTEGER NOT NULL,
  product TEXT NOT NULL, price TEXT NOT NULL, gems INTEGER NOT NULL, credited_at INTEGER NOT NULL);
)SQL";

// All 45 columns in the order that readRole() and bindRole() rely on. A new column has to be added
// at the same place in the schema's users: here, in both helpers, in the placeholders of
// insertRole() and in the UPDATE of saveRole().
#define ROLE_COLUMNS                                                                                        \
    "role_id, member_id, name, type, level, exp, gold, gems, ap, ap_time, ap_buff, ap_buy_day, "            \
    "ap_buy_count, "                                                                                        \
    "deck_size, item_box, equip_box, scan_day, scan_used, guide_step, quest_reached, quest_count, "         \
    "cur_quest, "                                                                                           \
    "cur_state, next_state, battle_lose, run_seq, run_state, run_battle, run_summary, pvp_total, pvp_win, " \
    "point, has_location, longitude, latitude, bonus_day, bonus_count, evolve_count, created_at, "          \
    "last_login_at, team0, team1, team2, team3, team4"

// Reads by position, not by name, so the query must select exactly ROLE_COLUMNS. A field moved
// here without its column would silently load another column's value.
RoleRow readRole(const Query& q) {
    RoleRow r;
    int c = 0;
    // SQLite stores signed 64-bit integers, so unsigned ids are converted on the way in and out.
    r.roleId = static_cast<std::uint64_t>(q.i64(c++));
    r.memberId = q.i64(c++);
    r.name = q.text(c++);
    r.type = q.i32(c++);
    r.level = q.i32(c++);
    r.exp = q.i64(c++);
    r.gold = q.i64(c++);
    r.gems = q.i64(c++);
    r.ap = q.i32(c++);
    r.apTime = q.i64(c++);
    r.apBuff = q.i32(c++);
    r.apBuyDay = q.i64(c++);
    r.apBuyCount = q.i32(c++);
    r.deckSize = q.i32(c++);
    r.itemBox = q.i32(c++);
    r.equipBox = q.i32(c++);
    r.scanDay = q.i64(c++);
    r.scanUsed = q.i32(c++);
    r.guideStep = q.i32(c++);
    r.questReached = q.i32(c++);
    r.questCount = q.i32(c++);
    r.curQuest = q.i32(c++);
    r.curState = q.i32(c++);
    r.nextState = q.i32(c++);
    r.battleLose = q.i32(c++) != 0;
    r.runSeq = q.i64(c++);
    r.runState = q.text(c++);
    // Serialized messages may contain zero bytes, so they are read and bound as blobs and not as
    // text.
    r.runBattle = q.blob(c++);
    r.runSummary = q.blob(c++);
    r.pvpTotal = q.i32(c++);
    r.pvpWin = q.i32(c++);
    r.point = q.i32(c++);
    r.hasLocation = q.i32(c++) != 0;
    r.longitude = q.real(c++);
    r.latitude = q.real(c++);
    r.bonusDay = q.i64(c++);
    r.bonusCount = q.i32(c++);
    r.evolveCount = q.i32(c++);
    r.createdAt = q.i64(c++);
    r.lastLoginAt = q.i64(c++);
    // Fills the team slots from the last five columns, team0 to team4.
    for (int& t : r.team) t = q.i32(c++);
    return r;
}

// Binds the 44 columns after role_id, in the order of ROLE_COLUMNS, and then `rest`. role_id is
// left out because an insert lets SQLite assign it, while an update needs it last, for its WHERE.
template <class... Rest>
void bindRole(Query& q, const RoleRow& r, const Rest&... rest) {
    q.bind(r.memberId, r.name, r.type, r.level, r.exp, r.gold, r.gems, r.ap, r.apTime, r.apBuff, r.apBuyDay,
           r.apBuyCount, r.deckSize, r.itemBox, r.equipBox, r.scanDay, r.scanUsed, r.guideStep,
           r.questReached, r.questCount, r.curQuest, r.curState, r.nextState, r.battleLose, r.runSeq,
           r.runState, Blob{r.runBattle}, Blob{r.runSummary}, r.pvpTotal, r.pvpWin, r.point, r.hasLocation,
           r.longitude, r.latitude, r.bonusDay, r.bonusCount, r.evolveCount, r.createdAt, r.lastLoginAt,
           r.team[0], r.team[1], r.team[2], r.team[3], r.team[4], rest...);
}

// Expects character_id, role_id, template_id, star, level, exp, in that order; both character
// queries select them so.
CharRow readChar(const Query& q) {
    CharRow c;
    c.id = q.i32(0);
    c.roleId = static_cast<std::uint64_t>(q.i64(1));
    c.templateId = q.i32(2);
    c.star = q.i32(3);
    c.level = q.i32(4);
    c.exp = q.i64(5);
    return c;
}

// Expects item_id, role_id, template_id, count.
ItemRow readItem(const Query& q) {
    ItemRow i;
    i.id = static_cast<std::uint64_t>(q.i64(0));
    i.roleId = static_cast<std::uint64_t>(q.i64(1));
    i.templateId = q.i32(2);
    i.count = q.i32(3);
    return i;
}

// Expects equip_id, role_id, template_id, character_id. A character id of 0 or less means that
// nobody wears the piece.
EquipRow readEquip(const Query& q) {
    EquipRow e;
    e.id = static_cast<std::uint64_t>(q.i64(0));
    e.roleId = static_cast<std::uint64_t>(q.i64(1));
    e.templateId = q.i32(2);
    e.characterId = q.i32(3);
    return e;
}

// Expects MAIL_COLUMNS.
MailRow readMail(const Query& q) {
    MailRow m;
    int c = 0;
    m.id = static_cast<std::uint64_t>(q.i64(c++));
    m.roleId = static_cast<std::uint64_t>(q.i64(c++));
    m.type = q.i32(c++);
    m.senderId = static_cast<std::uint64_t>(q.i64(c++));
    m.senderName = q.text(c++);
    m.content = q.text(c++);
    m.makeTime = q.i64(c++);
    // The three attachments are stored as pairs, so template and count alternate: columns 7 and 8,
    // then 9 and 10, then 11 and 12. The read flag follows at 13.
    for (int k = 0; k < 3; ++k) {
        m.templates[k] = q.i32(c++);
        m.counts[k] = q.i32(c++);
    }
    m.read = q.i32(c++) != 0;
    return m;
}

// Shared by the mail queries, readMail() and insertMail(), which must agree on this order.
#define MAIL_COLUMNS                                                                                    \
    "mail_id, role_id, mail_type, sender_role_id, sender_name, content, make_time, template1, count1, " \
    "template2, count2, template3, count3, is_read"

}  // namespace

void Store::open(const std::string& path) {
    m_db.open(path);
    // With a write-ahead log, readers and the writer do not block each other.
    m_db.exec("PRAGMA journal_mode=WAL");
    // Together with the write-ahead log this syncs less often: a power failure may lose the latest
    // commits but does not corrupt the file.
    m_db.exec("PRAGMA synchronous=NORMAL");
    // SQLite leaves foreign keys unenforced unless each connection asks for them, and ignores the
    // request inside a transaction, so it has to come before migrate().
    m_db.exec("PRAGMA foreign_keys=ON");
    migrate();
}

// Brings a file of any known version to the current layout in one transaction. SQLite's schema
// changes are transactional too, so layout, renumbered ids and version number become visible
// together at the commit.
void Store::migrate() {
    Transaction tx(m_db);
    // The version is needed before the full schema may run, so this table is created ahead of it;
    // in a new file it is simply empty.
    m_db.exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // Stays 0 for a new file, which then gets the complete schema and no renumbering.
    int version = 0;
    {
        Query q(m_db, "SELECT value FROM meta WHERE key='schema'");
        if (q.step()) version = std::atoi(q.text(0).c_str());
    }
    if (version > kSchemaVersion) throw DbError("the database was made by a newer devserver");
    // Has to happen before the schema runs: CREATE ... IF NOT EXISTS would find the old table and
    // index by name and leave their old form in place.
    if (version == 1) {
        // The old table makes way for the new layout; its rows are renumbered into it below.
        m_db.exec(
            "ALTER TABLE character RENAME TO character_v1;"
            "DROP INDEX IF EXISTS character_role;"
            "DROP INDEX IF EXISTS equip_wearer;");
    }
    m_db.exec(kSchema);
    // Needs both tables at once, the renamed old one as source and the new empty one as target.
    if (version == 1) renumberCharacters();
    Query(m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES('schema', ?)")
        .bind(std::to_string(kSchemaVersion))
        .run();
    tx.commit();
}

// Part of migrate(), inside its transaction. If role 7 owns characters 12 and 15 and role 9 owns
// 13, then 12 and 15 become 1 and 2 of role 7, and 13 becomes 1 of role 9; the counters start at 2
// and 1. Equipment worn by 15 now names 2. Equipment whose wearer is not a character of the same
// role ends up unworn, with 0.
void Store::renumberCharacters() {
    // Each role's characters keep their order and become 1, 2, 3, ...; everything naming a character by
    // id follows: the team, worn equipment, and the stored battle and summary a resumed client is sent.
    m_db.exec(
        "CREATE TEMP TABLE char_map(old_id INTEGER PRIMARY KEY, role_id INTEGER NOT NULL, new_id INTEGER NOT "
        "NULL);"
        "INSERT INTO char_map(old_id, role_id, new_id) SELECT character_id, role_id, "
        "  ROW_NUMBER() OVER (PARTITION BY role_id ORDER BY character_id) FROM character_v1;"
        "INSERT INTO character(role_id, character_id, template_id, star, level, exp) "
        "  SELECT c.role_id, m.new_id, c.template_id, c.star, c.level, c.exp "
        "  FROM character_v1 c JOIN char_map m ON m.old_id = c.character_id;"
        "INSERT INTO character_seq(role_id, last_id) SELECT role_id, MAX(new_id) FROM char_map GROUP BY "
        "role_id;"
        "UPDATE equip SET character_id = COALESCE((SELECT new_id FROM char_map m "
        "  WHERE m.old_id = equip.character_id AND m.role_id = equip.role_id), 0) WHERE character_id > 0;");
    // One statement per slot, since a column name cannot be a bound parameter. Positive ids are
    // translated, and those that name no character of the role become -1; slots holding 0 or less
    // are left alone. Each column may be translated only once, as a second pass would take new ids
    // for old ones.
    for (int slot = 0; slot < 5; ++slot) {
        const std::string column = "team" + std::to_string(slot);
        const std::string sql = "UPDATE role SET " + column +
                                " = COALESCE((SELECT new_id FROM char_map m WHERE m.old_id = role." + column +
                                " AND m.role_id = role.role_id), -1) WHERE " + column + " > 0";
        m_db.exec(sql.c_str());
    }

    // The old id alone is enough as a key, because in the old layout all roles shared one
    // sequence.
    std::map<std::int64_t, int> newIds;
    {
        Query q(m_db, "SELECT old_id, new_id FROM char_map");
        while (q.step()) newIds[q.i64(0)] = q.i32(1);
    }
    // An id without an entry is returned unchanged.
    auto renumber = [&](std::int32_t id) {
        const auto it = newIds.find(id);
        return it == newIds.end() ? id : it->second;
    };
    struct Stored {
        std::int64_t roleId;
        std::string battle;
        std::string summary;
    };
    // The rows are collected first and updated afterwards: changing a table while a SELECT is
    // still stepping through it leaves open which rows that SELECT returns.
    std::vector<Stored> stored;
    {
        Query q(m_db,
                "SELECT role_id, run_battle, run_summary FROM role "
                "WHERE length(run_battle) > 0 OR length(run_summary) > 0");
        while (q.step()) stored.push_back({q.i64(0), q.blob(1), q.blob(2)});
    }
    for (Stored& r : stored) {
        net_protocol::G2CQuest battle;
        // An empty or unparsable battle keeps its stored bytes.
        if (!r.battle.empty() && battle.ParseFromString(r.battle)) {
            // Only ids that are present are replaced, so an entry without one does not gain one.
            for (net_protocol::G2CBattleCharData& ch : *battle.mutable_char_())
                if (ch.has_char_id()) ch.set_char_id(renumber(ch.char_id()));
            r.battle = battle.SerializeAsString();
        }
        net_protocol::G2CQuestSummaryStart summary;
        if (!r.summary.empty() && summary.ParseFromString(r.summary)) {
            for (net_protocol::G2CQuestSummaryStart::CharSummary& ch : *summary.mutable_char_())
                ch.set_char_id(renumber(ch.char_id()));
            r.summary = summary.SerializeAsString();
        }
        // Writes both columns even if one was not changed; that one gets back the bytes that were
        // read.
        Query(m_db, "UPDATE role SET run_battle=?, run_summary=? WHERE role_id=?")
            .bind(Blob{r.battle}, Blob{r.summary}, r.roleId)
            .run();
    }
    // Both are no longer needed. The temporary table would otherwise last as long as the
    // connection.
    m_db.exec("DROP TABLE character_v1; DROP TABLE temp.char_map;");
}

// Creates the account at the first login and afterwards moves only the login time; created_at
// keeps its first value. `excluded` is the row that the insert would have added. An account must
// exist before a role can refer to it.
void Store::touchAccount(std::int64_t memberId, std::int64_t now) {
    Query(m_db,
          "INSERT INTO account(member_id, created_at, last_login_at) VALUES(?, ?, ?) "
          "ON CONFLICT(member_id) DO UPDATE SET last_login_at=excluded.last_login_at")
        .bind(memberId, now, now)
        .run();
}

// member_id is unique in the table, so there is at most one row to find.
std::optional<RoleRow> Store::roleByMember(std::int64_t memberId) {
    Query q(m_db, "SELECT " ROLE_COLUMNS " FROM role WHERE member_id=?");
    q.bind(memberId);
    if (!q.step()) return std::nullopt;
    return readRole(q);
}

std::optional<RoleRow> Store::role(std::uint64_t roleId) {
    Query q(m_db, "SELECT " ROLE_COLUMNS " FROM role WHERE role_id=?");
    q.bind(roleId);
    if (!q.step()) return std::nullopt;
    return readRole(q);
}

// Compares exactly, including upper and lower case, just as the UNIQUE rule on the column does.
bool Store::nameTaken(const std::string& name) {
    Query q(m_db, "SELECT 1 FROM role WHERE name=?");
    q.bind(name);
    return q.step();
}

// Ignores row.roleId: NULL for an integer primary key makes SQLite choose the id, which is
// returned. The member's account must be there already, and neither the member nor the name may
// have a role yet.
std::uint64_t Store::insertRole(const RoleRow& row) {
    Query q(m_db, "INSERT INTO role(" ROLE_COLUMNS
                  ") VALUES(NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindRole(q, row);
    q.run();
    return static_cast<std::uint64_t>(m_db.lastInsertId());
}

// Writes the whole row, not just what changed. If two copies of one role are loaded and both are
// saved, the later save also puts back the older values of everything it did not mean to touch.
void Store::saveRole(const RoleRow& row) {
    Query q(
        m_db,
        "UPDATE role SET member_id=?, name=?, type=?, level=?, exp=?, gold=?, gems=?, ap=?, ap_time=?, "
        "ap_buff=?, "
        "ap_buy_day=?, ap_buy_count=?, deck_size=?, item_box=?, equip_box=?, scan_day=?, scan_used=?, "
        "guide_step=?, quest_reached=?, quest_count=?, cur_quest=?, cur_state=?, next_state=?, "
        "battle_lose=?, "
        "run_seq=?, run_state=?, run_battle=?, run_summary=?, pvp_total=?, pvp_win=?, point=?, "
        "has_location=?, "
        "longitude=?, latitude=?, bonus_day=?, bonus_count=?, evolve_count=?, created_at=?, last_login_at=?, "
        "team0=?, team1=?, team2=?, team3=?, team4=? WHERE role_id=?");
    // The id comes as the extra last value and fills the WHERE.
    bindRole(q, row, row.roleId);
    q.run();
}

// Loads complete rows, stored battles included, for every role that has a location, in no
// particular order.
std::vector<RoleRow> Store::rolesWithLocation() {
    std::vector<RoleRow> out;
    Query q(m_db, "SELECT " ROLE_COLUMNS " FROM role WHERE has_location=1");
    while (q.step()) out.push_back(readRole(q));
    return out;
}

// Most recent login first; roles with the same time are ordered by the lower id, so the result is
// stable.
std::vector<RoleRow> Store::recentRoles(int limit) {
    std::vector<RoleRow> out;
    Query q(m_db, "SELECT " ROLE_COLUMNS " FROM role ORDER BY last_login_at DESC, role_id LIMIT ?");
    q.bind(limit);
    while (q.step()) out.push_back(readRole(q));
    return out;
}

// The row at position i has rank offset + i + 1. The sort order is that of the index role_point,
// and rankOf() must use the same tie-breaks, or a role's own rank would disagree with the list.
std::vector<RoleRow> Store::ranking(int offset, int limit) {
    std::vector<RoleRow> out;
    Query q(m_db,
            "SELECT " ROLE_COLUMNS " FROM role ORDER BY point DESC, pvp_win DESC, role_id LIMIT ? OFFSET ?");
    // LIMIT comes before OFFSET in the statement, hence the order of the values.
    q.bind(limit, offset);
    while (q.step()) out.push_back(readRole(q));
    return out;
}

// Counts the roles that ranking() would place ahead and adds one. For role 8 with 1000 points and
// 5 wins, a role with 1200 points, one with 1000 points and 6 wins, and role 3 with the same 1000
// and 5 are ahead, giving rank 4. The comparison uses the values in `r`, so changes not yet saved
// already count.
int Store::rankOf(const RoleRow& r) {
    Query q(m_db,
            "SELECT COUNT(*) FROM role WHERE point>? OR (point=? AND pvp_win>?) OR (point=? AND pvp_win=? "
            "AND role_id<?)");
    q.bind(r.point, r.point, r.pvpWin, r.point, r.pvpWin, r.roleId);
    q.step();
    return q.i32(0) + 1;
}

// Empty when the role does not exist.
std::string Store::roleName(std::uint64_t roleId) {
    Query q(m_db, "SELECT name FROM role WHERE role_id=?");
    q.bind(roleId);
    return q.step() ? q.text(0) : std::string();
}

// Ordered by id, which is also the order in which the role got them, as ids only rise.
std::vector<CharRow> Store::characters(std::uint64_t roleId) {
    std::vector<CharRow> out;
    Query q(m_db,
            "SELECT character_id, role_id, template_id, star, level, exp FROM character WHERE role_id=? "
            "ORDER BY character_id");
    q.bind(roleId);
    while (q.step()) out.push_back(readChar(q));
    return out;
}

// Needs the role as well, because each role numbers its characters from 1 and the id alone names
// many.
std::optional<CharRow> Store::character(std::uint64_t roleId, int id) {
    Query q(m_db,
            "SELECT character_id, role_id, template_id, star, level, exp FROM character "
            "WHERE role_id=? AND character_id=?");
    q.bind(roleId, id);
    if (!q.step()) return std::nullopt;
    return readChar(q);
}

// Ignores row.id and returns the number it assigned. The counter row starts at 1 with a role's
// first character and goes up by one for each further one. After 1, 2, 3 and the removal of 3, the
// next is 4, where the highest existing id plus one would give 3 again.
int Store::insertCharacter(const CharRow& row) {
    // Ids are never reused within a role, so nothing that still names a removed character finds another.
    Query(m_db,
          "INSERT INTO character_seq(role_id, last_id) VALUES(?, 1) "
          "ON CONFLICT(role_id) DO UPDATE SET last_id=last_id+1")
        .bind(row.roleId)
        .run();
    // Stays 0 if no counter row is found, which the check below refuses.
    std::int64_t id = 0;
    {
        Query q(m_db, "SELECT last_id FROM character_seq WHERE role_id=?");
        q.bind(row.roleId);
        if (q.step()) id = q.i64(0);
    }
    // Character ids travel as 32-bit values.
    if (id <= 0 || id > INT32_MAX) throw DbError("character ids exhausted");
    Query(m_db,
          "INSERT INTO character(role_id, character_id, template_id, star, level, exp) VALUES(?, ?, ?, ?, ?, "
          "?)")
        .bind(row.roleId, id, row.templateId, row.star, row.level, row.exp)
        .run();
    return static_cast<int>(id);
}

// Role and id only select the row; a character cannot be moved to another role this way.
void Store::saveCharacter(const CharRow& row) {
    Query(m_db,
          "UPDATE character SET template_id=?, star=?, level=?, exp=? WHERE role_id=? AND character_id=?")
        .bind(row.templateId, row.star, row.level, row.exp, row.roleId, row.id)
        .run();
}

// Removes just this row. Team slots and worn equipment that name the character are not changed
// here, and no foreign key does it, so the caller has to clear them. The role's counter is kept,
// which is what prevents reuse of the id.
void Store::deleteCharacter(std::uint64_t roleId, int id) {
    Query(m_db, "DELETE FROM character WHERE role_id=? AND character_id=?").bind(roleId, id).run();
}

int Store::characterCount(std::uint64_t roleId) {
    Query q(m_db, "SELECT COUNT(*) FROM character WHERE role_id=?");
    q.bind(roleId);
    // COUNT(*) yields one row even when nothing matches, so there is a 0 to read for a role
    // without characters. The other counting methods rely on this too.
    q.step();
    return q.i32(0);
}

std::vector<ItemRow> Store::items(std::uint64_t roleId) {
    std::vector<ItemRow> out;
    Query q(m_db, "SELECT item_id, role_id, template_id, count FROM item WHERE role_id=? ORDER BY item_id");
    q.bind(roleId);
    while (q.step()) out.push_back(readItem(q));
    return out;
}

// At most one row can match, since a role has a single stack per template. Adding to a stack means
// finding it here and then calling setItemCount(), or insertItem() if there is none.
std::optional<ItemRow> Store::itemByTemplate(std::uint64_t roleId, int templateId) {
    Query q(m_db, "SELECT item_id, role_id, template_id, count FROM item WHERE role_id=? AND template_id=?");
    q.bind(roleId, templateId);
    if (!q.step()) return std::nullopt;
    return readItem(q);
}

// For a template the role does not hold yet; a second stack of the same one violates the UNIQUE
// rule and is rejected.
std::uint64_t Store::insertItem(const ItemRow& row) {
    Query(m_db, "INSERT INTO item(role_id, template_id, count) VALUES(?, ?, ?)")
        .bind(row.roleId, row.templateId, row.count)
        .run();
    return static_cast<std::uint64_t>(m_db.lastInsertId());
}

// Sets the count outright and does not add to it. A count of 0 leaves the row in place, where
// itemStackCount() still counts it; an emptied stack is removed with deleteItem().
void Store::setItemCount(std::uint64_t id, int count) {
    Query(m_db, "UPDATE item SET count=? WHERE item_id=?").bind(count, id).run();
}

void Store::deleteItem(std::uint64_t id) { Query(m_db, "DELETE FROM item WHERE item_id=?").bind(id).run(); }

// Counts stacks, not pieces: 500 of one item and 1 of another make 2.
int Store::itemStackCount(std::uint64_t roleId) {
    Query q(m_db, "SELECT COUNT(*) FROM item WHERE role_id=?");
    q.bind(roleId);
    q.step();
    return q.i32(0);
}

// Worn and unworn pieces alike, in the order of their ids.
std::vector<EquipRow> Store::equips(std::uint64_t roleId) {
    std::vector<EquipRow> out;
    Query q(
        m_db,
        "SELECT equip_id, role_id, template_id, character_id FROM equip WHERE role_id=? ORDER BY equip_id");
    q.bind(roleId);
    while (q.step()) out.push_back(readEquip(q));
    return out;
}

// Finds the piece whoever owns it, as equipment ids are shared by all roles; the caller compares
// roleId with the role that asks.
std::optional<EquipRow> Store::equip(std::uint64_t id) {
    Query q(m_db, "SELECT equip_id, role_id, template_id, character_id FROM equip WHERE equip_id=?");
    q.bind(id);
    if (!q.step()) return std::nullopt;
    return readEquip(q);
}

// Both values are needed, since character 1 exists in many roles. The index equip_wearer covers
// exactly this pair.
std::vector<EquipRow> Store::equipsWornBy(std::uint64_t roleId, int characterId) {
    std::vector<EquipRow> out;
    Query q(
        m_db,
        "SELECT equip_id, role_id, template_id, character_id FROM equip WHERE role_id=? AND character_id=? "
        "ORDER BY equip_id");
    q.bind(roleId, characterId);
    while (q.step()) out.push_back(readEquip(q));
    return out;
}

std::uint64_t Store::insertEquip(const EquipRow& row) {
    Query(m_db, "INSERT INTO equip(role_id, template_id, character_id) VALUES(?, ?, ?)")
        .bind(row.roleId, row.templateId, row.characterId)
        .run();
    return static_cast<std::uint64_t>(m_db.lastInsertId());
}

// Passing 0 takes the piece off. Neither the character's existence nor what else it wears is
// checked here.
void Store::setEquipWearer(std::uint64_t id, int characterId) {
    Query(m_db, "UPDATE equip SET character_id=? WHERE equip_id=?").bind(characterId, id).run();
}

void Store::deleteEquip(std::uint64_t id) {
    Query(m_db, "DELETE FROM equip WHERE equip_id=?").bind(id).run();
}

// Pieces that are worn do not count: of 10 with 4 worn, 6 are reported.
int Store::unwornEquipCount(std::uint64_t roleId) {
    Query q(m_db, "SELECT COUNT(*) FROM equip WHERE role_id=? AND character_id<=0");
    q.bind(roleId);
    q.step();
    return q.i32(0);
}

// Oldest first, so when a role has more than `limit` mails, it is the newest that are left out
// until earlier ones are gone. Age is not looked at; expired mails are included until purgeMails()
// removes them.
std::vector<MailRow> Store::mails(std::uint64_t roleId, int limit) {
    std::vector<MailRow> out;
    Query q(m_db, "SELECT " MAIL_COLUMNS " FROM mail WHERE role_id=? ORDER BY mail_id LIMIT ?");
    q.bind(roleId, limit);
    while (q.step()) out.push_back(readMail(q));
    return out;
}

// `since` itself is included, which fits purgeMails(), where a mail made exactly at the cutoff is
// kept. With a lifetime of 604800 seconds at time 1000000, the cutoff is 395200: a mail of 395200
// counts, one of 395199 does not.
int Store::mailCount(std::uint64_t roleId, std::int64_t since) {
    Query q(m_db, "SELECT COUNT(*) FROM mail WHERE role_id=? AND make_time>=?");
    q.bind(roleId, since);
    q.step();
    return q.i32(0);
}

// Not limited to a role; the caller compares roleId before showing or changing the mail.
std::optional<MailRow> Store::mail(std::uint64_t id) {
    Query q(m_db, "SELECT " MAIL_COLUMNS " FROM mail WHERE mail_id=?");
    q.bind(id);
    if (!q.step()) return std::nullopt;
    return readMail(q);
}

// m.id is ignored: NULL makes SQLite assign the id that is returned. The thirteen values follow
// MAIL_COLUMNS after mail_id, with the attachments in pairs as in readMail().
std::uint64_t Store::insertMail(const MailRow& m) {
    Query(m_db, "INSERT INTO mail(" MAIL_COLUMNS ") VALUES(NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(m.roleId, m.type, m.senderId, m.senderName, m.content, m.makeTime, m.templates[0], m.counts[0],
              m.templates[1], m.counts[1], m.templates[2], m.counts[2], m.read)
        .run();
    return static_cast<std::uint64_t>(m_db.lastInsertId());
}

// Saves the attachments and the read flag only. Changes to the sender, text, type or time of a
// mail in memory are not stored.
void Store::saveMail(const MailRow& m) {
    Query(m_db,
          "UPDATE mail SET template1=?, count1=?, template2=?, count2=?, template3=?, count3=?, is_read=? "
          "WHERE mail_id=?")
        .bind(m.templates[0], m.counts[0], m.templates[1], m.counts[1], m.templates[2], m.counts[2], m.read,
              m.id)
        .run();
}

void Store::deleteMail(std::uint64_t id) { Query(m_db, "DELETE FROM mail WHERE mail_id=?").bind(id).run(); }

// Deletes the mails made before `before` and returns their ids. These have to be read first, as
// they cannot be asked for afterwards; both statements must keep the same condition, or the list
// would not match what was deleted.
std::vector<std::uint64_t> Store::purgeMails(std::uint64_t roleId, std::int64_t before) {
    std::vector<std::uint64_t> ids;
    {
        Query q(m_db, "SELECT mail_id FROM mail WHERE role_id=? AND make_time<?");
        q.bind(roleId, before);
        while (q.step()) ids.push_back(static_cast<std::uint64_t>(q.i64(0)));
    }
    Query(m_db, "DELETE FROM mail WHERE role_id=? AND make_time<?").bind(roleId, before).run();
    return ids;
}

std::vector<BuddyRow> Store::buddies(std::uint64_t roleId) {
    std::vector<BuddyRow> out;
    Query q(m_db,
            "SELECT buddy_role_id, make_time FROM buddy WHERE role_id=? ORDER BY make_time, buddy_role_id");
    q.bind(roleId);
    while (q.step()) out.push_back({static_cast<std::uint64_t>(q.i64(0)), q.i64(1)});
    return out;
}

// One direction is enough, because addBuddies() and removeBuddies() always handle both.
bool Store::isBuddy(std::uint64_t a, std::uint64_t b) {
    Query q(m_db, "SELECT 1 FROM buddy WHERE role_id=? AND buddy_role_id=?");
    q.bind(a, b);
    return q.step();
}

// A friendship is two rows, one seen from each side, so that each role's list is a lookup by its
// own id. Rows that exist already are left alone and keep their first time.
void Store::addBuddies(std::uint64_t a, std::uint64_t b, std::int64_t now) {
    Query(m_db, "INSERT OR IGNORE INTO buddy(role_id, buddy_role_id, make_time) VALUES(?, ?, ?)")
        .bind(a, b, now)
        .run();
    Query(m_db, "INSERT OR IGNORE INTO buddy(role_id, buddy_role_id, make_time) VALUES(?, ?, ?)")
        .bind(b, a, now)
        .run();
}

// Deletes both directions in one statement, hence a and b bound twice in swapped order. True if
// there was at least one row to delete.
bool Store::removeBuddies(std::uint64_t a, std::uint64_t b) {
    Query(m_db, "DELETE FROM buddy WHERE (role_id=? AND buddy_role_id=?) OR (role_id=? AND buddy_role_id=?)")
        .bind(a, b, b, a)
        .run();
    // Refers to the last statement that changed rows, so nothing may be run in between. The other
    // methods returning changes() depend on the same.
    return m_db.changes() > 0;
}

int Store::buddyCount(std::uint64_t roleId) {
    Query q(m_db, "SELECT COUNT(*) FROM buddy WHERE role_id=?");
    q.bind(roleId);
    q.step();
    return q.i32(0);
}

// Returns the applicants in BuddyRow, with the sender in place of the friend, oldest request
// first.
std::vector<BuddyRow> Store::applicationsTo(std::uint64_t roleId) {
    std::vector<BuddyRow> out;
    Query q(m_db,
            "SELECT from_role, make_time FROM buddy_apply WHERE to_role=? ORDER BY make_time, from_role");
    q.bind(roleId);
    while (q.step()) out.push_back({static_cast<std::uint64_t>(q.i64(0)), q.i64(1)});
    return out;
}

int Store::applicationCountTo(std::uint64_t roleId) {
    Query q(m_db, "SELECT COUNT(*) FROM buddy_apply WHERE to_role=?");
    q.bind(roleId);
    q.step();
    return q.i32(0);
}

// Has a direction: a request from b to a is a separate row and is not found by asking for a to b.
bool Store::hasApplication(std::uint64_t from, std::uint64_t to) {
    Query q(m_db, "SELECT 1 FROM buddy_apply WHERE from_role=? AND to_role=?");
    q.bind(from, to);
    return q.step();
}

// Repeating a request changes nothing; the first one keeps its time and thus its place in the
// list.
void Store::addApplication(std::uint64_t from, std::uint64_t to, std::int64_t now) {
    Query(m_db, "INSERT OR IGNORE INTO buddy_apply(from_role, to_role, make_time) VALUES(?, ?, ?)")
        .bind(from, to, now)
        .run();
}

// False when there was no such request, so the caller can tell an answer to an existing one from
// any other.
bool Store::removeApplication(std::uint64_t from, std::uint64_t to) {
    Query(m_db, "DELETE FROM buddy_apply WHERE from_role=? AND to_role=?").bind(from, to).run();
    return m_db.changes() > 0;
}

// True only when the entry is new: for a duplicate the insert is ignored and no row changes.
bool Store::addCollection(std::uint64_t roleId, int type, int itemId) {
    Query(m_db, "INSERT OR IGNORE INTO collection(role_id, type, item_id) VALUES(?, ?, ?)")
        .bind(roleId, type, itemId)
        .run();
    return m_db.changes() > 0;
}

std::vector<std::pair<int, int>> Store::collection(std::uint64_t roleId) {
    std::vector<std::pair<int, int>> out;
    // The table has a composite key but still an implicit rowid, which rises with each insert, so
    // entries come in the order they were added.
    Query q(m_db, "SELECT type, item_id FROM collection WHERE role_id=? ORDER BY rowid");
    q.bind(roleId);
    while (q.step()) out.emplace_back(q.i32(0), q.i32(1));
    return out;
}

// Pairs of achievement id and whether its reward has been received, in the order they were
// reached.
std::vector<std::pair<int, bool>> Store::achievements(std::uint64_t roleId) {
    std::vector<std::pair<int, bool>> out;
    Query q(m_db, "SELECT achievement_id, received FROM achievement WHERE role_id=? ORDER BY rowid");
    q.bind(roleId);
    while (q.step()) out.emplace_back(q.i32(0), q.i32(1) != 0);
    return out;
}

// Starts as not received. For one reached before, it returns false and leaves the received flag as
// it is, so reaching it again does not make the reward available a second time.
bool Store::addAchievement(std::uint64_t roleId, int id) {
    Query(m_db, "INSERT OR IGNORE INTO achievement(role_id, achievement_id, received) VALUES(?, ?, 0)")
        .bind(roleId, id)
        .run();
    return m_db.changes() > 0;
}

// Has no effect unless addAchievement() has stored the row before.
void Store::setAchievementReceived(std::uint64_t roleId, int id) {
    Query(m_db, "UPDATE achievement SET received=1 WHERE role_id=? AND achievement_id=?")
        .bind(roleId, id)
        .run();
}

// Use is recorded per role: a code one role has scanned is still unused for the others. Only the
// hash is compared, so it must be made the same way here and in addScanCode().
bool Store::scanCodeUsed(std::uint64_t roleId, const std::string& hash) {
    Query q(m_db, "SELECT 1 FROM scan_code WHERE role_id=? AND code_hash=?");
    q.bind(roleId, hash);
    return q.step();
}

void Store::addScanCode(std::uint64_t roleId, const std::string& hash) {
    Query(m_db, "INSERT OR IGNORE INTO scan_code(role_id, code_hash) VALUES(?, ?)").bind(roleId, hash).run();
}

// An empty result means that the order has not been recorded. Product, price and time are stored
// with it but not read back.
std::optional<PaymentRow> Store::payment(const std::string& orderId) {
    Query q(m_db, "SELECT order_id, member_id, role_id, gems FROM payment WHERE order_id=?");
    q.bind(orderId);
    if (!q.step()) return std::nullopt;
    PaymentRow p;
    p.orderId = q.text(0);
    p.memberId = q.i64(1);
    p.roleId = static_cast<std::uint64_t>(q.i64(2));
    p.gems = q.i64(3);
    return p;
}

// A plain insert without OR IGNORE: order_id is the primary key, so recording an order a second
// time is rejected instead of passing unnoticed. Gems are not added to the role here; this is just
// the record of the payment.
void Store::insertPayment(const PaymentRow& row, const std::string& product, const std::string& price,
                          std::int64_t now) {
    Query(m_db,
          "INSERT INTO payment(order_id, member_id, role_id, product, price, gems, credited_at) "
          "VALUES(?, ?, ?, ?, ?, ?, ?)")
        .bind(row.orderId, row.memberId, row.roleId, product, price, row.gems, now)
        .run();
}

}  // namespace devserver
