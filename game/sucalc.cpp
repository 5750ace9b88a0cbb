#include "game/sucalc.h"

#include <cstdint>

#include "console/output.h"
#include "console/screen.h"
#include "game/sumsg.h"
#include "game/susolve.h"
#include "speech/speech.h"

namespace sucalc {

bool solveCommand() {
    sumsg::showMessage("SUQUERCA", 0);
    uint8_t key = 0, ext = 0;
    speech::readKeyWithEcho(key, ext);
    console::writeLn();
    if (key != 'S' && key != 's') return false;
    // The clue flags stay: only the empty cells change.
    if (susolve::solveGameBoard()) {
        // Said before the game ends, so the player knows why it ends.
        console::gotoXY(50, 7);
        sumsg::showMessage("SUINRESO", 1);
        return true;
    }
    console::gotoXY(50, 5);
    sumsg::showMessage("SUIMPOSS", 2);
    return false;
}

}  // namespace sucalc
