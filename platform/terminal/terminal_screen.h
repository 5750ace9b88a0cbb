// The 80 x 25 cells as the terminal back end holds them, and the escape
// sequences that bring a terminal from what it shows to them: only the cells
// that changed, with the palette's colours as the terminal's 16 colours (or
// exactly, where the terminal takes 24-bit colours), then the cursor put on
// the console's caret so that a screen reader follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

constexpr int screenColumns = 80, screenRows = 25;

struct Cell {
    uint8_t ch = ' ';  // cp1252
    Rgb fg{192, 192, 192};
    Rgb bg{0, 0, 0};
};

struct RenderStyle {
    bool utf8 = true;         // characters as UTF-8, else Latin-1 bytes
    bool trueColour = false;  // colours as 24-bit values, else as the 16 colour numbers
    // The terminal's size: cells outside it are not drawn.
    int columns = screenColumns, rows = screenRows;
};

struct Screen {
    std::vector<Cell> cells = std::vector<Cell>(screenColumns * screenRows);
    std::vector<Cell> shown = cells;  // what the terminal shows, as far as known
    bool everything = true;           // the terminal's contents are unknown
    bool cursorVisible = false, cursorShownVisible = true;
    int cursorColumn = 0, cursorRow = 0;  // 0-based
    int shownColumn = -1, shownRow = -1;  // where the terminal's cursor was left
};

void drawCells(Screen& s, int column, int row, const uint8_t* text, int count, Rgb fg, Rgb bg);
void fillCells(Screen& s, int column, int row, int width, int height, Rgb colour);
// Moves the rows of a block up by `by` rows; the rows left behind keep their cells.
void scrollCells(Screen& s, int column, int row, int width, int height, int by);
void placeCursor(Screen& s, bool visible, int column, int row);
// The bytes to write; afterwards the screen counts them as shown.
std::string render(Screen& s, const RenderStyle& style);

// Whether a terminal whose locale is `locale` (the first of LC_ALL, LC_CTYPE
// and LANG that is set, or "") takes UTF-8. Only a locale that names an 8-bit
// character set (ISO-8859-1 or -15, Latin-1, CP1252) gets Latin-1: a C or
// unset locale is most often a UTF-8 terminal whose environment was not
// passed on (a container, an SSH session).
bool localeSaysUtf8(const char* locale);

// The 16 colours of the console's palette in the order the terminal numbers
// them, for a palette colour; colours outside it take the nearest.
int terminalColourNumber(Rgb colour);

}  // namespace platform::terminal
