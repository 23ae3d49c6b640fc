/*
 * Turns the command line into an Options value and builds the text for --help. parseOptions first
 * writes its own defaults, then walks argv once from left to right, so a repeated option overrides
 * the earlier one, while --notice and --list-server add to lists. Problems come back as false with
 * a message in `error`; nothing is printed, opened or created here. The help text takes ports and
 * limits from the constants and default-constructed option structs the program itself uses, but
 * some defaults are typed into the text by hand and have to be changed in both places.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>

#include "Rules.h"
#include "deployment/Deployment.h"
#include "devauth/PaymentNotice.h"

#ifndef DEVSERVER_DEFAULT_CONFIG
// Used only when the build defines no path of its own. It is relative, so it depends on the
// working directory. The macro has to stay a string literal, because helpText joins it to its
// neighbours at compile time.
#define DEVSERVER_DEFAULT_CONFIG "Resources/config"
#endif

namespace devserver {

namespace {

// Strict decimal parse with inclusive bounds. The whole text must be consumed: "80" passes, "80x"
// fails because `end` stops at the x. On failure *out keeps its old value.
bool toInt(const std::string& text, long long lo, long long hi, long long* out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Covers the full 64-bit range, which toInt cannot. Base 0 lets the prefix choose the notation:
// "16" and "0x10" both give 16, and "010" is octal 8. A leading '-' is refused because strtoull
// would accept "-1" and wrap it to the largest value.
bool toU64(const std::string& text, std::uint64_t* out) {
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

// Empty fields are kept, so the result has one part more than there are separators: "a,,b" gives
// three parts and an empty string gives one empty part. The --list-server check relies on this to
// count its fields.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

}  // namespace

// An XDG_STATE_HOME that is not an absolute path is ignored, as the XDG rules ask, and HOME is
// tried next. With HOME=/home/dev the result is /home/dev/.local/state/cardgame/devserver.sqlite.
// With neither variable usable the database lands in the working directory. Only the path is built
// here; no folder is made.
std::string defaultDatabasePath() {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/state";
    else
        return "devserver.sqlite";
    return base + "/cardgame/devserver.sqlite";
}

std::string helpText() {
    // The same sum is written again in parseOptions, so a change to the payment port default has
    // to be made in both places.
    const int payDefault = deployment::kGameServerPort + 1;
    std::string t;
    t += "Usage: devserver [options]\n";
    t += "\n";
    t += "The development server of the card game: gate (server list), account server (channel login,\n";
    t += "role creation, entry) and game server (every client request) in one process. State is kept in\n";
    t += "SQLite across restarts; battles, drops and rewards are deterministic for a given seed.\n";
    t += "\n";
    t += "Options:\n";
    t += "  --db FILE              SQLite database, created when missing\n";
    t += "                         (default ${XDG_STATE_HOME:-~/.local/state}/cardgame/devserver.sqlite)\n";
    t += "  --config DIR           folder of the game tables, the plain XML sources\n";
    t += "                         (default " DEVSERVER_DEFAULT_CONFIG ")\n";
    t += "  --bind ADDR            IPv4 address the ports listen on (default 127.0.0.1)\n";
    t += "  --gate-port N          gate port: sends the server list on connect (default " +
         std::to_string(deployment::kGatePort) + ")\n";
    t += "  --game-port N          account and game server port (default " +
         std::to_string(deployment::kGameServerPort) + ")\n";
    t += "  --pay-port N           payment notice port (default " + std::to_string(payDefault) + ")\n";
    t += "  --update-port N        update server port, opened only with --updates or --pictures (default " +
         std::to_string(deployment::kUpdatePort) + ")\n";
    t += "  --updates DIR          serve GET /version.txt and GET /package_<id>.zip from DIR on the update\n";
    t += "                         port, as \"respack --update ... --out DIR\" writes them\n";
    t +=
        "  --pictures DIR         serve GET /pictures/<name> from DIR on the update port (notice pictures;\n";
    t += "                         plain names only: letters, digits, '.', '_', '-')\n";
    t += "                         Any port may be 0: a free one is chosen (see --ready-file).\n";
    t += "  --advertise HOST       host the server list gives for this server (default: the bind address)\n";
    t += "  --server-id N          id of this server in the list (default 1)\n";
    t += "  --server-name TEXT     its name in the list (default Dev)\n";
    t += "  --list-server ID,NAME,HOST,PORT,COUNT[,MAX]\n";
    t += "                         one more entry of the server list (repeatable); a negative COUNT or no\n";
    t += "                         MAX lists it in maintenance\n";
    t += "  --maintenance          list this server in maintenance and refuse logins\n";
    // The 500 here, like the defaults shown for the seed, token age and action points, is plain
    // text and does not follow the value in the code.
    t += "  --max-sessions N       logged-in players accepted (default 500); a login beyond is kicked\n";
    t += "                         as \"server full\"\n";
    t += "  --seed N               seed of battles, drops and rewards (default 1)\n";
    t += "  --token-max-age SEC    oldest channel login token accepted (default 3600)\n";
    t += "  --ap-regen SEC         seconds per regained action point (default 300)\n";
    t += "  --guide-done           new roles start with the tutorial guide finished (guide step = the "
         "number\n";
    t += "                         of guide steps); without it a new role starts at step 0\n";
    t += "  --guide-step N         new roles start with N tutorial steps finished (at most the number of\n";
    t += "                         guide steps; --guide-done wins)\n";
    t += "  --record-quest DIR     write the body of every quest answer (6300601) sent to a new file\n";
    t += "                         DIR/quest-<role id>-<n>.bin (n counts up from 1; existing files are "
         "kept);\n";
    t += "                         \"client --replay FILE\" plays one back. DIR is created if missing\n";
    t += "  --notice IMAGE_URL CONTENT_URL\n";
    t += "                         a server notice sent to every player entering the world (repeatable);\n";
    t += "                         an IMAGE_URL starting with \"/\" names a file on this server's update\n";
    t += "                         port (\"/pictures/a.png\" becomes http://HOST:PORT/pictures/a.png)\n";
    t += "  --secret-file FILE     the development secret (default: $CARDGAME_DEV_SECRET_FILE, else\n";
    t += "                         ${XDG_CONFIG_HOME:-~/.config}/cardgame/dev-secret; created 0600 if "
         "missing)\n";
    t += "  --ready-file FILE      once listening, write \"gate=N game=N pay=N\" to FILE\n";
    t += "  --quiet                log only start, stop and errors\n";
    t += "  --help                 this text\n";
    t += "\n";
    t += "Channel login: C2PLoginVostrik carries member_id and a token \"<member>:<issued>:<hmac>\" made "
         "with\n";
    t += "the development secret (tools/devauth, shared with the desktop host). A missing, expired or\n";
    t += "forged token is answered with P2CKick and the connection closes.\n";
    t += "\n";
    t += "Update server (HTTP on the update port, for the client's resource update and notice pictures):\n";
    t += "  GET /version.txt       the latest data version (DIR/version.txt); the client compares it with\n";
    t += "                         the first field of its ver.txt\n";
    t += "  GET /package_<id>.zip  the package named by the second field of the client's ver.txt\n";
    t += "  GET /pictures/<name>   a picture of --pictures DIR\n";
    t += "  Anything else is answered 404. Links and names with other characters are never served.\n";
    t += "\n";
    t += "Payment notice (the channel's server-to-server report of a completed purchase):\n";
    t += std::string("  POST ") + devauth::kPaymentNoticePath +
         " HTTP/1.1 on the payment notice port, with the form body\n";
    t += "  member_id=..&order_id=..&product=..&price=..&extra=..&ts=..&sign=..\n";
    t += "  (values percent-encoded; sign = hex HMAC-SHA256 under the development secret of \"pay:\" and "
         "each\n";
    t += "  of member_id, order_id, product, price, extra, ts written as \"<length>:<bytes>;\"; price as\n";
    t += "  \"%.2f\"; ts in seconds, at most " + std::to_string(devauth::kPaymentNoticeMaxAge) +
         " s old). The product must be a gem pack of gem.xml by\n";
    t +=
        "  name at its price; the member's role is credited ten gems per unit of price, once per order_id.\n";
    t +=
        "  Answer: 200 \"success\" (also for an order credited before), otherwise 4xx/5xx \"fail: <why>\".\n";
    t += "  devauth::sendPaymentNotice() sends it. C2GTempAddRes credits nothing: it only makes the server\n";
    t += "  send the balance already credited (G2CUpdateRes).\n";
    t += "\n";
    t += "Limits:\n";
    {
        // Fresh objects supply the built-in limits, so the figures below follow the defaults in
        // the structs, not anything given on the command line.
        const GameOptions g;
        const ServerOptions so;
        t += "  Connections that have not logged in: at most " + std::to_string(g.maxPendingLogins) +
             " at a time (a new one closes the oldest that has sent nothing),\n";
        t += "  each closed after " + std::to_string(g.loginTimeoutSeconds) +
             " s without a login; they never count against --max-sessions. A frame once begun must be "
             "complete\n";
        // Whole-number division: a deadline of 1500 ms would be shown as 1 s, so defaults that are
        // not full seconds would read wrong here.
        t += "  within " + std::to_string(so.frameDeadlineMs / 1000) +
             " s. The gate closes a connection that sends anything.\n";
        // Shifting by 20 turns bytes into MiB and drops the remainder: 4194304 becomes 4.
        t += "  Output waiting for a client that does not read: at most " +
             std::to_string(so.maxPendingOut >> 20) + " MiB per connection and " +
             std::to_string(so.maxPendingOutTotal >> 20) + " MiB over all\n";
        t += "  connections (beyond that the connection with the most waiting output is closed first).\n";
        t += "  A mail box holds at most " + std::to_string(rules::kMailBoxMax) + " mails, " +
             std::to_string(rules::kMailBoxForPlayers) +
             " of them from players (then a mail is refused with 5);\n";
        t += "  a role takes at most " + std::to_string(rules::kMaxBuddyApplications) +
             " friend requests (then 5). No answer is ever larger than a frame may be.\n";
        t += "  Out of file descriptors, the listeners pause " + std::to_string(so.acceptBackoffMs) +
             " ms at a time (logged once).\n";
    }
    t += "\n";
    t += "On start the server prints \"devserver: ready gate=N game=N pay=N update=N\" on standard output\n";
    t += "(update=0 when the update port is not opened).\n";
    return t;
}

// `o` and `error` must both point to real objects. Options are applied as they are read, so after
// a false return *o holds the defaults plus whatever came before the bad argument and should not
// be used. `error` should be empty on entry, since the folder options look at it to see whether a
// message is already there.
bool parseOptions(int argc, const char* const* argv, Options* o, std::string* error) {
    // These fields are overwritten whatever the caller put in them; those not set here keep the
    // values that *o arrived with.
    o->server.gatePort = deployment::kGatePort;
    o->server.gamePort = deployment::kGameServerPort;
    o->http.payPort = deployment::kGameServerPort + 1;
    o->http.updatePort = deployment::kUpdatePort;
    o->game.tokenMaxAge = 3600;
    o->configDir = DEVSERVER_DEFAULT_CONFIG;
    o->db = defaultDatabasePath();

    // Starts at 1 because argv[0] is the program name. The lambdas below capture `i` by reference
    // and move it past the values they take, so the loop header only ever sees option names.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as it stands, even one that looks like an option: "--db --quiet"
        // names the database "--quiet" and does not turn quiet on. An empty argument counts as a
        // value, so options that cannot work with one check for it themselves.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        // Fails either because the value is missing, with the message from value(), or because it
        // is malformed or out of range, with a message that names the bounds.
        auto number = [&](long long lo, long long hi, long long* out) {
            std::string v;
            if (!value(&v)) return false;
            if (!toInt(v, lo, hi, out)) {
                *error = arg + ": not a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ": " + v;
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string v;
        // Names are compared whole, so the value has to be a separate argument: "--db=FILE" ends
        // up as an unknown option.
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a bad option later on the line still makes the call
            // fail.
            o->help = true;
        } else if (arg == "--quiet") {
            o->quiet = true;
        } else if (arg == "--maintenance") {
            o->game.maintenance = true;
        } else if (arg == "--guide-done") {
            o->game.guideDone = true;
        } else if (arg == "--guide-step") {
            // The guide's real length is not known at this point, so 1000 is only a coarse bound
            // on the input. This value and --guide-done are stored side by side, whatever their
            // order on the line.
            if (!number(0, 1000, &n)) return false;
            o->game.guideStart = static_cast<int>(n);
        } else if (arg == "--record-quest") {
            if (!value(&o->game.recordQuestDir)) return false;
            // value() succeeds on an empty argument and leaves no message, so this case needs its
            // own.
            if (o->game.recordQuestDir.empty()) {
                *error = "--record-quest needs a folder";
                return false;
            }
        } else if (arg == "--db") {
            if (!value(&o->db)) return false;
        } else if (arg == "--config") {
            if (!value(&o->configDir)) return false;
        } else if (arg == "--bind") {
            if (!value(&o->server.bind)) return false;
        } else if (arg == "--advertise") {
            if (!value(&o->server.advertiseHost)) return false;
        } else if (arg == "--server-name") {
            if (!value(&o->server.serverName)) return false;
        } else if (arg == "--secret-file") {
            if (!value(&o->secretFile)) return false;
        } else if (arg == "--ready-file") {
            if (!value(&o->readyFile)) return false;
        } else if (arg == "--gate-port") {
            // 0 is allowed because it asks for a free port; 65535 is the highest TCP port. The
            // other port options use the same range.
            if (!number(0, 65535, &n)) return false;
            o->server.gatePort = static_cast<int>(n);
        } else if (arg == "--game-port") {
            if (!number(0, 65535, &n)) return false;
            o->server.gamePort = static_cast<int>(n);
        } else if (arg == "--pay-port") {
            if (!number(0, 65535, &n)) return false;
            o->http.payPort = static_cast<int>(n);
        } else if (arg == "--update-port") {
            if (!number(0, 65535, &n)) return false;
            o->http.updatePort = static_cast<int>(n);
        } else if (arg == "--updates") {
            if (!value(&o->http.updatesDir) || o->http.updatesDir.empty()) {
                // Two failures meet here. If the argument is missing, value() has already written
                // a message, which is kept; if it is present but empty, there is none yet and this
                // one is used.
                if (error->empty()) *error = "--updates needs a folder";
                return false;
            }
        } else if (arg == "--pictures") {
            if (!value(&o->http.picturesDir) || o->http.picturesDir.empty()) {
                if (error->empty()) *error = "--pictures needs a folder";
                return false;
            }
        } else if (arg == "--server-id") {
            // The upper bound makes the cast to int below lossless.
            if (!number(0, INT32_MAX, &n)) return false;
            o->server.serverId = static_cast<int>(n);
        } else if (arg == "--max-sessions") {
            if (!number(1, 1000000, &n)) return false;
            o->game.maxSessions = static_cast<int>(n);
        } else if (arg == "--token-max-age") {
            // The ceiling is ten years of 365 days, 315360000 seconds.
            if (!number(1, 10LL * 365 * 86400, &n)) return false;
            o->game.tokenMaxAge = n;
        } else if (arg == "--ap-regen") {
            if (!number(1, 86400, &n)) return false;
            o->game.apRegenSeconds = static_cast<int>(n);
        } else if (arg == "--seed") {
            if (!value(&v)) return false;
            // Does not go through number(), whose signed 64-bit range would cut off the upper half
            // of the seeds.
            if (!toU64(v, &o->game.seed)) {
                *error = "--seed: not an unsigned number: " + v;
                return false;
            }
        } else if (arg == "--notice") {
            // The only option that takes two values, so it checks for both before touching argv.
            // With argc 4 and the option at index 1, the values are at 2 and 3 and the test
            // passes; with argc 3 it fails.
            if (i + 2 >= argc) {
                *error = "--notice needs an image URL and a content URL";
                return false;
            }
            o->game.notices.push_back({argv[i + 1], argv[i + 2]});
            // Skips both values; the loop's own ++i then moves to the next option.
            i += 2;
        } else if (arg == "--list-server") {
            if (!value(&v)) return false;
            // A comma cannot be escaped, so a name containing one shifts the later fields.
            const std::vector<std::string> p = split(v, ',');
            ListedServer s;
            long long id = 0, port = 0, count = 0, max = 0;
            // The size test has to come first: it stops the evaluation before p[0] to p[4] are
            // read from a list that is too short. "2,Test,host,7000,12,500" passes with all six
            // fields. "2,Test,host,7000,12," also has six, but its empty last field is not a
            // number and the entry is refused.
            if ((p.size() != 5 && p.size() != 6) || !toInt(p[0], 0, INT32_MAX, &id) || p[1].empty() ||
                p[2].empty() || !toInt(p[3], 0, 65535, &port) || !toInt(p[4], INT32_MIN, INT32_MAX, &count) ||
                (p.size() == 6 && !toInt(p[5], 0, INT32_MAX, &max))) {
                *error = "--list-server wants ID,NAME,HOST,PORT,COUNT[,MAX]: " + v;
                return false;
            }
            s.id = static_cast<int>(id);
            s.name = p[1];
            s.host = p[2];
            s.port = static_cast<int>(port);
            s.connCount = static_cast<int>(count);
            // With five fields connMax keeps the default of ListedServer, which is how an entry
            // without MAX stays recognisable.
            if (p.size() == 6) s.connMax = static_cast<int>(max);
            // Entries keep their command line order, and ids are not compared with each other or
            // with --server-id.
            o->server.extraServers.push_back(s);
        } else {
            *error = "unknown option " + arg + " (see --help)";
            // Stray words that are not options end here too, since there are no positional
            // arguments.
            return false;
        }
    }
    return true;
}

}  // namespace devserver
