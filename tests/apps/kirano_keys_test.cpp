// The key-code viewer run as a program on the headless platform, as users and
// reviewers run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The status is the program's exit code, or -1 if it did not exit normally.
struct ProgramRun {
    int status;
    std::vector<std::string> lines;
};

// Runs the viewer to its end, then reads the transcript it wrote.
ProgramRun runKeys(const std::string& keysFile) {
    // Each test has files of its own: ctest runs them in parallel.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string transcript = testing::TempDir() + name + ".transcript.txt";
    std::string home = testing::TempDir() + name + ".home";
    std::string command = "XDG_CONFIG_HOME=" + home +
                          " '" KIRANO_BIN_DIR "/kirano-keys' --headless --keys '" + keysFile +
                          "' --transcript '" + transcript + "'";
    int raw = std::system(command.c_str());
    ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}};
    std::ifstream in(transcript);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// Keeps what follows "key ", so "0 key 0 72" gives "0 72".
std::vector<std::string> keyLines(const ProgramRun& run) {
    std::vector<std::string> keys;
    for (const auto& line : run.lines)
        if (line.find(" key ") != std::string::npos)
            keys.push_back(line.substr(line.find("key ") + 4));
    return keys;
}

TEST(KiranoKeys, ReportsTheCodesOfEveryKindOfKey) {
    ProgramRun run = runKeys(KIRANO_TEST_FIXTURES "/keys/codes.keys");
    EXPECT_EQ(run.status, 0);
    // Order and repeats count: "0 72" is expected twice.
    const std::vector<std::string> expected = {"0 72", "0 113", "0 72", "0 255", "0 254", "0 83",
                                               "0 69", "0 105", "10",   "127",   "231",   "0 30",
                                               "0 67", "0 80",  "27",   "27"};
    EXPECT_EQ(keyLines(run), expected);
    // The row read below is counted back from the end: the last line is the end event and the 25
    // before it are the screen, so row 4 is at size - 26 + 3. With fewer than 23 lines that
    // unsigned index would wrap, so the test stops here first.
    ASSERT_GE(run.lines.size(), 27u);
    EXPECT_EQ(run.lines.back(), "0 end 0");
    // The final screen shows the codes under the two heading lines.
    const std::string& lastScreenRow4 = run.lines[run.lines.size() - 26 + 3];
    EXPECT_EQ(lastScreenRow4.substr(0, 5), "0 72 ");
}

TEST(KiranoKeys, EndOfScriptClosesTheWindowLikeItsCloseButton) {
    std::string keys = testing::TempDir() + "end_of_script.keys";
    // The temporary stream closes at the end of the statement, so the script is complete before
    // the program starts.
    std::ofstream(keys) << "F5\n";
    ProgramRun run = runKeys(keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(keyLines(run), std::vector<std::string>{"0 63"});
    EXPECT_EQ(run.lines.back(), "0 end 0");
}

TEST(KiranoKeys, BadScriptIsRefusedWithTheLine) {
    std::string keys = testing::TempDir() + "bad.keys";
    std::ofstream(keys) << "Up\nCtrl+Nope\n";
    // popen() captures standard output only, so standard error is merged into it to catch the
    // message.
    std::string command = "'" KIRANO_BIN_DIR "/kirano-keys' --headless --keys '" + keys + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buffer[512] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, p);
    int raw = pclose(p);
    // A refused script ends with code 2, and the message counts lines from 1: "Up" is accepted and
    // the second line is named.
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_NE(std::string(buffer, n).find("line 2: unknown key 'Ctrl+Nope'"), std::string::npos);
}

}  // namespace
