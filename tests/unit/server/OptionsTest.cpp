// The command line of devserver.

#include <gtest/gtest.h>

#include "Options.h"

namespace {

// Checks command-line parsing by running argument lists through parseOptions and looking at the
// result, the error text and the filled-in options. Each test goes through this helper, except the
// one that searches the help text. The helper takes its list by value, so putting the program name
// in front leaves the caller's table untouched. The array has no null after its last entry, so the
// count passed along is what marks its end.
bool parse(std::vector<const char*> args, devserver::Options* o, std::string* error) {
    args.insert(args.begin(), "devserver");
    return devserver::parseOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(DevserverOptions, DefaultsComeFromTheDeployment) {
    devserver::Options o;
    std::string error;
    ASSERT_TRUE(parse({}, &o, &error)) << error;
    EXPECT_EQ(o.server.gatePort, 9999);
    EXPECT_EQ(o.server.bind, "127.0.0.1");
    EXPECT_FALSE(o.db.empty());
}

TEST(DevserverOptions, ValuesAreChecked) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // Zero is judged per option: accepted for the ports, refused for --ap-regen. A --list-server
    // value passes with five or six comma-separated fields and fails with three.
    const Case cases[] = {
        {{"--gate-port", "0", "--game-port", "0", "--pay-port", "0", "--seed", "12345"}, true},
        {{"--list-server", "2,Old,127.0.0.1,9200,-1"}, true},
        {{"--list-server", "3,New,10.0.0.2,9200,10,100"}, true},
        {{"--notice", "http://h/a.png", "http://h/a.html"}, true},
        {{"--guide-done", "--record-quest", "/tmp/rec"}, true},
        {{"--guide-step", "17"}, true},
        {{"--guide-step", "-1"}, false},
        {{"--guide-step"}, false},
        {{"--record-quest"}, false},
        {{"--record-quest", ""}, false},
        {{"--gate-port", "70000"}, false},
        {{"--gate-port", "12ab"}, false},
        {{"--game-port"}, false},
        {{"--seed", "-1"}, false},
        {{"--list-server", "2,Old,127.0.0.1"}, false},
        {{"--list-server", "x,Old,127.0.0.1,1,1"}, false},
        {{"--notice", "only-one"}, false},
        {{"--ap-regen", "0"}, false},
        {{"--what"}, false},
    };
    for (const Case& c : cases) {
        // Fresh objects for each row, so neither options nor error text carry over from the row
        // before.
        devserver::Options o;
        std::string error;
        // Reading args[0] for the message requires at least one argument in every row.
        EXPECT_EQ(parse(c.args, &o, &error), c.ok) << c.args[0] << " " << error;
        if (!c.ok) EXPECT_FALSE(error.empty());
    }
    devserver::Options o;
    std::string error;
    ASSERT_TRUE(
        parse({"--list-server", "2,Old,127.0.0.1,9200,-1", "--list-server", "3,New,h,1,2,3"}, &o, &error));
    // Repeating the option appends in command-line order; the size is asserted first because the
    // lines below index both entries.
    ASSERT_EQ(o.server.extraServers.size(), 2u);
    // Five fields leave connMax unset; in "3,New,h,1,2,3" the sixth field sets it to 3.
    EXPECT_FALSE(o.server.extraServers[0].connMax.has_value());
    EXPECT_EQ(*o.server.extraServers[1].connMax, 3);
}

TEST(DevserverOptions, HelpNamesEveryOption) {
    const std::string help = devserver::helpText();
    // This list is kept by hand, so a new option is only covered once added here.
    for (const char* opt :
         {"--db",           "--config",       "--bind",       "--gate-port",     "--game-port",
          "--pay-port",     "--advertise",    "--server-id",  "--server-name",   "--list-server",
          "--maintenance",  "--max-sessions", "--seed",       "--token-max-age", "--ap-regen",
          "--notice",       "--secret-file",  "--ready-file", "--quiet",         "--guide-done",
          "--record-quest", "--guide-step",   "/pay/notify"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    // The figures of the limits are the ones in force.
    EXPECT_NE(help.find("at most 16 MiB per connection and 64 MiB over all"), std::string::npos) << help;
}

}  // namespace
