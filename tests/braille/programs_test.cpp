// The family's other programs with the relay listening, as the game is in
// game_test.cpp: each one run on the headless platform, a process of the
// relay's name as the test's child, and a TCP server on an ephemeral port
// (moved there by the user's settings) that collects the rows the program
// sends.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/braille/relay_fixture.h"

extern char** environ;

namespace {

class RelayPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        base = std::filesystem::temp_directory_path() /
               ("relay-programs-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "config/Kirano");
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        relayAmongOwnChildren();
    }
    void TearDown() override {
        unsetenv(braille::relayParentVariable);
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        if (!HasFailure()) std::filesystem::remove_all(base, ignored);
    }

    void relayPort(uint16_t port) const {
        std::ofstream(base / "config/Kirano/Kirano.ini", std::ios::binary)
            << "[BRAILLE]\r\nPORTA=" << port << "\r\n";
    }

    // Runs a program of the build on the headless platform with a key script,
    // from an argument vector; its exit status.
    int run(const std::string& program, const std::string& keys,
            const std::vector<std::string>& words) const {
        const std::string keysFile = (base / "keys.txt").string();
        std::ofstream(keysFile, std::ios::binary) << keys;
        std::vector<std::string> args = {std::string(KIRANO_BIN_DIR) + "/" + program, "--headless",
                                         "--keys", keysFile};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path base;
};

// Rows each program writes from column 1, as the relay receives them: 80
// cp1252 characters, trailing blanks kept.
TEST_F(RelayPrograms, EveryProgramSendsItsRowsToTheRelay) {
    const struct {
        const char* program;
        const char* keys;
        std::vector<std::string> words;
        std::vector<std::string> rows;
    } cases[] = {
        {"kirano-demo",
         "Enter\ntext ola\nEnter\nEnd\nEnter\n",  // the line editor, then Sair
         {},
         {"Kirano: demonstra\xe7\xe3o das pe\xe7"
          "as faladas",
          "Texto: ola", "Voc\xea escreveu: ola"}},
        {"kirano-say", "", {"bom dia"}, {"bom dia"}},
        {"kirano-keys",
         "a\nEsc\nEsc\n",
         {},
         {"Kirano: c\xf3"
          "digos das teclas",
          "97"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        LineServer server;
        relayPort(server.port());
        NamedProcess relay(base / "programs", "dotrelay.exe");
        ASSERT_EQ(run(c.program, c.keys, c.words), 0);
        ASSERT_TRUE(server.waitForClose()) << "the program connected and closed at its end";
        const std::vector<std::string> lines = server.lines();
        EXPECT_EQ(server.bytes().size(), lines.size() * 82) << "only 80-character lines and CR LF";
        for (const std::string& wanted : c.rows) {
            const std::string padded = wanted + std::string(80 - wanted.size(), ' ');
            bool received = false;
            for (const auto& l : lines) received |= l == padded;
            EXPECT_TRUE(received) << wanted;
        }
    }
}

}  // namespace
