// The assistance commands as the player hears them, each on a known board.
#include "tests/quadrim/scenario.h"

namespace {

// A board with a dead cell (column 3 of row 1: no candidate) after two cells
// with three and two candidates, and a single-candidate cell in the last row.
constexpr const char* deadCellPuzzle =
    "...456789"
    ".1......."
    "........."
    "..1......"
    "..2......"
    "..3......"
    "........."
    "........."
    ".98765432";

// One clue: countless solutions.
constexpr const char* lonelyClue =
    "5................................................................................";
// Two 7s in the top row: no solution at all.
constexpr const char* twinClues =
    "7.......7........................................................................";

// One run of the game: the board as 81 characters, row by row with a dot for an empty cell, and a
// key script with one key a line and no newline at the end.
struct CommandCase {
    const char* name;
    const char* puzzle;
    const char* keys;  // after start-up; what follows the last key is checked
    std::vector<std::string> heard;
    bool withChars = false;  // also the characters spoken from their clips
};

class Commands : public QuadrimScenario {};

TEST_F(Commands, EachCommandSaysWhatItFinds) {
    // easyPuzzle, row 1: . . . 9 7 . 5 . 1; column 1 holds 3 9 1; box 1 holds 2 7.
    const std::string fullRow = std::string(solution).replace(9, 1, ".");
    const CommandCase cases[] = {
        {"L: missing in the row", easyPuzzle, "L", {say("SUFALTA"), "say 2 3 4 6 8 "}},
        {"l acts as L", easyPuzzle, "l", {say("SUFALTA"), "say 2 3 4 6 8 "}},
        {"L in a full row", fullRow.c_str(), "L", {say("SUFALTA"), say("SUNADA")}},
        {"C: missing in the column", easyPuzzle, "c", {say("SUFALTA"), "say 2 4 5 6 7 8 "}},
        {"G: missing in the box", easyPuzzle, "G", {say("SUFALTA"), "say 1 3 4 5 6 8 9 "}},
        {"F: what the cell admits", easyPuzzle, "f", {"say 4 6 8 "}},
        {"F on a clue", easyPuzzle, "End\nF", {say("SUNADA")}},
        {"F on an entry", easyPuzzle, "4\nF", {say("SUNADA")}},
        {"F on a dead cell", deadCellPuzzle, "Right\nRight\nF", {say("SUNADA")}},
        {"I: where the cursor is, with its box",
         easyPuzzle,
         "Down\nRight\nRight\ni",
         {say("SULIN"), "say 2", say("SUCOL"), "say 3", say("SUIGREL"), "say 1"}},
        {"I in the box right of the centre",
         easyPuzzle,
         "Down\nDown\nDown\nDown\nEnd\nI",
         {say("SULIN"), "say 5", say("SUCOL"), "say 9", say("SUIGREL"), "say 6"}},
        // J: a row and a column; the cell there is heard, a clue spoken.
        {"J to a clue", easyPuzzle, "J\n3\n5", {"say 3"}},
        {"J to an empty cell", easyPuzzle, "End\nJ\n9\n2", {"click"}},
        {"J with another key for the row gives up", easyPuzzle, "J\n0", {say("SUDESIST")}},
        {"J with another key for the column gives up", easyPuzzle, "J\n3\nx", {say("SUDESIST")}},
        // B: a box; its top-left cell is named and heard.
        {"B to the centre box",
         easyPuzzle,
         "B\n5",
         {say("SULIN"), "say 4", say("SUCOL"), "say 4", "click"}},
        {"B to the last box",
         easyPuzzle,
         "b\n9",
         {say("SULIN"), "say 7", say("SUCOL"), "say 7", "say 1"}},
        {"B with another key gives up", easyPuzzle, "B\nEsc", {say("SUDESIST")}},
        // K: the entries against the one solution, counted, not named.
        {"K with no entry", easyPuzzle, "K", {say("SUCFNENH")}},
        {"K with a right entry", easyPuzzle, "6\nK", {say("SUCFNENH")}},
        {"K with one wrong entry", easyPuzzle, "4\nk", {"say 1", say("SUCFUM")}},
        {"K with two wrong entries and a right one",
         easyPuzzle,
         "4\nRight\n8\nRight\n3\nK",
         {"say 2", say("SUCFVARI")}},
        {"K when the clues have several solutions", lonelyClue, "K", {say("SUCFSEMU")}},
        {"K when the clues break a rule", twinClues, "K", {say("SUCFALGU")}},
        // Ticks for the two improvements before the single candidate at row 1, column 6.
        {"A: the easiest cell",
         easyPuzzle,
         "a",
         {"click", "click", say("SUPOSICI"), say("SULIN"), "say 1", say("SUCOL"), "say 6", "beep",
          "beep", "click"}},
        {"A takes a dead cell before a later single",
         deadCellPuzzle,
         "A",
         {"click", "click", say("SUPOSICI"), say("SULIN"), "say 1", say("SUCOL"), "say 3", "beep",
          "beep", "click"}},
        {"E: statistics",
         easyPuzzle,
         "E",
         {"say 46",        say("SUCELVAZ"), "say 1", say("SUOCORRE"), "say 7", "say 2",
          say("SUOCORRE"), "say 2",         "say 3", say("SUOCORRE"), "say 4", "say 4",
          say("SUOCORRE"), "say 4",         "say 5", say("SUOCORRE"), "say 2", "say 6",
          say("SUOCORRE"), "say 4",         "say 7", say("SUOCORRE"), "say 4", "say 8",
          say("SUOCORRE"), "say 3",         "say 9", say("SUOCORRE"), "say 5"}},
        {"Z answered yes", easyPuzzle, "4\nRight\nZ\nS", {"click", "click", "click"}},
        {"Z answered no", easyPuzzle, "4\nRight\nZ\nn", {}},
        // The search is an extended key: the cell is announced after it.
        {"F5 finds the next 9",
         easyPuzzle,
         "F5\n9",
         {say("SULIN"), "say 1", say("SUCOL"), "say 4", "say 9"}},
        {"F5 with . finds the next empty cell",
         easyPuzzle,
         "F5\n.",
         {say("SULIN"), "say 1", say("SUCOL"), "say 2", "click"}},
        {"F5 does not go back to the top",
         easyPuzzle,
         "PgDn\nEnd\nLeft\nF5\n9",
         {say("SUFIMTAB"), "click"}},
        {"F5 on the last cell", easyPuzzle, "PgDn\nEnd\nF5\n9", {say("SUFIMTAB"), "click"}},
        {"F5 with another key gives up", easyPuzzle, "F5\nx", {say("SUDESIST"), "click"}},
        {"Ctrl+F5 before any F5 looks for an empty cell",
         easyPuzzle,
         "Ctrl+F5",
         {say("SULIN"), "say 1", say("SUCOL"), "say 2", "click"}},
        {"Ctrl+F5 repeats the last search",
         easyPuzzle,
         "F5\n7\nCtrl+F5",
         {say("SULIN"), "say 2", say("SUCOL"), "say 9", "say 7"}},
        {"Ctrl+L reads the row",
         easyPuzzle,
         "Ctrl+L",
         {"click", "click", "click", "char 57", "char 55", "click", "char 53", "click", "char 49"},
         true},
        {"Ctrl+C reads the column",
         easyPuzzle,
         "End\nCtrl+C",
         {"char 49", "char 55", "click", "char 54", "click", "click", "click", "click", "click"},
         true},
        {"Ctrl+G reads the centre box",
         easyPuzzle,
         "Down\nDown\nDown\nDown\nRight\nRight\nRight\nRight\nCtrl+G",
         {"click", "click", "click", "click", "char 57", "click", "click", "click", "click"},
         true},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        puzzle("facil", "exemplo.sud", c.puzzle);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = run(newEasyGame() + keys + "\n");
        EXPECT_EQ(afterKey(t, 4 + keyCount - 1, c.withChars), c.heard);
    }
}

TEST_F(Commands, ZeroCommandEmptiesEntriesAndGoesHome) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    // The same two entries are made twice, the question being answered yes and then no. The second
    // round relies on the first having brought the cursor home: its 4 goes into row 1 and its 8,
    // after Down, into row 2.
    const Transcript t =
        run(newEasyGame() + "4\nDown\n8\nZ\nS\nscreen\n4\nDown\n8\nz\nn\nscreen\n");
    ASSERT_GE(t.screens.size(), 2u);
    EXPECT_EQ(boardOf(t.screens[0]), easyPuzzle);
    // The board takes the left of the screen; the text beside it starts at offset 49.
    EXPECT_EQ(row(t.screens[0], 3).substr(49), "L=1 C=1");
    // Answered "n": the entries stay, and the cursor still goes home.
    std::string entered = easyPuzzle;
    // Offset 0 is row 1, column 1, and offset 9 is the first cell of row 2.
    entered[0] = '4';
    entered[9] = '8';
    EXPECT_EQ(boardOf(t.screens[1]), entered);
    EXPECT_EQ(row(t.screens[1], 3).substr(49), "L=1 C=1");
}

// The count of empty cells agrees with "células vazias": the number words say
// "duas", "vinte e uma", not "dois", "vinte e um"; the digits' counts stay as they are.
TEST_F(Commands, StatisticsCountTheEmptyCellsInTheFeminine) {
    const struct {
        int empty;
        const char* words;
    } cases[] = {
        {1, "numwords _uma"},
        {2, "numwords _duas"},
        {21, "numwords _vinte _e _uma"},
        {22, "numwords _vinte _e _duas"},
        {23, "numwords _vinte _e _tres"},
    };
    for (const auto& c : cases) {
        std::string board = solution;
        for (int i = 0; i < c.empty; ++i) board[static_cast<size_t>(i * 3 % 81)] = '.';
        puzzle("facil", "exemplo.sud", board);
        std::filesystem::remove(workFile());
        const Transcript t = run(newEasyGame() + "E\n");
        std::vector<std::string> said;
        for (const auto& e : t.events)
            if (e.kind == "say" || e.kind == "numwords" || e.kind == "clip")
                said.push_back(e.text());
        // The count, its words, then the message.
        const auto message = std::find(said.begin(), said.end(), say("SUCELVAZ"));
        ASSERT_GE(message - said.begin(), 2) << c.empty;
        EXPECT_EQ(*(message - 2), "say " + std::to_string(c.empty));
        EXPECT_EQ(*(message - 1), c.words) << c.empty << " empty cells";
    }
}

TEST_F(Commands, StatisticsStandOneDigitALine) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run(newEasyGame() + "E\nscreen\n");
    const auto& screen = t.screens.at(0);
    EXPECT_EQ(row(screen, 5).substr(49), "46" + sumsg::messageText("SUCELVAZ"));
    EXPECT_EQ(row(screen, 6).substr(49), "1 em 7");
    EXPECT_EQ(row(screen, 14).substr(49), "9 em 5");
}

TEST_F(Commands, TimeSpentIsTheWholeSecondsSinceThePlayBegan) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run(newEasyGame() + "wait 9500\nT\nscreen\n");
    // The expected time is worked out from the transcript's own clock, so the test does not depend
    // on how long the start-up takes.
    long started = -1, asked = -1;
    for (const auto& e : t.events) {
        // Only the first announcement counts as the start of play.
        if (e.text() == say("SUJOGINI") && started < 0) started = e.ms;
        // 84 is the character code of 'T'.
        if (e.text() == "key 84") asked = e.ms;
    }
    // Integer division drops the fraction: 9700 ms would be told as 9 seconds, not 10.
    const std::string seconds = std::to_string((asked - started) / 1000);
    EXPECT_EQ(afterKey(t, 4), (std::vector<std::string>{say("SUTEMPO"), "say " + seconds}));
    EXPECT_EQ(row(t.screens.at(0), 5).substr(49), sumsg::messageText("SUTEMPO") + seconds);
}

// An empty cell of a unit is a click and a pause (500 ms in a row or column,
// 700 ms in a box) before the next cell.
TEST_F(Commands, ReadingAUnitPausesAfterEachEmptyCell) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t =
        run(newEasyGame() + "Ctrl+L\nDown\nDown\nDown\nDown\nRight\nRight\nRight\nRight\nCtrl+G\n");
    // Gathers, for each click heard after the given key and before the next key, the milliseconds
    // until the next event that counts. Ctrl with a letter is logged as the letter's place in the
    // alphabet, so Ctrl+L is "12" and Ctrl+G is "7".
    auto gapsAfterClicks = [&](const std::string& keyCode) {
        std::vector<long> gaps;
        bool inside = false;
        for (size_t i = 0; i < t.events.size(); ++i) {
            const auto& e = t.events[i];
            if (e.kind == "key") {
                // The next key ends the stretch; without this, clicks caused by the later cursor
                // moves would be measured too.
                if (inside) break;
                inside = e.detail == keyCode;
                continue;
            }
            if (!inside || e.kind != "click") continue;
            // Sound, units and stop entries are passed over, as they can come before the pause is
            // over and would make the gap look too short.
            for (size_t j = i + 1; j < t.events.size(); ++j)
                if (t.events[j].kind != "sound" && t.events[j].kind != "units" &&
                    t.events[j].kind != "stop") {
                    gaps.push_back(t.events[j].ms - e.ms);
                    break;
                }
        }
        return gaps;
    };
    for (long gap : gapsAfterClicks("12")) EXPECT_GE(gap, 500);
    for (long gap : gapsAfterClicks("7")) EXPECT_GE(gap, 700);
    // The centre box holds a single 9, so eight of its nine cells click. The count also shows that
    // the last click has an event after it to measure against.
    EXPECT_EQ(gapsAfterClicks("7").size(), 8u);
}

}  // namespace
