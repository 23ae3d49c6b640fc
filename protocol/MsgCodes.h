/*
 * Numbers the messages of both directions and pairs each number with the protobuf type of its
 * body. The enums hold the codes, the two tables repeat them with a type name or nullptr, and
 * msgBodyType scans one table for a code. Nothing ties an enum to its table at compile time, so a
 * new code needs both an enumerator and a row. A received code must also lie between the two
 * bounds of its enum.
 */
#pragma once
// Message codes of both directions. A code is prefix * 100000 + group * 100 + operation:
// 50 server list, 60 client to account server, 61 account server to client,
// 62 client to game server, 63 game server to client.
// Header-only and free of engine code: the development server includes it too.

#include <cstddef>
#include <cstdint>

// Codes the client receives. Only codes strictly between the two bounds can have a handler.
enum EMsgS2CCode : std::int32_t {
    // The server list, 5000001, is the lowest received code and sits just above this bound. A code
    // of 5000000 or less is outside the range that can have a handler.
    kMsgS2CCodeBegin = 5000000,  // excluded lower bound

    kMsgC2CServerList = 5000001,

    // Group 0 of prefix 61: 6100001 is 61 * 100000 + 0 * 100 + 1. The value 6100002 is not
    // assigned.
    kMsgP2CKick = 6100001,
    kMsgP2CLogin = 6100003,
    kMsgP2CCreateRole = 6100004,
    kMsgP2CEnterGame = 6100005,  // no body: entry accepted

    kMsgG2CInitData = 6300001,
    kMsgG2CEnterWorld = 6300002,  // no body: world entered
    kMsgG2CNotice = 6300003,
    kMsgG2CUpdateRes = 6300004,

    kMsgG2CUpdateAP = 6300100,
    kMsgG2CBuyAP = 6300101,

    kMsgG2CGetAllCharacter = 6300200,
    kMsgG2CCharacter = 6300201,
    kMsgG2CScanCharacter = 6300202,
    kMsgG2CDismissCharacter = 6300203,
    kMsgG2CRemoveCharacter = 6300204,
    // Splits as 63 * 100000 + 2 * 100 + 5, so this is operation 5 of group 2, the group that holds
    // the character messages.
    kMsgG2CUpdateCharacterProperty = 6300205,
    kMsgG2CCombineCharacter = 6300206,
    kMsgG2CEvolveCharacter = 6300207,
    kMsgG2CAddCharacterDeckSize = 6300208,
    // Follows 6300208 directly because 6300209 has no entry. The values are written out one by
    // one, so a gap or an inserted line doesn't shift the codes after it.
    kMsgG2CUpdateCharacterEquip = 6300210,

    kMsgG2CGetAllItem = 6300300,
    kMsgG2CItem = 6300301,
    kMsgG2CDeleteItem = 6300302,
    kMsgG2CUpdateItem = 6300303,
    kMsgG2CBuyItem = 6300304,
    kMsgG2CSellItem = 6300305,
    kMsgG2CAddItemBoxSize = 6300306,

    kMsgG2CGetAllEquip = 6300400,
    kMsgG2CEquip = 6300401,
    kMsgG2CDeleteEquip = 6300402,
    kMsgG2CUpdateEquip = 6300403,
    kMsgG2CBuyEquip = 6300404,
    kMsgG2CSellEquip = 6300405,
    kMsgG2CAddEquipBoxSize = 6300406,

    kMsgG2CTeam = 6300500,
    kMsgG2CUpdateTeam = 6300501,

    kMsgG2CGetQuest = 6300600,
    kMsgG2CQuest = 6300601,
    kMsgG2CQuestSummaryStart = 6300602,
    kMsgG2CQuestSummaryEnd = 6300603,

    kMsgG2CGetBuddyList = 6300700,
    // The buddy group has gaps at 6300701 and 6300703, so its operations can't be found by
    // counting from the start of the group.
    kMsgG2CDeleteBuddy = 6300702,
    kMsgG2CApplyBuddy = 6300704,
    kMsgG2CAcceptBuddy = 6300705,

    kMsgG2CGetAllMail = 6300800,
    kMsgG2CMail = 6300801,
    kMsgG2CDeleteMail = 6300802,
    kMsgG2CUpdateMail = 6300803,
    kMsgG2CSendMail = 6300804,
    kMsgG2CGetMailAttachment = 6300805,

    kMsgG2CGetRankingList = 6300900,
    kMsgG2CPVP = 6300901,

    // From group 10 on, the group reaches the thousands digit: 6301000 is 63 * 100000 + 10 * 100 +
    // 0.
    kMsgG2CGetCollection = 6301000,
    kMsgG2CCollection = 6301001,

    kMsgG2CLoginBonus = 6301100,
    // The body type equals that of 6301100, so a receiver can tell the two cases apart by the code
    // alone.
    kMsgG2CLoginBonusReceived = 6301101,  // same body, sent after the bonus was taken

    kMsgG2CGetAchievement = 6301200,
    kMsgG2CAchievementReached = 6301201,
    kMsgG2CAchievementChanged = 6301202,  // same body as the one above
    kMsgG2CGetAchievementBonus = 6301203,

    kMsgG2CGetNearRoleList = 6301300,

    kMsgG2CGetGuide = 6301400,

    // One above the highest received code, 6301400. A message added at or beyond this value needs
    // the bound raised too, because the bound itself is excluded.
    kMsgS2CCodeEnd = 6301401,  // excluded upper bound
};

// Codes the client sends.
enum EMsgC2SCode : std::int32_t {
    // Codes of the two directions don't pair up by a fixed offset. Role creation is 6000003 here
    // and 6100004 on the way back, and entering the game is 6000004 here and 6100005 back.
    kMsgC2PCreateRole = 6000003,
    kMsgC2PEnterGame = 6000004,
    // Operation 0 of group 1, while the login message that comes back, 6100003, is in group 0.
    kMsgC2PLoginVostrik = 6000100,

    kMsgC2GEnterWorld = 6200001,  // no body

    // The received message of the same name is 6300101. The code with the matching tail, 6300100,
    // is kMsgG2CUpdateAP, so adding 100000 to a request gives the wrong message here.
    kMsgC2GBuyAP = 6200100,  // no body

    kMsgC2GGetAllCharacter = 6200200,  // no body
    // Scan, dismiss and combine are each one operation lower than their received namesakes, such
    // as 6200201 against 6300202. Evolve is three lower, 6200204 against 6300207.
    kMsgC2GScanCharacter = 6200201,
    kMsgC2GDismissCharacter = 6200202,
    kMsgC2GCombineCharacter = 6200203,
    kMsgC2GEvolveCharacter = 6200204,
    kMsgC2GAddCharacterDeckSize = 6200205,
    kMsgC2GUpdateCharacterEquip = 6200206,

    kMsgC2GGetAllItem = 6200300,  // no body
    // Buy, sell and box size run from 1 to 3 here but from 4 to 6 on the receiving side, where 1
    // to 3 are the item itself, its deletion and its update. The equip group follows the same
    // pattern.
    kMsgC2GBuyItem = 6200301,
    kMsgC2GSellItem = 6200302,
    kMsgC2GAddItemBoxSize = 6200303,

    kMsgC2GGetAllEquip = 6200400,  // no body
    kMsgC2GBuyEquip = 6200401,
    kMsgC2GSellEquip = 6200402,
    kMsgC2GAddEquipBoxSize = 6200403,

    kMsgC2GGetTeam = 6200500,     // no body
    // The same Team type travels in both directions: it is also the body of kMsgG2CTeam, while
    // kMsgG2CUpdateTeam carries a type of its own.
    kMsgC2GUpdateTeam = 6200501,  // body Team

    kMsgC2GGetQuest = 6200600,  // no body
    kMsgC2GQuest = 6200601,
    kMsgC2GQuestSummaryStart = 6200602,
    kMsgC2GQuestSummaryEnd = 6200603,

    kMsgC2GGetBuddyList = 6200700,  // no body
    kMsgC2GDeleteBuddy = 6200701,
    kMsgC2GApplyBuddy = 6200702,
    kMsgC2GAcceptBuddy = 6200703,
    // Has no received namesake. The matching tail, 6300704, belongs to kMsgG2CApplyBuddy.
    kMsgC2GRefuseBuddy = 6200704,

    kMsgC2GGetAllMail = 6200800,  // no body
    kMsgC2GDeleteMail = 6200801,
    kMsgC2GSendMail = 6200802,
    // Has no received namesake either; 6300803 is kMsgG2CUpdateMail.
    kMsgC2GReadMail = 6200803,
    kMsgC2GGetMailAttachment = 6200804,

    kMsgC2GGetRankingList = 6200900,
    kMsgC2GPVP = 6200901,

    kMsgC2GGetCollection = 6201000,  // no body

    kMsgC2GGetLoginBonus = 6201100,  // no body

    kMsgC2GGetAchievement = 6201200,  // no body
    kMsgC2GGetAchievementBonus = 6201201,

    kMsgC2GLocation = 6201300,         // body Location, no answer
    // The received namesake is 6300, group 13, operation 0, since on this side operation 0 of the
    // group is taken by the location message.
    kMsgC2GGetNearRoleList = 6201301,  // no body

    kMsgC2GGetGuide = 6201400,       // no body
    kMsgC2GGuideStepDone = 6201401,  // no body, no answer

    // Group 101 of prefix 62: 6200000 + 101 * 100 + 0 = 6210100, well away from the other groups,
    // which end at 14.
    kMsgC2GTempAddRes = 6210100,  // no answer
};

// The body carried by each code: the full protobuf type name, or nullptr for a code sent without body.
// The server uses the client-to-server table to decode requests; tests walk both tables.
struct SMsgCodeBody {
    std::int32_t code;
    // Includes the package, as in "net_protocol.Team", and must match the .proto name exactly for
    // a lookup by full type name to succeed. For a code without body it is nullptr, not an empty
    // string.
    const char* bodyType;
};

// The type can't be derived from the name of the code: kMsgG2CItem carries Item, not G2CItem, and
// both achievement notices share Achievement. Being inline constexpr, the table is one object for
// the whole program however many sources include it.
inline constexpr SMsgCodeBody kMsgS2CBodies[] = {
    {kMsgC2CServerList, "net_protocol.C2CServerList"},
    {kMsgP2CKick, "net_protocol.P2CKick"},
    {kMsgP2CLogin, "net_protocol.P2CLogin"},
    {kMsgP2CCreateRole, "net_protocol.P2CCreateRole"},
    {kMsgP2CEnterGame, nullptr},
    {kMsgG2CInitData, "net_protocol.G2CInitData"},
    {kMsgG2CEnterWorld, nullptr},
    {kMsgG2CNotice, "net_protocol.G2CNotice"},
    {kMsgG2CUpdateRes, "net_protocol.G2CUpdateRes"},
    {kMsgG2CUpdateAP, "net_protocol.G2CUpdateAP"},
    {kMsgG2CBuyAP, "net_protocol.G2CBuyAP"},
    {kMsgG2CGetAllCharacter, "net_protocol.G2CGetAllCharacter"},
    {kMsgG2CCharacter, "net_protocol.G2CCharacter"},
    {kMsgG2CScanCharacter, "net_protocol.G2CScanCharacter"},
    {kMsgG2CDismissCharacter, "net_protocol.G2CDismissCharacter"},
    {kMsgG2CRemoveCharacter, "net_protocol.G2CRemoveCharacter"},
    {kMsgG2CUpdateCharacterProperty, "net_protocol.G2CUpdateCharacterProperty"},
    {kMsgG2CCombineCharacter, "net_protocol.G2CCombineCharacter"},
    {kMsgG2CEvolveCharacter, "net_protocol.G2CEvolveCharacter"},
    {kMsgG2CAddCharacterDeckSize, "net_protocol.G2CAddCharacterDeckSize"},
    {kMsgG2CUpdateCharacterEquip, "net_protocol.G2CUpdateCharacterEquip"},
    {kMsgG2CGetAllItem, "net_protocol.G2CGetAllItem"},
    {kMsgG2CItem, "net_protocol.Item"},
    {kMsgG2CDeleteItem, "net_protocol.G2CDeleteItem"},
    {kMsgG2CUpdateItem, "net_protocol.G2CUpdateItem"},
    {kMsgG2CBuyItem, "net_protocol.G2CBuyItem"},
    {kMsgG2CSellItem, "net_protocol.G2CSellItem"},
    {kMsgG2CAddItemBoxSize, "net_protocol.G2CAddItemBoxSize"},
    {kMsgG2CGetAllEquip, "net_protocol.G2CGetAllEquip"},
    {kMsgG2CEquip, "net_protocol.Equip"},
    {kMsgG2CDeleteEquip, "net_protocol.G2CDeleteEquip"},
    {kMsgG2CUpdateEquip, "net_protocol.G2CUpdateEquip"},
    {kMsgG2CBuyEquip, "net_protocol.G2CBuyEquip"},
    {kMsgG2CSellEquip, "net_protocol.G2CSellEquip"},
    {kMsgG2CAddEquipBoxSize, "net_protocol.G2CAddEquipBoxSize"},
    {kMsgG2CTeam, "net_protocol.Team"},
    {kMsgG2CUpdateTeam, "net_protocol.G2CUpdateTeam"},
    {kMsgG2CGetQuest, "net_protocol.G2CGetQuest"},
    {kMsgG2CQuest, "net_protocol.G2CQuest"},
    {kMsgG2CQuestSummaryStart, "net_protocol.G2CQuestSummaryStart"},
    {kMsgG2CQuestSummaryEnd, "net_protocol.G2CQuestSummaryEnd"},
    {kMsgG2CGetBuddyList, "net_protocol.G2CGetBuddyList"},
    {kMsgG2CDeleteBuddy, "net_protocol.G2CDeleteBuddy"},
    {kMsgG2CApplyBuddy, "net_protocol.G2CApplyBuddy"},
    {kMsgG2CAcceptBuddy, "net_protocol.G2CAcceptBuddy"},
    {kMsgG2CGetAllMail, "net_protocol.G2CGetAllMail"},
    {kMsgG2CMail, "net_protocol.Mail"},
    {kMsgG2CDeleteMail, "net_protocol.G2CDeleteMail"},
    {kMsgG2CUpdateMail, "net_protocol.G2CUpdateMail"},
    {kMsgG2CSendMail, "net_protocol.G2CSendMail"},
    {kMsgG2CGetMailAttachment, "net_protocol.G2CGetMailAttachment"},
    {kMsgG2CGetRankingList, "net_protocol.G2CGetRankingList"},
    {kMsgG2CPVP, "net_protocol.G2CPVP"},
    {kMsgG2CGetCollection, "net_protocol.G2CGetCollection"},
    {kMsgG2CCollection, "net_protocol.Collection"},
    {kMsgG2CLoginBonus, "net_protocol.G2CLoginBonus"},
    {kMsgG2CLoginBonusReceived, "net_protocol.G2CLoginBonus"},
    {kMsgG2CGetAchievement, "net_protocol.G2CGetAchievement"},
    {kMsgG2CAchievementReached, "net_protocol.Achievement"},
    {kMsgG2CAchievementChanged, "net_protocol.Achievement"},
    {kMsgG2CGetAchievementBonus, "net_protocol.G2CGetAchievementBonus"},
    {kMsgG2CGetNearRoleList, "net_protocol.G2CGetNearRoleList"},
    {kMsgG2CGetGuide, "net_protocol.G2CGetGuide"},
};

// Requests without a body keep a row with nullptr, so that walking the table still meets each
// request code. Leaving such a row out would not change what msgBodyType returns.
inline constexpr SMsgCodeBody kMsgC2SBodies[] = {
    {kMsgC2PCreateRole, "net_protocol.C2PCreateRole"},
    {kMsgC2PEnterGame, "net_protocol.C2PEnterGame"},
    {kMsgC2PLoginVostrik, "net_protocol.C2PLoginVostrik"},
    {kMsgC2GEnterWorld, nullptr},
    {kMsgC2GBuyAP, nullptr},
    {kMsgC2GGetAllCharacter, nullptr},
    {kMsgC2GScanCharacter, "net_protocol.C2GScanCharacter"},
    {kMsgC2GDismissCharacter, "net_protocol.C2GDismissCharacter"},
    {kMsgC2GCombineCharacter, "net_protocol.C2GCombineCharacter"},
    {kMsgC2GEvolveCharacter, "net_protocol.C2GEvolveCharacter"},
    {kMsgC2GAddCharacterDeckSize, "net_protocol.C2GAddCharacterDeckSize"},
    {kMsgC2GUpdateCharacterEquip, "net_protocol.C2GUpdateCharacterEquip"},
    {kMsgC2GGetAllItem, nullptr},
    {kMsgC2GBuyItem, "net_protocol.C2GBuyItem"},
    {kMsgC2GSellItem, "net_protocol.C2GSellItem"},
    {kMsgC2GAddItemBoxSize, "net_protocol.C2GAddItemBoxSize"},
    {kMsgC2GGetAllEquip, nullptr},
    {kMsgC2GBuyEquip, "net_protocol.C2GBuyEquip"},
    {kMsgC2GSellEquip, "net_protocol.C2GSellEquip"},
    {kMsgC2GAddEquipBoxSize, "net_protocol.C2GAddEquipBoxSize"},
    {kMsgC2GGetTeam, nullptr},
    {kMsgC2GUpdateTeam, "net_protocol.Team"},
    {kMsgC2GGetQuest, nullptr},
    {kMsgC2GQuest, "net_protocol.C2GQuest"},
    {kMsgC2GQuestSummaryStart, "net_protocol.C2GQuestSummaryStart"},
    {kMsgC2GQuestSummaryEnd, "net_protocol.C2GQuestSummaryEnd"},
    {kMsgC2GGetBuddyList, nullptr},
    {kMsgC2GDeleteBuddy, "net_protocol.C2GDeleteBuddy"},
    {kMsgC2GApplyBuddy, "net_protocol.C2GApplyBuddy"},
    {kMsgC2GAcceptBuddy, "net_protocol.C2GAcceptBuddy"},
    {kMsgC2GRefuseBuddy, "net_protocol.C2GRefuseBuddy"},
    {kMsgC2GGetAllMail, nullptr},
    {kMsgC2GDeleteMail, "net_protocol.C2GDeleteMail"},
    {kMsgC2GSendMail, "net_protocol.C2GSendMail"},
    {kMsgC2GReadMail, "net_protocol.C2GReadMail"},
    {kMsgC2GGetMailAttachment, "net_protocol.C2GGetMailAttachment"},
    {kMsgC2GGetRankingList, "net_protocol.C2GGetRankingList"},
    {kMsgC2GPVP, "net_protocol.C2GPVP"},
    {kMsgC2GGetCollection, nullptr},
    {kMsgC2GGetLoginBonus, nullptr},
    {kMsgC2GGetAchievement, nullptr},
    {kMsgC2GGetAchievementBonus, "net_protocol.C2GGetAchievementBonus"},
    {kMsgC2GLocation, "net_protocol.Location"},
    {kMsgC2GGetNearRoleList, nullptr},
    {kMsgC2GGetGuide, nullptr},
    {kMsgC2GGuideStepDone, nullptr},
    {kMsgC2GTempAddRes, "net_protocol.C2GTempAddRes"},
};

// The body type of a code in one of the tables above; nullptr when the code has no body or is unknown.
inline const char* msgBodyType(const SMsgCodeBody* table, std::size_t count, std::int32_t code) {
    // The scan is linear and stops at the first match, so of two rows with one code the later
    // would be ignored. The row order doesn't matter otherwise.
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].code == code) return table[i].bodyType;
    // The result alone doesn't separate the two cases: 6200001 has a row with nullptr and 6200002
    // has no row, yet both give nullptr. A caller that has to know must search the table for the
    // code.
    return nullptr;
}
