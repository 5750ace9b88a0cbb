// kirano-say run as a program on the headless platform: what it says, as the
// transcript records it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The transcript lines of one kind ("say", "units" ...), without their times.
std::vector<std::string> linesOf(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, kind.size() + 1, kind + " ") == 0)
            found.push_back(line.substr(space + kind.size() + 2));
    }
    return found;
}

std::vector<std::string> runSay(const std::string& words) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string transcript = testing::TempDir() + name + ".say.transcript.txt";
    std::string home = testing::TempDir() + name + ".say.home";
    std::string command = "XDG_CONFIG_HOME='" + home +
                          "' '" KIRANO_BIN_DIR "/kirano-say' --headless --transcript '" +
                          transcript + "' " + words;
    int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::vector<std::string> lines;
    std::ifstream in(transcript);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// UTF-8 arguments, as a terminal passes them, are said as words: before they
// were read as cp1252 bytes, "é" became "Ã©" and "©" was spelled out ("copyright").
TEST(KiranoSay, Utf8ArgumentsAreSaidAsWords) {
    const char* const words[] = {"Parab\xc3\xa9ns", "cora\xc3\xa7\xc3\xa3o"};
    for (const char* word : words) {
        std::vector<std::string> lines = runSay(std::string("'") + word + "'");
        EXPECT_EQ(linesOf(lines, "say"), std::vector<std::string>{word});
        std::vector<std::string> units = linesOf(lines, "units");
        ASSERT_EQ(units.size(), 1u) << word;
        // A word's units all start with "$"; "_" + a code is a character read alone.
        EXPECT_EQ(units[0].find('_'), std::string::npos) << word << ": " << units[0];
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1), "end 0");
    }
}

// After "--" every argument is text, even one that looks like an option: it is
// said, and neither the usage nor a refusal comes instead.
TEST(KiranoSay, ArgumentsAfterTheDoubleDashAreSaid) {
    const struct {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"-- --help", "--help"},
        {"Bom -- --version -x", "Bom --version -x"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = runSay(c.arguments);
        EXPECT_EQ(linesOf(lines, "say"), std::vector<std::string>{c.said}) << c.arguments;
        ASSERT_FALSE(lines.empty()) << c.arguments;
        EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1), "end 0");
    }
}

}  // namespace
