// Puzzle and work files: the format, refusal of anything outside it, and
// writes that never lose the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/suarq.h"

namespace fs = std::filesystem;
using suarq::FileStatus;

namespace {

// Tests reading, writing and copying of puzzle files, first on plain strings and then on real
// files in a folder made for each test. A load goes from bytes through the parser to the shared
// board in suvars, and a save goes from that board back to bytes. The refusal tests plant a known
// board value or file content first, then check that it survived. The constant has 32 digits and
// 49 zeros, and its zeros at the first cell and the centre are used by several tests.
const std::string cells =
    "003020600900305001001806400008102900700000008006708200002609500800203009005010300";

// Cuts the 81 cells into rows of nine and puts the line end after each row, the ninth included.
std::string nineLines(const std::string& c, const char* end = "\r\n") {
    std::string text;
    for (int r = 0; r < 9; ++r) text += c.substr(r * 9, 9) + end;
    return text;
}

// Board arrays are indexed column first, so the inner loop runs over columns to give the text in
// reading order. Swapping the indexes would transpose the board.
std::string cellsOf(const suvars::TBoard& b) {
    std::string s;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) s += char('0' + b.cell[c][r]);
    return s;
}

int clueCount(const suvars::TBoard& b) {
    int n = 0;
    for (auto& column : b.clue)
        for (bool clue : column) n += clue;
    return n;
}

// Gives each test an empty folder and a reset board, because the load and save functions work on
// global state that would otherwise carry over from one test to the next.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep test programs running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("kirano-game-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        suvars::reset();
    }
    void TearDown() override {
        // Cleanup uses the error_code overloads, so a failure here does not throw. Owner rights
        // are added back first because a folder without write permission could not be emptied.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the code under test opens it. Binary mode keeps CR LF and control bytes as given.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected content
    // fails rather than throws.
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts direct children, folders included, which is how a leftover temporary file is noticed.
    int entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
};

}  // namespace

TEST(FileFormat, ParseTable) {
    struct Case {
        const char* label;
        std::string bytes;
        bool accepted;
    };
    std::string dotted = cells;
    for (char& ch : dotted)
        if (ch == '0') ch = '.';
    std::string marks = cells;
    // Empty cells take the four marks in turn: the first stays 0, the second becomes a dot, then a
    // dash, then a star, then 0 again.
    for (size_t i = 0, n = 0; i < marks.size(); ++i)
        if (marks[i] == '0') marks[i] = "0.-*"[n++ % 4];
    // The accepted rows all describe the same 81 cells, so one expected board serves them all.
    // Reading ends at the 81st cell: what follows may be anything, but before it only cell marks
    // and line ends pass. Strings with NUL bytes are built with an explicit length, or they would
    // end at the first NUL.
    const Case cases[] = {
        {"nine lines of nine, CR LF", nineLines(cells), true},
        {"nine lines of nine, LF only", nineLines(cells, "\n"), true},
        {"one line of 81 with dots", dotted, true},
        {"every empty mark", marks, true},
        {"blank lines between the rows", nineLines(cells, "\r\n\r\n\n"), true},
        {"text after the 81st cell", cells + "\r\nresolvido por Ana\r\n\x01\x02", true},
        {"extra lines of digits after the 81st cell", nineLines(cells) + nineLines(cells), true},
        {"empty file", "", false},
        {"80 cells", cells.substr(0, 80), false},
        {"only line ends", "\r\n\r\n\r\n", false},
        {"a letter among the cells", cells.substr(0, 40) + "x" + cells.substr(41), false},
        {"a heading line first", "Sudoku 1\r\n" + nineLines(cells), false},
        {"blanks between cells", "0 0 3" + cells.substr(3), false},
        {"tab at the start", "\t" + cells, false},
        {"binary garbage", std::string("\x00\xff\x7f\x80\x1a", 5) + cells, false},
        {"NUL bytes only", std::string(100, '\0'), false},
        {"UTF-8 byte order mark", "\xef\xbb\xbf" + cells, false},
    };
    for (const Case& c : cases) {
        suvars::TBoard board;
        // The centre of the sample puzzle is empty, so a parser that wrote cells before refusing
        // the text would replace this 7.
        board.cell[4][4] = 7;  // must stay when the text is refused
        const FileStatus status = suarq::parseBoardText(c.bytes, board);
        EXPECT_EQ(status == FileStatus::ok, c.accepted) << c.label;
        if (c.accepted) {
            EXPECT_EQ(cellsOf(board), cells) << c.label;
            EXPECT_EQ(clueCount(board), 32) << c.label;
        } else {
            EXPECT_EQ(status, FileStatus::malformed) << c.label;
            EXPECT_EQ(board.cell[4][4], 7) << c.label;
        }
    }
}

// Whatever the layout read, the written form has 0 for empty cells and a single CR LF at the end.
TEST(FileFormat, WrittenFormIsOneLineOfDigits) {
    suvars::TBoard board;
    ASSERT_EQ(suarq::parseBoardText(cells, board), FileStatus::ok);
    EXPECT_EQ(suarq::formatBoard(board), cells + "\r\n");
}

TEST(FileFormat, DiskNamesAreUtf8) {
    EXPECT_EQ(suarq::diskName("jogo.sud"), "jogo.sud");
    // The literals are split because a hex escape takes in every hex digit that follows: the c of
    // "cil" and the d of "dio" would become part of the byte.
    EXPECT_EQ(suarq::diskName("f\xe1"
                              "cil/m\xe9"
                              "dio"),
              "f\xc3\xa1"
              "cil/m\xc3\xa9"
              "dio");
    EXPECT_EQ(suarq::diskName("\x80"), "\xe2\x82\xac");  // euro sign
}

TEST_F(Files, LoadSetsCellsAndClues) {
    write("nine.sud", nineLines(cells));
    std::string dotted = cells;
    for (char& ch : dotted)
        if (ch == '0') ch = '.';
    write("one.sud", dotted);
    const auto result = suarq::loadGame(path("nine.sud"));
    EXPECT_TRUE(result.ok());
    EXPECT_STREQ(result.messageKey, "");
    // A copy is needed, since the second load replaces the shared board.
    const suvars::TBoard fromNine = suvars::board();
    ASSERT_TRUE(suarq::loadGame(path("one.sud")).ok());
    EXPECT_EQ(cellsOf(suvars::board()), cellsOf(fromNine));
    EXPECT_EQ(cellsOf(fromNine), cells);
    // The arguments are column, then row: column 2 of row 0 holds a 3. With the two swapped the
    // cell would be empty and the check would fail.
    EXPECT_TRUE(suvars::isClue(2, 0));
    EXPECT_FALSE(suvars::isClue(0, 0));
}

TEST_F(Files, LoadRefusalsKeepTheBoard) {
    write("short.sud", cells.substr(0, 70));
    // All 81 cells are present after the letters, so only the letters can cause the refusal.
    write("letters.sud", "abc" + cells);
    write("empty.sud", "");
    fs::create_directory(dir / "folder.sud");
    struct Case {
        const char* label;
        std::string name;
        FileStatus status;
    };
    const Case cases[] = {
        {"missing file", path("nothere.sud"), FileStatus::cannotOpen},
        {"a folder", path("folder.sud"), FileStatus::cannotOpen},
        {"empty name", "", FileStatus::cannotOpen},
        {"short file", path("short.sud"), FileStatus::malformed},
        {"letters", path("letters.sud"), FileStatus::malformed},
        {"empty file", path("empty.sud"), FileStatus::malformed},
    };
    for (const Case& c : cases) {
        // Set again for each case, so one case that damages the board does not spoil the next.
        suvars::setCell(4, 4, 7);
        const auto result = suarq::loadGame(c.name);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_STREQ(result.messageKey, "SUARQNAO") << c.label;
        EXPECT_EQ(suvars::cellValue(4, 4), 7) << c.label;
    }
}

// The format has no mark that tells a clue from an entry, so each digit in a saved game comes back
// as a clue.
TEST_F(Files, SaveThenLoadTurnsEntriesIntoClues) {
    write("puzzle.sud", nineLines(cells));
    ASSERT_TRUE(suarq::loadGame(path("puzzle.sud")).ok());
    ASSERT_FALSE(suvars::isClue(0, 0));
    suvars::setCell(0, 0, 4);  // the player's entry
    const auto saved = suarq::saveGame(path("quadrim.tmp"));
    EXPECT_TRUE(saved.ok());
    EXPECT_STREQ(saved.messageKey, "SUSALVO");
    EXPECT_EQ(read("quadrim.tmp"), "4" + cells.substr(1) + "\r\n");
    ASSERT_TRUE(suarq::loadGame(path("quadrim.tmp")).ok());
    EXPECT_EQ(suvars::cellValue(0, 0), 4);
    EXPECT_TRUE(suvars::isClue(0, 0));
    EXPECT_EQ(entries(), 2) << "no temporary file left behind";
}

TEST_F(Files, SaveReplacesAnOlderFileAndKeepsItsMode) {
    write("quadrim.tmp", "old contents\r\n");
    // A new file put in place of the old one would get default permissions, so the save has to
    // carry the mode 0640 over.
    fs::permissions(dir / "quadrim.tmp", fs::perms(0640));
    ASSERT_TRUE(suarq::saveGame(path("quadrim.tmp")).ok());
    EXPECT_EQ(read("quadrim.tmp"), std::string(81, '0') + "\r\n");
    EXPECT_EQ(fs::status(dir / "quadrim.tmp").permissions() & fs::perms::all, fs::perms(0640));
}

TEST_F(Files, FailedSaveKeepsTheOldFile) {
    const std::string old = nineLines(cells);
    write("readonly.tmp", old);
    // Renaming over a read-only file needs write permission on the folder only, so replacing by
    // rename would not be stopped by this mode alone.
    fs::permissions(dir / "readonly.tmp", fs::perms(0444));
    write("plainfile", "x");
    fs::create_directory(dir / "folder.tmp");
    // Long enough that the temporary name beside it is too long for the folder.
    const std::string longName = std::string(250, 'q') + ".tmp";
    write(longName, old);
    struct Case {
        const char* label;
        std::string name;
    };
    const Case cases[] = {
        {"read-only work file", path("readonly.tmp")},
        {"folder path that is a regular file", path("plainfile") + "/quadrim.tmp"},
        {"a folder in the way", path("folder.tmp")},
        {"no room for the temporary name", path(longName)},
        {"empty name", ""},
    };
    // Makes the board differ from the old contents, so a save that went through would be seen.
    suvars::setCell(0, 0, 9);
    for (const Case& c : cases) {
        const auto result = suarq::saveGame(c.name);
        EXPECT_EQ(result.status, FileStatus::writeFailed) << c.label;
        EXPECT_STREQ(result.messageKey, "SUERRGRV") << c.label;
    }
    EXPECT_EQ(read("readonly.tmp"), old);
    EXPECT_EQ(read(longName), old);
    EXPECT_TRUE(fs::is_directory(dir / "folder.tmp"));
    // The four are the read-only file, the plain file, the folder and the long name.
    EXPECT_EQ(entries(), 4) << "no temporary file left behind";
}

TEST_F(Files, CopyPuzzleIntoWorkFile) {
    write("1.sud", nineLines(cells, "\n"));
    ASSERT_TRUE(suarq::copyPuzzleFile(path("1.sud"), path("quadrim.tmp")).ok());
    // The copy keeps the nine rows and changes LF to CR LF; it does not take the single-line form
    // that formatBoard gives.
    EXPECT_EQ(read("quadrim.tmp"), nineLines(cells, "\r\n"));
    ASSERT_TRUE(suarq::loadGame(path("quadrim.tmp")).ok());
    EXPECT_EQ(cellsOf(suvars::board()), cells);
}

// The first three cases fail on the puzzle, before the work file may be touched. The last has a
// good puzzle but a regular file where the folder should be, so it reports the write error and its
// own message key.
TEST_F(Files, CopyRefusalsLeaveTheWorkFile) {
    const std::string saved = "saved game\r\n";
    write("quadrim.tmp", saved);
    write("bad.sud", "Sudoku\r\n" + cells);
    write("short.sud", cells.substr(0, 30));
    write("good.sud", cells);
    struct Case {
        const char* label;
        std::string puzzle, work;
        FileStatus status;
        const char* key;
    };
    const Case cases[] = {
        {"missing puzzle", path("nothere.sud"), path("quadrim.tmp"), FileStatus::cannotOpen,
         "SUARQNAO"},
        {"puzzle outside the format", path("bad.sud"), path("quadrim.tmp"), FileStatus::malformed,
         "SUARQNAO"},
        {"short puzzle", path("short.sud"), path("quadrim.tmp"), FileStatus::malformed, "SUARQNAO"},
        {"work file cannot be written", path("good.sud"), path("good.sud") + "/quadrim.tmp",
         FileStatus::writeFailed, "SUERRGRV"},
    };
    for (const Case& c : cases) {
        const auto result = suarq::copyPuzzleFile(c.puzzle, c.work);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_STREQ(result.messageKey, c.key) << c.label;
        EXPECT_EQ(read("quadrim.tmp"), saved) << c.label;
    }
}

TEST_F(Files, Cp1252NamesAreWrittenAsUtf8) {
    suvars::setCell(0, 0, 1);
    ASSERT_TRUE(suarq::saveGame(path("jogo m\xe9"
                                     "dio.tmp"))
                    .ok());
    EXPECT_TRUE(fs::exists(dir / "jogo m\xc3\xa9"
                                 "dio.tmp"));
    // Loading by the same single-byte name must find the file, so both directions have to convert
    // names alike.
    EXPECT_TRUE(suarq::loadGame(path("jogo m\xe9"
                                     "dio.tmp"))
                    .ok());
}
