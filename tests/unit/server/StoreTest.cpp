// The database: character ids per role, and old databases brought up to date.

#include "Db.h"
#include "GameFixture.h"

namespace {

using namespace net_protocol;
using test::GameFixture;
using test::Sent;

class DevserverStore : public GameFixture {};

// Keeps the order of the message, so comparing with a literal list checks the order as well as the
// ids.
std::vector<int> ids(const G2CGetAllCharacter& all) {
    std::vector<int> out;
    for (const G2CCharacter& c : all.character()) out.push_back(c.character_id());
    return out;
}

std::vector<int> ids(const Team& team) { return {team.character_id().begin(), team.character_id().end()}; }

// Two roles live in one database, and each must see ids 1 to 5 for its first characters. Role b
// then scans and dismisses before a scans at all, which would shift a's next id if the two shared
// a counter.
TEST_F(DevserverStore, EachRoleNumbersItsOwnCharactersFromOne) {
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    for (test::SessionId s : {a, b}) {
        EXPECT_EQ(ids(characters(s)), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(ids(team(s)), (std::vector<int>{1, 2, 3, 4, 5}));
    }
    // Returns the id of the character that the scan gave. The codes differ within one role, while
    // "FIRST" is used by both roles and gives each of them a character.
    auto scan = [&](test::SessionId s, const std::string& code) {
        C2GScanCharacter m;
        m.set_code(code);
        return only<G2CScanCharacter>(request(s, kMsgC2GScanCharacter, m), kMsgG2CScanCharacter)
            .character_id();
    };
    EXPECT_EQ(scan(b, "FIRST"), 6);
    EXPECT_EQ(scan(b, "SECOND"), 7);
    // A dismissed character's id is not given again.
    C2GDismissCharacter dismiss;
    // 7 is b's highest id at this point. Numbering by the highest id still present would give 7
    // again, since 6 would be the highest left; the expected 8 shows that the last number handed
    // out is remembered apart from the characters.
    dismiss.add_character_id(7);
    ASSERT_EQ(only<G2CDismissCharacter>(request(b, kMsgC2GDismissCharacter, dismiss), kMsgG2CDismissCharacter)
                  .result(),
              0);
    EXPECT_EQ(scan(b, "THIRD"), 8);
    EXPECT_EQ(scan(a, "FIRST"), 6);
    EXPECT_EQ(ids(characters(a)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Turns the database into what the previous devserver left: one character id sequence for all roles
// (interleaved, as roles scanning in turn would get them), the team and worn equipment naming those ids,
// a stored battle naming them, and schema 1.
void makeSchemaOne(const std::string& path, std::uint64_t roleWithBattle) {
    devserver::Db db;
    db.open(path);
    // Each id becomes id * 100 + role_id, so character 3 of role 2 turns into 302. This keeps the
    // order within a role and gives no duplicates across roles while role ids stay below 100. The
    // conditions on > 0 leave empty team slots and unworn equipment at 0. The transaction begun
    // here stays open until the COMMIT after the battle is rewritten.
    db.exec(R"SQL(
BEGIN;
CREATE TABLE character_old(
  character_id INTEGER PRIMARY KEY,
  role_id INTEGER NOT NULL REFERENCES role(role_id),
  template_id INTEGER NOT NULL, star INTEGER NOT NULL, level INTEGER NOT NULL, exp INTEGER NOT NULL);
INSERT INTO character_old SELECT character_id * 100 + role_id, role_id, template_id, star, level, exp FROM character;
UPDATE role SET team0 = team0 * 100 + role_id WHERE team0 > 0;
UPDATE role SET team1 = team1 * 100 + role_id WHERE team1 > 0;
UPDATE role SET team2 = team2 * 100 + role_id WHERE team2 > 0;
UPDATE role SET team3 = team3 * 100 + role_id WHERE team3 > 0;
UPDATE role SET team4 = team4 * 100 + role_id WHERE team4 > 0;
UPDATE equip SET character_id = character_id * 100 + role_id WHERE character_id > 0;
DROP TABLE character;
DROP TABLE character_seq;
ALTER TABLE character_old RENAME TO character;
CREATE INDEX character_role ON character(role_id);
DROP INDEX equip_wearer;
CREATE INDEX equip_wearer ON equip(character_id);
UPDATE meta SET value = '1' WHERE key = 'schema';
)SQL");
    std::string blob;
    {
        // The inner scope ends the reading statement before the same row is updated below.
        devserver::Query q(db, "SELECT run_battle FROM role WHERE role_id=?");
        q.bind(roleWithBattle);
        ASSERT_TRUE(q.step());
        blob = q.blob(0);
    }
    G2CQuest battle;
    ASSERT_TRUE(battle.ParseFromString(blob));
    // Uses the same formula as the SQL, so the stored battle and the character table agree.
    // Fighters without a char_id are left without one.
    for (G2CBattleCharData& ch : *battle.mutable_char_())
        if (ch.has_char_id()) ch.set_char_id(ch.char_id() * 100 + static_cast<int>(roleWithBattle));
    blob = battle.SerializeAsString();
    devserver::Query(db, "UPDATE role SET run_battle=? WHERE role_id=?")
        .bind(devserver::Blob{blob}, roleWithBattle)
        .run();
    db.exec("COMMIT");
}

// Takes serialized replies as snapshots, turns the closed database back to schema 1, reopens it
// and expects the same bytes again. That works because renumbering must undo the formula of
// makeSchemaOne exactly, for instance 302 back to 3.
TEST_F(DevserverStore, AnOldDatabaseIsRenumberedPerRole) {
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    const std::uint64_t bob = characters(b).role_id();
    // Alice's third character wears a sword; Bob is in the middle of a quest.
    devserver::EquipRow sword;
    sword.roleId = characters(a).role_id();
    sword.templateId = 20101;
    // The sword goes straight into the store, without a game request, and the id returned by the
    // insert is what the wear request has to name.
    sword.id = store->insertEquip(sword);
    C2GUpdateCharacterEquip wear;
    wear.set_character_id(3);
    wear.set_type(kEquipTypeWeapon);
    wear.set_equip_id(sword.id);
    ASSERT_EQ(only<G2CUpdateCharacterEquip>(request(a, kMsgC2GUpdateCharacterEquip, wear),
                                            kMsgG2CUpdateCharacterEquip)
                  .result(),
              0);
    C2GQuest q;
    q.set_quest_id(tables.firstTask());
    q.set_state(kQuestStateBattle1Start);
    // The snapshots are taken after the sword is put on and the battle has started, so they cover
    // both, and before any id is changed.
    const std::string battle = only<G2CQuest>(request(b, kMsgC2GQuest, q), kMsgG2CQuest).SerializeAsString();
    const std::string alices = characters(a).SerializeAsString();
    const std::string bobs = characters(b).SerializeAsString();

    // The game and the store are let go before makeSchemaOne opens the same file through a Db of
    // its own; restart() then sets them up again on the altered file.
    game.reset();
    store.reset();
    makeSchemaOne(dbPath, bob);
    restart();

    {
        devserver::Query version(store->db(), "SELECT value FROM meta WHERE key='schema'");
        ASSERT_TRUE(version.step());
        EXPECT_EQ(version.text(0), "2");
    }
    // The players enter again because the sessions a and b belonged to the game that was reset.
    const test::SessionId a2 = enter(10001);
    const test::SessionId b2 = enter(10002);
    EXPECT_EQ(characters(a2).SerializeAsString(), alices) << "ids, stats and the worn sword as before";
    EXPECT_EQ(characters(b2).SerializeAsString(), bobs);
    for (test::SessionId s : {a2, b2}) EXPECT_EQ(ids(team(s)), (std::vector<int>{1, 2, 3, 4, 5}));
    // Worn equipment refers to its wearer by id, so it has to be renumbered together with the
    // characters to come back to 3.
    EXPECT_EQ(
        only<G2CGetAllEquip>(request(a2, kMsgC2GGetAllEquip), kMsgG2CGetAllEquip).equip(0).character_id(), 3);
    // Bob resumes the battle he was shown, its fighters named by their new ids.
    EXPECT_EQ(only<G2CQuest>(request(b2, kMsgC2GQuest, q), kMsgG2CQuest).SerializeAsString(), battle);
    // New characters go on from each role's own last id.
    C2GScanCharacter scan;
    // Bob had five characters and no scans before the migration, so his next id is 6, whatever
    // large ids the old shared sequence had reached.
    scan.set_code("AFTER-MIGRATION");
    EXPECT_EQ(
        only<G2CScanCharacter>(request(b2, kMsgC2GScanCharacter, scan), kMsgG2CScanCharacter).character_id(),
        6);

    // Opening it again changes nothing more.
    restart();
    // The schema is already 2 at this opening, so a second renumbering would show up as a
    // difference from the snapshot.
    EXPECT_EQ(characters(enter(10001)).SerializeAsString(), alices);
}

// A schema number above the current 2 must make open() throw, not be taken for an old database to
// migrate.
TEST_F(DevserverStore, ADatabaseOfANewerServerIsRefused) {
    game.reset();
    store.reset();
    {
        // The scope closes this connection before the new Store opens the file.
        devserver::Db db;
        db.open(dbPath);
        db.exec("UPDATE meta SET value = '99' WHERE key = 'schema'");
    }
    devserver::Store newer;
    EXPECT_THROW(newer.open(dbPath), devserver::DbError);
}

}  // namespace
