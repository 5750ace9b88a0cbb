// Start-up without dead ends and fresh puzzles: "Novo jogo gerado" heads each
// level's list and plays a new puzzle kept beside the work file; a puzzle that
// cannot be played, or a saved game that is not there, is explained and the
// question comes back; the end names the work file alone; "$" says the board
// is solved.
#include <sys/stat.h>

#include <regex>

#include "game/fastsolve.h"
#include "game/generator.h"
#include "game/suarq.h"
#include "tests/quadrim/scenario.h"

namespace {

class Start : public QuadrimScenario {
  protected:
    // The generated puzzles kept beside the work file.
    std::vector<std::filesystem::path> generated(const std::string& folder = "work/gerados") const {
        std::vector<std::filesystem::path> out;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(path(folder), ignored))
            out.push_back(e.path());
        return out;
    }

    // A file's name as the list and the announcement say it: without ".sud".
    static std::string stem(const std::filesystem::path& file) {
        return text::utf8ToCp1252(file.stem().string());
    }

    // Whether `text`, said, is heard as words and numbers: from its "say" to the
    // next thing said or key, nothing is spelled and no sign is read out.
    static bool saidAsWords(const Transcript& t, const std::string& text) {
        bool inside = false, found = false;
        for (const auto& e : t.events) {
            if (inside) {
                if (e.kind == "spell" || e.kind == "char") return false;
                if (e.kind == "say" || e.kind == "key" || e.kind == "clip") inside = false;
            }
            if (e.kind == "say" && e.detail == text) inside = found = true;
        }
        return found;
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
        // Named after the headless clock's day and time (5 January, 10 hours
        // and some minutes), as they are said.
        EXPECT_TRUE(std::regex_match(
            name,
            std::regex(std::string(c.levelWord) + " 5 de janeiro 10 horas( e [0-9]{1,2})?\\.sud")))
            << name;
        const auto h = heard(t);
        // The entry is said as the list opens; then the news with the file's name alone.
        EXPECT_TRUE(
            inOrder(h, {say("SUESCSET"), "say Novo jogo gerado", "key 13", say(c.announcement),
                        "say " + stem(files[0]), "click", "click", "click", say("SUJOGINI")}))
            << ::testing::PrintToString(h);
        EXPECT_TRUE(saidAsWords(t, stem(files[0])));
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
    const std::string name = stem(files[0]);
    std::filesystem::remove(workFile());
    // Not in the medium list; the last entry of the easy one.
    const Transcript medium = run("n\nn\nm\nDown\nEnd\nEsc\nEsc\nS\n");
    EXPECT_EQ(count(heard(medium), "say " + name), 0);
    const Transcript t = run("n\nn\nf\nDown\nDown\nDown\nEnter\nEsc\nS\n");
    EXPECT_TRUE(inOrder(heard(t), {"say Novo jogo gerado", "say exemplo", "say " + name, "key 13",
                                   say("SUJOGINI")}));
    EXPECT_TRUE(saidAsWords(t, name));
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
          "say Novo jogo gerado", "key 0 80", "say 1", "key 13", say("SUJOGINI")},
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
         {"say exemplo", "key 13", "beep", say("SUININVA"), "say exemplo.sud", say("SUESCSET"),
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

// "Continue" without a saved game (or with one that is not a game, or one
// already complete) explains and goes on to the level question; the new game
// replaces the old file.
TEST_F(Start, ContinuingWithoutASavedGameAsksForANewOne) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const ContinueCase cases[] = {
        {"no work file", nullptr, "SUINSEMJ"},
        {"a work file that is no game", "o jogo de ontem\r\n", "SUINDEFJ"},
        // Nothing left to play: loaded, it would end the game at once.
        {"a complete game",
         "643972581891645237527831649784253916256198374319467852432786195968514723175329468\r\n",
         "SUINCOMP"},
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
        // The game refused as damaged is kept before the new one replaces it.
        const std::string kept = workFile() + ".danificado";
        EXPECT_EQ(std::filesystem::exists(kept), c.explained == std::string("SUINDEFJ"));
        if (std::filesystem::exists(kept)) {
            EXPECT_EQ(readFile(kept), c.work);
        }
        std::filesystem::remove(kept);
    }
}

// A FIFO named as the work file has no writer: continuing must not wait for
// one. It is no saved game, and no file a new game may replace either.
TEST_F(Start, AFifoAsTheWorkFileIsNoGameAndNoWait) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    std::filesystem::remove(workFile());
    std::filesystem::create_directories(std::filesystem::path(workFile()).parent_path());
    ASSERT_EQ(::mkfifo(workFile().c_str(), 0644), 0);
    const Transcript t = run("n\nS\nf\nEnter\n");
    EXPECT_TRUE(
        inOrder(heard(t), {say("SUQUERCT"), "key 83", "beep", say("SUINSEMJ"), say("SUNIVEL"),
                           "key 102", say("SUESCSET"), "key 13", say("SUERRGRV")}));
    EXPECT_EQ(t.events.back().text(), "end 0");
    EXPECT_EQ(std::filesystem::status(workFile()).type(), std::filesystem::file_type::fifo);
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

struct LeaveCase {
    const char* keys;
    std::vector<std::string> heard;
    bool plays;
};

// Esc at the level question is the way out of start-up: it asks first, "S"
// ends the game there, any other answer asks the level again.
TEST_F(Start, EscAtTheLevelQuestionAsksWhetherToLeave) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const LeaveCase cases[] = {
        {"n\nn\nEsc\nS\n",
         {say("SUNIVEL"), "key 27", say("SUABAND"), "key 83", say("SUFIM")},
         false},
        {"n\nn\nEsc\nn\nf\nEnter\nEsc\nS\n",
         {say("SUNIVEL"), "key 27", say("SUABAND"), "key 110", say("SUNIVEL"), "key 102",
          say("SUESCSET"), "key 13", say("SUJOGINI")},
         true},
        // Esc in the chooser goes back to the level, and Esc there leaves.
        {"n\nn\nf\nEsc\nEsc\nS\n",
         {say("SUESCSET"), "key 27", say("SUNIVEL"), "key 27", say("SUABAND"), "key 83",
          say("SUFIM")},
         false},
    };
    const std::string oldGame = zeroed(hardPuzzle) + "\r\n";
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.keys);
        writeFile("work/quadrim.tmp", oldGame);
        const Transcript t = run(c.keys);
        const auto h = heard(t);
        EXPECT_TRUE(inOrder(h, c.heard)) << ::testing::PrintToString(h);
        EXPECT_EQ(t.events.back().text(), "end 0");
        EXPECT_EQ(count(h, say("SUJOGINI")), c.plays ? 1 : 0);
        if (!c.plays) {
            EXPECT_EQ(readFile(workFile()), oldGame) << "the saved game is kept";
        }
    }
}

// A relative work file is the working folder's, and so are the puzzles made
// beside it: the level's list finds them there again.
TEST_F(Start, GeneratedPuzzlesOfARelativeWorkFileAreListedAgain) {
    std::ofstream(path("config/Kirano/Kirano.ini"), std::ios::binary)
        << "[QUADRIM]\r\nDIRFACIL=" << path("facil") << "\r\nARQTRAB=quadrim.tmp\r\n";
    puzzle("facil", "exemplo.sud", easyPuzzle);
    run("n\nn\nf\nDown\nEnter\nEsc\nS\n");
    const auto files = generated("gerados");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(path("quadrim.tmp")), readFile(files[0].string()));
    std::filesystem::remove(path("quadrim.tmp"));
    const Transcript t = run("n\nn\nf\nDown\nEnd\nEnter\nEsc\nS\n");
    EXPECT_TRUE(inOrder(
        heard(t), {"say Novo jogo gerado", "say " + stem(files[0]), "key 13", say("SUJOGINI")}))
        << ::testing::PrintToString(heard(t));
    EXPECT_EQ(readFile(path("quadrim.tmp")), readFile(files[0].string()));
    EXPECT_EQ(generated("gerados").size(), 1u);
}

// Under --headless the seed of "Novo jogo gerado" may be fixed (SEMENTE), so a
// scenario plays the same board every run; another seed, another board.
TEST_F(Start, HeadlessSeedSettingGivesTheSameGeneratedBoard) {
    auto board = [&](const char* seed) {
        std::filesystem::remove_all(path("work"));
        std::filesystem::create_directories(path("work"));
        settings(std::string("SEMENTE=") + seed + "\r\n");
        const Transcript t = run("n\nn\nm\nDown\nEnter\nscreen\nEsc\nS\n");
        EXPECT_EQ(t.screens.size(), 2u);
        return t.screens.empty() ? std::string() : boardOf(t.screens[0]);
    };
    const std::string first = board("20270105");
    EXPECT_GT(std::count(first.begin(), first.end(), '.'), 0) << first;
    EXPECT_EQ(board("20270105"), first);
    EXPECT_NE(board("7"), first);
}

// Without a display the window cannot open: the game says so on standard
// error and ends, rather than wait for keys nobody can press.
TEST_F(Start, WithoutADisplayTheGameSaysSoAndEnds) {
    const std::string errors = path("stderr.txt");
    const std::string command =
        "cd '" + path("") +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME='" +
        path("config") + "' KIRANO_DATA_ROOT='" + dataRoot +
        "' SDL_AUDIODRIVER=dummy timeout 20 '" KIRANO_BIN_DIR
        "/quadrim' </dev/null >/dev/null 2>'" +
        errors + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_NE(WEXITSTATUS(raw), 124) << "still waiting after 20 s";
    EXPECT_NE(WEXITSTATUS(raw), 0);
    const std::string said = text::utf8ToCp1252(readFile(errors));
    EXPECT_NE(said.find("janela"), std::string::npos) << said;
    EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
}

}  // namespace
