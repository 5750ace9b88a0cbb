// The time played cut into hours, minutes and seconds, the file of best
// times beside the work file, and the check of the board that counts the
// wrong entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/suarq.h"
#include "game/suconfere.h"
#include "game/sutempo.h"

namespace fs = std::filesystem;
using sutempo::noTime;
using sutempo::Standing;
using sutempo::TRecords;

namespace {

// Hours do not wrap at a day: 90061 is 25 * 3600 + 60 + 1 and gives 25, 1, 1. The values 59/60 and
// 3599/3600 stand on both sides of a carry, and a negative count comes out as zeros.
TEST(PlayTime, SplitIntoHoursMinutesAndSeconds) {
    const struct {
        int32_t seconds;
        sutempo::THms parts;
    } cases[] = {
        {0, {0, 0, 0}},    {59, {0, 0, 59}},  {60, {0, 1, 0}},     {3599, {0, 59, 59}},
        {3600, {1, 0, 0}}, {3725, {1, 2, 5}}, {90061, {25, 1, 1}}, {-4, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(sutempo::splitSeconds(c.seconds), c.parts) << c.seconds;
}

// The bytes that the writing, parsing and disk tests compare with: a version line, one line for
// each level in the order F, M, D with "-" for no time, then FIM, with CR LF ends.
const std::string someRecords = "RECORDES 1\r\nF 754\r\nM -\r\nD 3600\r\nFIM\r\n";

// Swaps the first occurrence only, in its own copy, so someRecords stays whole for the next row. A
// pattern that is not found is reported by the check, and replace then throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(BestTimesFile, WrittenFormIsTheDocumentedText) {
    EXPECT_EQ(sutempo::formatRecords({754, noTime, 3600}), someRecords);
    EXPECT_EQ(sutempo::formatRecords({}), "RECORDES 1\r\nF -\r\nM -\r\nD -\r\nFIM\r\n");
}

// One bad line rejects the whole text. The levels out of order take two swaps: "F 754" becomes "M
// 754", then the first "M -", still the second level line, becomes "F -", so the file reads M, F,
// D.
TEST(BestTimesFile, ParseTable) {
    const struct {
        const char* label;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"as written", someRecords, true},
        {"LF line ends", "RECORDES 1\nF 754\nM -\nD 3600\nFIM\n", true},
        {"empty file", "", false},
        {"cut before FIM", replaced(someRecords, "FIM\r\n", ""), false},
        {"FIM without its line end", someRecords.substr(0, someRecords.size() - 2), false},
        {"another version", replaced(someRecords, "RECORDES 1", "RECORDES 2"), false},
        {"levels out of order", replaced(replaced(someRecords, "F 754", "M 754"), "M -", "F -"),
         false},
        {"a level missing", replaced(someRecords, "M -\r\n", ""), false},
        {"a line more", replaced(someRecords, "FIM", "D 5\r\nFIM"), false},
        {"a negative time", replaced(someRecords, "F 754", "F -754"), false},
        {"a time of ten digits", replaced(someRecords, "F 754", "F 1234567890"), false},
        {"no time", replaced(someRecords, "F 754", "F "), false},
        {"two blanks", replaced(someRecords, "F 754", "F  754"), false},
        {"a letter in the time", replaced(someRecords, "F 754", "F 75x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRecords out{1, 2, 3};  // stays when the text is refused
        EXPECT_EQ(sutempo::parseRecords(c.bytes, out), c.accepted);
        // The outer parentheses keep the preprocessor from reading the commas inside the braces as
        // more macro arguments.
        EXPECT_EQ(out, (c.accepted ? TRecords{754, noTime, 3600} : TRecords{1, 2, 3}));
    }
}

// The values of TRecords are the times of F, M and D in that order. best is the time to beat after
// the game: 300 against 200 gives 200, and 300 against 300 is notBetter. Level 0 has no place in
// the records, so nothing changes and best is noTime.
TEST(BestTimes, ACompletedGameAgainstTheBestTime) {
    const struct {
        const char* label;
        TRecords before;
        char level;
        int32_t seconds;
        Standing standing;
        int32_t best;
        TRecords after;
    } cases[] = {
        {"the level's first", {}, 'M', 300, Standing::first, 300, {noTime, 300, noTime}},
        {"faster", {100, 500, 9}, 'M', 300, Standing::better, 300, {100, 300, 9}},
        {"as fast is no better", {100, 300, 9}, 'M', 300, Standing::notBetter, 300, {100, 300, 9}},
        {"slower", {100, 200, 9}, 'M', 300, Standing::notBetter, 200, {100, 200, 9}},
        {"easy", {100, 200, 9}, 'F', 50, Standing::better, 50, {50, 200, 9}},
        {"hard", {100, 200, noTime}, 'D', 7, Standing::first, 7, {100, 200, 7}},
        {"no level", {100, 200, 9}, 0, 1, Standing::notBetter, noTime, {100, 200, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A copy, because completeLevel writes the new best time into the records it is given.
        TRecords records = c.before;
        const sutempo::TStanding got = sutempo::completeLevel(records, c.level, c.seconds);
        EXPECT_EQ(got.standing, c.standing);
        EXPECT_EQ(got.best, c.best);
        EXPECT_EQ(records, c.after);
    }
}

TEST(BestTimes, KeptBesideTheWorkFile) {
    EXPECT_EQ(sutempo::recordsName("/home/ana/.config/Kirano/quadrim.tmp"),
              "/home/ana/.config/Kirano/quadrim.recordes");
    EXPECT_EQ(sutempo::recordsName("jogo/quadrim.tmp"), "jogo/quadrim.recordes");
    EXPECT_EQ(sutempo::recordsName("quadrim.tmp"), "quadrim.recordes");

    // The process number keeps two runs at the same time out of each other's folder. It is emptied
    // first because a failed ASSERT below returns before the clean-up at the end.
    const fs::path dir =
        fs::temp_directory_path() / ("kirano-records-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string work = (dir / "quadrim.tmp").string();
    EXPECT_EQ(sutempo::readRecords(work), TRecords{}) << "no file: no best time";
    ASSERT_TRUE(sutempo::writeRecords(work, {754, noTime, 3600}));
    std::ifstream in(dir / "quadrim.recordes", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), someRecords);
    EXPECT_EQ(sutempo::readRecords(work), (TRecords{754, noTime, 3600}));
    // The unnamed stream closes at the end of this statement, so its bytes are in the file before
    // readRecords opens it.
    std::ofstream(dir / "quadrim.recordes", std::ios::binary) << "RECORDES 1\r\nF 7";
    EXPECT_EQ(sutempo::readRecords(work), TRecords{}) << "a cut file: no best time";
    fs::remove_all(dir);
}

// Nine rows of nine: "1"-"9" a clue, "a"-"i" an entry of 1-9, "." empty.
suvars::TBoard boardOf(const std::string& rows) {
    suvars::TBoard b;
    for (int i = 0; i < 81; ++i) {
        // The length is not checked: rows must hold at least 81 characters, hence the padding with
        // dots below.
        const char ch = rows[size_t(i)];
        // The arrays are indexed column first: character 12 is column 3 of row 1, so cell[3][1].
        const int column = i % 9, row = i / 9;
        if (ch >= '1' && ch <= '9') {
            b.cell[column][row] = uint8_t(ch - '0');
            b.clue[column][row] = true;
        } else if (ch >= 'a' && ch <= 'i') {
            b.cell[column][row] = uint8_t(ch - 'a' + 1);
        }
    }
    return b;
}

// The entries against the one solution of the clues: how many disagree.
TEST(BoardCheck, CountsTheWrongEntriesWithoutNamingThem) {
    // Solution: 643972581 891645237 527831649 ...
    const std::string clues =
        "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...";
    // Positions count from 0 along the rows. Those used, 0 to 2, are empty in the clues and solved
    // by 6, 4, 3: 'f' is 6 and right, 'd' is 4 and wrong.
    auto with = [&](std::initializer_list<std::pair<int, char>> entries) {
        std::string rows = clues;
        for (const auto& [at, entry] : entries) rows[size_t(at)] = entry;
        return boardOf(rows);
    };
    using suconfere::Verdict;
    // Where the verdict is not counted, wrong stays 0 but entries is still filled. The entries
    // take part in the verdict: beside the clue 1, one 2 fits some solution, while two 2s in the
    // same row fit none.
    const struct {
        const char* label;
        suvars::TBoard board;
        Verdict verdict;
        int wrong, entries;
    } cases[] = {
        {"no entry", with({}), Verdict::counted, 0, 0},
        {"a right entry", with({{0, 'f'}}), Verdict::counted, 0, 1},
        {"a wrong one", with({{0, 'd'}}), Verdict::counted, 1, 1},
        // Wrong entries are counted even when they break a rule among themselves.
        {"two wrong, one right", with({{0, 'd'}, {1, 'h'}, {2, 'c'}}), Verdict::counted, 2, 3},
        {"wrong and clashing", with({{0, 'h'}, {1, 'h'}}), Verdict::counted, 2, 2},
        {"several solutions", boardOf("1" + std::string(80, '.')), Verdict::notUnique, 0, 0},
        {"several solutions and an entry that fits one", boardOf("1b" + std::string(79, '.')),
         Verdict::notUnique, 0, 1},
        {"several solutions and entries no solution has", boardOf("1bb" + std::string(78, '.')),
         Verdict::noSolution, 0, 2},
        {"clues that break a rule", boardOf("77" + std::string(79, '.')), Verdict::noSolution, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const suconfere::TCheck check = suconfere::checkEntries(c.board);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.wrong, c.wrong);
        EXPECT_EQ(check.entries, c.entries);
    }
}

}  // namespace
