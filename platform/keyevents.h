// The events one key press produces, as the window system delivers them:
// key-down, the character the press types (if any), key-up. The SDL back end
// and the headless key script both use it, so the console's key translation
// sees the same events from either.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The character a key-down types by itself, the way a Windows keyboard turns
// key-downs into character messages: Enter 13, Backspace 8, Esc 27, Tab 9,
// Ctrl+letter 1..26. Printable characters come from the layout's text input
// instead, so they are not produced here. Returns -1 for none.
int controlCharacterFor(uint16_t key, uint8_t mods);

// The modifiers held as a layout typed some text, with the two Alt keys apart.
struct TypingModifiers {
    bool ctrl = false, leftAlt = false, rightAlt = false, altGr = false;
};

// Whether text a layout typed is a character for the console. Alt alone types
// nothing, as keyPressEvents has it; AltGr types its symbol. AltGr arrives as
// a mode key, as Ctrl+Alt, or as the right Alt key; a right Alt key that is
// plain Alt is told by the text being the key's own character (`keyCharacter`,
// the unshifted character of the key pressed, -1 when not known).
bool typesText(const TypingModifiers& held, int keyCharacter, uint32_t typed);

// A whole press and release. `typed` is the cp1252 character the layout would
// type for a printable key (-1 for none).
std::vector<Event> keyPressEvents(uint16_t key, uint8_t mods, int typed);

// A key name of the key script and the key-code viewer ("F5", "PgUp", "Enter" ...).
// Returns keyNone for an unknown name.
uint16_t keyFromName(const std::string& name);

}  // namespace platform
