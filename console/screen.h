// The 80 x 25 text screen: character and attribute cells, the cursor, the
// current attribute, the palette, and the byte output that every text shown
// goes through. Positions in the operations are 1-based (column 1-80, row 1-25).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace console {

constexpr int consoleColumns = 80;
constexpr int consoleRows = 25;

struct OutputWindow {
    int left, top, right, bottom;  // 0-based, inclusive
};

// Writes bytes at the cursor, interpreting BEL, BS, LF and CR; other control
// bytes are dropped. Opens the console window first if needed.
void writeBytes(const uint8_t* bytes, uint16_t count);
void writeByte(uint8_t b);

// Cursor to (column - 1, row - 1), each clamped to the output window.
void gotoXY(int column, int row);
int whereX();  // 81 when the cursor is past the last column
int whereY();

void clearScreen();
void clearToEndOfLine();
void setTextColor(int colour);
void setTextBackground(int colour);
uint8_t textAttr();
void setTextAttr(uint8_t attr);

uint8_t screenCharAt(int column, int row);
uint8_t screenAttrAt(int column, int row);
OutputWindow outputWindow();

// Redraws cells [fromColumn, toColumn) of one row (0-based) in the window.
void drawCells(int fromColumn, int toColumn, int row);
platform::Rgb paletteColour(int index);

// Settings applied when the window is created.
void setColourMap(const uint8_t map[16]);
void colourMap(uint8_t map[16]);
// A new colour map while the window is open (a high-contrast screen switched
// on, say): the whole window is repainted in it, and the transcript records
// it as "colours" and the 16 entries, as TABCORES writes them.
void changeColourMap(const uint8_t map[16]);
void setFixedColours(bool on);
void setFastScroll(bool on);

// Called by the window when it is created and destroyed.
void allocateCells(uint8_t initialAttr);
void releaseCells();
bool cellsAllocated();

// Back to the state before any window existed (tests).
void resetScreen();

}  // namespace console
