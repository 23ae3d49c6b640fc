// The headless demo's second player: a role standing a few metres from the demo's position, online on
// the devserver while the demo plays. It accepts every friendship request it is sent and answers every
// player's mail with a short letter, so the demo's friend list and mailbox show another player.
//
//   demo_neighbour --port GAMEPORT [--member ID] [--name NAME] [--location LAT,LON] [--seconds N]
//                  [--ready-file FILE]
//
// It logs in with the development secret like the desktop host, creates its role when the account
// has none, enters the world and sends its position. It stops when the server closes the connection,
// after --seconds (600 by default) or on SIGTERM / SIGINT.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "devauth/DevAuth.h"
#include "protocol/MsgCodes.h"

namespace {

using namespace net_protocol;

volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

struct Options {
    int port = 0;
    std::string member = "10002";
    std::string name = "Mira";
    double latitude = 31.2306;
    double longitude = 121.4740;
    long seconds = 600;
    std::string readyFile;
};

void usage(const char* self) {
    std::fprintf(stderr,
                 "Usage: %s --port GAMEPORT [--member ID] [--name NAME] [--location LAT,LON]\n"
                 "          [--seconds N] [--ready-file FILE]\n"
                 "A second player for the headless demo: logs in (creating its role), stands at the\n"
                 "location, accepts friendship requests and answers players' mail until the server\n"
                 "closes, N seconds pass (default 600) or it is stopped.\n",
                 self);
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") return false;
        if (!hasValue) return false;
        const std::string v = argv[++i];
        char* end = nullptr;
        if (arg == "--port") {
            const long p = std::strtol(v.c_str(), &end, 10);
            if (*end != '\0' || p <= 0 || p > 65535) return false;
            o->port = static_cast<int>(p);
        } else if (arg == "--member") {
            if (!devauth::isMemberIdText(v)) return false;
            o->member = v;
        } else if (arg == "--name") {
            o->name = v;
        } else if (arg == "--location") {
            if (std::sscanf(v.c_str(), "%lf,%lf", &o->latitude, &o->longitude) != 2) return false;
        } else if (arg == "--seconds") {
            o->seconds = std::strtol(v.c_str(), &end, 10);
            if (*end != '\0' || o->seconds <= 0) return false;
        } else if (arg == "--ready-file") {
            o->readyFile = v;
        } else {
            return false;
        }
    }
    return o->port > 0;
}

bool enterWorld(e2e::ProtoClient& c, const Options& o, std::uint64_t* roleId) {
    if (!c.connect(o.port)) return false;
    C2PLoginVostrik login;
    login.set_member_id(std::strtoll(o.member.c_str(), nullptr, 10));
    const std::optional<std::string> token =
        devauth::makeLoginToken(o.member, static_cast<std::int64_t>(std::time(nullptr)));
    if (!token) return false;
    login.set_token(*token);
    c.send(kMsgC2PLoginVostrik, login);
    P2CLogin answer;
    if (!c.expect(kMsgP2CLogin, &answer)) return false;
    if (answer.has_role()) {
        *roleId = answer.role().role_id();
    } else {
        C2PCreateRole create;
        create.set_name(o.name);
        create.set_type(kRoleTypeRecFemale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        if (!c.expect(kMsgP2CCreateRole, &made) || made.result() != 0) return false;
        *roleId = made.role().role_id();
    }
    C2PEnterGame enter;
    enter.set_role_id(*roleId);
    c.send(kMsgC2PEnterGame, enter);
    if (!c.waitFor(kMsgP2CEnterGame)) return false;
    c.send(kMsgC2GEnterWorld);
    if (!c.waitFor(kMsgG2CEnterWorld)) return false;
    Location here;
    here.set_latitude(o.latitude);
    here.set_longitude(o.longitude);
    c.send(kMsgC2GLocation, here);
    c.clearPending();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        usage(argv[0]);
        return 2;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    e2e::ProtoClient c;
    std::uint64_t roleId = 0;
    if (!enterWorld(c, o, &roleId)) {
        std::fprintf(stderr, "demo_neighbour: could not enter the world on port %d\n", o.port);
        return 1;
    }
    std::printf("demo_neighbour: %s (role %llu) at %.4f,%.4f\n", o.name.c_str(),
                static_cast<unsigned long long>(roleId), o.latitude, o.longitude);
    std::fflush(stdout);
    if (!o.readyFile.empty()) {
        std::ofstream(o.readyFile + ".tmp", std::ios::trunc) << roleId << "\n";
        std::rename((o.readyFile + ".tmp").c_str(), o.readyFile.c_str());
    }

    const std::time_t until = std::time(nullptr) + o.seconds;
    while (!gStop && std::time(nullptr) < until) {
        // A request addressed to it arrives as a new friend list.
        if (std::optional<e2e::Frame> f = c.waitFor(kMsgG2CGetBuddyList, 250)) {
            G2CGetBuddyList list;
            if (list.ParseFromString(f->body)) {
                for (const G2CGetBuddyList_Buddy& asker : list.apply_data()) {
                    C2GAcceptBuddy accept;
                    accept.set_buddy_role_id(asker.buddy_role_id());
                    c.send(kMsgC2GAcceptBuddy, accept);
                    std::printf("demo_neighbour: friends with %s\n", asker.name().c_str());
                }
            }
        }
        for (const e2e::Frame& f : c.pending()) {
            Mail mail;
            if (f.code != kMsgG2CMail || !mail.ParseFromString(f.body)) continue;
            if (mail.mail_type() != kMailTypeNormal || mail.sender_role_id() == 0) continue;
            C2GSendMail answer;
            answer.set_receiver_role_id(mail.sender_role_id());
            // One line of a mail row.
            answer.set_content("See you at the old mill, " + mail.sender_name() + "!");
            c.send(kMsgC2GSendMail, answer);
            std::printf("demo_neighbour: answered %s\n", mail.sender_name().c_str());
        }
        c.clearPending();
        std::fflush(stdout);
        if (c.waitClosed(0)) break;
    }
    return 0;
}
