// The events one key press produces, as the window system delivers them:
// key-down, the character the press types (if any), key-up. The SDL back end
// and the headless key script both use it, so the console's key translation
// sees the same events from either.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace platform {

// The character a key-down types by itself, the way a Windows keyboard turns
// key-downs into character messages: Enter 13, Backspace 8, Esc 27, Tab 9,
// Ctrl+letter 1..26. Printable characters come from the layout's text input
// instead, so they are not produced here. Returns -1 for none.
int controlCharacterFor(uint16_t key, uint8_t mods);

// A whole press and release. `typed` is the cp1252 character the layout would
// type for a printable key (-1 for none).
std::vector<Event> keyPressEvents(uint16_t key, uint8_t mods, int typed);

// A key name of the key script and the key-code viewer ("F5", "PgUp", "Enter" ...).
// Returns keyNone for an unknown name.
uint16_t keyFromName(const std::string& name);

}  // namespace platform
