// Fresh puzzles on request ("Novo jogo gerado"): a puzzle of the asked level,
// graded and checked for one solution by the generator of the shipped sets,
// kept in a "gerados" folder beside the work file under a name that says its
// level, day and time as they are said aloud ("fácil 5 de janeiro 10 horas e
// 21.sud"), so it can be chosen again from the level's list. Nothing here
// speaks: the caller announces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/suvars.h"

namespace sugera {

// 'F', 'M' or 'D', as start-up's level answer.
std::optional<suvars::TBoard> generate(char level, uint64_t seed);
// A seed nobody can predict: the random device mixed with the clock.
uint64_t freshSeed();

// The folder of generated puzzles beside a work file (cp1252). A relative work
// file is taken from the working folder, as the game opens it, so the folder
// comes back absolute and the chooser finds it wherever it lists.
std::string generatedFolder(const std::string& workFileName);
// The name of a level's puzzle made at that moment, cp1252 (accents as on disk
// in UTF-8): letters, digits and blanks only, which the voice reads as words
// and numbers ("médio primeiro de março uma hora e 5.sud"), and the
// pattern that lists the level's generated puzzles. The list orders them by
// when they were made.
std::string generatedName(char level, int month, int day, int hour, int minute);
std::string generatedPattern(char level);

struct TGenerated {
    bool made = false;     // false: the generator found no puzzle
    suvars::TBoard board;  // the puzzle, its digits as clues
    bool saved = false;    // kept in the folder of generated puzzles
    std::string path;      // where, cp1252 ("" when not saved)
    std::string name;      // the file's name alone, cp1252
};

// Generates a puzzle of the level and saves it in the folder of generated
// puzzles beside the work file (made when missing), named after the level
// and the console's date and time; a name already taken gets " jogo 2",
// " jogo 3"...
TGenerated generateAndSave(char level, const std::string& workFileName, uint64_t seed);

}  // namespace sugera
