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

// The usage is printed to the terminal, so its words are UTF-8.
const console::ProgramInfo kProgram{
    .name = "quadrim",
    .portuguese = {.about = "O sudoku falado, jogado de ouvido e com o teclado."},
    .english = {.about = "The talking Sudoku, played by ear and with the keyboard."},
};

int main(int argc, char** argv) {
    console::launch(argc, argv, kProgram);
    console::setWindowTitle("Quadrim");
#ifdef KIRANO_BRAILLE
    braille::install();
#endif
    sucores::applyRememberedContrast();
    if (suconfig::startUp() && sufala::loadWithNotes(suvars::workFileName())) sujoga::playLoop();
    suconfig::endGame();
    console::closeConsole(0);
}
