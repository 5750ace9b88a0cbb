// What a game keeps across a save and a restart, and the clock as the player
// hears it: entries that stay the player's after F3 and after continuing, the
// wrong one named and counted, the time in hours, minutes and seconds, the
// pause, and the best time of each level.
#include "tests/quadrim/scenario.h"

namespace {

class KeptGame : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        puzzle("facil", "exemplo.sud", easyPuzzle);
    }
    Transcript play(const std::string& keys) { return run(newEasyGame() + keys); }
    // "n" no instructions, "s" continue the saved game.
    Transcript resume(const std::string& keys) { return run("n\ns\n" + keys); }
    // The n-th key of play: four keys of start-up for a new game, two to continue.
    static size_t newGameKey(size_t n) { return 4 + n; }
    static size_t resumedKey(size_t n) { return 2 + n; }
    std::string records() const { return path("work/quadrim.recordes"); }

    // The seconds said after a key, "say N" after its message.
    static std::string numberAfter(const std::vector<std::string>& heard, const std::string& key) {
        const auto at = std::find(heard.begin(), heard.end(), say(key));
        return at == heard.end() || at + 1 == heard.end() ? "" : *(at + 1);
    }
    static long msOfKey(const Transcript& t, size_t n) {
        size_t seen = 0;
        for (const auto& e : t.events)
            if (e.kind == "key" && seen++ == n) return e.ms;
        return -1;
    }
    static long msOf(const Transcript& t, const std::string& heard) {
        for (const auto& e : t.events)
            if (e.text() == heard) return e.ms;
        return -1;
    }
};

// Row 1, column 1 admits 4 6 8; the solution has 6 there.
constexpr const char* wrongEntry = "4";

// Saved, quit, continued: the entry is still the player's, to erase or change.
TEST_F(KeptGame, ContinuingKeepsEntriesEditable) {
    play("6\nF2\nEsc\nS\n");
    const Transcript t = resume("Space\n4\nscreen\nEsc\nS\n");
    // The loaded 6 is heard as an entry, spelled, and space erases it.
    EXPECT_TRUE(inOrder(heard(t), {"click", "click", "click", say("SUJOGINI"), "spell 6"}));
    EXPECT_EQ(afterKey(t, resumedKey(0)), std::vector<std::string>{"click"});
    EXPECT_EQ(afterKey(t, resumedKey(1)), std::vector<std::string>{"spell 4"});
    std::string now = easyPuzzle;
    now[0] = '4';
    EXPECT_EQ(boardOf(t.screens.at(0)), now);
}

// A wrong entry saved and read back is an entry still: the hint names it and
// the check counts it, instead of calling the board unsolvable.
TEST_F(KeptGame, AWrongRestoredEntryIsNamed) {
    const std::vector<std::string> named = {say("SUDCNALI"), "say 1", say("SUDCERRO")};
    {
        const Transcript t = play(std::string(wrongEntry) + "\nF2\nF3\nH\nK\nEsc\nS\n");
        EXPECT_EQ(afterKey(t, newGameKey(3)), named);
        EXPECT_EQ(afterKey(t, newGameKey(4)), (std::vector<std::string>{"say 1", say("SUCFUM")}));
        EXPECT_EQ(count(heard(t), say("SUDCSEMS")), 0);
    }
    // Saved, and the game continued later.
    play(std::string(wrongEntry) + "\nF2\nEsc\nS\n");
    const Transcript t = resume("H\nEsc\nS\n");
    EXPECT_EQ(afterKey(t, resumedKey(0)), named);
}

// The companion file of an earlier version has no clues: every digit of the
// saved game is a clue, as it always was.
TEST_F(KeptGame, AnOldCompanionLeavesEveryDigitAClue) {
    std::string saved = zeroed(easyPuzzle);
    saved[0] = '6';
    writeFile("work/quadrim.tmp", saved + "\r\n");
    std::string old = "NOTAS 1\r\n" + saved + "\r\n";
    for (int r = 0; r < 9; ++r) old += "- - - - - - - - -\r\n";
    writeFile("work/quadrim.tmp.notas", old + "FIM\r\n");
    const Transcript t = resume("Space\nEsc\nS\n");
    EXPECT_EQ(count(heard(t), say("SUNTINVA")), 0);
    EXPECT_EQ(afterKey(t, resumedKey(0)), (std::vector<std::string>{say("SUNAOPOS"), "say 6"}));
}

// The number said right before a message, "" when there is none.
std::string numberBefore(const std::vector<std::string>& heard, const std::string& key) {
    const auto at = std::find(heard.begin(), heard.end(), say(key));
    return at == heard.begin() || at == heard.end() ? "" : *(at - 1);
}

// Ctrl+T: the parts that are not 0, hours in the feminine, the last two joined
// by "e"; T keeps its plain seconds.
TEST_F(KeptGame, TimeInHoursMinutesAndSeconds) {
    const Transcript t = play("wait 3725000\nCtrl+T\nscreen\nT\nwait 60000\nCtrl+T\n");
    const auto first = afterKey(t, newGameKey(0));
    // The wait makes it 1 h 2 min and about 5 s, as the game's own clock counts.
    const std::string said = numberBefore(first, "SUTMSEGS");
    ASSERT_GE(said.size(), 5u) << "no seconds said";
    const int seconds = std::atoi(said.c_str() + 4);
    EXPECT_GE(seconds, 4);
    EXPECT_LE(seconds, 7);
    const std::vector<std::string> wanted = {say("SUTMJOGO"), say("SUTMHORA"), "say 2",
                                             say("SUTMMINS"), say("SUTME"),    said,
                                             say("SUTMSEGS")};
    EXPECT_EQ(first, wanted);
    // The hour is said with the number words of "uma".
    bool feminine = false;
    for (const auto& e : t.events) feminine = feminine || e.text() == "numwords _uma";
    EXPECT_TRUE(feminine);
    // The panel is 31 columns wide: the minutes go on the next line, after the comma.
    EXPECT_EQ(row(t.screens.at(0), 5).substr(49), "Tempo de jogo: 1 hora,");
    EXPECT_EQ(row(t.screens.at(0), 6).substr(49),
              "2 minutos e " + std::to_string(seconds) + " segundos");
    // T right after (Ctrl+T's words take a few seconds): the time in seconds alone.
    const std::string plain = numberAfter(afterKey(t, newGameKey(1)), "SUTEMPO");
    ASSERT_GE(plain.size(), 5u);
    const int total = std::atoi(plain.c_str() + 4);
    EXPECT_GE(total, 3720 + seconds);
    EXPECT_LE(total, 3720 + seconds + 10);
    // A minute on: 1 h 3 min.
    const auto second = afterKey(t, newGameKey(2));
    ASSERT_GE(second.size(), 4u);
    EXPECT_EQ(second[2], "say 3");
    EXPECT_EQ(second[3], say("SUTMMINS"));
}

struct DurationCase {
    long waitMs;                     // before Ctrl+T
    std::vector<std::string> heard;  // after SUTMJOGO, the hours' number words aside
};

// Only the parts that are not 0, and the singular of 1. The clock starts
// while "Jogo iniciado" is said, under half a second before the wait begins.
TEST_F(KeptGame, TimeLeavesOutTheZeroParts) {
    const DurationCase cases[] = {
        {1000, {"say 1", say("SUTMSEG1")}},
        {61000, {"say 1", say("SUTMMIN1"), say("SUTME"), "say 1", say("SUTMSEG1")}},
        {120000, {"say 2", say("SUTMMINS")}},
        {3600000, {say("SUTMHORA")}},
        {3630000, {say("SUTMHORA"), say("SUTME"), "say 30", say("SUTMSEGS")}},
        {7260000, {say("SUTMHORS"), say("SUTME"), "say 1", say("SUTMMIN1")}},
        {7290000,
         {say("SUTMHORS"), "say 1", say("SUTMMIN1"), say("SUTME"), "say 30", say("SUTMSEGS")}},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.waitMs);
        const Transcript t = play("wait " + std::to_string(c.waitMs) + "\nCtrl+T\n");
        std::vector<std::string> wanted = {say("SUTMJOGO")};
        wanted.insert(wanted.end(), c.heard.begin(), c.heard.end());
        EXPECT_EQ(afterKey(t, newGameKey(0)), wanted);
    }
}

// P stops the clock until the next key, which does nothing else.
TEST_F(KeptGame, PauseStopsTheClock) {
    const Transcript t = play("wait 3000\nP\nwait 50000\nx\nwait 4000\nT\n");
    EXPECT_EQ(afterKey(t, newGameKey(0)),
              (std::vector<std::string>{say("SUPAUSA"), say("SUPAUSTC")}));
    // The key that ends the pause is not a command ("Aperte F1" for x).
    EXPECT_EQ(afterKey(t, newGameKey(1)), std::vector<std::string>{say("SURETOMA")});
    const long started = msOf(t, say("SUJOGINI"));
    const long paused = msOfKey(t, newGameKey(0)), resumed = msOfKey(t, newGameKey(1)),
               asked = msOfKey(t, newGameKey(2));
    ASSERT_GE(resumed - paused, 50000);
    const long played = (paused - started) + (asked - resumed);
    const std::string said = numberAfter(afterKey(t, newGameKey(2)), "SUTEMPO");
    EXPECT_EQ(said, "say " + std::to_string(played / 1000));
    EXPECT_LT(played, 20000);
}

// The clock's own keys are answered during the pause, which goes on.
TEST_F(KeptGame, TheClockKeysAnswerDuringThePause) {
    const Transcript t = play("P\nF8\nEnter\n");
    const auto duringPause = afterKey(t, newGameKey(1));
    ASSERT_FALSE(duringPause.empty());
    EXPECT_EQ(count(duringPause, say("SURETOMA")), 0);
    EXPECT_EQ(afterKey(t, newGameKey(2)), std::vector<std::string>{say("SURETOMA")});
}

// A puzzle with one cell left, solved by one key: the best time of its level.
class BestTimes : public KeptGame {
  protected:
    void SetUp() override {
        KeptGame::SetUp();
        std::string cells = solution;
        cells[0] = '.';
        puzzle("facil", "exemplo.sud", cells);
        puzzle("medio", "exemplo.sud", cells);
    }
    // Solves it after waiting, then ends the fireworks.
    Transcript solve(const std::string& start, long waitMs) {
        return run(start + "wait " + std::to_string(waitMs) + "\n6\nwait 20000\nEnter\n");
    }
    static std::string recordsText(const std::string& f, const std::string& m,
                                   const std::string& d) {
        return "RECORDES 1\r\nF " + f + "\r\nM " + m + "\r\nD " + d + "\r\nFIM\r\n";
    }
    // The seconds the celebration reported ("Tempo gasto").
    static long reported(const Transcript& t) {
        const std::string said = numberAfter(heard(t), "SUTEMPO");
        return said.empty() ? -1 : std::atol(said.c_str() + 4);
    }
};

TEST_F(BestTimes, TheFirstGameOfALevelIsItsBestTime) {
    const Transcript t = solve(newEasyGame(), 7000);
    const long seconds = reported(t);
    ASSERT_GE(seconds, 7);
    const auto h = heard(t);
    EXPECT_TRUE(inOrder(h, {say("SUPARABE"), say("SURCNFAC"), "say " + std::to_string(seconds),
                            say("SUTMSEGS"), say("SUFOGOS")}));
    EXPECT_EQ(readFile(records()), recordsText(std::to_string(seconds), "-", "-"));
    const auto& screen = t.finalScreen();
    EXPECT_EQ(row(screen, 8).substr(49), sumsg::messageText("SURCNFAC"));
    EXPECT_EQ(row(screen, 9).substr(49), std::to_string(seconds) + " segundos");
}

struct StandingCase {
    const char* label;
    std::string before;  // the records file, "" for none
    std::string heardKey;
    bool newBest;
};

// Faster replaces the level's best time; slower says the best time that stays;
// other levels keep theirs; a damaged file counts as none.
TEST_F(BestTimes, EachLevelKeepsItsOwnBestTime) {
    const StandingCase cases[] = {
        {"faster than the best", recordsText("4000", "5", "-"), "SURCNFAC", true},
        {"slower than the best", recordsText("5", "-", "77"), "SURCFACI", false},
        {"a damaged file", "RECORDES 1\r\nF 5\r\n", "SURCNFAC", true},
    };
    for (const StandingCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(records());
        if (!c.before.empty()) writeFile("work/quadrim.recordes", c.before);
        const Transcript t = solve(newEasyGame(), 7000);
        const long seconds = reported(t);
        ASSERT_GE(seconds, 7);
        EXPECT_TRUE(inOrder(
            heard(t), {say("SUPARABE"), say(c.heardKey),
                       c.newBest ? "say " + std::to_string(seconds) : "say 5", say("SUFOGOS")}));
        if (c.newBest && c.label == std::string("faster than the best"))
            EXPECT_EQ(readFile(records()), recordsText(std::to_string(seconds), "5", "-"));
        else if (c.newBest)
            EXPECT_EQ(readFile(records()), recordsText(std::to_string(seconds), "-", "-"));
        else
            EXPECT_EQ(readFile(records()), c.before) << "a slower game writes nothing";
    }
    // A medium game, slower than the easy best: the medium level had none.
    writeFile("work/quadrim.recordes", recordsText("5", "-", "-"));
    const Transcript t = solve("n\nn\nm\nEnter\n", 7000);
    EXPECT_TRUE(inOrder(heard(t), {say("SUPARABE"), say("SURCNMED")}));
    EXPECT_EQ(readFile(records()), recordsText("5", std::to_string(reported(t)), "-"));
}

// A continued game counts the time saved with it and keeps its level; one
// saved without a level keeps no best time.
TEST_F(BestTimes, AContinuedGameCountsItsSavedTime) {
    run("n\nn\nm\nEnter\nwait 30000\nF2\nEsc\nS\n");
    const Transcript t = solve("n\ns\n", 2000);
    const long seconds = reported(t);
    // About 30 s before the save and 2 s after continuing.
    EXPECT_GE(seconds, 31);
    EXPECT_LE(seconds, 40);
    EXPECT_TRUE(inOrder(heard(t), {say("SUPARABE"), say("SURCNMED")}));
    EXPECT_EQ(readFile(records()), recordsText("-", std::to_string(seconds), "-"));

    std::filesystem::remove(records());
    std::filesystem::remove(workFile() + ".notas");
    std::string cells = solution;
    cells[0] = '0';
    writeFile("work/quadrim.tmp", cells + "\r\n");
    const Transcript unknown = solve("n\ns\n", 2000);
    EXPECT_TRUE(inOrder(heard(unknown), {say("SUPARABE"), say("SUFOGOS")}));
    for (const char* key : {"SURCNFAC", "SURCNMED", "SURCNDIF", "SURCFACI", "SURCMEDI", "SURCDIFI"})
        EXPECT_EQ(count(heard(unknown), say(key)), 0) << key;
    EXPECT_FALSE(std::filesystem::exists(records()));
}

}  // namespace
