// The high-contrast screen for low vision. The board's usual brown on dark
// grey is 1.05:1 (WCAG); this colour map (the TABCORES line of
// docs/QUADRIM-KEYS.md) turns the boxes yellow and light cyan and the
// player's digits black, keeping the clues blue, so every digit stands at
// least 7:1 against its background. The usual white cursor would be lost on
// yellow: on this screen the board draws a black one (sudesen). X switches it
// on and off; Kirano.ini keeps the choice ([QUADRIM] ALTOCONTRASTE=Sim or Nao).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace sucores {

// Colour number -> palette entry, as TABCORES gives it: 6 (brown) shows
// black, 7 (light grey) yellow, 8 (dark grey) light cyan; the rest as they are.
inline constexpr uint8_t highContrastMap[16] = {0,  1, 2,  3,  4,  5,  0,  14,
                                                11, 9, 10, 11, 12, 13, 14, 15};

bool highContrast();
// True while the screen shows the high-contrast map: switched on here, or the
// console's own map from the settings is that map.
bool highContrastOnScreen();
// Switches the screen to the high-contrast map, or back to the map the
// settings gave the console; repaints it. Nothing is said or written.
void setHighContrast(bool on);
// Start of the game: the high-contrast screen when Kirano.ini asks for it
// (the console window is opened for it, so its own map is read first).
void applyRememberedContrast();
// X: switches, redraws the board in the new cursor colours, says "Alto
// contraste ligado" or "desligado", writes Kirano.ini.
void toggleHighContrast();

// WCAG 2 relative luminance (0 black to 1 white) of a colour, and the
// contrast ratio of two colours (1 to 21), the lighter one on top.
double relativeLuminance(platform::Rgb colour);
double contrastRatio(platform::Rgb a, platform::Rgb b);

// Back to the usual screen state, nothing remembered (tests).
void resetContrast();

}  // namespace sucores
