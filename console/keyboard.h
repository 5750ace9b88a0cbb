// Key codes: the window's keyboard and mouse events become a stream of console
// key codes in a 64-byte buffer. Characters are their cp1252 code; function,
// cursor and editing keys are 0 followed by a code byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace console {

constexpr int keyBufferSize = 64;

// Processes pending events, then tells whether a key byte is waiting. Never blocks.
bool keyPressed();
// The next key byte, waiting for one if needed.
uint8_t readKey();
// Appends a byte when fewer than 64 wait, and always wakes a waiting readKey.
void pushKey(uint8_t b);
int keyCount();
// Drops every waiting key byte.
void discardKeys();
// Shift, Ctrl and Alt (platform::Modifier bits) as the last keyboard event
// handled reported them: what is held down when a key has just been read.
uint8_t heldModifiers();

// Braille keyboard on F D S J K L and the space bar: 0 off, 1 six-dot table,
// 2 table with the number and capital signs. Values above 2 mean 1.
void setBrailleKeyMode(int mode);
int brailleKeyMode();

bool breakKeyActive();
void setBreakKeyActive(bool active);

// Line input with echo; stores the text then CR LF, returns its length + 2.
// At most capacity - 2 characters are kept.
int readLine(uint8_t* buffer, int capacity);

// Event entry points of the window.
bool translateKeyDown(uint16_t key, uint8_t mods);
void translateChar(uint8_t ch, uint8_t mods);
bool translateKeyUp(uint16_t key, uint8_t mods);
bool translateMouse(const platform::Event& event);
void keyboardFocusGained(bool buttonHeld);
void keyboardFocusLost();

void resetKeyboard();

}  // namespace console
