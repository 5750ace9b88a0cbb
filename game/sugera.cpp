#include "game/sugera.h"

#include <sys/stat.h>

#include <cstdio>
#include <random>

#include "console/window.h"
#include "game/generator.h"
#include "game/suarq.h"
#include "game/susolve.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/cp1252.h"

namespace sugera {

namespace {

puzzlegen::Level levelOf(char level) {
    return level == 'M'   ? puzzlegen::Level::medium
           : level == 'D' ? puzzlegen::Level::hard
                          : puzzlegen::Level::easy;
}

// Said by the voice as the level is said, hence the accents.
const char* levelWord(char level) {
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
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) board.clue[c][r] = board.cell[c][r] != 0;
    return board;
}

uint64_t freshSeed() {
    std::random_device device;
    const uint64_t high = uint64_t(device()) << 32 | device();
    return high ^ platform::nowMs();
}

std::string generatedFolder(const std::string& workFileName) {
    const size_t slash = workFileName.rfind('/');
    if (slash == std::string::npos) return "gerados";
    return workFileName.substr(0, slash + 1) + "gerados";
}

std::string generatedName(char level, int year, int month, int day, int hour, int minute,
                          int second) {
    char when[64];
    std::snprintf(when, sizeof when, " %04d-%02d-%02d %02d-%02d-%02d", year, month, day, hour,
                  minute, second);
    return std::string(levelWord(level)) + when + ".sud";
}

std::string generatedPattern(char level) {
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
    if (!platform::directoryExists(diskFolder)) ::mkdir(diskFolder.c_str(), 0700);
    uint16_t year, month, day, weekday, hour, minute, second, hundredths;
    console::getDate(year, month, day, weekday);
    console::getTime(hour, minute, second, hundredths);
    const std::string base = generatedName(level, year, month, day, hour, minute, second);
    std::string name = base;
    for (int n = 2; n < 100 && platform::fileExists(text::cp1252ToUtf8(folder + "/" + name)); ++n)
        name = base.substr(0, base.size() - 4) + " " + std::to_string(n) + ".sud";
    const std::string path = folder + "/" + name;
    if (platform::fileExists(text::cp1252ToUtf8(path))) return out;
    if (!suarq::writeBoardFile(path, out.board).ok()) return out;
    out.saved = true;
    out.path = path;
    out.name = name;
    return out;
}

}  // namespace sugera
