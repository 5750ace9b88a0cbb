// Fresh puzzles as "Novo jogo gerado" makes them: from seeds nobody chose,
// each has one solution (the game's fast solver and the generator's own
// counter agree), is graded as asked, comes in well under a second, and is
// kept beside the work file under a name that says its level and moment.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/fastsolve.h"
#include "game/generator.h"
#include "game/suarq.h"
#include "game/sugera.h"
#include "game/susolve.h"
#include "tests/console/console_fixture.h"
#include "text/chars.h"
#include "text/cp1252.h"

namespace {

using puzzlegen::Level;

// How long generation takes is bench/puzzlegen's figure, not a test's.
TEST(FreshPuzzles, UniqueAndGradedAsAsked) {
    const std::pair<char, Level> levels[] = {
        {'F', Level::easy}, {'M', Level::medium}, {'D', Level::hard}};
    for (const auto& [level, grade] : levels) {
        for (int n = 0; n < 4; ++n) {
            const uint64_t seed = sugera::freshSeed();
            SCOPED_TRACE(std::string(1, level) + " seed " + std::to_string(seed));
            const auto board = sugera::generate(level, seed);
            ASSERT_TRUE(board);
            const puzzlegen::Grid puzzle = susolve::gridFromBoard(*board);
            EXPECT_EQ(fastsolve::solve(puzzle), fastsolve::Solutions::one);
            EXPECT_EQ(puzzlegen::countSolutionsChecked(puzzle, 2), 1);
            EXPECT_EQ(puzzlegen::gradePuzzle(puzzle), grade);
            // Every digit is a clue, every empty cell the player's.
            for (int c = 0; c < 9; ++c)
                for (int r = 0; r < 9; ++r)
                    EXPECT_EQ(board->clue[c][r], board->cell[c][r] != 0) << c << "," << r;
        }
    }
    // The same seed gives the same puzzle.
    EXPECT_EQ(susolve::gridFromBoard(*sugera::generate('M', 42)),
              susolve::gridFromBoard(*sugera::generate('M', 42)));
}

// Names are said as words and numbers: letters, digits and blanks only, the
// day and the hour as a Brazilian says them.
TEST(FreshPuzzles, NamesFoldersAndPatterns) {
    const struct {
        char level;
        int month, day, hour, minute;
        const char* name;  // cp1252
    } cases[] = {
        {'F', 1, 5, 10, 21,
         "f\xe1"
         "cil 5 de janeiro 10 horas e 21.sud"},
        {'M', 3, 1, 1, 5,
         "m\xe9"
         "dio primeiro de mar\xe7o uma hora e 5.sud"},
        {'D', 12, 31, 0, 0,
         "dif\xed"
         "cil 31 de dezembro 0 hora.sud"},
        {'F', 2, 28, 2, 30,
         "f\xe1"
         "cil 28 de fevereiro duas horas e 30.sud"},
        {'F', 7, 14, 21, 0,
         "f\xe1"
         "cil 14 de julho vinte e uma horas.sud"},
        {'F', 8, 9, 22, 59,
         "f\xe1"
         "cil 9 de agosto vinte e duas horas e 59.sud"},
        {'F', 11, 20, 23, 1,
         "f\xe1"
         "cil 20 de novembro 23 horas e 1.sud"},
    };
    for (const auto& c : cases) {
        const std::string name = sugera::generatedName(c.level, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(name, c.name);
        const std::string stem = name.substr(0, name.size() - 4);
        for (char ch : stem)
            EXPECT_TRUE(ch == ' ' || text::isDigit(ch) || text::isWordByte(ch)) << name;
    }
    EXPECT_EQ(sugera::generatedPattern('D'),
              "dif\xed"
              "cil *.sud");
    EXPECT_EQ(sugera::generatedFolder("/home/ana/.config/Kirano/quadrim.tmp"),
              "/home/ana/.config/Kirano/gerados");
    // A relative work file is the working folder's, and so are its puzzles.
    const std::string working = text::utf8ToCp1252(std::filesystem::current_path().string());
    EXPECT_EQ(sugera::generatedFolder("quadrim.tmp"), working + "/gerados");
    EXPECT_EQ(sugera::generatedFolder("jogos/quadrim.tmp"), working + "/jogos/gerados");
}

class KeptPuzzles : public ConsoleTest {};

// Two puzzles in the same second do not overwrite each other; a folder that
// cannot be made still gives a puzzle to play, only not kept.
TEST_F(KeptPuzzles, KeptBesideTheWorkFileUnderFreeNames) {
    const std::string work = base + "/quadrim.tmp";
    const sugera::TGenerated first = sugera::generateAndSave('F', work, 1);
    const sugera::TGenerated second = sugera::generateAndSave('F', work, 2);
    ASSERT_TRUE(first.saved && second.saved);
    EXPECT_EQ(first.path, base + "/gerados/" + first.name);
    EXPECT_EQ(second.name, first.name.substr(0, first.name.size() - 4) + " jogo 2.sud");
    for (const sugera::TGenerated* made : {&first, &second}) {
        suvars::TBoard read;
        ASSERT_TRUE(suarq::readBoardFile(made->path, read).ok());
        EXPECT_EQ(susolve::gridFromBoard(read), susolve::gridFromBoard(made->board));
    }
    // A file where the folder should be.
    std::filesystem::create_directories(base + "/bloqueado");
    std::ofstream(base + "/bloqueado/gerados") << "x";
    const sugera::TGenerated unkept = sugera::generateAndSave('D', base + "/bloqueado/w.tmp", 3);
    EXPECT_TRUE(unkept.made);
    EXPECT_FALSE(unkept.saved);
    EXPECT_EQ(puzzlegen::gradePuzzle(susolve::gridFromBoard(unkept.board)), Level::hard);
}

}  // namespace
