/*
 * Hands the console both braille outputs, the relay first and BRLTTY second.
 */
#include "braille/braille.h"

#include "braille/brltty.h"
#include "braille/relay.h"
#include "console/rowoutput.h"

namespace braille {

void install() {
    console::addRowOutput(&relayOutput);
    console::addRowOutput(&brlttyOutput);
}

}  // namespace braille
