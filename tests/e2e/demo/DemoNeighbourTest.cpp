// The demo's second player against the real devserver: it stands where it was told (a player near it
// sees it with its distance), accepts a friendship request at once, answers a player's mail and ends
// when it is told to.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Harness.h"
#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "host/desktop/PaymentNotice.h"
#include "protocol/MsgCodes.h"

#ifndef DEMO_NEIGHBOUR_BINARY
// Fallback for a build that doesn't pass the path. execl doesn't search PATH, so this plain name
// is looked up in the working directory.
#define DEMO_NEIGHBOUR_BINARY "demo_neighbour"
#endif

namespace {

using namespace net_protocol;

// Runs the second player as a child process beside a devserver of its own. The child's only way
// back to the test is the ready file, besides what the server passes on.
class DemoNeighbourTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DevServerStart started = testsupport::startDevServer();
        // A skip ends SetUp, but TearDown still runs: pid is -1 then, so stop() returns before it
        // touches a process.
        if (!started.skipReason.empty()) GTEST_SKIP() << started.skipReason;
        ASSERT_TRUE(started.server) << started.error;
        dev = std::move(started.server);
        // The process id keeps parallel runs apart. An old file under the same name must go first,
        // or start() would take its role id for the new one.
        ready = testing::TempDir() + "/neighbour-" + std::to_string(getpid()) + ".ready";
        std::remove(ready.c_str());
    }
    void TearDown() override {
        stop();
        std::remove(ready.c_str());
    }
    void start() {
        const std::string port = std::to_string(dev->gamePort());
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(DEMO_NEIGHBOUR_BINARY, DEMO_NEIGHBOUR_BINARY, "--port", port.c_str(), "--location",
                  "31.2306,121.4740", "--seconds", "60", "--ready-file", ready.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves the exit handlers and buffered output
            // copied from the parent alone.
            _exit(127);
        }
        // Its ready file names its role once it is in the world.
        for (int i = 0; i < 500 && neighbourRole == 0; ++i) {
            // Up to 500 tries 10 ms apart, about five seconds. The neighbour renames the finished
            // file into place, so a half-written number can't be read; a missing file leaves the
            // role at 0.
            std::ifstream in(ready);
            if (!(in >> neighbourRole)) usleep(10000);
        }
        ASSERT_NE(neighbourRole, 0u) << "the second player never came";
    }
    // True when it ended with status 0 within the bound.
    bool stop() {
        // Lets TearDown call this again after the test did. It also keeps -1 away from kill(),
        // where it would address every process the user may signal.
        if (pid <= 0) return false;
        kill(pid, SIGTERM);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 500 && done == 0; ++i) {
            done = waitpid(pid, &status, WNOHANG);
            if (done == 0) usleep(10000);
        }
        // Still running after about five seconds: it is killed and reaped so that no zombie stays,
        // and done remains 0, which makes the result false.
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void enterAsPlayer(e2e::ProtoClient& c) {
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik login;
        login.set_member_id(71001);
        login.set_token(host::desktop::makeDevLoginToken("71001").value_or(""));
        c.send(kMsgC2PLoginVostrik, login);
        ASSERT_TRUE(c.waitFor(kMsgP2CLogin));
        C2PCreateRole create;
        create.set_name("Visitor");
        create.set_type(kRoleTypeAtkMale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        ASSERT_EQ(made.result(), 0);
        C2PEnterGame enter;
        enter.set_role_id(made.role().role_id());
        c.send(kMsgC2PEnterGame, enter);
        ASSERT_TRUE(c.waitFor(kMsgP2CEnterGame));
        c.send(kMsgC2GEnterWorld);
        ASSERT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        c.clearPending();
    }

    std::unique_ptr<testsupport::DevServer> dev;
    std::string ready;
    pid_t pid = -1;
    std::uint64_t neighbourRole = 0;
};

TEST_F(DemoNeighbourTest, StandsNearbyBefriendsWhoAsksAnswersMailAndEndsWhenTold) {
    start();
    // An ASSERT inside a helper returns from that helper only, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    e2e::ProtoClient c;
    enterAsPlayer(c);
    ASSERT_FALSE(HasFatalFailure());

    // 0.0002 degrees of latitude and 0.0003 of longitude from the neighbour, about 22 m and 29 m,
    // so roughly 36 m in all and well under the bound of 100.
    Location here;
    here.set_latitude(31.2304);
    here.set_longitude(121.4737);
    c.send(kMsgC2GLocation, here);
    c.send(kMsgC2GGetNearRoleList);
    G2CGetNearRoleList near;
    ASSERT_TRUE(c.expect(kMsgG2CGetNearRoleList, &near));
    ASSERT_GE(near.data_size(), 1);
    EXPECT_EQ(near.data(0).role_id(), neighbourRole);
    EXPECT_EQ(near.data(0).name(), "Mira");
    ASSERT_TRUE(near.data(0).has_distance());
    EXPECT_LT(near.data(0).distance(), 100);

    C2GApplyBuddy apply;
    apply.set_buddy_role_id(neighbourRole);
    c.send(kMsgC2GApplyBuddy, apply);
    G2CApplyBuddy applied;
    ASSERT_TRUE(c.expect(kMsgG2CApplyBuddy, &applied));
    ASSERT_EQ(applied.result(), 0);
    // Her acceptance reaches the asker as the new list.
    G2CGetBuddyList list;
    ASSERT_TRUE(c.expect(kMsgG2CGetBuddyList, &list));
    ASSERT_EQ(list.buddy_data_size(), 1);
    EXPECT_EQ(list.buddy_data(0).buddy_role_id(), neighbourRole);

    C2GSendMail mail;
    mail.set_receiver_role_id(neighbourRole);
    mail.set_content("Hello there");
    c.send(kMsgC2GSendMail, mail);
    G2CSendMail sent;
    ASSERT_TRUE(c.expect(kMsgG2CSendMail, &sent));
    ASSERT_EQ(sent.result(), 0);
    Mail answer;
    ASSERT_TRUE(c.expect(kMsgG2CMail, &answer));
    EXPECT_EQ(answer.sender_role_id(), neighbourRole);
    EXPECT_EQ(answer.mail_type(), kMailTypeNormal);
    // The neighbour writes the sender's name into its letter, so this proves that it answered this
    // mail.
    EXPECT_NE(answer.content().find("Visitor"), std::string::npos) << answer.content();

    EXPECT_TRUE(stop()) << "it ends at once when told";
}

}  // namespace
