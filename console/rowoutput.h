// Where the console's row announcements go: braille outputs. Each output is a
// table of operations over its own private state (the relay client, BRLTTY, ...).
// The console knows nothing else about them: it connects them when its window
// opens, hands them every announced row, lets them read their input on every
// message pump, tells them when the screen has been drawn, and disconnects them
// when it closes. An output whose connection fails is replaced by the null
// output for the rest of the run.
#pragma once

#include <cstdint>

namespace console {

struct RowOutput {
    const char* name;
    // While this output is on, the window caption shows each announced row, trimmed.
    bool captionFollows;
    // Once, when the console window opens; false leaves the output off for the run.
    bool (*connect)();
    // The 80 characters of an announced row (0-based row) and the console cursor
    // (0-based; column 80 is past the last column).
    void (*showRow)(const uint8_t* row80, int row, int cursorColumn, int cursorRow);
    // Called on every message pump: input from the display, never waiting.
    void (*poll)();
    // The screen stands as drawn: the program pumps its messages or is about to
    // wait (for a key, a sound, some time), or is closing; when rowsMoveUp, every
    // row is about to move up one line (a scroll). An output that holds rows back
    // until the drawing is done sends them now.
    void (*settle)(bool rowsMoveUp);
    void (*disconnect)();
};

// Does nothing and is never on.
extern const RowOutput nullRowOutput;

constexpr int maxRowOutputs = 4;

// Registers an output before the window opens; a full table or a second
// registration of the same output changes nothing.
void addRowOutput(const RowOutput* output);

// Called by the console window.
void connectRowOutputs();
bool rowOutputsActive();
bool rowCaptionFollows();
void sendRowToOutputs(const uint8_t* row80, int row, int cursorColumn, int cursorRow);
void pollRowOutputs();
void settleRowOutputs(bool rowsMoveUp);
void disconnectRowOutputs();

// Disconnects and forgets every output (tests).
void resetRowOutputs();

}  // namespace console
