// The braille relay client: when the braille server program (dotrelay) runs as
// the console window opens, the console connects to it over local TCP and,
// each time the screen settles (the program waits or reads a key, the screen
// scrolls, the console closes), sends every row output touched whose text
// differs from what the server last got for it, and the cursor's row when the
// cursor came to it from another row, as 80 cp1252 characters and CR LF.
// Nothing is read back; no reconnection: a server that starts later or goes
// away is not noticed, and lines sent after a failure are lost. The window
// caption shows each announced row while connected.
#pragma once

#include <cstdint>
#include <string>

#include "console/rowoutput.h"
#include "platform/processes.h"

namespace braille {

constexpr const char* relayProgram = "dotrelay.exe";
constexpr uint16_t relayDefaultPort = 80;

// BRAILLE/PORTA, for tests and unusual set-ups; relayDefaultPort when absent
// or not a port number.
uint16_t relayPort();

// For tests: when this environment variable holds a process id, the server
// program counts only as a child of that process, so a test sees the one it
// started and none that runs elsewhere on the machine.
constexpr const char* relayParentVariable = "KIRANO_RELAY_PARENT";
// The processes the server program is looked for among.
platform::ProcessScope relayScope();

// Connects when the server program runs and the connection succeeds.
bool brailleConnect();
bool brailleActive();
// Sends text and CR LF on the connection; the result is ignored.
void brailleSendLine(const std::string& text);
// Closes the connection.
void brailleDisconnect();

// The relay as a console row output.
extern const console::RowOutput relayOutput;

}  // namespace braille
