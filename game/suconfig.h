// Start-up and the end of the game: the game's settings, the start of speech,
// the greeting, the instructions, continue-or-new, the level and the puzzle
// choice with its copy into the work file; and the goodbye.
//
// Settings of section [QUADRIM] (an empty value counts as absent):
//   DIRQUADRIM  the game's sound folder          default <data root>/som/quadrim
//   ARQTRAB     the work file                    default <state folder>/quadrim.tmp
//   DIRFACIL, DIRMEDIO, DIRDIFICIL  level folders  default <data root>/sudoku/facil ...
//   SEMENTE     the seed of "Novo jogo gerado", read only on the headless platform
// The game writes no setting here; V and X keep theirs (suverb, sucores).
#pragma once

#include <string>

namespace suconfig {

// Everything from the cleared screen to the work file ready for loading.
// A saved game that is not there or already complete, a puzzle that is missing
// or not a puzzle are explained and asked again; Esc in the chooser goes back
// to the level, Esc at the level asks whether to leave the game. False when
// the player leaves, or when the work file cannot be written (reported, left
// as it was).
bool startUp();
// The three instruction pages, each ended by Enter; also F1 during play.
void showInstructions();
// "Fim do jogo Quadrim", then the end of speech.
void endGame();

// Where the game keeps what it saves for the player (the saved game, its
// marks, the generated puzzles beside it, and anything else a player's game
// leaves between runs): <XDG state home>/Kirano, cp1252. Settings stay in the
// settings folder.
std::string playerStateFolder();
// Where the game looks when a setting is absent (cp1252).
std::string defaultSoundFolder();
std::string defaultWorkFileName();
std::string defaultLevelFolder(char level);  // 'F', 'M' or 'D'

}  // namespace suconfig
