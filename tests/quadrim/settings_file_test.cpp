// The settings files of whole games: the installation's Kirano.ini is only
// read, the player's own file gets every write, and a value the player's
// editor wrote in UTF-8 names the folder the player meant.
#include "tests/quadrim/scenario.h"

namespace {

namespace fs = std::filesystem;

class SettingsFile : public QuadrimScenario {
  protected:
    // A writable data root of the test's own: the build's voice, clips and
    // puzzles, and a copy of its settings file.
    void writableDataRoot() {
        const fs::path installed = base / "installed";
        fs::create_directories(installed);
        for (const char* below : {"som", "sudoku", "velnatts"})
            fs::create_directory_symlink(fs::path(KIRANO_BUILD_DATA_ROOT) / below,
                                         installed / below);
        fs::copy_file(fs::path(KIRANO_BUILD_DATA_ROOT) / "Kirano.ini", installed / "Kirano.ini");
        dataRoot = installed.string();
    }
    std::string installedIni() const { return dataRoot + "/Kirano.ini"; }
    std::string userIni() const { return path("config/Kirano/Kirano.ini"); }
};

// As `bash scripts/run.sh` plays from the build tree: no file of the player's,
// a data root the player may write. V and X are kept for the player, and the
// installation's file is left as shipped.
TEST_F(SettingsFile, ChoicesGoToThePlayersFileNotTheInstallations) {
    writableDataRoot();
    const std::string shipped = readFile(installedIni());
    fs::remove(userIni());
    const Transcript first = run(newEasyGame() + "V\nX\nEsc\nS\n");
    EXPECT_EQ(first.events.back().text(), "end 0");
    EXPECT_EQ(afterKey(first, 4), std::vector<std::string>{say("SUVBCURT")});
    EXPECT_EQ(afterKey(first, 5), std::vector<std::string>{say("SUCTLIGA")});
    EXPECT_EQ(readFile(installedIni()), shipped);
    // Only the two choices: every other setting still comes from the installation.
    EXPECT_EQ(readFile(userIni()), "[QUADRIM]\nVERBOSIDADE=2\nALTOCONTRASTE=Sim\n");

    // Remembered: the next V goes on from the short level, X switches back off.
    const Transcript second = run(newEasyGame() + "V\nX\nEsc\nS\n");
    EXPECT_EQ(afterKey(second, 4), std::vector<std::string>{say("SUVBMINI")});
    EXPECT_EQ(afterKey(second, 5), std::vector<std::string>{say("SUCTDESL")});
    EXPECT_EQ(readFile(installedIni()), shipped);
}

// ARQTRAB as a desktop editor writes it, in UTF-8: the work file goes into
// "Área de Trabalho", not into a folder named after the UTF-8 bytes.
TEST_F(SettingsFile, AWorkFileNamedInUtf8IsSavedWhereItSays) {
    const std::string desktop = "\xc3\x81rea de Trabalho";  // UTF-8, as on disk
    const std::string workFile = path(desktop + "/quadrim.tmp");
    std::ofstream(userIni(), std::ios::binary)
        << "[QUADRIM]\nDIRFACIL=" << path("facil") << "\nARQTRAB=" << workFile << "\n";
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run(newEasyGame() + "6\nF2\nEsc\nS\n");
    EXPECT_EQ(t.events.back().text(), "end 0");
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(base))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders,
              (std::vector<std::string>{"config", "dificil", "facil", "medio", "work", desktop}));
    // The saved game, with the 6 typed into the first cell.
    std::string saved = zeroed(easyPuzzle);
    saved[0] = '6';
    EXPECT_EQ(readFile(workFile), saved + "\r\n");
}

}  // namespace
