// What a text terminal sends for keys, turned into the key-down, character and
// key-up events of keyevents.h, so the console's key translation serves the
// terminal as it serves the window: Ctrl+letter as its control byte, cursor,
// editing and function keys as the escape sequences of xterm, the Linux
// console and rxvt (with xterm's modifier parameter), Alt as an Esc before the
// key, and characters in UTF-8 (or Latin-1 in a terminal that is not UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

struct KeyDecoder {
    bool utf8 = true;
    // The byte the terminal's line settings erase with (VERASE): that one is
    // Backspace, the other of DEL and BS is Ctrl+Backspace.
    uint8_t erase = 127;
    std::string held;  // bytes of a sequence that may still go on
};

// Adds bytes read from the terminal.
void feedKeys(KeyDecoder& decoder, const uint8_t* bytes, size_t count);
// Appends the events of every complete key. A lone Esc, or a sequence cut
// short, stays held until more bytes come, unless `flush` (no byte followed
// in time): then a lone Esc is the Esc key, and a broken sequence is dropped.
void decodeKeys(KeyDecoder& decoder, std::vector<Event>& out, bool flush);
// Whether bytes are held for a sequence that may go on.
inline bool keysHeld(const KeyDecoder& decoder) {
    return !decoder.held.empty();
}

}  // namespace platform::terminal
