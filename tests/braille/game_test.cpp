// Whole games of the real quadrim program with the relay listening: a process
// of the relay's name runs as the test's child, where the game is told to look
// for it, and a TCP server on an ephemeral port (moved there by the player's
// settings) collects what the game sends.
#include "tests/braille/relay_fixture.h"
#include "tests/quadrim/scenario.h"

#include <map>
#include <set>

namespace {

class RelayGame : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        puzzle("facil", "exemplo.sud", easyPuzzle);
        relayAmongOwnChildren();
    }
    void TearDown() override {
        unsetenv(braille::relayParentVariable);
        QuadrimScenario::TearDown();
    }
    void relayPort(uint16_t port) {
        settings("[BRAILLE]\r\nPORTA=" + std::to_string(port) + "\r\n");
    }
    // The board part of a row: the nine cells and their frame.
    static std::string boardPart(const std::string& row) { return row.substr(0, 46); }
    static constexpr int boardLines[9] = {4, 6, 8, 11, 13, 15, 18, 20, 22};
    static std::string padded(const std::string& text) {
        return text + std::string(80 - text.size(), ' ');
    }
};

TEST_F(RelayGame, EveryBoardRowThePlayerVisitsReachesTheRelay) {
    LineServer server;
    relayPort(server.port());
    NamedProcess relay(base / "programs", "dotrelay.exe");
    std::string keys = newEasyGame();
    for (int i = 0; i < 8; ++i) keys += "Down\nscreen\n";
    keys += "End\nscreen\nEsc\nS\n";
    const Transcript t = run(keys);
    ASSERT_EQ(t.status, 0);
    ASSERT_TRUE(server.waitForClose());  // the program closed the connection at its end

    const std::string bytes = server.bytes();
    const std::vector<std::string> lines = server.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(bytes.size(), lines.size() * 82) << "only 80-character lines and CR LF";
    for (const auto& l : lines) EXPECT_EQ(l.size(), 80u);

    // Screens 0..7 follow the eight Downs: the cursor on board row 2..9.
    ASSERT_GE(t.screens.size(), 9u);
    for (int visit = 0; visit < 9; ++visit) {
        const auto& screen = t.screens.at(size_t(visit == 0 ? 0 : visit - 1));
        const std::string wanted = boardPart(screen.at(size_t(boardLines[visit] - 1)));
        bool received = false;
        for (const auto& l : lines) received |= boardPart(l) == wanted;
        EXPECT_TRUE(received) << "board row " << visit + 1 << ": " << wanted;
    }
    // The status of each step went out too, in the order of the steps.
    size_t at = 0;
    for (int visited = 2; visited <= 9; ++visited) {
        const std::string status = "L=" + std::to_string(visited) + " C=1";
        while (at < lines.size() && lines[at].find(status) == std::string::npos) ++at;
        EXPECT_LT(at, lines.size()) << status;
    }
    // The caption followed the rows: the transcript does not show it, the lines do.
    EXPECT_EQ(count(heard(t), say("SUFIM")), 1);
}

// The game redraws its whole board after every key, cell by cell, and clears
// and writes its panel: a relay gets a row once the game has drawn, and only
// when its text differs from what the relay last got (or the cursor came to
// it), so it follows the screens the player is shown and nothing in between.
TEST_F(RelayGame, RowsGoOutOnceTheGameHasDrawnAndOnlyWhenTheyChanged) {
    LineServer server;
    relayPort(server.port());
    NamedProcess relay(base / "programs", "dotrelay.exe");
    // Twelve keys, the screen taken after each.
    std::string keys;
    for (const char* k :
         {"n", "n", "f", "Enter", "Down", "Right", "8", "Down", "Down", "Left", "Esc", "S"})
        keys += std::string(k) + "\nscreen\n";
    const Transcript t = run(keys);
    ASSERT_EQ(t.status, 0);
    ASSERT_GE(t.screens.size(), 10u);
    ASSERT_TRUE(server.waitForClose());
    const std::vector<std::string> lines = server.lines();
    std::map<std::string, int> times;
    for (const auto& l : lines) ++times[l];

    // Every row the player was shown reached the relay.
    for (size_t n = 0; n < t.screens.size(); ++n)
        for (const auto& r : t.screens[n])
            EXPECT_TRUE(r.find_first_not_of(' ') == std::string::npos || times.count(r))
                << "screen " << n << ": " << r;
    // Redrawn twelve times, a board row went out once, and twice the row the
    // 8 went into: as the board was, then with the 8.
    const auto& before = t.screens.at(4);
    const auto& after = t.screens.at(9);  // after Left
    for (int line : boardLines) {
        const std::string& was = before.at(size_t(line - 1));
        const std::string& is = after.at(size_t(line - 1));
        EXPECT_EQ(times[was], 1) << was;
        if (is != was) {
            EXPECT_EQ(times[is], 1) << is;
        }
    }
    EXPECT_NE(before.at(5), after.at(5)) << "the 8 went into board row 2";
    // No written row went out twice in a row, and the status, which changes
    // with every move, went out once for each place the cursor came to.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(' ') != std::string::npos) {
            EXPECT_NE(lines[i], lines[i - 1]) << i;
        }
    }
    for (const char* place : {"L=1 C=1", "L=2 C=1", "L=2 C=2", "L=3 C=2", "L=4 C=2", "L=4 C=1"})
        EXPECT_EQ(times[padded(std::string(49, ' ') + place)], 1) << place;
    // The lines are a small multiple of the different rows (on a relay sent
    // every redraw, 2,280 lines of 94 different rows for these keys).
    EXPECT_LE(lines.size(), 2 * times.size());
}

TEST_F(RelayGame, RelayThatClosesMidGameLeavesTheGameGoingOn) {
    LineServer server(3);
    relayPort(server.port());
    NamedProcess relay(base / "programs", "dotrelay.exe");
    const Transcript t = run(newEasyGame() + "Down\nRight\n8\nDown\nDown\nscreen\nEsc\nS\n");
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(server.waitForClose());
    EXPECT_GE(server.lines().size(), 3u);  // what one read took in before the close
    ASSERT_FALSE(t.screens.empty());
    EXPECT_EQ(row(t.screens.at(0), 3).substr(49), "L=4 C=2");
    EXPECT_EQ(afterKey(t, 4 + 5), std::vector<std::string>{say("SUABAND")});
    EXPECT_EQ(count(heard(t), say("SUFIM")), 1);
}

// One run by somebody else does not count.
TEST_F(RelayGame, WithoutTheRelayProgramTheGameSendsNothing) {
    LineServer server;
    relayPort(server.port());
    NamedProcess elsewhere(base / "elsewhere", "dotrelay.exe", NamedProcess::Parent::other);
    ASSERT_TRUE(platform::processRunning("dotrelay.exe"));  // seen by a look at every process
    const Transcript t = run(newEasyGame() + "Down\nEsc\nS\n");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(server.connections(), 0);
}

}  // namespace

namespace {

class BrailleFirstKeys : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        puzzle("facil", "exemplo.sud", easyPuzzle);
    }
};

// B switches braille-first play and says so; P shows an earlier answer on the
// display and says nothing. Neither is an unknown key any more.
TEST_F(BrailleFirstKeys, BSwitchesAndPSaysNothing) {
    const std::string keys = newEasyGame() + "Ctrl+B\nCtrl+B\nU\nEsc\nS\n";
    const Transcript t = run(keys);
    ASSERT_EQ(t.status, 0);
    const size_t b = keyLines(newEasyGame()) - 1;
    EXPECT_EQ(afterKey(t, b), std::vector<std::string>{say("SUBFLIGA")});
    EXPECT_EQ(afterKey(t, b + 1), std::vector<std::string>{say("SUBFDESL")});
    EXPECT_EQ(afterKey(t, b + 2), std::vector<std::string>{});
    EXPECT_EQ(afterKey(t, b + 3), std::vector<std::string>{say("SUABAND")});
}

// With the voice switched off the game says everything to the transcript (and
// so to the display) as before; a whole game's words are the same.
TEST_F(BrailleFirstKeys, VoiceOffChangesNoWordOfTheGame) {
    const std::string keys = newEasyGame() + "Right\n8\nH\nEsc\nS\n";
    const Transcript on = run(keys);
    settings("[BRAILLE]\r\nMUDO=S\r\n");
    const Transcript off = run(keys);
    ASSERT_EQ(off.status, 0);
    EXPECT_EQ(heard(off, true), heard(on, true));
    EXPECT_FALSE(heard(off).empty());
}

}  // namespace
