// Notes by ear and undo/redo as the player hears them: note mode, the marks
// in a cell's announcement, a placed digit taking its marks from its row,
// column and box, the marks kept beside the work file across F2, F3 and a
// restart, and every change taken back and done again.
#include "tests/quadrim/scenario.h"

namespace {

// easyPuzzle's first rows: ". . . 9 7 . 5 . 1" and ". . . 6 4 . . 3 7";
// (0,0) admits 4 6 8. The cursor starts there.
class NotesAndUndo : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        puzzle("facil", "exemplo.sud", easyPuzzle);
    }
    Transcript play(const std::string& keys) { return run(newEasyGame() + keys); }
    // "n" no instructions, "s" continue the saved game.
    Transcript resume(const std::string& keys) { return run("n\ns\n" + keys); }
    static size_t gameKey(size_t n) { return 4 + n; }
    std::string companion() const { return workFile() + ".notas"; }
    static std::vector<std::string> where(int line, int column) {
        return {say("SUDFNALI"), "say " + std::to_string(line), say("SUCOL"),
                "say " + std::to_string(column)};
    }
};

struct NoteCase {
    const char* name;
    const char* keys;  // after start-up; what follows the last key is checked
    std::vector<std::string> heard;
};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(NotesAndUndo, NoteModeKeysSayWhatTheyDid) {
    const NoteCase cases[] = {
        {"N turns note mode on", "n", {say("SUNTLIGA")}},
        {"N again turns it off", "n\nN", {say("SUNTDESL")}},
        {"a digit sets its mark", "n\n4", {say("SUNTNOTA"), "say 4"}},
        {"the same digit takes it off", "n\n4\n4", {say("SUNTSEM"), "say 4"}},
        {"the marks follow the click of an empty cell",
         "n\n8\n4\n6\nRight\nLeft",
         {"click", say("SUNTNOTS"), "say 4 6 8 "}},
        {"a cell without marks is only a click", "n\n4\nRight", {"click"}},
        {"a clue takes no marks", "n\nEnd\n5", {say("SUNTPIST")}},
        {"a filled cell takes no marks", "4\nn\n6", {say("SUNTCHEI")}},
        {"space clears the cell's marks", "n\n4\n6\nSpace", {say("SUNTLIMP")}},
        {". with no marks says so", "n\n.", {say("SUNTNENH")}},
        {"0 on a clue in note mode", "n\nEnd\n0", {say("SUNTPIST")}},
        // Out of note mode the digit is entered as always.
        {"digits enter again after note mode", "n\n4\nn\n6", {"spell 6"}},
        {"a placed digit says no marks", "n\n4\nn\n4\nRight\nLeft", {"spell 4"}},
        // The whole board's marks at once, in or out of note mode.
        {"Ctrl+N says what it did", "Ctrl+N", {say("SUNTPREE")}},
        {"Ctrl+N marks a cell with what it admits", "Ctrl+N\nM", {say("SUNTNOTS"), "say 4 6 8 "}},
        {"Ctrl+N replaces the marks there were",
         "n\n9\nn\nCtrl+N\nM",
         {say("SUNTNOTS"), "say 4 6 8 "}},
        {"Ctrl+N leaves out what the entries take",
         "6\nCtrl+N\nRight\nM",
         {say("SUNTNOTS"), "say 4 8 "}},
        {"Ctrl+N leaves a clue without marks", "Ctrl+N\nEnd\nM", {say("SUNTNENH")}},
        {"Ctrl+A clears every cell's marks", "n\n6\nRight\n8\nCtrl+A\nLeft", {"click"}},
        {"Ctrl+A says what it did", "n\n6\nCtrl+A", {say("SUNTAPTO")}},
        {"Ctrl+A with no mark says so", "Ctrl+A", {say("SUNTNADA")}},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = play(keys + "\n");
        EXPECT_EQ(afterKey(t, gameKey(keyCount - 1)), c.heard);
    }
}

// The panel shows the cursor cell's marks at line 4 while the cursor is on an
// empty cell that has some, whatever command ran, and nothing anywhere else.
TEST_F(NotesAndUndo, ThePanelShowsTheMarksOfTheCursorCell) {
    const Transcript t = play(
        "n\n8\n4\n6\nscreen\n"  // (0,0) marked 4 6 8
        "Right\nscreen\n"       // (1,0): empty, no marks
        "End\nscreen\n"         // (8,0): a clue
        "Home\nI\nscreen\n"     // back, after a plain key's answer
        "n\n4\nscreen\n");      // the 4 entered: the cell lost its marks
    ASSERT_GE(t.screens.size(), 5u);
    const auto panel = [](const std::vector<std::string>& screen, int line) {
        const std::string text = row(screen, line);
        return text.size() > 49 ? text.substr(49) : std::string();
    };
    const char* const shown[] = {"notas: 4 6 8", "", "", "notas: 4 6 8", ""};
    for (size_t i = 0; i < std::size(shown); ++i) EXPECT_EQ(panel(t.screens[i], 4), shown[i]) << i;
    EXPECT_EQ(panel(t.screens[3], 3), "L=1 C=1");
    EXPECT_EQ(panel(t.screens[3], 5), "linha 1 coluna 1 grelha 1") << "I's answer below it";
}

// M says the cursor cell's marks, at every verbosity level, and writes them in
// the panel as said.
TEST_F(NotesAndUndo, MSaysTheMarksOfTheCursorCell) {
    const struct {
        const char* name;
        const char* keys;
        std::vector<std::string> heard;
        const char* written;  // at column 50, line 5
    } cases[] = {
        {"the marks of an empty cell", "n\n6\n4\nM", {say("SUNTNOTS"), "say 4 6 "}, "notas: 4 6"},
        {"lower case too, out of note mode", "n\n6\nn\nm", {say("SUNTNOTS"), "say 6 "}, "notas: 6"},
        {"an empty cell without marks", "M", {say("SUNTNENH")}, "Sem notas aqui"},
        {"a clue", "n\n6\nEnd\nM", {say("SUNTNENH")}, "Sem notas aqui"},
        {"at the minimal level, where the cell's announcement leaves them out",
         "V\nV\nn\n6\nM",
         {say("SUNTNOTS"), "say 6 "},
         "notas: 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = c.keys;
        const Transcript t = play(keys + "\nscreen\n");
        EXPECT_EQ(afterKey(t, gameKey(keyLines(keys) - 1)), c.heard);
        ASSERT_FALSE(t.screens.empty());
        const std::string line = row(t.screens[0], 5);
        EXPECT_EQ(line.substr(std::min<size_t>(49, line.size())), c.written);
    }
}

// Marks 4 at (0,0)'s row (1,0), column (0,1), box (1,1), and outside them at
// (5,1); then 4 is entered at (0,0). Only the marks at (5,1) are left.
TEST_F(NotesAndUndo, EnteringADigitTakesItFromTheMarksOfItsUnits) {
    const std::string marks =
        "n\nRight\n4\n7\nLeft\nDown\n4\nRight\n4\n"
        "End\nLeft\nLeft\nLeft\n4\n";
    const std::string visit = "Home\nUp\nRight\nscreen\nLeft\nDown\nRight\nEnd\nLeft\nLeft\nLeft\n";
    const Transcript t = play(marks + "n\nHome\nUp\n4\n" + visit + "F2\n");
    const auto h = heard(t);
    // (1,0) keeps its 7; (0,1) and (1,1) lost their only mark; (5,1) keeps 4.
    const size_t firstVisit = keyIndex(t, "0 71", gameKey(16));
    ASSERT_NE(firstVisit, size_t(-1));
    EXPECT_EQ(afterKey(t, firstVisit + 2),
              (std::vector<std::string>{"click", say("SUNTNOTS"), "say 7 "}));    // (1,0)
    EXPECT_EQ(afterKey(t, firstVisit + 4), (std::vector<std::string>{"click"}));  // (0,1)
    EXPECT_EQ(afterKey(t, firstVisit + 5), (std::vector<std::string>{"click"}));  // (1,1)
    EXPECT_EQ(afterKey(t, firstVisit + 9),
              (std::vector<std::string>{"click", say("SUNTNOTS"), "say 4 "}));  // (5,1)
    // The companion file holds what was heard.
    const std::string saved = readFile(companion());
    EXPECT_NE(saved.find("\r\n- 7 - - - - - - -\r\n- - - - - 4 - - -\r\n"), std::string::npos)
        << saved;
}

TEST_F(NotesAndUndo, MarksSurviveF2F3AndARestart) {
    // Marks 4 6 at (0,0), saved; then 8 added and F3 reads the saved ones back.
    const Transcript first = play("n\n4\n6\nF2\n8\nF3\nRight\nLeft\n");
    EXPECT_EQ(afterKey(first, gameKey(3)),
              (std::vector<std::string>{say("SUSALVO"), "click", say("SUNTNOTS"), "say 4 6 "}));
    // F3 is an extended key: the cell is announced with its marks as saved.
    EXPECT_EQ(afterKey(first, gameKey(5)),
              (std::vector<std::string>{"click", "click", "click", "click", say("SUNTNOTS"),
                                        "say 4 6 "}));
    EXPECT_EQ(afterKey(first, gameKey(7)),
              (std::vector<std::string>{"click", say("SUNTNOTS"), "say 4 6 "}));
    ASSERT_TRUE(std::filesystem::exists(companion()));
    EXPECT_EQ(readFile(workFile()), zeroed(easyPuzzle) + "\r\n")
        << "the work file keeps its format";

    // Continuing the game next time: the first announcement has the marks.
    const Transcript again = resume("Right\nLeft\n");
    EXPECT_TRUE(inOrder(heard(again), {say("SUJOGINI"), "click", say("SUNTNOTS"), "say 4 6 "}));

    // A new game starts without marks, and the old companion file is gone.
    const Transcript fresh = play("Right\nLeft\n");
    EXPECT_EQ(afterKey(fresh, gameKey(1)), (std::vector<std::string>{"click"}));
    EXPECT_FALSE(std::filesystem::exists(companion()));
}

// Marks that cannot be trusted are refused as a whole; the game goes on.
TEST_F(NotesAndUndo, ABadCompanionFileIsAnnouncedAndTheGameGoesOn) {
    writeFile("work/quadrim.tmp", zeroed(easyPuzzle) + "\r\n");
    const std::string cut = "NOTAS 1\r\n" + zeroed(easyPuzzle) + "\r\n468 - - ";
    writeFile("work/quadrim.tmp.notas", cut);
    const Transcript t = resume("Right\nLeft\n4\n");
    const auto h = heard(t);
    EXPECT_TRUE(inOrder(h, {"click", "click", "click", say("SUNTINVA"), say("SUJOGINI")}));
    EXPECT_EQ(afterKey(t, 3), (std::vector<std::string>{"click"}));
    EXPECT_EQ(afterKey(t, 4), (std::vector<std::string>{"spell 4"}));
    EXPECT_EQ(readFile(companion()), cut) << "nothing is written over it by reading";
}

TEST_F(NotesAndUndo, UndoAndRedoSayWhatTheyTakeBackOrDoAgain) {
    const NoteCase cases[] = {
        {"nothing to undo", "Ctrl+Z", {say("SUDFNADA")}},
        {"nothing to redo", "Ctrl+Y", {say("SUDFNARE")}},
        {"an entry", "4\nCtrl+Z", joined({say("SUDFDESF"), "say 4"}, where(1, 1))},
        {"an entry redone", "4\nCtrl+Z\nCtrl+Y", joined({say("SUDFREFE"), "say 4"}, where(1, 1))},
        {"an erase", "Right\nRight\nRight\nRight\nRight\n2\nSpace\nCtrl+Z",
         joined({say("SUDFDESF"), say("SUDFAPAG"), "say 2"}, where(1, 6))},
        {"a mark", "n\n6\nCtrl+Z",
         joined({say("SUDFDESF"), say("SUNTNOTA"), "say 6"}, where(1, 1))},
        {"a mark taken off", "n\n6\n6\nCtrl+Z",
         joined({say("SUDFDESF"), say("SUDFSEMN"), "say 6"}, where(1, 1))},
        {"marks cleared", "n\n6\nSpace\nCtrl+Z",
         joined({say("SUDFDESF"), say("SUNTLIMP")}, where(1, 1))},
        {"the zero command", "4\nZ\ns\nCtrl+Z", {say("SUDFDESF"), say("SUDFZERA")}},
        {"the zero command answered no is no step", "Z\nn\nCtrl+Z", {say("SUDFNADA")}},
        {"reading the saved game back",
         "4\nF2\nRight\n8\nF3\nCtrl+Z",
         {say("SUDFDESF"), say("SUDFRECU")}},
        // The saved game read back as it stands changes nothing: no step.
        {"reading back what is on the board", "4\nF2\nF3\nCtrl+Z",
         joined({say("SUDFDESF"), "say 4"}, where(1, 1))},
        {"every cell's candidates as marks", "Ctrl+N\nCtrl+Z", {say("SUDFDESF"), say("SUDFPREE")}},
        {"every cell's candidates again",
         "Ctrl+N\nCtrl+Z\nCtrl+Y",
         {say("SUDFREFE"), say("SUDFPREE")}},
        {"every mark cleared", "n\n6\nCtrl+A\nCtrl+Z", {say("SUDFDESF"), say("SUDFAPTO")}},
        {"no mark to clear is no step", "Ctrl+A\nCtrl+Z", {say("SUDFNADA")}},
        {"a refused entry is no step", "End\n5\nCtrl+Z", {say("SUDFNADA")}},
        {"a conflict is no step", "9\nCtrl+Z", {say("SUDFNADA")}},
        {"undo past the start", "4\nCtrl+Z\nCtrl+Z", {say("SUDFNADA")}},
        {"a new step ends redo", "4\nCtrl+Z\n6\nCtrl+Y", {say("SUDFNARE")}},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = play(keys + "\n");
        EXPECT_EQ(afterKey(t, gameKey(keyCount - 1)), c.heard);
    }
}

// Entries, an erase and marks in several cells; everything undone gives the
// puzzle back, everything redone gives the played board back, on the screen
// and in the work file.
TEST_F(NotesAndUndo, UndoThenRedoReturnsTheExactBoard) {
    const std::string moves = "4\nRight\n8\nRight\n6\nDown\nn\n5\n9\nn\nPgDn\nLeft\n4\nSpace\n7\n";
    const int steps = 8;  // 4, 8, 6, marks 5 and 9, 4, its erase, 7
    std::string undoAll, redoAll;
    for (int i = 0; i < steps + 1; ++i) undoAll += "Ctrl+Z\n";
    for (int i = 0; i < steps + 1; ++i) redoAll += "Ctrl+Y\n";
    const Transcript t = play(moves + "screen\n" + undoAll + "screen\nF2\n" + redoAll +
                              "screen\nF2\nRight\nRight\n");
    ASSERT_GE(t.screens.size(), 3u);  // and the final screen
    const std::string played = boardOf(t.screens[0]);
    EXPECT_NE(played, easyPuzzle);
    EXPECT_EQ(boardOf(t.screens[1]), easyPuzzle);
    EXPECT_EQ(boardOf(t.screens[2]), played);
    EXPECT_EQ(row(t.screens[2], 3), row(t.screens[0], 3)) << "the cursor is back too";
    // The last undo and the last redo found nothing more.
    const size_t firstUndo = keyIndex(t, "26");
    EXPECT_EQ(afterKey(t, firstUndo + steps), (std::vector<std::string>{say("SUDFNADA")}));
    const size_t firstRedo = keyIndex(t, "25");
    EXPECT_EQ(afterKey(t, firstRedo + steps), (std::vector<std::string>{say("SUDFNARE")}));
    // The work file as saved after redoing; the marks came back beside it.
    EXPECT_EQ(readFile(workFile()), zeroed(played) + "\r\n");
    const std::string notes = readFile(companion());
    EXPECT_NE(notes.find("\r\n- - 59 - - - - - -\r\n"), std::string::npos) << notes;
}

// Z and F3 are steps like any other: undone, the entries are back and can
// still be changed.
TEST_F(NotesAndUndo, ZeroAndReloadAreUndone) {
    const Transcript t = play(
        "4\nZ\ns\nscreen\nCtrl+Z\nscreen\nF2\nRight\n8\nF3\nscreen\n"
        "Ctrl+Z\nscreen\nHome\nSpace\nscreen\n");
    ASSERT_GE(t.screens.size(), 5u);  // and the final screen
    std::string entered = easyPuzzle;
    entered[0] = '4';
    EXPECT_EQ(boardOf(t.screens[0]), easyPuzzle);
    EXPECT_EQ(boardOf(t.screens[1]), entered);
    EXPECT_EQ(row(t.screens[1], 3).substr(49), "L=1 C=1") << "the cursor before Z";
    std::string more = entered;
    more[1] = '8';
    EXPECT_EQ(boardOf(t.screens[2]), entered) << "F3 read the saved board back";
    EXPECT_EQ(boardOf(t.screens[3]), more) << "undoing F3 gives the 8 back";
    // The 4 is not a clue again: space erases it.
    std::string erased = more;
    erased[0] = '.';
    EXPECT_EQ(boardOf(t.screens[4]), erased);
}

}  // namespace
