// Start-up without dead ends and fresh puzzles: "Novo jogo gerado" heads each
// level's list and plays a new puzzle kept beside the work file; a puzzle that
// cannot be played, or a saved game that is not there, is explained and the
// question comes back; the end names the work file alone; "$" says the board
// is solved.
#include <regex>

#include "game/fastsolve.h"
#include "game/generator.h"
#include "game/suarq.h"
#include "tests/quadrim/scenario.h"

namespace {

class Start : public QuadrimScenario {
  protected:
    // The generated puzzles kept beside the work file.
    std::vector<std::filesystem::path> generated() const {
        std::vector<std::filesystem::path> out;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(path("work/gerados"), ignored))
            out.push_back(e.path());
        return out;
    }
};

struct GeneratedCase {
    const char* answer;
    const char* announcement;
    const char* levelWord;  // cp1252, as the name begins
    puzzlegen::Level level;
};

TEST_F(Start, NewGeneratedGameIsGradedSavedAnnouncedAndPlayed) {
    const GeneratedCase cases[] = {
        {"f", "SUGNFACI",
         "f\xe1"
         "cil",
         puzzlegen::Level::easy},
        {"m", "SUGNMEDI",
         "m\xe9"
         "dio",
         puzzlegen::Level::medium},
        {"d", "SUGNDIFI",
         "dif\xed"
         "cil",
         puzzlegen::Level::hard},
    };
    for (const GeneratedCase& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove_all(path("work"));
        std::filesystem::create_directories(path("work"));
        // The level folders are empty: the list still opens, on the new entry.
        const Transcript t =
            run(std::string("n\nn\n") + c.answer + "\nDown\nEnter\nscreen\nEsc\nS\n");
        const auto files = generated();
        ASSERT_EQ(files.size(), 1u);
        const std::string name = text::utf8ToCp1252(files[0].filename().string());
        EXPECT_TRUE(std::regex_match(
            name, std::regex(std::string(c.levelWord) +
                             " [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\\.sud")))
            << name;
        const auto h = heard(t);
        // The entry is said as the list opens; then the news with the file's name alone.
        EXPECT_TRUE(
            inOrder(h, {say("SUESCSET"), "say Novo jogo gerado", "key 13", say(c.announcement),
                        "say " + name, "click", "click", "click", say("SUJOGINI")}));
        // The work file is the kept puzzle, and it loads as a game of one solution
        // graded as asked, by the game's fast solver and the generator's own counter.
        EXPECT_EQ(readFile(workFile()), readFile(files[0].string()));
        suvars::TBoard board;
        ASSERT_TRUE(suarq::readBoardFile(text::utf8ToCp1252(files[0].string()), board).ok());
        const puzzlegen::Grid puzzle = susolve::gridFromBoard(board);
        EXPECT_EQ(fastsolve::solve(puzzle), fastsolve::Solutions::one);
        EXPECT_EQ(puzzlegen::countSolutionsChecked(puzzle, 2), 1);
        EXPECT_EQ(puzzlegen::gradePuzzle(puzzle), c.level);
        // What the player plays is that puzzle.
        std::string cells;
        for (uint8_t v : puzzle) cells += v == 0 ? '.' : char('0' + v);
        ASSERT_EQ(t.screens.size(), 2u);
        EXPECT_EQ(boardOf(t.screens[0]), cells);
        EXPECT_EQ(t.events.back().text(), "end 0");
    }
}

// A generated puzzle is listed again in its level's list, after the level's
// own files, and plays as any other.
TEST_F(Start, GeneratedPuzzleIsListedAgainInItsLevel) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    run("n\nn\nf\nDown\nEnter\nEsc\nS\n");
    const auto files = generated();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = text::utf8ToCp1252(files[0].filename().string());
    std::filesystem::remove(workFile());
    // Not in the medium list; the last entry of the easy one.
    const Transcript medium = run("n\nn\nm\nDown\nEnd\nEsc\nEsc\n");
    EXPECT_EQ(count(heard(medium), "say " + name), 0);
    const Transcript t = run("n\nn\nf\nDown\nDown\nDown\nEnter\nEsc\nS\n");
    EXPECT_TRUE(inOrder(heard(t), {"say Novo jogo gerado", "say exemplo.sud", "say " + name,
                                   "key 13", say("SUJOGINI")}));
    EXPECT_EQ(readFile(workFile()), readFile(files[0].string()));
    EXPECT_EQ(generated().size(), 1u) << "choosing it again makes no new one";
}

struct DeadEndCase {
    const char* name;
    const char* exemplo;  // content of facil/exemplo.sud; nullptr for none
    const char* keys;     // up to the puzzle that plays
    std::vector<std::string> heard;
    const char* played;  // the file of the facil folder in the work file
};

// Each dead end is explained and its question comes back; a good answer then
// plays. The old saved game is replaced only by the game that plays.
TEST_F(Start, DeadEndsExplainAndAskAgain) {
    const std::string good = zeroed(easyPuzzle);
    std::string other = good;
    other[0] = '6';
    const DeadEndCase cases[] = {
        {"a mistyped name",
         "",
         "n\nn\nf\ntext nada.sud\nEnter\nDown\nDown\nEnter",
         {"key 13", "beep", say("SUINNENC"), "say nada.sud", say("SUESCSET"), "key 0 80",
          "say Novo jogo gerado", "key 0 80", "say 1.sud", "key 13", say("SUJOGINI")},
         "1.sud"},
        {"no example in the folder",
         nullptr,
         "n\nn\nf\nEnter\ntext 1.sud\nEnter",
         {"key 13", "beep", say("SUINNENC"), "say exemplo.sud", say("SUESCSET"), "key 13",
          say("SUJOGINI")},
         "1.sud"},
        {"a letter among the cells",
         "12345678x\r\n",
         "n\nn\nf\nEnter\ntext 1.sud\nEnter",
         {"key 13", "beep", say("SUININVA"), "say exemplo.sud", say("SUESCSET"), "key 13",
          say("SUJOGINI")},
         "1.sud"},
        {"fewer than 81 cells",
         "123456789\r\n000000000\r\n",
         "n\nn\nf\nDown\nDown\nDown\nEnter\nEnter",
         {"say exemplo.sud", "key 13", "beep", say("SUININVA"), "say exemplo.sud", say("SUESCSET"),
          "key 13", "beep", say("SUININVA"), "say exemplo.sud"},
         nullptr},
        {"Esc in the chooser goes back to the level",
         "",
         "n\nn\nf\nEsc\nm\nEnter",
         {say("SUNIVEL"), "key 102", say("SUESCSET"), "key 27", say("SUNIVEL"), "key 109",
          say("SUESCSET"), "key 13", say("SUJOGINI")},
         nullptr},
    };
    const std::string oldGame = zeroed(hardPuzzle) + "\r\n";
    for (const DeadEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("facil/exemplo.sud"));
        if (c.exemplo) writeFile("facil/exemplo.sud", *c.exemplo ? c.exemplo : good + "\r\n");
        puzzle("facil", "1.sud", other);
        puzzle("medio", "exemplo.sud", good);
        writeFile("work/quadrim.tmp", oldGame);
        const Transcript t = run(std::string(c.keys) + "\nEsc\nS\n");
        const auto h = heard(t);
        EXPECT_TRUE(inOrder(h, c.heard)) << ::testing::PrintToString(h);
        EXPECT_EQ(t.events.back().text(), "end 0");
        if (c.played) {
            EXPECT_EQ(readFile(workFile()), readFile(path(std::string("facil/") + c.played)));
        } else if (std::string(c.name).rfind("Esc", 0) == 0) {
            EXPECT_EQ(readFile(workFile()), readFile(path("medio/exemplo.sud")));
        } else {
            // The keys ran out in the chooser: the program ended there, the saved game kept.
            EXPECT_EQ(count(h, say("SUJOGINI")), 0);
            EXPECT_EQ(readFile(workFile()), oldGame);
        }
    }
}

struct ContinueCase {
    const char* name;
    const char* work;  // the work file's content; nullptr for none
    const char* explained;
};

// "Continue" without a saved game (or with one that is not a game) explains
// and goes on to the level question; the new game replaces the bad file.
TEST_F(Start, ContinuingWithoutASavedGameAsksForANewOne) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const ContinueCase cases[] = {
        {"no work file", nullptr, "SUINSEMJ"},
        {"a work file that is no game", "o jogo de ontem\r\n", "SUINDEFJ"},
    };
    for (const ContinueCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(workFile());
        if (c.work) writeFile("work/quadrim.tmp", c.work);
        const Transcript t = run("n\nS\nf\nEnter\nEsc\nS\n");
        EXPECT_TRUE(
            inOrder(heard(t), {say("SUQUERCT"), "key 83", "beep", say(c.explained), say("SUNIVEL"),
                               "key 102", say("SUESCSET"), "key 13", say("SUJOGINI")}));
        EXPECT_EQ(readFile(workFile()), readFile(path("facil/exemplo.sud")));
    }
}

// With keys that run out at the questions, the program ends as it always did.
TEST_F(Start, KeysRunningOutAtTheQuestionsEndTheProgram) {
    const Transcript t = run("n\nS\nf\nEsc\nd\nEsc\n");
    EXPECT_EQ(count(heard(t), say("SUNIVEL")), 3);
    EXPECT_EQ(t.events.back().text(), "end 0");
}

// The end of a completed game names the work file alone, on screen and aloud.
TEST_F(Start, EndNamesTheWorkFileAlone) {
    std::string saved = solution;
    saved[0] = '0';
    writeFile("work/quadrim.tmp", saved + "\r\n");
    const Transcript t = run("n\nS\n6\nwait 20000\nEnter\n");
    EXPECT_TRUE(
        inOrder(heard(t), {say("SUPARABE"), say("SUARQFIN"), "say quadrim.tmp", say("SUSALVO")}));
    EXPECT_EQ(row(t.finalScreen(), 16).substr(49), "quadrim.tmp");
}

// "$" answered "S" says the board is solved before the goodbye; a board with
// no solution stays and is not called solved.
TEST_F(Start, SolveCommandSaysTheBoardIsSolved) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run(newEasyGame() + "$\nS\n");
    EXPECT_TRUE(inOrder(heard(t), {say("SUQUERCA"), "key 83", say("SUINRESO"), say("SUFIM")}));
    EXPECT_EQ(row(t.finalScreen(), 7).substr(49), sumsg::messageText("SUINRESO"));
    EXPECT_EQ(boardOf(t.finalScreen()), solution);

    std::string broken = easyPuzzle;
    broken[0] = '9';  // row 1 already holds a 9
    puzzle("facil", "exemplo.sud", broken);
    const Transcript refused = run(newEasyGame() + "$\nS\nEsc\nS\n");
    const auto h = heard(refused);
    EXPECT_EQ(count(h, say("SUINRESO")), 0);
    EXPECT_TRUE(inOrder(h, {say("SUIMPOSS"), "key 27", say("SUABAND")}));
}

}  // namespace
