// What other players can pile up for a role stays small enough for its answer to fit in one frame.

#include "GameFixture.h"
#include "GameInternal.h"
#include "protocol/ExternalReader.h"
#include "Rules.h"

namespace {

using namespace net_protocol;
using devserver::rules::kMailBoxForPlayers;
using devserver::rules::kMailBoxMax;
using devserver::rules::kMaxBuddyApplications;
using test::GameFixture;
using test::Sent;

// Adds helpers that fill a role's mail box in two ways: sendMail goes through the game and obeys
// its limits, while fillBox writes to the store and passes them by.
class DevserverLimits : public GameFixture {
protected:
    int sendMail(test::SessionId from, std::uint64_t to, const std::string& text) {
        C2GSendMail m;
        m.set_receiver_role_id(to);
        m.set_content(text);
        return only<G2CSendMail>(request(from, kMsgC2GSendMail, m), kMsgG2CSendMail).result();
    }
    int mailCount(test::SessionId s) {
        return only<G2CGetAllMail>(request(s, kMsgC2GGetAllMail), kMsgG2CGetAllMail).mail_size();
    }
    // Mails of the largest kind: the longest text from a sender with the longest name.
    void fillBox(std::uint64_t roleId, int n) {
        // The numbers are picked for size on the wire: as protobuf varints, INT32_MAX takes five
        // bytes and UINT64_MAX / 2 takes nine.
        devserver::MailRow m;
        m.roleId = roleId;
        m.type = kMailTypeNormal;
        m.senderId = UINT64_MAX / 2;
        m.senderName = std::string(32, 'n');
        m.content = std::string(devserver::rules::kMailMaxBytes, 'x');
        m.makeTime = clock.now();
        m.templates = {INT32_MAX, INT32_MAX, INT32_MAX};
        m.counts = {INT32_MAX, INT32_MAX, INT32_MAX};
        for (int i = 0; i < n; ++i) store->insertMail(m);
    }
};

// Players may fill a box up to kMailBoxForPlayers, and the slots from there to kMailBoxMax are
// left for the game's own mails. The cap of 1000 ends the loop even if the game refuses nothing.
TEST_F(DevserverLimits, PlayersFillAMailBoxOnlySoFarAndTheGameKeepsTheRest) {
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    const std::uint64_t bob = characters(b).role_id();
    // Bobby has his welcome mail; Alice fills the rest of what players may fill.
    int accepted = 0;
    while (accepted < 1000 && sendMail(a, bob, "mail " + std::to_string(accepted)) == 0) ++accepted;
    // One less than the players' share, because the welcome mail already takes a slot.
    EXPECT_EQ(accepted, kMailBoxForPlayers - 1);
    EXPECT_EQ(sendMail(a, bob, "one more"), devserver::kNoRoom);
    EXPECT_EQ(mailCount(b), kMailBoxForPlayers);

    // The game's own mails (a reward that does not fit in the bag) still arrive, up to the whole box.
    devserver::RoleRow role = *store->role(bob);
    // With no bag slots the login bonus cannot be stored as an item, which forces it into the mail
    // box.
    role.itemBox = 0;
    store->saveRole(role);
    // The box holds kMailBoxForPlayers mails now, so this leaves exactly one free slot for the
    // bonus mail.
    fillBox(bob, kMailBoxMax - kMailBoxForPlayers - 1);
    EXPECT_EQ(count(request(b, kMsgC2GGetLoginBonus), kMsgG2CMail), 1);
    EXPECT_EQ(mailCount(b), kMailBoxMax);
    // A day later a new bonus is due, but the box has no slot left.
    clock.t += 86400;
    EXPECT_EQ(count(request(b, kMsgC2GGetLoginBonus), kMsgG2CMail), 0) << "a full box takes nothing more";
    EXPECT_EQ(mailCount(b), kMailBoxMax);

    // Mails past their lifetime no longer count.
    clock.t += devserver::rules::kMailLifetime;
    EXPECT_EQ(sendMail(a, bob, "after a week"), 0);
}

// Checks both the number of mails and the size in bytes: a box with too many rows is cut to
// kMailBoxMax in the answer, and that answer must still fit in one frame.
TEST_F(DevserverLimits, TheAllMailAnswerOfAFullBoxFitsInAFrame) {
    struct Case {
        const char* what;
        int mails;  // put straight into the box
    };
    // The welcome mail adds one to each count, so kMailBoxMax - 1 inserted mails make the box
    // exactly full and 450 make 451 rows.
    const Case cases[] = {
        {"a full box of the largest mails", kMailBoxMax - 1},
        {"a box an older server let grow past the limit", 450},
    };
    std::int64_t member = 10001;
    for (const Case& c : cases) {
        const test::SessionId s = newPlayer(member, "Box" + std::to_string(member));
        ++member;
        fillBox(characters(s).role_id(), c.mails);
        const std::vector<Sent> sent = request(s, kMsgC2GGetAllMail);
        ASSERT_EQ(count(sent, kMsgG2CGetAllMail), 1) << c.what;
        const G2CGetAllMail box = only<G2CGetAllMail>(sent, kMsgG2CGetAllMail);
        EXPECT_EQ(box.mail_size(), kMailBoxMax) << c.what;
        const std::size_t bytes = sent.front().body.size();
        EXPECT_LE(bytes, CExternalReader::kMaxBodyLength) << c.what;
        // Puts the measured size in the test report, where the margin left in the frame can be
        // read.
        RecordProperty(std::string("bytes of ") + c.what, static_cast<int>(bytes));
    }
}

// Fills the target's list of waiting applications to the limit, then tries one applicant more. A
// role the target had applied to itself is the exception, since its application completes a
// friendship and does not wait in the list.
TEST_F(DevserverLimits, FriendRequestsToOneRoleAreBounded) {
    const test::SessionId target = newPlayer(10000, "Target");
    const std::uint64_t targetId = characters(target).role_id();
    // The target asked one player first; that player's answer makes them friends whatever the count.
    const test::SessionId asked = newPlayer(10001, "Asked");
    C2GApplyBuddy apply;
    apply.set_buddy_role_id(characters(asked).role_id());
    ASSERT_EQ(only<G2CApplyBuddy>(request(target, kMsgC2GApplyBuddy, apply), kMsgG2CApplyBuddy).result(), 0);

    // The same message is reused from here on, now aimed at the target.
    apply.set_buddy_role_id(targetId);
    for (int i = 0; i < kMaxBuddyApplications; ++i) {
        const test::SessionId s = newPlayer(10100 + i, "Fan" + std::to_string(i));
        ASSERT_EQ(only<G2CApplyBuddy>(request(s, kMsgC2GApplyBuddy, apply), kMsgG2CApplyBuddy).result(), 0)
            << i;
    }
    const test::SessionId late = newPlayer(10099, "LateFan");
    EXPECT_EQ(only<G2CApplyBuddy>(request(late, kMsgC2GApplyBuddy, apply), kMsgG2CApplyBuddy).result(),
              devserver::kNoRoom);
    // Sent while the list is full, and still accepted: it answers the target's own application.
    EXPECT_EQ(only<G2CApplyBuddy>(request(asked, kMsgC2GApplyBuddy, apply), kMsgG2CApplyBuddy).result(), 0);
    const G2CGetBuddyList list =
        only<G2CGetBuddyList>(request(target, kMsgC2GGetBuddyList), kMsgG2CGetBuddyList);
    // The late applicant left no entry, and the asked player is counted as a buddy instead.
    EXPECT_EQ(list.apply_data_size(), kMaxBuddyApplications);
    EXPECT_EQ(list.buddy_data_size(), 1);
}

// refusalFor makes a small replacement body of the same message type with result set to kNotNow. A
// type without a result field gets no replacement.
TEST(DevserverAnswers, OversizedAnswersAreReplacedByARefusalOrNothing) {
    G2CQuest quest;
    quest.set_result(0);
    G2CBuyItem bought;
    bought.set_result(0);
    G2CGetAllMail box;
    struct Case {
        const char* what;
        const google::protobuf::Message* msg;
        bool refusal;
    };
    const Case cases[] = {
        {"a quest answer", &quest, true},
        {"a purchase answer", &bought, true},
        {"the mail list, which has no result", &box, false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> body = devserver::Game::refusalFor(*c.msg);
        ASSERT_EQ(body.has_value(), c.refusal) << c.what;
        if (!body) continue;
        // New makes an empty message of the same type as the case, so one loop can parse the
        // different answers.
        std::unique_ptr<google::protobuf::Message> back(c.msg->New());
        ASSERT_TRUE(back->ParseFromString(*body)) << c.what;
        // The field is looked up by name through reflection, because the loop knows the messages
        // only as the base type.
        const auto* result = back->GetDescriptor()->FindFieldByName("result");
        EXPECT_EQ(back->GetReflection()->GetInt32(*back, result), devserver::kNotNow) << c.what;
        // The point of the replacement is to be tiny, so it may hold little beyond the result
        // itself.
        EXPECT_LT(body->size(), 8u) << c.what;
    }
}

}  // namespace
