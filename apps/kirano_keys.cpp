// kirano-keys: shows the console key codes of every key, mouse button and wheel
// turn, so a user can learn what the keyboard sends. Esc twice ends it.
#include <string>

#include "braille/braille.h"
#include "console/keyboard.h"
#include "console/launch.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"

// The usage is printed to the terminal, so its words are UTF-8.
const console::ProgramInfo kProgram{
    .name = "kirano-keys",
    .portuguese = {.about = "Mostra os códigos de cada tecla, botão do mouse ou giro da roda; "
                            "Esc duas vezes termina."},
    .english = {.about = "Shows the codes of every key, mouse button and wheel turn; "
                         "Esc twice ends it."},
};

int main(int argc, char** argv) {
    console::launch(argc, argv, kProgram);
    braille::install();
    // The window's first attribute holds the user's colours (CORFUNDO, CORLETRA);
    // the heading's colours go through setText* so CORESFIXAS can refuse them.
    console::openConsoleWindow();
    const uint8_t normal = console::textAttr();
    console::setTextBackground(1);
    console::setTextColor(14);
    console::write(
        "Kirano: c\xf3"
        "digos das teclas");
    console::clearToEndOfLine();
    console::setTextAttr(normal);
    console::writeLn();
    console::writeLn("Tecle, clique ou gire a roda do mouse. Esc duas vezes termina.");
    console::writeLn();
    console::setTextColor(11);
    int escapes = 0;
    while (escapes < 2) {
        const console::Key k = console::readWholeKey();
        std::string codes = std::to_string(k.code);
        if (k.extended) codes = "0 " + codes;
        escapes = k.isChar(27) ? escapes + 1 : 0;
        console::writeLn(codes);
    }
    console::closeConsole(0);
}
