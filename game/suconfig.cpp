#include "game/suconfig.h"

#include <sys/stat.h>

#include <cstdint>

#include "console/keyboard.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "game/suarq.h"
#include "game/sudesen.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suvars.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "speech/speech.h"
#include "text/cp1252.h"
#include "ui/krarq.h"

namespace suconfig {

namespace {

constexpr int blue = 1, black = 0;
const char* const versionText = "1.1";
const char* const examplePuzzle = "exemplo.sud";

std::string quadrimSetting(const char* key) {
    std::string value = settings::readSetting("QUADRIM", key);
    const size_t begin = value.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return value.substr(begin, value.find_last_not_of(' ') - begin + 1);
}

std::string dataRootFolder(const std::string& below) {
    return text::utf8ToCp1252(platform::dataRoot()) + "/" + below;
}

bool answeredYes(uint8_t& key) {
    uint8_t ext = 0;
    speech::readKeyWithEcho(key, ext);
    return key == 'S' || key == 's';
}

bool answeredYes() {
    uint8_t key = 0;
    return answeredYes(key);
}

// The folder of a file name, created (with its parent) when it is missing, so
// that the first save of a fresh user has somewhere to go.
void ensureFolderOf(const std::string& name) {
    const std::string path = text::cp1252ToUtf8(name);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = path.substr(0, slash);
    if (platform::directoryExists(folder)) return;
    const size_t parentSlash = folder.rfind('/');
    if (parentSlash != std::string::npos && parentSlash > 0)
        ::mkdir(folder.substr(0, parentSlash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
}

void waitForEnter() {
    console::readLineText();
}

}  // namespace

std::string defaultSoundFolder() {
    return dataRootFolder("som/quadrim");
}

std::string defaultWorkFileName() {
    // The user's own settings folder: the level folders belong to the
    // installation and are not writable, and an absolute name makes the game
    // continued and the game begun the same file.
    return text::utf8ToCp1252(platform::userConfigHome()) + "/Kirano/quadrim.tmp";
}

std::string defaultLevelFolder(char level) {
    switch (level) {
        case 'M':
            return dataRootFolder("sudoku/medio");
        case 'D':
            return dataRootFolder("sudoku/dificil");
        default:
            return dataRootFolder("sudoku/facil");
    }
}

bool startUp() {
    sudesen::drawTitle();
    std::string soundFolder = quadrimSetting("DIRQUADRIM");
    if (soundFolder.empty()) soundFolder = defaultSoundFolder();
    speech::speechInit(0, soundFolder);
    std::string workFile = quadrimSetting("ARQTRAB");
    if (workFile.empty()) workFile = defaultWorkFileName();
    suvars::setWorkFileName(workFile);

    console::gotoXY(1, 3);
    sumsg::showMessage("GONG", 0);
    sumsg::showMessage("SUINIC", 0);
    speech::writelnAndSpeak(versionText);

    console::gotoXY(1, 5);
    console::setTextBackground(blue);
    sumsg::showMessage("SUDESEJA", 0);
    console::setTextBackground(black);
    const bool instructions = answeredYes();
    console::writeLn();
    console::writeLn();
    if (instructions) showInstructions();

    sumsg::showMessage("SUQUERCT", 0);
    const bool continuing = answeredYes();
    console::writeLn();
    console::writeLn();
    if (continuing) return true;  // the work file is loaded as it is

    sumsg::showMessage("SUNIVEL", 0);
    uint8_t levelKey = 0;
    answeredYes(levelKey);
    console::writeLn();
    const char level = levelKey == 'M' || levelKey == 'm'   ? 'M'
                       : levelKey == 'D' || levelKey == 'd' ? 'D'
                                                            : 'F';
    suvars::setPuzzleFileName("");
    std::string folder = quadrimSetting(level == 'M'   ? "DIRMEDIO"
                                        : level == 'D' ? "DIRDIFICIL"
                                                       : "DIRFACIL");
    if (folder.empty()) folder = defaultLevelFolder(level);
    // A folder that is not there leaves the chooser where it was.
    if (platform::directoryExists(text::cp1252ToUtf8(folder)))
        krarq::setFolder(text::cp1252ToUtf8(folder));

    speech::flushKeys();
    console::writeLn();
    console::setTextBackground(blue);
    sumsg::showMessage("SUESCSET", 1);
    console::setTextBackground(black);

    std::string puzzle = krarq::chooseFile(10, "*.SUD");
    console::write(puzzle);
    console::writeLn();
    if (puzzle.empty()) puzzle = examplePuzzle;
    suvars::setPuzzleFileName(puzzle);

    ensureFolderOf(workFile);
    const suarq::TFileResult copy =
        suarq::copyPuzzleFromDisk(krarq::diskPath(puzzle), suvars::workFileName());
    if (!copy.ok()) {
        speech::beep();
        sumsg::showMessage(copy.messageKey, 1);
        return false;
    }
    sunotes::forgetCompanion(suvars::workFileName());  // a new game starts without marks
    return true;
}

void showInstructions() {
    for (const char* page : {"SUINSTR1", "SUINSTR2"}) {
        sudesen::drawTitle();
        sumsg::showMessage(page, 0);
        speech::flushKeys();
        sumsg::showMessage("SUAPTENT", 0);
        waitForEnter();
        speech::stopSpeech();
    }
    sudesen::drawTitle();
}

void endGame() {
    console::gotoXY(1, 25);
    console::clearToEndOfLine();
    sumsg::showMessage("SUFIM", 0);
    speech::waitForSpeechEnd();
    console::delayMs(1000);
    speech::speechDone();
}

}  // namespace suconfig
