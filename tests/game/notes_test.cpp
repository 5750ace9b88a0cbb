// Pencil marks: toggling, clearing a placed digit from its row, column and
// box, filling and clearing the whole board's, and the companion file beside
// the work file (marks, the puzzle's clues, level and time), which is read
// whole or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/suarq.h"
#include "game/sunotes.h"

namespace fs = std::filesystem;
using sunotes::LoadStatus;
using sunotes::TCompanion;
using sunotes::TNotes;

namespace {

// The board row by row, 0 for an empty cell. Several tests depend on its contents: (0,0), (1,0)
// and (8,8) are empty and can hold marks, (2,0) holds a 3, and the first "003" stands at the very
// start, where replaced() finds it.
const std::string cells =
    "003020600900305001001806400008102900700000008006708200002609500800203009005010300";

// A text that does not parse is reported as a failure, but the test goes on with whatever board
// came out.
suvars::TBoard boardOf(const std::string& text) {
    suvars::TBoard board;
    EXPECT_EQ(suarq::parseBoardText(text, board), suarq::FileStatus::ok);
    return board;
}

// Marks on some empty cells of `cells`: (0,0) 1 4 5, (1,0) 7, (8,8) 1-9.
TNotes someNotes() {
    TNotes notes;
    for (int d : {1, 4, 5}) sunotes::toggle(notes, 0, 0, d);
    sunotes::toggle(notes, 1, 0, 7);
    for (int d = 1; d <= 9; ++d) sunotes::toggle(notes, 8, 8, d);
    return notes;
}

// The first written form of someNotes() on `cells`, as earlier versions wrote it.
const std::string someNotesText = "NOTAS 1\r\n" + cells +
                                  "\r\n"
                                  "145 7 - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - -\r\n"
                                  "- - - - - - - - 123456789\r\n"
                                  "FIM\r\n";

// `cells` after the player entered 4 at (0,0) and 7 at (1,0): the work file
// holds them as it holds the clues.
const std::string played = "47" + cells.substr(2);
// The clues of `cells`, as the second form writes them.
std::string clueLine() {
    std::string line;
    for (char ch : cells) line += ch == '0' ? '0' : '1';
    return line;
}
// The second written form on `played`: the marks of someNotes() but for the
// two entered cells, the clues of the puzzle, medium level, 754 seconds.
const std::string secondFormText = "NOTAS 2\r\n" + played + "\r\n" + clueLine() +
                                   "\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - -\r\n"
                                   "- - - - - - - - 123456789\r\n"
                                   "NIVEL M\r\n"
                                   "TEMPO 754\r\n"
                                   "FIM\r\n";

// `played` as the game holds it: the digits of `cells` are clues, the two
// added ones entries.
suvars::TBoard playedBoard() {
    suvars::TBoard board = boardOf(played);
    board.clue[0][0] = board.clue[1][0] = false;
    return board;
}

TNotes secondFormNotes() {
    TNotes notes;
    for (int d = 1; d <= 9; ++d) sunotes::toggle(notes, 8, 8, d);
    return notes;
}

// Changes the first occurrence only. When the piece is not found, the check reports it and
// replace() then throws std::out_of_range, so a case cannot go on with an unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Erases just the CR of each pair and leaves the LF, so every pass removes one pair and the loop
// ends.
std::string withLfEnds(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

}  // namespace

// toggle() returns whether the mark is set afterwards. A digit outside 1 to 9 or a cell off the
// board also returns false, and must leave the notes empty.
TEST(Notes, ToggleFlipsOneMark) {
    struct Case {
        const char* label;
        int column, row, digit;
        bool setAfterFirst;
    };
    const Case cases[] = {
        {"a digit", 3, 4, 5, true},
        {"digit 1", 0, 0, 1, true},
        {"digit 9", 8, 8, 9, true},
        {"digit 0 is no mark", 3, 4, 0, false},
        {"digit 10 is no mark", 3, 4, 10, false},
        {"off the board", 9, 0, 5, false},
        {"negative row", 0, -1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TNotes notes;
        EXPECT_EQ(sunotes::toggle(notes, c.column, c.row, c.digit), c.setAfterFirst);
        if (!c.setAfterFirst) {
            EXPECT_TRUE(sunotes::isEmpty(notes));
            continue;
        }
        // Digit d is kept in bit d - 1: the 5 gives 1 << 4, or 0x10.
        EXPECT_EQ(sunotes::marksOf(notes, c.column, c.row), 1u << (c.digit - 1));
        EXPECT_FALSE(sunotes::toggle(notes, c.column, c.row, c.digit));
        EXPECT_TRUE(sunotes::isEmpty(notes));
    }
}

// The digit goes from exactly the 21 cells that share a unit with the cell;
// other digits, and the digit elsewhere, stay.
TEST(Notes, ClearingFromPeersTouchesRowColumnAndBoxOnly) {
    // A cell in the middle of its box, the top left corner, and a cell on the right edge whose box
    // ends at row index 2.
    for (const auto& [column, row] : {std::pair{4, 4}, std::pair{0, 0}, std::pair{8, 2}}) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        TNotes notes;
        // Every cell starts with all nine digits, so a removal anywhere shows: a peer must keep 8
        // and any other cell 9.
        for (int c = 0; c < 9; ++c)
            for (int r = 0; r < 9; ++r) notes.marks[c][r] = suvars::allDigits;
        sunotes::clearFromPeers(notes, column, row, 6);
        int cleared = 0;
        for (int c = 0; c < 9; ++c)
            for (int r = 0; r < 9; ++r) {
                // The cell itself counts as a peer here. Row and column give 9 + 9 - 1 = 17 cells
                // and the box adds 4 outside both, hence the 21 below.
                const bool peer =
                    c == column || r == row || (c / 3 == column / 3 && r / 3 == row / 3);
                const suvars::DigitSet marks = sunotes::marksOf(notes, c, r);
                EXPECT_EQ(suvars::hasDigit(marks, 6), !peer) << c << "," << r;
                EXPECT_EQ(suvars::digitCount(marks), peer ? 8 : 9) << c << "," << r;
                cleared += peer;
            }
        EXPECT_EQ(cleared, 21);
    }
}

// toggleNote(), digitEntered() and notesOf() take no notes argument: they work on the module's own
// marks, which outlive a test. They are therefore reset before and after.
TEST(Notes, EnteringADigitTakesTheCellsMarksAndTheDigitFromItsPeers) {
    sunotes::reset();
    sunotes::toggleNote(2, 2, 3);  // the cell itself: all its marks go
    sunotes::toggleNote(2, 2, 8);
    sunotes::toggleNote(7, 2, 3);  // same row
    sunotes::toggleNote(7, 2, 4);
    sunotes::toggleNote(2, 6, 3);  // same column
    sunotes::toggleNote(0, 1, 3);  // same box
    sunotes::toggleNote(4, 4, 3);  // no unit in common
    // The cell loses its 8 as well as the 3, while a peer loses the 3 alone: (7,2) keeps its 4,
    // which is bit 3. (4,4) shares no row, column or box with (2,2) and keeps the 3, bit 2.
    sunotes::digitEntered(2, 2, 3);
    EXPECT_EQ(sunotes::notesOf(2, 2), 0);
    EXPECT_EQ(sunotes::notesOf(7, 2), 1u << 3);
    EXPECT_EQ(sunotes::notesOf(2, 6), 0);
    EXPECT_EQ(sunotes::notesOf(0, 1), 0);
    EXPECT_EQ(sunotes::notesOf(4, 4), 1u << 2);
    sunotes::reset();
}

TEST(NotesFile, WrittenFormIsTheDocumentedText) {
    EXPECT_EQ(sunotes::formatNotes(secondFormNotes(), playedBoard(), {'M', 754}), secondFormText);
    // Without a level and a time: "-" and 0.
    const std::string plain = sunotes::formatNotes(secondFormNotes(), playedBoard());
    EXPECT_NE(plain.find("\r\nNIVEL -\r\nTEMPO 0\r\nFIM\r\n"), std::string::npos) << plain;
}

struct ParseCase {
    const char* label;
    std::string bytes;
    bool accepted;
};

void expectParsed(const ParseCase* cases, size_t n, const suvars::TBoard& board,
                  const TCompanion& wanted) {
    for (size_t i = 0; i < n; ++i) {
        const ParseCase& c = cases[i];
        SCOPED_TRACE(c.label);
        TCompanion out;
        out.notes.marks[4][4] = 0x10;  // must stay when the text is refused
        EXPECT_EQ(sunotes::parseNotesText(c.bytes, board, out), c.accepted);
        if (c.accepted)
            EXPECT_TRUE(out == wanted);
        else
            EXPECT_EQ(out.notes.marks[4][4], 0x10);
    }
}

// The first form: marks only, every filled cell left a clue.
TEST(NotesFile, ParseTableOfTheFirstForm) {
    const suvars::TBoard board = boardOf(cells);
    const std::string otherBoard = replaced(cells, "003", "103");
    const ParseCase cases[] = {
        {"as written", someNotesText, true},
        {"LF line ends", withLfEnds(someNotesText), true},
        {"empty file", "", false},
        {"no FIM line (cut)", replaced(someNotesText, "FIM\r\n", ""), false},
        {"FIM without its line end", someNotesText.substr(0, someNotesText.size() - 2), false},
        {"a line after FIM", someNotesText + "- - -\r\n", false},
        {"another version", replaced(someNotesText, "NOTAS 1", "NOTAS 3"), false},
        {"the second heading on the first form", replaced(someNotesText, "NOTAS 1", "NOTAS 2"),
         false},
        {"lower-case heading", replaced(someNotesText, "NOTAS", "notas"), false},
        {"another board", replaced(someNotesText, cells, otherBoard), false},
        {"board line cut", replaced(someNotesText, cells, cells.substr(0, 80)), false},
        {"digits not ascending", replaced(someNotesText, "145 7", "154 7"), false},
        {"a digit twice", replaced(someNotesText, "145 7", "1455 7"), false},
        {"digit 0", replaced(someNotesText, "145 7", "045 7"), false},
        {"a letter", replaced(someNotesText, "145 7", "14x 7"), false},
        {"two blanks", replaced(someNotesText, "145 7", "145  7"), false},
        {"eight fields", replaced(someNotesText, "145 7 - -", "145 7 -"), false},
        {"ten fields", replaced(someNotesText, "145 7 -", "145 7 - -"), false},
        {"trailing blank", replaced(someNotesText, "123456789\r\n", "123456789 \r\n"), false},
        {"a mark on a clue", replaced(someNotesText, "145 7 -", "145 7 2"), false},
        {"a row missing", replaced(someNotesText, "- - - - - - - - -\r\n", ""), false},
        {"binary garbage", std::string("\0\xff\n", 3), false},
    };
    TCompanion wanted;
    wanted.notes = someNotes();
    expectParsed(cases, std::size(cases), board, wanted);
}

// The second form: the clues of the puzzle, the level and the time besides.
TEST(NotesFile, ParseTableOfTheSecondForm) {
    const suvars::TBoard board = boardOf(played);  // as the work file reads: all clues
    std::string clueOnEmpty = clueLine();
    clueOnEmpty[3] = '1';  // (3,0) is empty
    const ParseCase cases[] = {
        {"as written", secondFormText, true},
        {"LF line ends", withLfEnds(secondFormText), true},
        {"no FIM line (cut)", replaced(secondFormText, "FIM\r\n", ""), false},
        {"the first heading on the second form", replaced(secondFormText, "NOTAS 2", "NOTAS 1"),
         false},
        {"the board of the puzzle, not of the game", replaced(secondFormText, played, cells),
         false},
        {"a clue on an empty cell", replaced(secondFormText, clueLine(), clueOnEmpty), false},
        {"clue line cut", replaced(secondFormText, clueLine(), clueLine().substr(1)), false},
        {"clue line of another sign",
         replaced(secondFormText, clueLine(), "2" + clueLine().substr(1)), false},
        {"clue line missing", replaced(secondFormText, clueLine() + "\r\n", ""), false},
        {"another level", replaced(secondFormText, "NIVEL M", "NIVEL X"), false},
        {"level in lower case", replaced(secondFormText, "NIVEL M", "NIVEL m"), false},
        {"no level line", replaced(secondFormText, "NIVEL M\r\n", ""), false},
        {"time with a sign", replaced(secondFormText, "TEMPO 754", "TEMPO -754"), false},
        {"time of ten digits", replaced(secondFormText, "TEMPO 754", "TEMPO 1234567890"), false},
        {"time left out", replaced(secondFormText, "TEMPO 754", "TEMPO "), false},
        {"time before level",
         replaced(secondFormText, "NIVEL M\r\nTEMPO 754", "TEMPO 754\r\nNIVEL M"), false},
        {"a mark on an entry",
         replaced(secondFormText, "- - - - - - - - -\r\n- - - - - - - - -",
                  "1 - - - - - - - -\r\n- - - - - - - - -"),
         false},
    };
    TCompanion wanted;
    wanted.notes = secondFormNotes();
    wanted.cluesKept = true;
    const suvars::TBoard puzzle = playedBoard();
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) wanted.clue[c][r] = puzzle.clue[c][r];
    wanted.play = {'M', 754};
    expectParsed(cases, std::size(cases), board, wanted);
    // "-": no level known.
    TCompanion out;
    ASSERT_TRUE(
        sunotes::parseNotesText(replaced(secondFormText, "NIVEL M", "NIVEL -"), board, out));
    EXPECT_EQ(out.play.level, 0);
}

// A file cut anywhere is refused, never read in part.
TEST(NotesFile, EveryCutOfTheFileIsRefused) {
    for (const auto& [text, board] :
         {std::pair{someNotesText, boardOf(cells)}, std::pair{secondFormText, boardOf(played)}}) {
        for (size_t length = 0; length < text.size(); ++length) {
            TCompanion out;
            EXPECT_FALSE(sunotes::parseNotesText(text.substr(0, length), board, out)) << length;
            EXPECT_TRUE(sunotes::isEmpty(out.notes)) << length;
        }
    }
}

TEST(NotesFile, MarksLeftOnAFilledCellAreNotWritten) {
    TNotes notes = someNotes();
    sunotes::toggle(notes, 2, 0, 9);  // (2,0) holds the clue 3
    TCompanion back;
    const suvars::TBoard board = boardOf(cells);
    ASSERT_TRUE(sunotes::parseNotesText(sunotes::formatNotes(notes, board), board, back));
    EXPECT_EQ(back.notes, someNotes());
}

// Ctrl+N and Ctrl+A on the game's marks: every empty cell gets exactly its
// candidates, whatever it had; a filled cell none.
TEST(Notes, FillingAndClearingTheWholeBoard) {
    suvars::reset();
    sunotes::reset();
    suvars::setBoard(boardOf(cells));
    sunotes::toggleNote(0, 0, 9);  // a mark the candidates do not hold: it goes
    sunotes::toggleNote(2, 0, 9);  // a mark left on a clue: it goes
    ASSERT_TRUE(sunotes::fillCandidates());
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(
                sunotes::notes().marks[c][r],
                suvars::cellValue(c, r) == 0 ? suvars::allowedDigits(suvars::board(), c, r) : 0)
                << c << "," << r;
    // (0,0) of `cells`: row 0 holds 3 2 6, column 0 holds 9 7 8, box 0 holds 3 9 1.
    EXPECT_EQ(sunotes::notesOf(0, 0), (1u << 3) | (1u << 4));
    EXPECT_FALSE(sunotes::fillCandidates()) << "nothing left to change";
    EXPECT_TRUE(sunotes::clearAll());
    EXPECT_TRUE(sunotes::isEmpty(sunotes::notes()));
    EXPECT_FALSE(sunotes::clearAll());
    suvars::reset();
}

// Gives each test a folder of its own and clears the module's marks on both sides of it, so
// neither files nor marks pass from one test to the next.
class NotesCompanion : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep runs side by side apart. Whatever an earlier run left
        // under the same name is removed first, as entries() counts everything in the folder.
        dir = fs::temp_directory_path() /
              ("kirano-notes-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        sunotes::reset();
    }
    void TearDown() override {
        std::error_code ec;
        // Deleting entries needs write permission on the folder. The error code forms are used so
        // that a failed cleanup does not throw out of TearDown().
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        sunotes::reset();
    }
    std::string work() const { return (dir / "quadrim.tmp").string(); }
    // Spelled out instead of asking companionName(), so that the tests notice if the name on disk
    // changes.
    std::string companion() const { return work() + ".notas"; }
    // Binary, so the CR LF ends can be compared. A file that cannot be opened reads as an empty
    // string.
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The tests never create the work file itself, so after a write the expected 1 is the
    // companion alone, and a temporary file left behind would make it 2.
    int entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
};

TEST_F(NotesCompanion, RoundTripBesideTheWorkFile) {
    const suvars::TBoard board = playedBoard();
    EXPECT_EQ(sunotes::companionName(work()), work() + ".notas");
    ASSERT_TRUE(sunotes::writeCompanion(work(), secondFormNotes(), board, {'M', 754}));
    EXPECT_EQ(read(companion()), secondFormText);
    TCompanion back;
    EXPECT_EQ(sunotes::readCompanion(work(), boardOf(played), back), LoadStatus::loaded);
    EXPECT_EQ(back.notes, secondFormNotes());
    EXPECT_FALSE(back.clue[0][0]);
    EXPECT_TRUE(back.clue[2][0]);
    EXPECT_EQ(back.play, (sunotes::TPlay{'M', 754}));
    EXPECT_EQ(entries(), 1) << "no temporary file is left";
}

// The file is removed only when it would keep nothing the work file does not:
// no mark, no entry, no level, no time.
TEST_F(NotesCompanion, NothingToKeepMeansNoFile) {
    const suvars::TBoard board = boardOf(cells);
    TCompanion back;
    back.notes = someNotes();
    EXPECT_EQ(sunotes::readCompanion(work(), board, back), LoadStatus::none);
    EXPECT_EQ(back.notes, someNotes()) << "untouched";
    ASSERT_TRUE(sunotes::writeCompanion(work(), someNotes(), board));
    ASSERT_TRUE(sunotes::writeCompanion(work(), TNotes{}, board));
    EXPECT_FALSE(fs::exists(companion()));
    EXPECT_TRUE(sunotes::writeCompanion(work(), TNotes{}, board)) << "already gone is fine";
    const struct {
        const char* label;
        suvars::TBoard board;
        sunotes::TPlay play;
    } kept[] = {
        {"an entry", playedBoard(), {}},
        {"a level", board, {'F', 0}},
        {"a time", board, {0, 12}},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.label);
        fs::remove(companion());
        ASSERT_TRUE(sunotes::writeCompanion(work(), TNotes{}, k.board, k.play));
        EXPECT_EQ(read(companion()), sunotes::formatNotes(TNotes{}, k.board, k.play));
    }
}

TEST_F(NotesCompanion, RefusedFilesLeaveNoMarksAndAreKept) {
    const suvars::TBoard board = boardOf(cells);
    // loadNotes() is given only the file name and compares the file with the board held by suvars,
    // so that board has to be set first.
    suvars::reset();
    suvars::setBoard(board);
    const std::string cut = someNotesText.substr(0, someNotesText.size() / 2);
    std::ofstream(companion(), std::ios::binary) << cut;
    // Marks are present before the load: unlike parseNotesText(), which leaves its output alone on
    // refusal, loadNotes() must empty the module's marks.
    sunotes::setNotes(someNotes());
    EXPECT_EQ(sunotes::loadNotes(work()), LoadStatus::refused);
    EXPECT_TRUE(sunotes::isEmpty(sunotes::notes()));
    EXPECT_EQ(read(companion()), cut) << "a refused file is not overwritten by reading";
    // A folder in its place.
    fs::remove(companion());
    // Something is there but it is not a readable file, which counts as refused; none is kept for
    // a companion that does not exist.
    fs::create_directory(companion());
    EXPECT_EQ(sunotes::loadNotes(work()), LoadStatus::refused);
    suvars::reset();
}

// A read-only companion file stays as it is, for root as well.
TEST_F(NotesCompanion, AFailedWriteKeepsTheOldFile) {
    const suvars::TBoard board = boardOf(cells);
    ASSERT_TRUE(sunotes::writeCompanion(work(), someNotes(), board));
    fs::permissions(companion(), fs::perms::owner_read);
    TNotes other;
    sunotes::toggle(other, 0, 0, 2);
    EXPECT_FALSE(sunotes::writeCompanion(work(), other, board));
    EXPECT_EQ(read(companion()), sunotes::formatNotes(someNotes(), board));
    EXPECT_EQ(entries(), 1) << "no temporary file is left";
}

TEST_F(NotesCompanion, ANewGameForgetsTheMarks) {
    const suvars::TBoard board = boardOf(cells);
    ASSERT_TRUE(sunotes::writeCompanion(work(), someNotes(), board));
    sunotes::forgetCompanion(work());
    TCompanion back;
    EXPECT_EQ(sunotes::readCompanion(work(), board, back), LoadStatus::none);
}

TEST_F(NotesCompanion, ModuleSavesAndLoadsTheGamesMarks) {
    suvars::reset();
    suvars::setBoard(boardOf(cells));
    sunotes::setNotes(someNotes());
    ASSERT_TRUE(sunotes::saveNotes(work()));
    // Emptied between saving and loading, so the marks compared below can only have come from the
    // file.
    sunotes::reset();
    EXPECT_EQ(sunotes::loadNotes(work()), LoadStatus::loaded);
    EXPECT_EQ(sunotes::notes(), someNotes());
    // The board changed since (another game in the work file): the marks are not ours.
    suvars::setBoard(boardOf(replaced(cells, "003", "103")));
    // The board now has a 1 in (0,0), so its line no longer matches the one saved. The marks
    // loaded a moment ago must go too, as they belong to the earlier board.
    EXPECT_EQ(sunotes::loadNotes(work()), LoadStatus::refused);
    EXPECT_TRUE(sunotes::isEmpty(sunotes::notes()));
    suvars::reset();
}

// What the work file cannot say comes back from the second form: the entries
// stay entries, the level and the time played return. The first form leaves
// every digit a clue, as the work file has it.
TEST_F(NotesCompanion, LoadingGivesTheBoardBackItsEntries) {
    suvars::reset();
    suvars::setBoard(playedBoard());
    suvars::setLevel('M');
    sunotes::setNotes(secondFormNotes());
    ASSERT_TRUE(sunotes::saveNotes(work(), {'M', 754}));
    // As F3 or continuing reads it: the work file first, every digit a clue.
    suvars::reset();
    sunotes::reset();
    suvars::setBoard(boardOf(played));
    ASSERT_TRUE(suvars::isClue(0, 0));
    EXPECT_EQ(sunotes::loadNotes(work()), LoadStatus::loaded);
    EXPECT_FALSE(suvars::isClue(0, 0));
    EXPECT_FALSE(suvars::isClue(1, 0));
    EXPECT_TRUE(suvars::isClue(2, 0));
    EXPECT_EQ(suvars::cellValue(0, 0), 4);
    EXPECT_EQ(suvars::level(), 'M');
    EXPECT_EQ(sunotes::loadedPlay(), (sunotes::TPlay{'M', 754}));
    EXPECT_EQ(sunotes::notes(), secondFormNotes());

    std::ofstream(companion(), std::ios::binary)
        << replaced(replaced(someNotesText, cells, played), "145 7 -", "- - -");
    suvars::reset();
    suvars::setBoard(boardOf(played));
    EXPECT_EQ(sunotes::loadNotes(work()), LoadStatus::loaded);
    EXPECT_TRUE(suvars::isClue(0, 0));
    EXPECT_EQ(suvars::level(), 0);
    EXPECT_EQ(sunotes::loadedPlay(), sunotes::TPlay{});
    suvars::reset();
}
