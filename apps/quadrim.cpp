// Quadrim: the talking Sudoku. Start-up (greeting, instructions, continue or
// new game, level, puzzle choice), the game loaded from the work file, the play
// loop, the goodbye; the program ends through closeConsole.
#ifdef KIRANO_BRAILLE
#include "braille/braille.h"
#endif
#include "console/launch.h"
#include "console/window.h"
#include "game/suconfig.h"
#include "game/sucores.h"
#include "game/sufala.h"
#include "game/sujoga.h"
#include "game/suvars.h"

int main(int argc, char** argv) {
    console::launch(argc, argv);
    console::setWindowTitle("Quadrim");
#ifdef KIRANO_BRAILLE
    braille::install();
#endif
    sucores::applyRememberedContrast();
    if (suconfig::startUp() && sufala::loadWithNotes(suvars::workFileName())) sujoga::playLoop();
    suconfig::endGame();
    console::closeConsole(0);
}
