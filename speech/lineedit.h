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

// What F12 starts for `word` (cp1252) from the working folder `cwd` (UTF-8):
// the program and its arguments, UTF-8, each passed whole (the first looked
// up in PATH when it has no "/"). A web address (a scheme, "www." or a host
// name such as "site.com" that is no file here) goes to PROG.HTM or the
// desktop's opener; a document to its PROG.<extension> or the desktop's
// opener; only an EXE or COM file runs itself, and then runsAProgram is set.
struct TLink {
    std::vector<std::string> command;
    bool runsAProgram = false;
};
TLink linkFor(const std::string& word, const std::string& cwd);
std::vector<std::string> linkCommand(const std::string& word, const std::string& cwd);
// A host name whose last part is a known web suffix ("exemplo.com.br/pagina").
bool looksLikeWebAddress(const std::string& word);
// Starts linkFor(word, current folder) without a shell and without waiting
// for it; a program that would run itself is named in a yes-or-no question
// first and runs only on "S". One that cannot be started is passed over in
// silence.
void openLink(const std::string& word);

// Back to the defaults (tests).
void resetLineEditor();

}  // namespace speech
