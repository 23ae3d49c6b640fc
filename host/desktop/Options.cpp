/*
 * Turns the command line into a ClientOptions and builds the help text. The main loop splits each
 * argument into a name and an optional inline value, finds the name in a chain of comparisons and
 * checks the value before storing it; the first mistake ends parsing with a message. Options are
 * read left to right, so a later one overrides an earlier one on the same setting. Defaults that
 * depend on other options are worked out after the loop, when their order no longer matters.
 * clientUsage() lists the options by hand, so a new one needs a line there too.
 */
#include "host/desktop/Options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "deployment/Deployment.h"
#include "host/desktop/LoginDialog.h"

namespace host::desktop {

namespace {
// Takes a whole string as a decimal number from min to max, both included. strtol() stops at the
// first foreign character, so "80x" leaves end at the x and is refused, as is "-" alone; leading
// blanks and a plus sign are accepted. out is written on success only.
bool parseLong(const std::string& s, long min, long max, long& out) {
    if (s.empty()) return false;
    // strtol() reports overflow through errno but does not clear an older value.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool parseDouble(const std::string& s, double min, double max, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod() also reads "inf" and "nan". NaN needs the isfinite() test, because it compares
    // false with both bounds and would pass the range check.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

bool isIpv4(const std::string& s) {
    in_addr a{};
    // inet_pton() takes four decimal parts and no names, so "localhost" and the short form "127.1"
    // are refused.
    return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

bool isDecimalId(const std::string& s) {
    // Checks the form alone: 1 to 19 digits, whatever their value.
    if (s.empty() || s.size() > 19) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "HOST:PORT"
bool parseEndpoint(const std::string& s, NoticeEndpoint& out) {
    size_t colon = s.rfind(':');
    if (colon == std::string::npos) return false;
    long port;
    std::string host = s.substr(0, colon);
    if (!isIpv4(host) || !parseLong(s.substr(colon + 1), 1, 65535, port)) return false;
    out.address = host;
    out.port = static_cast<std::uint16_t>(port);
    return true;
}
}  // namespace

std::string defaultWritableFolder() {
    // A relative XDG_DATA_HOME is ignored and HOME is tried next. Without either the result is
    // empty, which a caller has to expect.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::string(x) + "/cardgame/client";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/cardgame/client";
    return {};
}

OptionsResult parseClientOptions(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseClientOptions(args);
}

OptionsResult parseClientOptions(const std::vector<std::string>& args) {
    OptionsResult res;
    ClientOptions& o = res.options;
    // Returns a copy of the result that also holds the options read so far; they are incomplete
    // when ok is false.
    auto fail = [&](const std::string& why) {
        res.ok = false;
        res.error = why;
        return res;
    };
    // These record that an option appeared, which the stored values cannot show: after
    // "--payment-notice none" the default-constructed endpoint has to stay and not be filled in
    // below.
    bool noticeGiven = false;
    bool accountGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInline = false;
        if (name.rfind("--", 0) == 0) {
            // Splits at the first '=' only, so a value may contain more of them: --script=a=b.txt
            // names the file a=b.txt.
            if (size_t eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasInline = true;
            }
        }
        // Yields the inline value or consumes the next argument, moving i past it. That argument
        // is taken whatever it looks like: "--script --headless" names a file called --headless.
        // An inline value may be empty, as in --script=, so the branches that need text test for
        // that themselves.
        auto takeValue = [&]() -> bool {
            if (hasInline) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        // Sets a switch that has no value: --headless=1 is refused, not read as on or off.
        auto flag = [&](bool& target) {
            if (hasInline) return false;
            target = true;
            return true;
        };
        long n = 0;
        if (name == "--help" || name == "-h") {
            // Parsing goes on, so a mistake further along still makes the result an error, with
            // help set.
            o.help = true;
        } else if (name == "--headless") {
            if (!flag(o.headless)) return fail("--headless takes no value");
        } else if (name == "--script") {
            if (!takeValue() || value.empty()) return fail("--script needs a file");
            o.script = value;
        } else if (name == "--replay") {
            if (!takeValue() || value.empty()) return fail("--replay needs a file");
            o.replay = value;
        } else if (name == "--screenshots") {
            if (!takeValue() || value.empty()) return fail("--screenshots needs a folder");
            o.screenshots = value;
        } else if (name == "--frames") {
            if (!takeValue() || !parseLong(value, 0, 100000000L, n))
                return fail("--frames needs a number of frames (0 or more)");
            o.frames = n;
        } else if (name == "--writable") {
            if (!takeValue() || value.empty()) return fail("--writable needs a folder");
            o.writable = value;
        } else if (name == "--resources") {
            if (!takeValue() || value.empty()) return fail("--resources needs a folder");
            o.resources = value;
        } else if (name == "--external") {
            if (!takeValue() || value.empty()) return fail("--external needs a folder");
            o.host.externalStorage = value;
        } else if (name == "--no-external") {
            if (hasInline) return fail("--no-external takes no value");
            // Clears what an earlier --external set; an --external further along sets it again.
            o.host.externalStorage.clear();
        } else if (name == "--gate") {
            if (!takeValue() || !isIpv4(value)) return fail("--gate needs a dotted IPv4 address");
            o.host.gateAddress = value;
        } else if (name == "--gate-port") {
            if (!takeValue() || !parseLong(value, 1, 65535, n))
                return fail("--gate-port needs a port (1-65535)");
            o.host.gatePort = static_cast<int>(n);
        } else if (name == "--update-url") {
            if (!takeValue() || (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0))
                return fail("--update-url needs an http:// or https:// URL");
            // The prefix test above proved the value non-empty, so back() is valid. A base ending
            // in /files becomes /files/, and one that already ends in a slash stays as it is.
            if (value.back() != '/') value += '/';
            o.host.updateUrl = value;
        } else if (name == "--size") {
            long w, h;
            size_t x = std::string::npos;
            // The order of the tests matters: the value is taken before it is searched, and x is
            // found before it is used to cut. "1280x720" has its x at index 4 and gives 1280 and
            // 720; "1280x" fails because parseLong() refuses the empty height. Each side may run
            // from 64 to 16384.
            if (!takeValue() || (x = value.find('x')) == std::string::npos ||
                !parseLong(value.substr(0, x), 64, 16384, w) || !parseLong(value.substr(x + 1), 64, 16384, h))
                return fail("--size needs WIDTHxHEIGHT in pixels");
            o.host.screenWidth = static_cast<int>(w);
            o.host.screenHeight = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (name == "--account") {
            if (!takeValue() || !isDecimalId(value)) return fail("--account needs a decimal member id");
            o.host.memberId = value;
            accountGiven = true;
        } else if (name == "--switch-account") {
            if (!takeValue() || !isDecimalId(value))
                return fail("--switch-account needs a decimal member id");
            o.host.switchMemberId = value;
        } else if (name == "--login-fails") {
            if (!flag(o.host.loginFails)) return fail("--login-fails takes no value");
        } else if (name == "--payment") {
            if (!takeValue() || (value != "ok" && value != "error"))
                return fail("--payment needs ok or error");
            o.host.paymentSucceeds = value == "ok";
        } else if (name == "--payment-notice") {
            if (!takeValue()) return fail("--payment-notice needs ADDRESS:PORT or none");
            if (value == "none") {
                o.host.paymentNotice = NoticeEndpoint{};
            } else if (!parseEndpoint(value, o.host.paymentNotice)) {
                return fail("--payment-notice needs ADDRESS:PORT or none");
            }
            noticeGiven = true;
        } else if (name == "--location") {
            if (!takeValue()) return fail("--location needs LAT,LON or none");
            if (value == "none") {
                o.host.locationAvailable = false;
            } else {
                size_t comma = value.find(',');
                double lat, lon;
                // Both numbers go to locals first, and the host options change only when both are
                // in range: 31.2304,121.4737 passes, while 121.4737,31.2304 fails because the
                // latitude exceeds 90.
                if (comma == std::string::npos || !parseDouble(value.substr(0, comma), -90, 90, lat) ||
                    !parseDouble(value.substr(comma + 1), -180, 180, lon))
                    return fail("--location needs LAT,LON (degrees) or none");
                o.host.locationAvailable = true;
                o.host.latitude = lat;
                o.host.longitude = lon;
            }
        } else if (name == "--scan-code") {
            if (!takeValue() || value.empty()) return fail("--scan-code needs a code");
            o.host.scanCode = value;
        } else {
            // Quotes the argument as typed, with any inline value; i still points at it, because
            // takeValue() does not run for an unknown name.
            return fail("unknown option " + args[i] + " (see --help)");
        }
    }
    // Payments are reported to the development server's notice port next to its game port, on the
    // gate's machine, unless told otherwise.
    if (!noticeGiven) {
        // Worked out after the loop, so the address from --gate is used here wherever it stood on
        // the command line.
        o.host.paymentNotice.address =
            o.host.gateAddress.empty() ? deployment::kGlobalServerIp : o.host.gateAddress;
        o.host.paymentNotice.port = static_cast<std::uint16_t>(deployment::kGameServerPort + 1);
    }
    // A person at a window is asked for the account; scripts, replays and headless runs enter it.
    o.host.loginDialog = !o.headless && !accountGiven && o.script.empty() && o.replay.empty();
    // The path is looked up only when the dialog is to be used. It is empty without a home folder,
    // and then loadLastAccount() finds nothing and saveLastAccount() refuses.
    if (o.host.loginDialog) o.host.lastAccountFile = lastAccountPath();
    res.ok = true;
    return res;
}

std::string clientUsage(const std::string& program) {
    // Taken from the deployment constants, so the text follows them when they change.
    std::string gate = deployment::kGlobalServerIp;
    std::string port = std::to_string(deployment::kGatePort);
    std::string update = deployment::kUpdateUrl;
    // Adjacent literals join by themselves; only the values inserted between them need a +.
    // Defaults such as 10001, 960x640 and the location are written out as plain text here, so they
    // have to be changed along with the settings they describe. The notice port is computed with
    // the same + 1 as in parseClientOptions(), and the two must stay equal.
    return "Usage: " + program +
           " [options]\n"
           "Runs the game: in a window by default, or headless with an off-screen renderer.\n"
           "\n"
           "Run:\n"
           "  --headless              no window, no sound device: off-screen drawing and a manual clock\n"
           "                          (each frame advances the game by 1/60 s)\n"
           "  --frames N              stop after N frames and exit (0 or more)\n"
           "  --script FILE           play an input script after start-up, one command per line\n"
           "                          (frames, tap-label, tap-picture, tap, drag, type, back, screenshot,\n"
           "                          wait-label, wait-picture, wait-log, expect-log, scan-code; see\n"
           "                          tests/support/README.md);\n"
           "                          the client exits when it ends, with status 1 if a command failed\n"
           "  --replay FILE           play a recorded quest answer (the body of a 6300601, as devserver\n"
           "                          --record-quest writes it) without a server; headless, exits at its "
           "end\n"
           "  --screenshots DIR       folder for the script's screenshots and the final frame (final.png)\n"
           "  --size WxH              window size in pixels, reported as the screen size (default: the\n"
           "                          size and place the window had when the game last ended, else 960x640)\n"
           "\n"
           "Folders:\n"
           "  --writable DIR          the game's writable folder (settings, log, downloads)\n"
           "                          (default ${XDG_DATA_HOME:-~/.local/share}/cardgame/client)\n"
           "  --resources DIR         the installed resource package (default: the build's package folder,\n"
           "                          made by the `package` target)\n"
           "  --external DIR          external storage root the host reports (default: none)\n"
           "  --no-external           no external storage\n"
           "\n"
           "Servers (override the deployment settings for this run):\n"
           "  --gate ADDRESS          global (gate) server, dotted IPv4 (default " +
           gate +
           ")\n"
           "  --gate-port PORT        its port (default " +
           port +
           ")\n"
           "  --update-url URL        update server base URL (default " +
           update +
           ")\n"
           "\n"
           "Host stand-ins:\n"
           "  --account ID            member id the channel login enters (default 10001); its token is "
           "signed\n"
           "                          with the development secret in "
           "${XDG_CONFIG_HOME:-~/.config}/cardgame/dev-secret.\n"
           "                          Without it, in a window (no --script, no --replay), the login opens a "
           "dialog:\n"
           "                          type the id (pre-filled with the last one, kept in\n"
           "                          ${XDG_CONFIG_HOME:-~/.config}/cardgame/last-account), Enter logs in, "
           "Escape cancels\n"
           "  --switch-account ID     account the login enters after the user centre switched accounts\n"
           "  --login-fails           the channel login reports an error\n"
           "  --payment ok|error      outcome of every payment (default ok)\n"
           "  --payment-notice ADDRESS:PORT|none\n"
           "                          the development server's payment notice port, told of each completed\n"
           "                          payment before the game hears of it (default: the gate address, port " +
           std::to_string(deployment::kGameServerPort + 1) +
           ");\n"
           "                          a payment the server does not confirm is reported to the game as "
           "failed\n"
           "  --location LAT,LON|none position the location service reports (default 31.2304,121.4737)\n"
           "  --scan-code CODE        code the scanner returns (default: asked on the terminal when there is "
           "one)\n"
           "\n"
           "  --help                  this text\n"
           "\n"
           "The key of the protected settings slot is kept in "
           "${XDG_CONFIG_HOME:-~/.config}/cardgame/settings-key\n"
           "(mode 0600, made on first run).\n";
}

}  // namespace host::desktop
