// Key codes: the window's keyboard and mouse events become a stream of console
// key codes in a 64-byte buffer. Characters are their cp1252 code; function,
// cursor and editing keys are 0 followed by a code byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace console {

constexpr int keyBufferSize = 64;

// Processes pending events, then tells whether a key byte is waiting. Never
// blocks, and opens nothing: with no window yet, no key can be waiting.
bool keyPressed();
// The next key byte, waiting for one if needed. Keys come from the window, so
// this opens it first.
uint8_t readKey();
// Appends a byte when fewer than 64 wait, and always wakes a waiting readKey.
void pushKey(uint8_t b);

// What a key does as it arrives, before any reader looks at it: the speech
// service registers the silencing of every sound and engine, so a key cuts
// speech whoever reads it. It runs once for the keys the events just handled
// brought, outside event handling: from keyPressed, and from readKey once its
// byte is taken. Not run again while it runs; kept across resetKeyboard.
void onKeyArrival(void (*action)());

// A whole key: a character byte, or an extended key (the 0 and its code byte).
struct Key {
    bool extended = false;
    uint8_t code = 0;     // the character, or the code byte after the 0
    bool served = false;  // a hot key whose action the reader has run
    constexpr bool isChar(uint8_t c) const { return !extended && code == c; }
};

// Hot keys: extended keys that do the same in every reader serving them (F8
// the time, Ctrl+F8 the date, ...). Their actions belong to the layers above
// the console; each layer keeps one table, chained to the table of the layer
// below, so a key is named once and a reader serves a layer's keys and those
// of the layers under it. The keyboard's own switches (Ctrl+Alt+F11 and F12 for
// the braille keyboard, also with Shift+Ctrl, Ctrl+Break, Alt+F4) act as the
// key goes down and never reach a reader.
struct HotKey {
    uint8_t code;  // the extended code
    // platform::Modifier bits that must all be held as the key went down
    // (0: none); otherwise the reader gets the key. A key served with either of
    // two modifiers takes a row for each.
    uint8_t held;
    void (*action)();
};
struct HotKeys {
    std::span<const HotKey> keys;
    const HotKeys* below = nullptr;
};

// What a loop's reader does besides reading.
struct KeyReading {
    // Alt+Q, Alt+W and Alt+E are dropped and the key after them is read.
    bool altPrefix = false;
    const HotKeys* hotKeys = nullptr;
    // Runs once the key's first byte is taken: before its code byte is read and
    // before a hot key's action.
    void (*onKey)() = nullptr;
};

// Reads one whole key, waiting for one if needed. A served hot key is still
// handed back (served set): some readers answer it, others read on.
Key readWholeKey(const KeyReading& reading = {});

int keyCount();
// Key bytes readKey has handed out or discardKeys dropped so far: what the
// program says after a change answers another key.
unsigned long keysTaken();
// Drops every waiting key byte.
void discardKeys();
// Shift, Ctrl and Alt (platform::Modifier bits) as the last keyboard event
// handled reported them: what is held down when a key has just been read.
uint8_t heldModifiers();

// Braille keyboard on F D S J K L and the space bar: 0 off, 1 six-dot table,
// 2 table with the number and capital signs. Values above 2 mean 1.
void setBrailleKeyMode(int mode);
int brailleKeyMode();
// The switch of Ctrl+Alt+F11: off to mode 1, then between modes 1 and 2.
void nextBrailleKeyMode();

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
