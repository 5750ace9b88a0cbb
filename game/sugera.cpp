/*
 * Makes a puzzle from a level and a seed, turns it into a board whose digits are all clues, and
 * stores it under a name that can be spoken. generateAndSave runs the whole path: generate, pick
 * the folder, build the name from the console clock, find a free variant, write. Names and folders
 * are handled in cp1252 and converted to UTF-8 for the direct disk checks. Each early return
 * leaves the result as far as it got, so a puzzle can be made yet not saved.
 */
#include "game/sugera.h"

#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "console/window.h"
#include "game/generator.h"
#include "game/suarq.h"
#include "game/susolve.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/cp1252.h"

namespace sugera {

namespace {

// Any letter but M and D means easy, the same fallback as levelWord, so a puzzle and its name
// agree.
puzzlegen::Level levelOf(char level) {
    return level == 'M'   ? puzzlegen::Level::medium
           : level == 'D' ? puzzlegen::Level::hard
                          : puzzlegen::Level::easy;
}

// Said by the voice as the level is said, hence the accents.
const char* levelWord(char level) {
    // The literals are split because a hex escape takes every hex digit after it: the d of "dio"
    // or the c of "cil" would join the accent's code.
    return level == 'M'   ? "m\xe9"
                            "dio"
           : level == 'D' ? "dif\xed"
                            "cil"
                          : "f\xe1"
                            "cil";
}

}  // namespace

std::optional<suvars::TBoard> generate(char level, uint64_t seed) {
    puzzlegen::TRandom random{seed};
    const std::optional<puzzlegen::Grid> puzzle =
        puzzlegen::makePuzzle(random, levelOf(level), puzzlegen::playerAttempts);
    if (!puzzle) return std::nullopt;
    suvars::TBoard board;
    susolve::copyGridToBoard(*puzzle, board);
    // Sets all 81 flags, so blanks are explicitly not clues.
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) board.clue[c][r] = board.cell[c][r] != 0;
    return board;
}

uint64_t freshSeed() {
    std::random_device device;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined; two
    // draws fill the 64 bits.
    const uint64_t high = uint64_t(device()) << 32 | device();
    return high ^ platform::nowMs();
}

std::string generatedFolder(const std::string& workFileName) {
    const size_t slash = workFileName.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : workFileName.substr(0, slash);
    // An absolute name skips this block even when its folder part is empty: "/a.sud" gives
    // "/gerados". With working folder "/home/x", "jogos/a.sud" gives "/home/x/jogos/gerados".
    if (workFileName.empty() || workFileName[0] != '/') {
        const std::string working = text::utf8ToCp1252(platform::workingFolder());
        if (!working.empty()) folder = folder.empty() ? working : working + "/" + folder;
        // Without this return, the slash added below would put the folder at the root of the disk.
        if (folder.empty()) return "gerados";  // no working folder left to name
    }
    return folder + "/gerados";
}

namespace {

const char* const monthNames[12] = {"janeiro",  "fevereiro", "mar\xe7o", "abril",
                                    "maio",     "junho",     "julho",    "agosto",
                                    "setembro", "outubro",   "novembro", "dezembro"};

// The hour as it is said before "hora(s)": the voice reads a digit as a
// masculine number, and the hours that end in one or two are feminine.
std::string hourWords(int hour) {
    switch (hour) {
        case 1:
            return "uma hora";
        case 2:
            return "duas horas";
        case 21:
            return "vinte e uma horas";
        case 22:
            return "vinte e duas horas";
        default:
            // Other hours stay as digits, with zero in the singular: "0 hora", "10 horas".
            return std::to_string(hour) + (hour == 0 ? " hora" : " horas");
    }
}

}  // namespace

std::string generatedName(char level, int month, int day, int hour, int minute) {
    std::string name = levelWord(level);
    name += day == 1 ? " primeiro" : " " + std::to_string(day);
    // The clamp keeps the index within 0 to 11 whatever month comes in.
    name += std::string(" de ") + monthNames[std::clamp(month, 1, 12) - 1];
    name += " " + hourWords(hour);
    // A full hour drops the minutes: level D on 1 May at 21:00 gives "difícil primeiro de maio
    // vinte e uma horas.sud".
    if (minute != 0) name += " e " + std::to_string(minute);
    return name + ".sud";
}

std::string generatedPattern(char level) {
    // Matches because generatedName starts with the same word and a blank; numbered variants keep
    // the ".sud" ending and match too.
    return std::string(levelWord(level)) + " *.sud";
}

TGenerated generateAndSave(char level, const std::string& workFileName, uint64_t seed) {
    TGenerated out;
    const std::optional<suvars::TBoard> board = generate(level, seed);
    if (!board) return out;
    out.made = true;
    out.board = *board;

    const std::string folder = generatedFolder(workFileName);
    const std::string diskFolder = text::cp1252ToUtf8(folder);
    // Mode 0700 opens the folder to its owner alone. If it cannot be made, the write below fails
    // and saved stays false.
    if (!platform::directoryExists(diskFolder)) ::mkdir(diskFolder.c_str(), 0700);
    uint16_t year, month, day, weekday, hour, minute, second, hundredths;
    console::getDate(year, month, day, weekday);
    console::getTime(hour, minute, second, hundredths);
    const std::string base = generatedName(level, month, day, hour, minute);
    std::string name = base;
    // Each try is rebuilt from base less its four-character ".sud", so suffixes do not pile up.
    for (int n = 2; n < 100 && platform::fileExists(text::cp1252ToUtf8(folder + "/" + name)); ++n)
        name = base.substr(0, base.size() - 4) + " jogo " + std::to_string(n) + ".sud";
    const std::string path = folder + "/" + name;
    // The loop ends on " jogo 99" without testing it, so this check keeps that file from being
    // overwritten.
    if (platform::fileExists(text::cp1252ToUtf8(path))) return out;
    if (!suarq::writeBoardFile(path, out.board).ok()) return out;
    // Path and name are filled in only after a successful write.
    out.saved = true;
    out.path = path;
    out.name = name;
    return out;
}

}  // namespace sugera
