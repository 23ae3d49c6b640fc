// The game log: one line "<time> -> <message>", to the console and the log file, or nothing at all.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GameLog.h"
#include "engine/base/Log.h"

namespace {

// Checks CGameLog through its two outputs: the engine log capture fills `console`, and a temporary
// file returned by the provider receives the same text. The provider decides whether anything is
// logged, so a test that expects output installs one before its first message. TearDown drops the
// provider and the capture before closing the file, since both can refer to the fixture.
class GameLog : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogCapture([this](engine::LogKind, const std::string& l) { console.push_back(l); }, true);
    }
    void TearDown() override {
        setGameLogFileProvider(nullptr);
        engine::setLogCapture(nullptr);
        if (file) std::fclose(file);
    }
    std::string fileText() {
        std::fflush(file);
        std::rewind(file);
        std::string s;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), file)) > 0) s.append(buf, n);
        return s;
    }
    std::vector<std::string> console;
    FILE* file = nullptr;
};

TEST_F(GameLog, WithoutAFileNothingIsWrittenAnywhere) {
    CGameLog("send code : %d", 1);
    setGameLogFileProvider([] { return static_cast<FILE*>(nullptr); });
    CGameLog("send code : %d", 2);
    EXPECT_TRUE(console.empty());
}

TEST_F(GameLog, LineGoesToConsoleAndFileAndTheProviderIsAskedOnce) {
    file = std::tmpfile();
    int asked = 0;
    setGameLogFileProvider([&] {
        ++asked;
        return file;
    });
    CGameLog("recv code : %d", 6300601);
    CGameLog("%s", "second");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(console, (std::vector<std::string>{" -> recv code : 6300601", " -> second"}));
    EXPECT_EQ(fileText(), " -> recv code : 6300601\n -> second\n");
    EXPECT_EQ(getSystemTimeString(), "");
}

TEST_F(GameLog, LongMessagesAreCutToTheLineBuffer) {
    file = std::tmpfile();
    setGameLogFileProvider([this] { return file; });
    const std::string big(3000, 'm');
    CGameLog("%s", big.c_str());
    ASSERT_EQ(console.size(), 1u);
    // The limit covers the prefix too: the 4 characters of " -> " plus 1019 of the 3000 m's make
    // 1023. The file line is 1024 long because its newline is added after the cut.
    EXPECT_EQ(console[0].size(), 1023u);
    EXPECT_EQ(console[0].substr(0, 5), " -> m");
    EXPECT_EQ(fileText().size(), 1024u);
}

}  // namespace
