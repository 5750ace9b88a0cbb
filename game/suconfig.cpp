#include "game/suconfig.h"

#include <cstdint>
#include <string_view>

#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "game/suarq.h"
#include "game/sudesen.h"
#include "game/sugera.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suvars.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/answers.h"
#include "speech/speech.h"
#include "text/cp1252.h"
#include "ui/krarq.h"

namespace suconfig {

namespace {

namespace key = console::key;

constexpr int blue = 1, black = 0;
// The chooser's sort mode by time stamp: generated puzzles in the order made.
constexpr int byTimeMade = 3;
const char* const versionText = "1.1";
const char* const examplePuzzle = "exemplo.sud";
const char* const workFileName = "quadrim.tmp";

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

// The folder of a file name, created with every missing folder above it, so
// that the first save of a fresh user has somewhere to go (a new account has
// no ~/.local yet). A failure shows up as a failed write.
void ensureFolderOf(const std::string& name) {
    const std::string path = text::cp1252ToUtf8(name);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = path.substr(0, slash);
    if (!platform::directoryExists(folder)) platform::makeFolders(folder);
}

void waitForEnter() {
    console::readLineText();
}

}  // namespace

std::string defaultSoundFolder() {
    return dataRootFolder("som/quadrim");
}

std::string playerStateFolder() {
    return text::utf8ToCp1252(platform::userStateHome()) + "/Kirano";
}

std::string defaultWorkFileName() {
    // The player's own state folder: the level folders belong to the
    // installation and are not writable, and an absolute name makes the game
    // continued and the game begun the same file.
    return playerStateFolder() + "/" + workFileName;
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

namespace {

// The file's name alone, as the player hears it: the folders are no news.
std::string nameOnly(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

constexpr char leaving = 0;

// 'F', 'M' or 'D'; or `leaving` when Esc was confirmed as the end of the game.
// Esc is the one way out of start-up, so it asks before it counts.
char askLevel() {
    for (;;) {
        sumsg::showMessage("SUNIVEL", 0);
        uint8_t levelKey = 0;
        answeredYes(levelKey);
        console::writeLn();
        if (levelKey != key::escape)
            return levelKey == 'M' || levelKey == 'm'   ? 'M'
                   : levelKey == 'D' || levelKey == 'd' ? 'D'
                                                        : 'F';
        sumsg::showMessage("SUABAND", 0);
        const bool leave = answeredYes();
        console::writeLn();
        if (leave) return leaving;
    }
}

// The seed of a fresh puzzle: unforeseeable, except that a headless run may
// fix it with SEMENTE, so that a scenario plays the same board every time.
uint64_t generationSeed() {
    if (std::string_view(platform::backend().name) == "headless") {
        const std::string seed = quadrimSetting("SEMENTE");
        if (!seed.empty() && seed.size() <= 19 &&
            seed.find_first_not_of("0123456789") == std::string::npos)
            return std::stoull(seed);
    }
    return sugera::freshSeed();
}

// The level's folder becomes the chooser's; one that is not there leaves the
// chooser where it was.
void enterLevelFolder(char level) {
    std::string folder = quadrimSetting(level == 'M'   ? "DIRMEDIO"
                                        : level == 'D' ? "DIRDIFICIL"
                                                       : "DIRFACIL");
    if (folder.empty()) folder = defaultLevelFolder(level);
    if (platform::directoryExists(text::cp1252ToUtf8(folder)))
        krarq::setFolder(text::cp1252ToUtf8(folder));
}

// The work file as it is, beside it as "<work file>.danificado" (the last
// damaged one only).
void keepDamagedGame(const std::string& workFile) {
    std::string bytes;
    if (suarq::readSmallFile(workFile, 1 << 20, bytes))
        suarq::writeFileSafely(workFile + ".danificado", bytes);
}

// How a choice ended: a game in the work file, the chooser again, or a work
// file that cannot be written (reported; start-up gives up).
enum class Outcome { ready, chooseAgain, failed };

// A fresh puzzle of the level into the work file, announced with the name it
// was kept under; one that could not be kept is played all the same.
Outcome playGenerated(char level) {
    const std::string& workFile = suvars::workFileName();
    ensureFolderOf(workFile);
    const sugera::TGenerated made = sugera::generateAndSave(level, workFile, generationSeed());
    if (!made.made) {
        speech::beep();
        sumsg::showMessage("SUGNFALH", 1);
        return Outcome::chooseAgain;
    }
    suarq::TFileResult copy;
    if (made.saved) {
        sumsg::showMessage(level == 'M' ? "SUGNMEDI" : level == 'D' ? "SUGNDIFI" : "SUGNFACI", 0);
        // Said as the list says it, without the extension every puzzle has.
        console::writeLn(made.name);
        speech::speakText(made.name.substr(0, made.name.rfind('.')));
        suvars::setPuzzleFileName(made.path);
        copy = sunotes::copyPuzzleAlone(suarq::diskName(made.path), workFile);
    } else {
        // Played all the same, straight from the work file.
        speech::beep();
        sumsg::showMessage("SUGNNAOG", 1);
        copy = sunotes::writeBoardAlone(workFile, made.board);
    }
    if (!copy.ok()) {
        speech::beep();
        sumsg::showMessage("SUERRGRV", 1);
        return Outcome::failed;
    }
    return Outcome::ready;
}

// The chosen puzzle into the work file. A puzzle that is missing or not in
// the format is named and the player chooses again; a work file that cannot
// be written ends the start-up (reported).
Outcome playChosen(const std::string& puzzle) {
    suvars::setPuzzleFileName(puzzle);
    ensureFolderOf(suvars::workFileName());
    const suarq::TFileResult copy =
        sunotes::copyPuzzleAlone(krarq::diskPath(puzzle), suvars::workFileName());
    if (copy.ok()) return Outcome::ready;
    speech::beep();
    if (copy.status == suarq::FileStatus::writeFailed) {
        sumsg::showMessage(copy.messageKey, 1);
        return Outcome::failed;
    }
    sumsg::showMessage(copy.status == suarq::FileStatus::malformed ? "SUININVA" : "SUINNENC", 0);
    speech::writelnAndSpeak(nameOnly(puzzle));
    return Outcome::chooseAgain;
}

// Level and puzzle until a game is in the work file: Esc in the chooser goes
// back to the level, a puzzle that cannot be played back to the chooser.
// False when the player leaves at the level question or the work file cannot
// be written.
bool chooseNewGame() {
    for (;;) {
        const char level = askLevel();
        if (level == leaving) return false;
        suvars::setPuzzleFileName("");
        enterLevelFolder(level);
        krarq::TListExtras extras;
        extras.firstEntry = sumsg::messageText("SUGNNOVO");
        extras.folders.push_back(
            {text::cp1252ToUtf8(sugera::generatedFolder(suvars::workFileName())),
             sugera::generatedPattern(level), byTimeMade});
        for (;;) {
            speech::flushKeys();
            console::writeLn();
            console::setTextBackground(blue);
            sumsg::showMessage("SUESCSET", 1);
            console::setTextBackground(black);

            const krarq::TChoice choice = krarq::chooseFrom(10, "*.SUD", extras);
            console::write(choice.name);
            console::writeLn();
            Outcome outcome;
            if (choice.firstEntry) {
                outcome = playGenerated(level);
            } else if (choice.cancelled) {
                break;  // Esc: back to the level
            } else {
                outcome = playChosen(choice.name.empty() ? examplePuzzle : choice.name);
            }
            if (outcome == Outcome::ready) {
                sunotes::forgetCompanion(
                    suvars::workFileName());  // a new game starts without marks
                suvars::setLevel(level);      // its best time counts for this level
                return true;
            }
            if (outcome == Outcome::failed) return false;
        }
    }
}

bool exists(const std::string& folder, const std::string& name) {
    return platform::entryInfo(platform::pathIn(folder, name)).has_value();
}

// The work file when ARQTRAB names none. Earlier versions kept the saved game,
// its marks and the generated puzzles in the settings folder: a saved game
// found only there is carried to the state folder with its marks (the
// generated puzzles come on their own), and the old files stay as they were.
// Should the state folder not take them, the old place stays the work file's,
// so a saved game is never lost.
std::string workFileWithoutSetting() {
    const std::string workFile = defaultWorkFileName();
    const std::string fresh = text::cp1252ToUtf8(playerStateFolder());
    const std::string former = platform::userConfigHome() + "/Kirano";
    platform::carryForward(former, fresh, nameOnly(sugera::generatedFolder(workFile)));
    if (exists(fresh, workFileName) || !exists(former, workFileName)) return workFile;
    const std::string marks = text::cp1252ToUtf8(nameOnly(sunotes::companionName(workFile)));
    if ((!exists(former, marks) || platform::carryForward(former, fresh, marks)) &&
        platform::carryForward(former, fresh, workFileName))
        return workFile;
    return text::utf8ToCp1252(former) + "/" + workFileName;
}

}  // namespace

bool startUp() {
    std::string soundFolder = quadrimSetting("DIRQUADRIM");
    if (soundFolder.empty()) soundFolder = defaultSoundFolder();
    // The engine starts once the gong is on its way and the window is open.
    speech::speechInit(0, soundFolder, speech::EngineStart::later);
    // A display that shows what is said shows a message clip by its text.
    speech::setClipTextLookup(sumsg::messageText);
    std::string workFile = quadrimSetting("ARQTRAB");
    if (workFile.empty()) workFile = workFileWithoutSetting();
    suvars::setWorkFileName(workFile);

    // The gong sounds while the window opens: the first sound of the game
    // waits for neither the display nor its fonts. No key can be waiting
    // before the window exists, so none is looked for until it does.
    {
        sound::WavOverride gong;
        gong.noWait(true).stopOnKey(false);
        sumsg::showMessage("GONG", -1);
    }
    console::openConsoleWindow();
    sudesen::drawTitle();
    speech::startConfiguredEngineLater();
    speech::waitForSpeechEnd();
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
    if (continuing) {
        // The saved game is loaded by the caller as it is; one that is not
        // there, not a game or already complete (there is nothing left to
        // play: the game would end at once) is explained, and a new one is
        // chosen instead.
        sunotes::finishPendingSave(workFile);
        suvars::TBoard saved;
        const suarq::TFileResult check = suarq::readBoardFile(workFile, saved);
        if (check.ok() && !suvars::isBoardFull(saved)) return true;
        // A damaged game is kept aside before a new one takes its place.
        if (check.status == suarq::FileStatus::malformed) keepDamagedGame(workFile);
        speech::beep();
        sumsg::showMessage(check.ok()                                     ? "SUINCOMP"
                           : check.status == suarq::FileStatus::malformed ? "SUINDEFJ"
                                                                          : "SUINSEMJ",
                           2);
    }
    return chooseNewGame();
}

void showInstructions() {
    for (const char* page : {"SUINSTR1", "SUINSTR2", "SUINSTR3"}) {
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
