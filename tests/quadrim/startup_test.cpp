// From launch to the first key of play and from the end of play to the closed
// window: greeting, instructions, continue or new game, level, puzzle choice,
// the copy into the work file, and the goodbye.
#include "tests/quadrim/scenario.h"

namespace {

std::string spokenPage(const std::string& key) {
    // A page of instructions is a recorded message like the others.
    return say(key);
}

class Startup : public QuadrimScenario {};

TEST_F(Startup, GreetingInstructionsLevelChoiceAndGoodbye) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run("s\nEnter\nEnter\nEnter\nn\nx\nEnter\nEsc\nS\n");
    EXPECT_EQ(t.status, 0);
    const auto h = heard(t);
    ASSERT_GE(h.size(), 3u);
    // The gong opens, then the greeting ends with the version.
    EXPECT_EQ(h[0], "clip GONG");
    EXPECT_EQ(h[1], say("SUINIC"));
    EXPECT_EQ(h[2], "say 1.1");
    EXPECT_TRUE(inOrder(h, {say("SUDESEJA"), "key 115",      spokenPage("SUINSTR1"),
                            say("SUAPTENT"), "key 13",       spokenPage("SUINSTR2"),
                            say("SUAPTENT"), "key 13",       spokenPage("SUINSTR3"),
                            say("SUAPTENT"), "key 13",       say("SUQUERCT"),
                            "key 110",       say("SUNIVEL"), "key 120",
                            say("SUESCSET"), "key 13",       "click",
                            "click",         "click",        say("SUJOGINI"),
                            "key 27",        say("SUABAND"), "key 83",
                            say("SUFIM")}));
    // "x" counts as easy: the easy folder's exemplo.sud was copied, line by
    // line, and an abandoned game does not write it again.
    EXPECT_EQ(readFile(workFile()), readFile(path("facil/exemplo.sud")));
    EXPECT_EQ(t.events.back().text(), "end 0");
    const auto& screen = t.finalScreen();
    EXPECT_EQ(row(screen, 1), "Quadrim - v.1.0");
    EXPECT_EQ(row(screen, 25), "Fim do jogo Quadrim");
}

TEST_F(Startup, ScreensOfTheGreetingAndTheInstructions) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run("screen\ns\nscreen\nEnter\nEnter\nEnter\nn\nn\nEnter\nEsc\nS\n");
    ASSERT_GE(t.screens.size(), 2u);
    const auto& greeting = t.screens[0];
    EXPECT_EQ(row(greeting, 1), "Quadrim - v.1.0");
    EXPECT_EQ(row(greeting, 3), sumsg::messageText("SUINIC") + "1.1");
    EXPECT_EQ(row(greeting, 5), sumsg::messageText("SUDESEJA").substr(0, 18));
    const auto& page1 = t.screens[1];
    EXPECT_EQ(row(page1, 3),
              "Sudoku \xe9 o quebra-cabe\xe7"
              "a mais popular do mundo atual.");
    EXPECT_EQ(row(page1, 19), "Numa grelha tamb\xe9m n\xe3o.");
    EXPECT_EQ(row(page1, 21), "Aperte enter para continuar...");
}

// The second page tells the keys as the game has them: a clue is spoken, not
// beeped; L says what is missing, Ctrl+L reads the row; F2 keeps the game,
// which Esc alone loses.
TEST_F(Startup, SecondInstructionPageTellsTheKeysAsTheyAre) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run("s\nEnter\nscreen\nEnter\nEnter\nn\nn\nEnter\nEsc\nS\n");
    ASSERT_GE(t.screens.size(), 2u);
    const auto& page2 = t.screens[0];
    auto lineWith = [&](const std::string& words) {
        for (int line = 1; line <= 25; ++line)
            if (row(page2, line).find(words) != std::string::npos) return row(page2, line);
        return std::string();
    };
    EXPECT_EQ(lineWith("bip"), "");
    EXPECT_NE(lineWith("pista (que voc\xea n\xe3o pode mudar) \xe9 falada"), "");
    EXPECT_NE(lineWith("L diz o que falta na linha"), "");
    EXPECT_NE(lineWith("Ctrl+L l\xea a linha"), "");
    const std::string save = lineWith("F2 salva o jogo");
    EXPECT_NE(save.find("Esc"), std::string::npos) << save;
    EXPECT_EQ(lineWith("Aperte L para ler a linha"), "");
    EXPECT_EQ(row(page2, 24), sumsg::messageText("SUAPTENT"));
    // The page is heard from its recording, as the screen shows it.
    EXPECT_TRUE(inOrder(heard(t), {say("SUINSTR2"), say("SUAPTENT"), "key 13"}));
}

// A work file alone, without the notes file that tells the puzzle's clues
// from the player's entries (keys_test.cpp continues a game saved with it).
TEST_F(Startup, ContinuingLoadsTheWorkFileWithEveryDigitAsAClue) {
    std::string saved = zeroed(easyPuzzle);
    saved[0] = '6';  // an entry saved earlier
    writeFile("work/quadrim.tmp", saved + "\r\n");
    const Transcript t = run("n\nS\nSpace\nEsc\nS\n");
    const auto h = heard(t);
    EXPECT_EQ(count(h, say("SUNIVEL")), 0);
    EXPECT_EQ(count(h, say("SUESCSET")), 0);
    EXPECT_TRUE(inOrder(h, {"key 83", "click", "click", "click", say("SUJOGINI"), "say 6"}));
    // Nothing says the 6 was an entry: it is a clue, and erasing it is refused.
    const size_t space = keyIndex(t, "32");
    EXPECT_EQ(afterKey(t, space), (std::vector<std::string>{say("SUNAOPOS"), "say 6"}));
}

struct LevelCase {
    const char* answer;
    const char* folder;
};

TEST_F(Startup, LevelAnswerChoosesTheFolder) {
    const LevelCase cases[] = {
        {"f", "facil"}, {"M", "medio"}, {"d", "dificil"}, {"x", "facil"}, {"Enter", "facil"}};
    puzzle("facil", "exemplo.sud", easyPuzzle);
    puzzle("medio", "exemplo.sud", hardPuzzle);
    std::string dificil = zeroed(easyPuzzle);
    dificil[1] = '8';
    puzzle("dificil", "exemplo.sud", dificil);
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(workFile());
        run(std::string("n\nn\n") + c.answer + "\nEnter\nEsc\nS\n");
        EXPECT_EQ(readFile(workFile()), readFile(path(std::string(c.folder) + "/exemplo.sud")));
    }
}

struct ChooserCase {
    const char* keys;
    const char* expectedPuzzle;
};

TEST_F(Startup, ChooserPicksThePuzzleAndEnterGivesTheExample) {
    std::string first = zeroed(easyPuzzle);
    first[0] = '6';
    std::string second = zeroed(easyPuzzle);
    second[1] = '4';
    puzzle("facil", "1.sud", first);
    puzzle("facil", "2.sud", second);
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const ChooserCase cases[] = {
        {"Enter", "exemplo.sud"},  // nothing typed
        // The list opens on "Novo jogo gerado"; the files follow.
        {"Down\nDown\nEnter", "1.sud"},
        {"Down\nDown\nDown\nEnter", "2.sud"},  // natural order
        {"text 2.sud\nEnter", "2.sud"},        // a typed name
        // Typed as the list says it, case aside.
        {"text 2\nEnter", "2.sud"},
        {"text EXEMPLO\nEnter", "exemplo.sud"},
    };
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove(workFile());
        const Transcript t = run(std::string("n\nn\nf\n") + c.keys + "\nEsc\nS\n");
        EXPECT_EQ(readFile(workFile()), readFile(path(std::string("facil/") + c.expectedPuzzle)));
        EXPECT_EQ(count(heard(t), say("SUJOGINI")), 1);
    }
}

// A fresh user with no settings file plays the shipped puzzles from the data
// root's default settings, and the work file goes to the user's state folder.
TEST_F(Startup, FreshUserPlaysWithTheDefaultSettings) {
    std::filesystem::remove(path("config/Kirano/Kirano.ini"));
    const Transcript t = run(newEasyGame() + "screen\nEsc\nS\n");
    ASSERT_EQ(t.screens.size(), 2u);
    const std::string shipped = readFile(KIRANO_BUILD_DATA_ROOT "/sudoku/facil/exemplo.sud");
    std::string cells;
    for (char c : shipped)
        if (c >= '0' && c <= '9') cells += c == '0' ? '.' : c;
    EXPECT_EQ(boardOf(t.screens[0]), cells);
    EXPECT_EQ(readFile(path("state/Kirano/quadrim.tmp")), shipped);
    EXPECT_EQ(heard(t)[0], "clip GONG");
    // The defaults are complete: nothing had to be written for the user.
    EXPECT_FALSE(std::filesystem::exists(path("config/Kirano/Kirano.ini")));
}

// The digits of a saved game or puzzle file, "0" for an empty cell.
std::string digitsOf(const std::string& bytes) {
    std::string cells;
    for (char c : bytes)
        if (c >= '0' && c <= '9') cells += c;
    return cells;
}

// Without ARQTRAB the saved game lives in the player's state folder
// ($XDG_STATE_HOME/Kirano); earlier versions kept it in the settings folder,
// which is still read when the state folder has none. Each case continues
// (or begins) a game, saves it with F2 after typing 6 in the first cell, and
// leaves.
struct PlaceCase {
    const char* name;
    const char* keys;
    bool oldGame;            // config/Kirano holds the easy game, with generated puzzles
    bool newGame;            // the state folder holds the hard game
    bool stateBlocked;       // the state home is a file: nothing can be made there
    const char* played;      // the game on the first board: "easy", "hard" or "example"
    const char* savedUnder;  // the folder (below the test's) of the saved game
};

TEST_F(Startup, WithoutArqtrabTheSavedGameLivesInTheStateFolder) {
    const PlaceCase cases[] = {
        {"only the settings folder holds a game: it is continued, then saved in the state folder",
         "n\nS\nscreen\n6\nF2\nEsc\nS\n", true, false, false, "easy", "home/.local/state/Kirano"},
        {"both hold one: the state folder's is continued, the old one is left alone",
         "n\nS\nscreen\n6\nF2\nEsc\nS\n", true, true, false, "hard", "home/.local/state/Kirano"},
        {"neither holds one: a new game goes to the state folder only",
         "n\nn\nf\nEnter\nscreen\n6\nF2\nEsc\nS\n", false, false, false, "example",
         "home/.local/state/Kirano"},
        {"the state folder cannot be made: the old game goes on where it is",
         "n\nS\nscreen\n6\nF2\nEsc\nS\n", true, false, true, "easy", "config/Kirano"},
    };
    std::ofstream(path("config/Kirano/Kirano.ini"), std::ios::binary)
        << "[QUADRIM]\r\nDIRFACIL=" << path("facil") << "\r\n";
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const std::string easy = zeroed(easyPuzzle) + "\r\n", hard = zeroed(hardPuzzle) + "\r\n";
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path("home"));
        std::filesystem::remove_all(path("config/Kirano/gerados"));
        std::filesystem::remove(path("config/Kirano/quadrim.tmp"));
        // As for a new account: not even ~/.local is there yet.
        stateHome = path("home/.local/state");
        if (c.stateBlocked) writeFile("home", "not a folder");
        if (c.oldGame) {
            writeFile("config/Kirano/quadrim.tmp", easy);
            std::filesystem::create_directories(path("config/Kirano/gerados"));
            writeFile("config/Kirano/gerados/F-1.SUD", hard);
        }
        if (c.newGame) {
            std::filesystem::create_directories(path("home/.local/state/Kirano"));
            writeFile("home/.local/state/Kirano/quadrim.tmp", hard);
        }
        const Transcript t = run(c.keys);
        ASSERT_FALSE(t.screens.empty());
        const std::string played = std::string(c.played) == "hard" ? hardPuzzle : easyPuzzle;
        EXPECT_EQ(boardOf(t.screens[0]), played);

        std::string expected = zeroed(played);
        if (expected[0] == '0') expected[0] = '6';
        EXPECT_EQ(digitsOf(readFile(path(std::string(c.savedUnder) + "/quadrim.tmp"))), expected);
        // The old saved game is never changed by another place's save.
        if (std::string(c.savedUnder) != "config/Kirano") {
            if (c.oldGame) {
                EXPECT_EQ(readFile(path("config/Kirano/quadrim.tmp")), easy);
            } else {
                EXPECT_FALSE(std::filesystem::exists(path("config/Kirano/quadrim.tmp")));
            }
        }
        // The generated puzzles come along when the state folder has none.
        if (c.oldGame && !c.stateBlocked) {
            EXPECT_EQ(readFile(path("home/.local/state/Kirano/gerados/F-1.SUD")), hard);
        }
        EXPECT_FALSE(std::filesystem::exists(path("facil/quadrim.tmp")));
    }
}

}  // namespace
