// The key script of headless runs: one entry a line.
//   a key:      a single character (`5`, `s`, `ç`) or a name (`Enter`, `F5`, `PgUp` ...),
//               with any of the prefixes `Ctrl+ Shift+ Alt+`; `MouseLeft MouseRight
//               MouseMiddle WheelUp WheelDown`
//   text WORDS: each character of WORDS typed as a key
//   wait N:     the next key arrives N ms of virtual time after the previous one
//   screen:     snapshot the screen the next time the program is idle
// A line whose first non-blank character is `#` is a comment, and so is the rest
// of a key line after a blank and `#`.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct ScriptEntry {
    enum class Kind { key, mouse, wheel, screen } kind = Kind::key;
    uint16_t key = keyNone;
    uint8_t mods = 0;
    int typed = -1;  // cp1252 character a printable key types, -1 for none
    MouseButton button = MouseButton::left;
    int delta = 0;
    int delayMs = -1;  // -1: delivered when the program is idle
    int line = 0;
};

// Parses a whole script (UTF-8). On failure returns false and sets `error` to
// "line N: ...".
bool parseKeyScript(const std::string& text, std::vector<ScriptEntry>& entries, std::string& error);
bool loadKeyScript(const std::string& path, std::vector<ScriptEntry>& entries, std::string& error);

// The events a key or mouse entry produces (empty for a screen entry).
std::vector<Event> eventsForEntry(const ScriptEntry& entry);

}  // namespace platform
