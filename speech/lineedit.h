// The spoken line editor: edits one line of text in place on the console and
// speaks everything that happens. Typed characters are echoed, cursor moves say
// the character reached, words are read or spelled, Shift with the cursor keys
// selects, the clipboard works, and a set of hotkeys (time, date, battery,
// speed, telephone tones, opening a link, screen review) is always available.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace speech {

constexpr int lineMaxLength = 2048;

// Edits `text` (cp1252) at column x, row y (1-based), at most maxLen characters
// (cut to 2048) of which `width` are visible. Returns the key that ended the
// editing: a key byte (2, 9, 10, 13, 27), the second byte of an extended key,
// or 104 for Alt+F1. On return the text has no trailing blanks. A read-only
// field (editable false) still moves, reads, copies and pastes.
uint8_t editLine(std::string& text, int x, int y, int maxLen, int width, bool editable);
// editLine with a field that runs to column 78.
uint8_t editLineToRight(std::string& text, int x, int y, int maxLen, bool editable);

// Says the battery state of the folder the editor reads (Ctrl+F11).
void sayBatteryStatus();
// The folder of power supplies sayBatteryStatus reads; the kernel's by default (tests).
void setPowerSupplyFolder(const std::string& folder);

// The program and arguments that open `word` (cp1252) from the working folder
// `cwd` (UTF-8): the first element is the program, looked up in PATH when it
// has no "/". The elements are UTF-8, each passed to the program whole.
std::vector<std::string> linkCommand(const std::string& word, const std::string& cwd);
// Starts linkCommand(word, current folder) without a shell and without waiting
// for it; a program that cannot be started is passed over in silence.
void openLink(const std::string& word);

// Back to the defaults (tests).
void resetLineEditor();

}  // namespace speech
