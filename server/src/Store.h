#pragma once
// The server's state in SQLite: accounts, roles and everything a role owns. All SQL of the server is
// here; every value is bound, never spliced into the statement text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Db.h"

namespace devserver {

struct RoleRow {
    std::uint64_t roleId = 0;
    std::int64_t memberId = 0;
    std::string name;
    int type = 0;
    int level = 1;         // the hero's level (the player's level)
    std::int64_t exp = 0;  // the hero's experience
    std::int64_t gold = 0;
    std::int64_t gems = 0;
    int ap = 0;
    std::int64_t apTime = 0;  // when the last action point was regained
    int apBuff = 0;
    std::int64_t apBuyDay = 0;
    int apBuyCount = 0;
    int deckSize = 0;
    int itemBox = 0;
    int equipBox = 0;
    std::int64_t scanDay = 0;
    int scanUsed = 0;
    int guideStep = 0;
    int questReached = 0;
    int questCount = 0;
    int curQuest = 0;
    int curState = 0;
    int nextState = 1;
    bool battleLose = false;
    std::int64_t runSeq = 0;  // battles fought so far (seeds the next one)
    std::string runState;     // JSON of the quest run under way
    std::string runBattle;    // the last quest answer, resent when the client resumes
    std::string runSummary;   // the summary answer, resent when the client resumes
    int pvpTotal = 0;
    int pvpWin = 0;
    int point = 0;
    bool hasLocation = false;
    double longitude = 0;
    double latitude = 0;
    std::int64_t bonusDay = -1;
    int bonusCount = 0;
    int evolveCount = 0;
    std::int64_t createdAt = 0;
    std::int64_t lastLoginAt = 0;
    std::array<int, 5> team{{-1, -1, -1, -1, -1}};
};

struct CharRow {
    int id = 0;
    std::uint64_t roleId = 0;
    int templateId = 0;
    int star = 1;
    int level = 1;
    std::int64_t exp = 0;
};

struct ItemRow {
    std::uint64_t id = 0;
    std::uint64_t roleId = 0;
    int templateId = 0;
    int count = 0;
};

struct EquipRow {
    std::uint64_t id = 0;
    std::uint64_t roleId = 0;
    int templateId = 0;
    int characterId = 0;  // 0: not worn
};

struct MailRow {
    std::uint64_t id = 0;
    std::uint64_t roleId = 0;  // the receiver
    int type = 0;
    std::uint64_t senderId = 0;
    std::string senderName;
    std::string content;
    std::int64_t makeTime = 0;
    std::array<int, 3> templates{};
    std::array<int, 3> counts{};
    bool read = false;
};

struct BuddyRow {
    std::uint64_t roleId = 0;  // the other role
    std::int64_t makeTime = 0;
};

struct PaymentRow {
    std::string orderId;
    std::int64_t memberId = 0;
    std::uint64_t roleId = 0;
    std::int64_t gems = 0;
};

class Store {
public:
    // Opens the database and creates or upgrades the schema.
    void open(const std::string& path);
    Db& db() { return m_db; }

    // Accounts.
    void touchAccount(std::int64_t memberId, std::int64_t now);

    // Roles.
    std::optional<RoleRow> roleByMember(std::int64_t memberId);
    std::optional<RoleRow> role(std::uint64_t roleId);
    bool nameTaken(const std::string& name);
    std::uint64_t insertRole(const RoleRow& row);
    void saveRole(const RoleRow& row);
    std::vector<RoleRow> rolesWithLocation();
    std::vector<RoleRow> recentRoles(int limit);
    std::vector<RoleRow> ranking(int offset, int limit);
    int rankOf(const RoleRow& row);  // 1-based place in the ranking
    std::string roleName(std::uint64_t roleId);

    // Characters.
    std::vector<CharRow> characters(std::uint64_t roleId);
    // Each role numbers its characters from 1; an id names a character only together with its role.
    std::optional<CharRow> character(std::uint64_t roleId, int id);
    // Gives the character the role's next id (never one used before) and returns it.
    int insertCharacter(const CharRow& row);
    void saveCharacter(const CharRow& row);
    void deleteCharacter(std::uint64_t roleId, int id);
    int characterCount(std::uint64_t roleId);

    // Items: one stack per template.
    std::vector<ItemRow> items(std::uint64_t roleId);
    std::optional<ItemRow> itemByTemplate(std::uint64_t roleId, int templateId);
    std::uint64_t insertItem(const ItemRow& row);
    void setItemCount(std::uint64_t id, int count);
    void deleteItem(std::uint64_t id);
    int itemStackCount(std::uint64_t roleId);

    // Equipment.
    std::vector<EquipRow> equips(std::uint64_t roleId);
    std::optional<EquipRow> equip(std::uint64_t id);
    std::vector<EquipRow> equipsWornBy(std::uint64_t roleId, int characterId);
    std::uint64_t insertEquip(const EquipRow& row);
    void setEquipWearer(std::uint64_t id, int characterId);
    void deleteEquip(std::uint64_t id);
    int unwornEquipCount(std::uint64_t roleId);

    // Mail.
    // The oldest `limit` mails of the role.
    std::vector<MailRow> mails(std::uint64_t roleId, int limit);
    // Mails made at or after `since`.
    int mailCount(std::uint64_t roleId, std::int64_t since);
    std::optional<MailRow> mail(std::uint64_t id);
    std::uint64_t insertMail(const MailRow& row);
    void saveMail(const MailRow& row);
    void deleteMail(std::uint64_t id);
    // Mails made before `before`; deleted.
    std::vector<std::uint64_t> purgeMails(std::uint64_t roleId, std::int64_t before);

    // Buddies: a friendship is kept in both directions; an application from one role to another.
    std::vector<BuddyRow> buddies(std::uint64_t roleId);
    bool isBuddy(std::uint64_t a, std::uint64_t b);
    void addBuddies(std::uint64_t a, std::uint64_t b, std::int64_t now);
    bool removeBuddies(std::uint64_t a, std::uint64_t b);
    int buddyCount(std::uint64_t roleId);
    std::vector<BuddyRow> applicationsTo(std::uint64_t roleId);
    int applicationCountTo(std::uint64_t roleId);
    bool hasApplication(std::uint64_t from, std::uint64_t to);
    void addApplication(std::uint64_t from, std::uint64_t to, std::int64_t now);
    bool removeApplication(std::uint64_t from, std::uint64_t to);

    // Collection album: true when the entry is new.
    bool addCollection(std::uint64_t roleId, int type, int itemId);
    std::vector<std::pair<int, int>> collection(std::uint64_t roleId);

    // Achievements reached: (id, received).
    std::vector<std::pair<int, bool>> achievements(std::uint64_t roleId);
    bool addAchievement(std::uint64_t roleId, int id);
    void setAchievementReceived(std::uint64_t roleId, int id);

    // Scan codes a role has used (their hash).
    bool scanCodeUsed(std::uint64_t roleId, const std::string& hash);
    void addScanCode(std::uint64_t roleId, const std::string& hash);

    // Payments credited.
    std::optional<PaymentRow> payment(const std::string& orderId);
    void insertPayment(const PaymentRow& row, const std::string& product, const std::string& price,
                       std::int64_t now);

private:
    void migrate();
    void renumberCharacters();  // schema 1 to 2
    Db m_db;
};

}  // namespace devserver
