// The play loop: entering digits under the rules, the cursor keys and their
// edges, the end of a game in each of its three ways, the files, the menu.
#include <set>

#include "tests/quadrim/scenario.h"

namespace {

class Play : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        puzzle("facil", "exemplo.sud", easyPuzzle);
    }
    // Plays exemplo.sud of the easy folder with these keys after start-up.
    Transcript play(const std::string& keys) { return run(newEasyGame() + keys); }
    // The n-th key after start-up (the four start-up keys come first).
    static size_t gameKey(size_t n) { return 4 + n; }
};

TEST_F(Play, GameSolvedByTypingTheDigitsIsCelebratedAndSaved) {
    std::string cells = solution;
    cells.replace(0, 3, "...");
    puzzle("facil", "exemplo.sud", cells);
    // The last key arrives while the fireworks go on.
    const Transcript t = play("6\nRight\n4\nRight\n3\nwait 20000\nEnter\n");
    const auto lastDigit = afterKey(t, gameKey(4));
    ASSERT_FALSE(lastDigit.empty());
    EXPECT_EQ(lastDigit[0], "spell 3");
    EXPECT_TRUE(
        inOrder(lastDigit, {say("SUTEMPO"), say("SUPARABE"), say("SUFOGOS"), say("SUFOGOS")}));
    EXPECT_EQ(count(lastDigit, say("SUJOGINI")), 0);
    // The key that ends the fireworks is taken; then the end and the final save.
    const auto end = afterKey(t, gameKey(5));
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end[0], say("SUARQFIN"));
    // The work file by its name alone.
    EXPECT_TRUE(inOrder(end, {"say quadrim.tmp", say("SUSALVO"), say("SUFIM")}));
    EXPECT_EQ(count(end, say("SUFOGOS")), 0);
    EXPECT_EQ(readFile(workFile()), std::string(solution) + "\r\n");
    // The panel keeps the celebration above the closing lines.
    const auto& last = t.finalScreen();
    EXPECT_EQ(boardOf(last), solution);
    EXPECT_EQ(row(last, 7).substr(49), sumsg::messageText("SUPARABE"));
    EXPECT_EQ(row(last, 10).substr(49), sumsg::messageText("SUFOGOS"));
    EXPECT_EQ(row(last, 15).substr(49), sumsg::messageText("SUARQFIN"));
    EXPECT_EQ(row(last, 16).substr(49), "quadrim.tmp");
    EXPECT_EQ(row(last, 23).substr(49), sumsg::messageText("SUSALVO"));
}

TEST_F(Play, ElapsedTimeOfTheCelebrationCountsFromTheStartOfPlay) {
    std::string cells = solution;
    cells[0] = '.';
    puzzle("facil", "exemplo.sud", cells);
    const Transcript t = play("wait 7000\n6\nwait 20000\nEnter\n");
    long started = -1, reported = -1;
    std::string seconds;
    for (size_t i = 0; i < t.events.size(); ++i) {
        const auto& e = t.events[i];
        if (e.text() == say("SUJOGINI") && started < 0) started = e.ms;
        if (e.text() == say("SUTEMPO")) {
            reported = e.ms;
            for (size_t j = i + 1; j < t.events.size() && seconds.empty(); ++j)
                if (t.events[j].kind == "say") seconds = t.events[j].detail;
        }
    }
    ASSERT_GE(started, 0);
    ASSERT_GE(reported, 0);
    EXPECT_EQ(seconds, std::to_string((reported - started) / 1000));
    EXPECT_GE(reported - started, 7000);
}

// Each digit that breaks a rule is refused with three beeps and the units
// that already hold it, in the order row, column, box.
TEST_F(Play, ConflictsNameTheUnitsThatHoldTheDigit) {
    // Cell (column 1, row 1): row 0 holds 9 7 5 1, column 0 holds 3 9 1, box 0 holds 2 7.
    const Transcript t = play("0\n5\n3\n2\n1\n7\n6\n6\nscreen\n");
    const std::vector<std::string> beeps = {"beep", "beep", "beep", say("SUCONFLI")};
    auto conflict = [&](std::vector<std::string> units) {
        std::vector<std::string> expected = beeps;
        for (auto& u : units) expected.push_back(say(u));
        return expected;
    };
    // "0" on an empty cell: no test, the empty cell is announced.
    EXPECT_EQ(afterKey(t, gameKey(0)), std::vector<std::string>{"click"});
    EXPECT_EQ(afterKey(t, gameKey(1)), conflict({"SUNALIN"}));
    EXPECT_EQ(afterKey(t, gameKey(2)), conflict({"SUNACOL"}));
    EXPECT_EQ(afterKey(t, gameKey(3)), conflict({"SUNAGREL"}));
    EXPECT_EQ(afterKey(t, gameKey(4)), conflict({"SUNALIN", "SUNACOL"}));
    EXPECT_EQ(afterKey(t, gameKey(5)), conflict({"SUNALIN", "SUNAGREL"}));
    EXPECT_EQ(afterKey(t, gameKey(6)), std::vector<std::string>{"spell 6"});
    // The cell's own digit is found in all three of its units.
    EXPECT_EQ(afterKey(t, gameKey(7)), conflict({"SUNALIN", "SUNACOL", "SUNAGREL"}));
    const auto& screen = t.screens.at(0);
    EXPECT_EQ(row(screen, 5).substr(49), "Conflitos");
    EXPECT_EQ(row(screen, 6).substr(49), "linha coluna grelha");
    EXPECT_EQ(boardOf(screen).substr(0, 4), "6..9");
}

TEST_F(Play, CluesCannotBeChangedOrErased) {
    // Column 4 of row 1 holds the clue 9.
    const Transcript t = play("End\nHome\nRight\nRight\nRight\n5\n0\nSpace\n.\nscreen\n");
    for (size_t k = 5; k <= 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(afterKey(t, gameKey(k)), (std::vector<std::string>{say("SUNAOPOS"), "say 9"}));
    }
    EXPECT_EQ(boardOf(t.screens.at(0)).substr(3, 1), "9");
}

TEST_F(Play, EraseEmptiesAnEntry) {
    const Transcript t = play("4\nSpace\n8\n.\nscreen\n");
    EXPECT_EQ(afterKey(t, gameKey(0)), std::vector<std::string>{"spell 4"});
    EXPECT_EQ(afterKey(t, gameKey(1)), std::vector<std::string>{"click"});
    EXPECT_EQ(afterKey(t, gameKey(2)), std::vector<std::string>{"spell 8"});
    EXPECT_EQ(afterKey(t, gameKey(3)), std::vector<std::string>{"click"});
    EXPECT_EQ(boardOf(t.screens.at(0))[0], '.');
}

struct MoveCase {
    const char* name;
    const char* keys;                     // keys after start-up; the last one is checked
    std::vector<std::string> heardAfter;  // what follows the last key
    const char* status;                   // the status field afterwards
};

TEST_F(Play, CursorKeysAnnounceTheCellAndBeepAtTheEdges) {
    const MoveCase cases[] = {
        {"right onto a clue", "Right\nRight\nRight", {"say 9"}, "L=1 C=4"},
        {"down onto an empty cell", "Down", {"click"}, "L=2 C=1"},
        {"up in the top row", "Up", {"beep", "click"}, "L=1 C=1"},
        {"left in the first column", "Left", {"beep", "click"}, "L=1 C=1"},
        {"end", "End", {"say 1"}, "L=1 C=9"},
        {"right past the last column", "End\nRight", {"beep", "say 1"}, "L=1 C=9"},
        {"page down", "PgDn", {"say 1"}, "L=9 C=1"},
        {"down past the last row", "PgDn\nDown", {"beep", "say 1"}, "L=9 C=1"},
        {"page up", "PgDn\nPgUp", {"click"}, "L=1 C=1"},
        {"home", "End\nHome", {"click"}, "L=1 C=1"},
        {"enter goes to the next row silently", "End\nEnter", {}, "L=2 C=1"},
        {"enter in the last row beeps", "PgDn\nEnd\nEnter", {"beep"}, "L=9 C=1"},
        {"an unbound extended key announces the cell", "End\nF4", {"say 1"}, "L=1 C=9"},
        {"tab does nothing", "Tab", {}, "L=1 C=1"},
        {"an unbound letter gives the hints", "q", {say("SUAPF1"), say("SUAPF9")}, "L=1 C=1"},
        {"an accented letter is unbound", "\xc3\xa7", {say("SUAPF1"), say("SUAPF9")}, "L=1 C=1"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = play(keys + "\nscreen\n");
        EXPECT_EQ(afterKey(t, gameKey(keyCount - 1)), c.heardAfter);
        ASSERT_FALSE(t.screens.empty());
        EXPECT_EQ(row(t.screens[0], 3).substr(49), c.status);
    }
}

TEST_F(Play, TimeAndDateKeysSpeakThenAnnounceTheCell) {
    const Transcript t = play("F8\nCtrl+F8\n");
    for (size_t k : {gameKey(0), gameKey(1)}) {
        SCOPED_TRACE(k);
        const auto h = afterKey(t, k);
        ASSERT_GE(h.size(), 2u);
        EXPECT_EQ(h.front().rfind("clip _", 0), 0u);  // words of the letters folder
        EXPECT_EQ(h.back(), "click");
    }
}

TEST_F(Play, UnboundLetterHintsStandOnTheirLines) {
    const Transcript t = play("q\nscreen\n");
    const auto& screen = t.screens.at(0);
    EXPECT_EQ(row(screen, 5).substr(49), sumsg::messageText("SUAPF1"));
    EXPECT_EQ(row(screen, 8).substr(49), sumsg::messageText("SUAPF9"));
}

TEST_F(Play, EscAnsweredNoGoesOnAndYesAbandonsWithoutSaving) {
    const Transcript t = play("4\nEsc\nn\nscreen\nRight\nEsc\nS\n");
    EXPECT_EQ(afterKey(t, gameKey(1)), std::vector<std::string>{say("SUABAND")});
    EXPECT_EQ(afterKey(t, gameKey(2)), std::vector<std::string>{say("SUDESIST")});
    EXPECT_EQ(row(t.screens.at(0), 7).substr(49), sumsg::messageText("SUDESIST"));
    EXPECT_EQ(afterKey(t, gameKey(3)), std::vector<std::string>{"click"});
    EXPECT_EQ(afterKey(t, gameKey(5)), std::vector<std::string>{say("SUFIM")});
    // Abandoned: the entry was not saved.
    EXPECT_EQ(readFile(workFile()), readFile(path("facil/exemplo.sud")));
}

// The work file holds every digit the same way; the notes companion keeps
// which were the puzzle's clues, so what the player entered stays theirs.
TEST_F(Play, SaveThenRestoreKeepsEntriesEditable) {
    const Transcript t = play("6\nF2\nF3\nSpace\n6\nF2\nF3\nz\nS\nscreen\nEsc\nS\n");
    EXPECT_EQ(afterKey(t, gameKey(0)), std::vector<std::string>{"spell 6"});
    // F2 and F3 are extended keys: the cell is announced after each.
    EXPECT_EQ(afterKey(t, gameKey(1)), (std::vector<std::string>{say("SUSALVO"), "spell 6"}));
    // Read back, the 6 is still the player's: spelled, and space erases it.
    EXPECT_EQ(afterKey(t, gameKey(2)),
              (std::vector<std::string>{"click", "click", "click", "spell 6"}));
    EXPECT_EQ(afterKey(t, gameKey(3)), std::vector<std::string>{"click"});
    // The zero command empties it too, and only it: the clues stay.
    EXPECT_EQ(boardOf(t.screens.at(0)), easyPuzzle);
    // The work file keeps its one line of digits for every other reader.
    std::string saved = zeroed(easyPuzzle);
    saved[0] = '6';
    EXPECT_EQ(readFile(workFile()), saved + "\r\n");
}

TEST_F(Play, SaveOnAReadOnlyWorkFileFailsAndKeepsIt) {
    const std::string saved = zeroed(easyPuzzle) + "\r\n";
    writeFile("work/quadrim.tmp", saved);
    std::filesystem::permissions(workFile(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
    const Transcript t = run("n\nS\n4\nF2\nscreen\nEsc\nS\n");
    EXPECT_EQ(afterKey(t, 3), (std::vector<std::string>{"beep", say("SUERRGRV"), "spell 4"}));
    EXPECT_EQ(row(t.screens.at(0), 5).substr(49), sumsg::messageText("SUERRGRV"));
    EXPECT_EQ(readFile(workFile()), saved);
}

TEST_F(Play, SolveCommandCompletesAHardPuzzleAndEndsWithoutSaving) {
    puzzle("dificil", "exemplo.sud", hardPuzzle);
    const Transcript t = run("n\nn\nd\nEnter\n$\nn\n$\nS\n");
    // Answered "n": nothing happens.
    EXPECT_EQ(afterKey(t, 5), std::vector<std::string>{});
    EXPECT_EQ(afterKey(t, 7), (std::vector<std::string>{say("SUINRESO"), say("SUFIM")}));
    EXPECT_EQ(boardOf(t.finalScreen()),
              "468931527751624839392578461134756298289413675675289314846192753513867942927345186");
    EXPECT_EQ(readFile(workFile()), readFile(path("dificil/exemplo.sud")));
}

TEST_F(Play, SolveCommandRefusesABoardThatBreaksARule) {
    std::string broken = easyPuzzle;
    broken[0] = '9';  // row 1 already holds a 9
    puzzle("facil", "exemplo.sud", broken);
    const Transcript t = play("$\nS\nscreen\n");
    EXPECT_EQ(afterKey(t, gameKey(1)), std::vector<std::string>{say("SUIMPOSS")});
    EXPECT_EQ(row(t.screens.at(0), 5).substr(49), sumsg::messageText("SUIMPOSS"));
    EXPECT_EQ(boardOf(t.screens.at(0)), broken);
}

TEST_F(Play, FullBoardAtTheStartEndsAtOnceWithoutSaving) {
    puzzle("facil", "exemplo.sud", solution);
    const Transcript t = play("");
    const auto h = heard(t);
    EXPECT_EQ(count(h, say("SUJOGINI")), 0);
    EXPECT_TRUE(inOrder(h, {"key 13", "click", "click", "click", say("SUARQFIN"), "say quadrim.tmp",
                            say("SUFIM")}));
    EXPECT_EQ(count(h, say("SUSALVO")), 0);
    EXPECT_EQ(t.status, 0);
}

struct MenuCase {
    const char* name;
    const char* keys;  // after F9
    std::vector<std::string> heardAfterLastKey;
};

TEST_F(Play, OptionsMenuRunsTheChosenCommand) {
    const MenuCase cases[] = {
        // Item 1 runs L; the cell is announced afterwards, as after every extended key.
        {"enter at once", "Enter", {say("SUFALTA"), "say 2 3 4 6 8 ", "click"}},
        {"esc", "Esc", {"click"}},
        // The tenth item; items added after it do not move it.
        {"the tenth item asks to solve",
         "Down\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nEnter",
         {say("SUQUERCA")}},
        {"first letter", "t", {say("SUFUN_T")}},
        {"up on the first item", "Up", {"beep", say("SUFUN_L")}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = play("F9\n" + keys + "\n");
        EXPECT_EQ(afterKey(t, gameKey(keyCount)), c.heardAfterLastKey);
    }
}

// The key an item names: its text up to " - ".
std::string keyNameOf(const std::string& item) {
    const std::string text = sumsg::messageText(item);
    return text.substr(0, text.find(" - "));
}

// The menu as the player meets it: its items in order, heard walking it from
// the top to past its end, and the keys that choose one of them.
class OptionsMenu : public Play {
  protected:
    void SetUp() override {
        Play::SetUp();
        std::string keys = "F9";
        for (int i = 0; i < 60; ++i) keys += "\nDown";
        bool inMenu = false;
        for (const std::string& e : heard(play(keys + "\nEsc\n"))) {
            if (e == "key 0 67")
                inMenu = true;
            else if (inMenu && e == "beep")
                break;
            else if (inMenu && e.rfind("clip ", 0) == 0)
                items.push_back(e.substr(5));
        }
    }
    // F9, Down to the item, Enter.
    std::string choose(const std::string& item) const {
        const auto at = std::find(items.begin(), items.end(), item);
        EXPECT_NE(at, items.end()) << item << " is not in the menu";
        std::string keys = "F9";
        for (auto i = items.begin(); i != at; ++i) keys += "\nDown";
        return keys + "\nEnter";
    }
    // The index of the script's last key among the game's keys.
    static size_t lastKey(const std::string& script) { return gameKey(keyLines(script) - 1); }

    std::vector<std::string> items;
};

TEST_F(OptionsMenu, ListsEveryCommandOnce) {
    std::set<std::string> names;
    for (const std::string& item : items) {
        EXPECT_NE(sumsg::messageText(item).find(" - "), std::string::npos) << item;
        EXPECT_TRUE(names.insert(keyNameOf(item)).second) << "two items for " << keyNameOf(item);
    }
    for (const char* command :
         {"L",  "C",       "G",  "F",       "A",      "I",      "T",      "E",      "Z",      "$",
          "H",  "V",       "X",  "N",       "M",      "D",      "R",      "F1",     "F2",     "F3",
          "F5", "Ctrl+F5", "F8", "Ctrl+F8", "Ctrl+L", "Ctrl+C", "Ctrl+G", "Ctrl+Z", "Ctrl+Y", "Esc",
          "J",  "B",       "K",  "P",       "Ctrl+T", "Ctrl+N", "Ctrl+A", "+",      "Ctrl+B", "U"})
        EXPECT_TRUE(names.count(command)) << command << " is not in the menu";
}

struct ChosenCase {
    const char* item;
    const char* before;  // keys played first, "" for none
    const char* key;     // the command's key as the script names it
    const char* after;   // keys the command reads, "" for none
    bool plain;          // a plain key: the menu's cell announcement follows
};

// Choosing an item does what pressing its key does: the same is heard after
// the command's last key, and after a plain key's command the cell is
// announced, as after every extended key.
TEST_F(OptionsMenu, EveryItemRunsItsCommand) {
    const ChosenCase cases[] = {
        {"SUFUN_F2", "6", "F2", "", false},
        {"SUFUN_F3", "6\nF2\nRight\n4", "F3", "", false},
        {"SUFUN_F5", "", "F5", "7", false},
        {"SUFUN_CF5", "F5\n7", "Ctrl+F5", "", false},
        {"SUFUN_F1", "", "F1", "Enter\nEnter\nEnter", false},
        {"SUFUN_J", "", "J", "3\n5", true},
        {"SUFUN_B", "", "B", "5", true},
        {"SUFUN_K", "4", "K", "", true},
        // With no hint before it, + has nothing more to say.
        {"SUFUN_MAIS", "", "+", "", true},
        // On a clue, whose announcement has no marks to add.
        {"SUFUN_CN", "End", "Ctrl+N", "", true},
        {"SUFUN_CA", "n\n6", "Ctrl+A", "", true},
        {"SUFUN_P", "", "P", "x", true},
        {"SUFUN_CL", "", "Ctrl+L", "", true},
        {"SUFUN_CC", "", "Ctrl+C", "", true},
        {"SUFUN_CG", "Down\nDown\nDown\nRight\nRight\nRight", "Ctrl+G", "", true},
        {"SUFUN_N", "", "N", "", true},
        {"SUFUN_M", "", "M", "", true},
        {"SUFUN_D", "", "D", "7", true},
        // R repeats the command before the menu, not the menu's own words.
        {"SUFUN_R", "I", "R", "", true},
        {"SUFUN_CZ", "6", "Ctrl+Z", "", true},
        {"SUFUN_CY", "6\nCtrl+Z", "Ctrl+Y", "", true},
        {"SUFUN_ESC", "", "Esc", "n", true},
    };
    auto script = [](const ChosenCase& c, const std::string& command) {
        std::string keys = *c.before ? std::string(c.before) + "\n" + command : command;
        return *c.after ? keys + "\n" + c.after : keys;
    };
    for (const ChosenCase& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string direct = script(c, c.key), viaMenu = script(c, choose(c.item));
        const auto pressed = afterKey(play(direct + "\n"), lastKey(direct));
        const auto chosen = afterKey(play(viaMenu + "\n"), lastKey(viaMenu));
        ASSERT_FALSE(pressed.empty());
        ASSERT_EQ(chosen.size(), pressed.size() + (c.plain ? 1 : 0)) << chosen.back();
        EXPECT_TRUE(std::equal(pressed.begin(), pressed.end(), chosen.begin()));
    }
}

// The clock's words change with the minute: its keys are pressed and chosen
// in one game, a moment apart.
TEST_F(OptionsMenu, ClockItemsSayTheTimeAndTheDate) {
    for (const auto& [item, key] :
         {std::pair{"SUFUN_F8", "F8"}, std::pair{"SUFUN_CF8", "Ctrl+F8"}}) {
        SCOPED_TRACE(item);
        const std::string keys = std::string(key) + "\n" + choose(item);
        const Transcript t = play(keys + "\n");
        const auto pressed = afterKey(t, gameKey(0));
        ASSERT_GT(pressed.size(), 1u);  // the words, then the cell
        // The walk through the menu takes virtual time, so the minutes may have
        // moved on: the same first word (the hour, the day) and the same cell.
        const auto chosen = afterKey(t, lastKey(keys));
        ASSERT_GT(chosen.size(), 1u);
        EXPECT_EQ(chosen.front(), pressed.front());
        EXPECT_EQ(chosen.back(), pressed.back());
    }
}

TEST_F(OptionsMenu, SaveItemWritesTheWorkFile) {
    const std::string keys = "6\n" + choose("SUFUN_F2");
    const Transcript t = play(keys + "\n");
    EXPECT_EQ(afterKey(t, lastKey(keys)), (std::vector<std::string>{say("SUSALVO"), "spell 6"}));
    EXPECT_EQ(readFile(workFile()).substr(0, 9), "600970501");
}

TEST_F(Play, InstructionsDuringPlayRedrawTheGame) {
    const Transcript t = play("Right\nRight\nRight\nF1\nEnter\nEnter\nEnter\nscreen\n");
    const auto h = heard(t);
    EXPECT_TRUE(inOrder(
        h, {"key 0 59", say("SUINSTR1"), say("SUAPTENT"), "key 13", say("SUINSTR2"),
            say("SUAPTENT"), "key 13", say("SUINSTR3"), say("SUAPTENT"), "key 13", "say 9"}));
    const auto& screen = t.screens.at(0);
    EXPECT_EQ(row(screen, 3).substr(49), "L=1 C=4");
    EXPECT_EQ(boardOf(screen), easyPuzzle);
}

// What is heard and the tones of the braille keyboard's switches.
std::vector<std::string> heardAndTones(const Transcript& t) {
    std::vector<std::string> out;
    for (const auto& e : t.events)
        if (e.kind == "key" || e.kind == "say" || e.kind == "spell" || e.kind == "clip" ||
            e.kind == "click" || e.kind == "beep" || e.kind == "tone")
            out.push_back(e.text());
    return out;
}

std::vector<std::string> tones(const Transcript& t) {
    std::vector<std::string> out;
    for (const auto& e : t.events)
        if (e.kind == "tone") out.push_back(e.detail);
    return out;
}

// A desktop takes Ctrl+Alt with an F key for its text consoles; Shift+Ctrl
// with the same key does the same in the game.
TEST_F(Play, ShiftCtrlKeysDoWhatCtrlAltKeysDo) {
    const struct {
        const char *label, *first, *second;
        std::vector<std::string> wanted;  // heard in this order, among the rest
    } cases[] = {
        {"the screen review, from the menu",
         "F9\nCtrl+Alt+F9\nEsc\nEsc",
         "F9\nShift+Ctrl+F9\nEsc\nEsc",
         {"key 0 102", "beep", "key 27", "beep", "beep", say("SUFUN_L"), "key 27", "click"}},
        {"the braille keyboard on, its second mode, off",
         "Ctrl+Alt+F11\nCtrl+Alt+F11\nCtrl+Alt+F12",
         "Shift+Ctrl+F11\nShift+Ctrl+F11\nShift+Ctrl+F12",
         {"tone 800", "tone 1600", "tone 800", "tone 400", "tone 100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto first = heardAndTones(play(c.first)), second = heardAndTones(play(c.second));
        EXPECT_TRUE(inOrder(first, c.wanted));
        EXPECT_EQ(second, first);
    }
}

TEST_F(Play, MenuItemsStartTheReviewAndTheBrailleKeyboard) {
    // F9, s (the first Shift+Ctrl line: the review), Enter: the review opens on
    // the game; Esc ends it and the cell is announced.
    const Transcript review = play("F9\ns\nEnter\nEsc\n");
    EXPECT_EQ(afterKey(review, gameKey(1)), std::vector<std::string>{say("SUREVTEL")});
    EXPECT_EQ(afterKey(review, gameKey(2)), std::vector<std::string>{"beep"});
    EXPECT_EQ(afterKey(review, gameKey(3)), (std::vector<std::string>{"beep", "beep", "click"}));

    // s goes to the review's line, then to the braille keyboard's line.
    const Transcript on = play("F9\ns\ns\nEnter\n");
    EXPECT_EQ(afterKey(on, gameKey(2)), std::vector<std::string>{say("SUBRLTRO")});
    EXPECT_EQ(afterKey(on, gameKey(3)), std::vector<std::string>{"click"});
    EXPECT_EQ(tones(on), (std::vector<std::string>{"800", "1600"}));

    // With the braille keyboard on the letters are dots, so End reaches the
    // last line, which turns it off.
    const Transcript off = play("Shift+Ctrl+F11\nF9\nEnd\nEnter\n");
    EXPECT_EQ(afterKey(off, gameKey(1)), std::vector<std::string>{say("SUBRLDES")});
    EXPECT_EQ(tones(off), (std::vector<std::string>{"800", "1600", "100"}));
}

}  // namespace
