// The console's key codes by name. readKey hands out one byte per call: a
// character as its cp1252 code, or 0 followed by the code byte of a function,
// cursor or editing key (the extended codes below); readWholeKey hands out both
// as one Key. The keyboard builds its translation tables from these same
// constants, so a name and what the key produces cannot disagree.
#pragma once

#include <cstdint>

namespace console::key {

// ---- Key bytes (one byte, no 0 before them).
constexpr uint8_t extendedPrefix = 0;  // an extended code byte follows
// Ctrl with a letter: 1..26.
constexpr uint8_t ctrlA = 1, ctrlB = 2, ctrlC = 3, ctrlD = 4, ctrlE = 5, ctrlF = 6, ctrlG = 7,
                  ctrlH = 8, ctrlI = 9, ctrlJ = 10, ctrlK = 11, ctrlL = 12, ctrlM = 13, ctrlN = 14,
                  ctrlO = 15, ctrlP = 16, ctrlQ = 17, ctrlR = 18, ctrlS = 19, ctrlT = 20,
                  ctrlU = 21, ctrlV = 22, ctrlW = 23, ctrlX = 24, ctrlY = 25, ctrlZ = 26;
constexpr uint8_t backspace = 8, tab = 9, ctrlEnter = 10, enter = 13, escape = 27;
constexpr uint8_t ctrlBackslash = 28, space = 32, ctrlBackspace = 127;
// Two bytes the readers take as commands, not as the characters they are in
// cp1252 (so these two cannot be typed): 222 reads the whole line, 223 waits
// until a key is waiting.
constexpr uint8_t readAll = 222, waitForKey = 223;

// ---- Extended codes (after a 0).
constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67,
                  f10 = 68, f11 = 69, f12 = 70;
constexpr uint8_t ctrlF1 = 94, ctrlF2 = 95, ctrlF3 = 96, ctrlF4 = 97, ctrlF5 = 98, ctrlF6 = 99,
                  ctrlF7 = 100, ctrlF8 = 101, ctrlF9 = 102, ctrlF10 = 103, ctrlF11 = 104,
                  ctrlF12 = 105;
constexpr uint8_t home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79, down = 80,
                  pageDown = 81, insert = 82, del = 83;
constexpr uint8_t ctrlUp = 113, ctrlDown = 114, ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117,
                  ctrlPageDown = 118, ctrlHome = 119, ctrlPageUp = 132;
constexpr uint8_t ctrlDelete = 83, shiftInsert = 254, ctrlInsert = 255;
// Shift+Tab: the keyboard does not make it (Tab is a character), but screen
// review takes it from any source of keys.
constexpr uint8_t shiftTab = 15;

// Alt (with Ctrl, or AltGr) and a letter 'A'..'Z' or a digit '0'..'9'.
constexpr uint8_t altLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t altDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};
constexpr uint8_t altLetter(char letter) {
    return altLetterCodes[letter - 'A'];
}
constexpr uint8_t altDigit(char digit) {
    return altDigitCodes[digit - '0'];
}
// After Alt+Q, Alt+W or Alt+E the readers that drop these take the key that
// follows as the key (readWholeKey with KeyReading::altPrefix).
constexpr uint8_t altQ = altLetter('Q'), altW = altLetter('W'), altE = altLetter('E');
constexpr bool isAltPrefix(uint8_t code) {
    return code == altQ || code == altW || code == altE;
}
// What the line editor hands back for Alt+F1 (the byte of Ctrl+F11).
constexpr uint8_t altF1 = 104;

}  // namespace console::key
