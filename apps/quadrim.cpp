// Quadrim: the talking Sudoku. Start-up (greeting, instructions, continue or
// new game, level, puzzle choice), the game loaded from the work file, the play
// loop, the goodbye; the program ends through closeConsole.
#include "console/launch.h"
#include "console/window.h"
#include "game/suconfig.h"
#include "game/sujoga.h"
#include "game/suvars.h"

int main(int argc, char** argv) {
    console::launch(argc, argv);
    if (suconfig::startUp() && sujoga::loadGame(suvars::workFileName())) sujoga::playLoop();
    suconfig::endGame();
    console::closeConsole(0);
}
