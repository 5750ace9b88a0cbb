// Repeat (R), verbosity (V) and the high-contrast screen (X) in whole games.
#include "tests/quadrim/scenario.h"

namespace {

class Look : public QuadrimScenario {
  protected:
    // Key 4 is the first key of play, after the four answers of newEasyGame.
    Transcript play(const std::string& keys) {
        puzzle("facil", "exemplo.sud", easyPuzzle);
        return run(newEasyGame() + keys);
    }

    std::string userSettings() const { return readFile(path("config/Kirano/Kirano.ini")); }

    // The detail of every "colours" event: the colour maps the screen switched to.
    static std::vector<std::string> colourMaps(const Transcript& t) {
        std::vector<std::string> maps;
        for (const auto& e : t.events)
            if (e.kind == "colours") maps.push_back(e.detail);
        return maps;
    }

    static constexpr const char* usualMap = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15";
    static constexpr const char* highContrastMap = "0,1,2,3,4,5,0,14,11,9,10,11,12,13,14,15";
};

TEST_F(Look, RepeatSaysTheLastAnswerAgain) {
    // 4 L, 5 R, 6 r, 7 Right, 8 R, 9 Enter (silent), 10 R, 11 F9, 12 Enter (L from the
    // menu, on row 2), 13 R, 14 Left (at the edge), 15 R
    const Transcript t = play("L\nR\nr\nRight\nR\nEnter\nR\nF9\nEnter\nR\nLeft\nR\n");
    const std::vector<std::string> missing = {say("SUFALTA"), "say 2 3 4 6 8 "};
    EXPECT_EQ(afterKey(t, 4), missing);
    EXPECT_EQ(afterKey(t, 5), missing);
    EXPECT_EQ(afterKey(t, 6), missing) << "R after R says the same again";
    EXPECT_EQ(afterKey(t, 8), std::vector<std::string>{"click"}) << "the cell announced";
    EXPECT_TRUE(afterKey(t, 9).empty());
    EXPECT_EQ(afterKey(t, 10), std::vector<std::string>{"click"}) << "Enter said nothing";
    // The menu's own items are not repeated: the answer of the command it ran is.
    const std::vector<std::string> fromMenu = {say("SUFALTA"), "say 1 2 5 8 9 ", "click"};
    EXPECT_EQ(afterKey(t, 12), fromMenu);
    EXPECT_EQ(afterKey(t, 13), fromMenu);
    EXPECT_EQ(afterKey(t, 15), (std::vector<std::string>{"beep", "click"}));
}

TEST_F(Look, RepeatAfterAHotKeySaysTheTimeAndTheCellAgain) {
    // 4 F8 (the time, then the cell announced), 5 R
    const Transcript t = play("F8\nR\n");
    const auto time = afterKey(t, 4);
    ASSERT_GE(time.size(), 2u);
    EXPECT_EQ(time.front(), "clip _horas");
    EXPECT_EQ(time.back(), "click");
    EXPECT_EQ(afterKey(t, 5), time);
}

TEST_F(Look, RepeatKeepsTheVoicesOfCluesAndEntries) {
    // 4 a digit entered (spelled), 5 R, 6 End (a clue, said), 7 R
    const Transcript t = play("4\nR\nEnd\nR\n");
    EXPECT_EQ(afterKey(t, 4, true), afterKey(t, 5, true));
    EXPECT_EQ(afterKey(t, 5, true), (std::vector<std::string>{"spell 4", "char 52"}));
    EXPECT_EQ(afterKey(t, 7), (std::vector<std::string>{"say 1"}));
}

TEST_F(Look, AKeyCutsTheRepeat) {
    // Statistics are long; the key 200 ms into their repeat stops it.
    const Transcript t = play("E\nR\nwait 200\nT\n");
    const auto whole = afterKey(t, 4), cut = afterKey(t, 5);
    ASSERT_GT(whole.size(), 10u);
    EXPECT_LT(cut.size(), whole.size() / 2);
    EXPECT_EQ(std::vector<std::string>(whole.begin(), whole.begin() + long(cut.size())), cut);
}

TEST_F(Look, VerbosityCyclesAndIsRememberedAcrossARestart) {
    const Transcript first = play("V\nV\n");
    EXPECT_EQ(afterKey(first, 4), std::vector<std::string>{say("SUVBCURT")});
    EXPECT_EQ(afterKey(first, 5), std::vector<std::string>{say("SUVBMINI")});
    EXPECT_NE(userSettings().find("VERBOSIDADE=3"), std::string::npos) << userSettings();
    // The next game is minimal from the start: the search names no place; then
    // V comes back to full.
    const Transcript second = play("F5\n9\nV\nF5\n9\n");
    EXPECT_EQ(afterKey(second, 5), std::vector<std::string>{"say 9"});
    EXPECT_EQ(afterKey(second, 6), std::vector<std::string>{say("SUVBCOMP")});
    EXPECT_EQ(afterKey(second, 8),
              (std::vector<std::string>{say("SULIN"), "say 5", say("SUCOL"), "say 5", "say 9"}));
    EXPECT_NE(userSettings().find("VERBOSIDADE=1"), std::string::npos) << userSettings();
}

// An installation's settings file the player cannot write (a system-wide
// install): the choice goes into the player's own file, which holds only it.
TEST_F(Look, AChoiceIsKeptWhenTheInstallationsSettingsAreReadOnly) {
    namespace fs = std::filesystem;
    const fs::path installed = base / "installed";
    fs::create_directories(installed);
    for (const char* below : {"som", "sudoku", "velnatts"})
        fs::create_directory_symlink(fs::path(KIRANO_BUILD_DATA_ROOT) / below, installed / below);
    fs::copy_file(fs::path(KIRANO_BUILD_DATA_ROOT) / "Kirano.ini", installed / "Kirano.ini");
    const std::string installedSettings = readFile((installed / "Kirano.ini").string());
    fs::remove(path("config/Kirano/Kirano.ini"));
    dataRoot = installed.string();
    // A private mount namespace makes the installation read-only, even for root.
    if (std::system("unshare -rm true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    launcher =
        "unshare -rm sh -c 'mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" "
        "\"$0\" && exec \"$@\"' '" +
        dataRoot + "'";
    const Transcript first = run("n\nn\nf\nEnter\nV\nEsc\nS\n");
    EXPECT_EQ(first.events.back().text(), "end 0");
    EXPECT_EQ(afterKey(first, 4), std::vector<std::string>{say("SUVBCURT")});
    EXPECT_EQ(readFile((installed / "Kirano.ini").string()), installedSettings);
    const std::string own = userSettings();
    EXPECT_EQ(own, "[QUADRIM]\nVERBOSIDADE=2\n");
    // The next game starts at the remembered level.
    const Transcript second = run("n\nn\nf\nEnter\nV\nEsc\nS\n");
    EXPECT_EQ(afterKey(second, 4), std::vector<std::string>{say("SUVBMINI")});
}

struct LevelCase {
    const char* name;
    const char* level;
    const char* keys;  // after start-up; what follows the last key is checked
    std::vector<std::string> heard;
};

TEST_F(Look, EachLevelSaysPlacesItsWay) {
    const LevelCase cases[] = {
        {"full: F5", "1", "F5\n9", {say("SULIN"), "say 1", say("SUCOL"), "say 4", "say 9"}},
        {"brief: F5 in the same row", "2", "F5\n9", {say("SUCOL"), "say 4", "say 9"}},
        {"brief: Ctrl+F5 to another row and column",
         "2",
         "F5\n7\nCtrl+F5",
         {say("SULIN"), "say 2", say("SUCOL"), "say 9", "say 7"}},
        {"brief: F5 down the same column", "2", "End\nF5\n7", {say("SULIN"), "say 2", "say 7"}},
        {"brief: A",
         "2",
         "a",
         {"click", "click", say("SUPOSICI"), say("SUCOL"), "say 6", "beep", "beep", "click"}},
        {"minimal: A", "3", "a", {"click", "click", "beep", "beep", "click"}},
        {"minimal: F5", "3", "F5\n9", {"say 9"}},
        {"minimal: L", "3", "L", {"say 2 3 4 6 8 "}},
        {"minimal: I still answers",
         "3",
         "I",
         {say("SULIN"), "say 1", say("SUCOL"), "say 1", say("SUIGREL"), "say 1"}},
        {"brief: I still answers",
         "2",
         "I",
         {say("SULIN"), "say 1", say("SUCOL"), "say 1", say("SUIGREL"), "say 1"}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings(std::string("VERBOSIDADE=") + c.level + "\r\n");
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = play(keys + "\n");
        EXPECT_EQ(afterKey(t, 4 + keyCount - 1), c.heard);
    }
}

TEST_F(Look, HighContrastSwitchesAndIsRememberedAcrossARestart) {
    const Transcript first = play("X\nscreen\n");
    EXPECT_EQ(afterKey(first, 4), std::vector<std::string>{say("SUCTLIGA")});
    EXPECT_EQ(colourMaps(first), std::vector<std::string>{highContrastMap});
    EXPECT_NE(userSettings().find("ALTOCONTRASTE=Sim"), std::string::npos) << userSettings();
    // The board is the same board, in other colours.
    EXPECT_EQ(boardOf(first.screens.at(0)), easyPuzzle);
    // Started again: high contrast before the first word; X switches it back.
    const Transcript second = play("x\n");
    ASSERT_FALSE(second.events.empty());
    EXPECT_EQ(colourMaps(second), (std::vector<std::string>{highContrastMap, usualMap}));
    for (const auto& e : second.events) {
        if (e.kind == "colours") break;
        EXPECT_NE(e.kind, "clip") << "said before the colours switched";
    }
    EXPECT_EQ(afterKey(second, 4), std::vector<std::string>{say("SUCTDESL")});
    EXPECT_NE(userSettings().find("ALTOCONTRASTE=Nao"), std::string::npos) << userSettings();
}

TEST_F(Look, MenuItemsForVerbosityAndContrast) {
    // F9 and the item's letter, then Enter: the command runs, the cell is announced.
    const Transcript t = play("F9\nx\nEnter\nF9\nv\nEnter\n");
    EXPECT_EQ(afterKey(t, 5), std::vector<std::string>{say("SUCTMENU")});
    EXPECT_EQ(afterKey(t, 6), (std::vector<std::string>{say("SUCTLIGA"), "click"}));
    EXPECT_EQ(afterKey(t, 8), std::vector<std::string>{say("SUVBMENU")});
    EXPECT_EQ(afterKey(t, 9), (std::vector<std::string>{say("SUVBCURT"), "click"}));
    EXPECT_EQ(colourMaps(t), std::vector<std::string>{highContrastMap});
}

}  // namespace
