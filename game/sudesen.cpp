#include "game/sudesen.h"

#include <string>

#include "console/output.h"
#include "console/screen.h"
#include "game/sucores.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suvars.h"

namespace sudesen {

namespace {

constexpr int black = 0, blue = 1;
constexpr int panelColumn = 50, notesLine = 4;

// Checkerboard of boxes with dark grey corners and centre, the cursor in white,
// clues in blue, the player's digits (and notes) in brown.
constexpr BoardColours usualColours{7, 8, 15, 1, 6, 1, 6};
// Through the high-contrast map the boxes are yellow and light cyan: a black
// cursor stands at least 17:1 from both, its clue yellow and the player's
// digits white, as the map leaves 0, 14 and 15.
constexpr BoardColours highContrastColours{7, 8, 0, 1, 6, 14, 15};

const char* const titleText = "Quadrim - v.1.0";
const char* const helpText =
    "    F1-ajuda     F2-salva      F3-recupera      F9-op\xe7\xf5"
    "es       ESC-termina";

bool isCursor(int column, int row) {
    return column == suvars::boardColumn() && row == suvars::boardRow();
}

int boxBackground(const BoardColours& colours, int column, int row) {
    return (column / 3 + row / 3) % 2 == 1 ? colours.lightBox : colours.darkBox;
}

int cellBackground(const BoardColours& colours, int column, int row) {
    return isCursor(column, row) ? colours.cursor : boxBackground(colours, column, row);
}

// The colour of the player's digits and notes on the cell.
int entryColour(const BoardColours& colours, int column, int row) {
    return isCursor(column, row) ? colours.cursorEntry : colours.entry;
}

int digitColour(const BoardColours& colours, int column, int row) {
    if (!suvars::isClue(column, row)) return entryColour(colours, column, row);
    return isCursor(column, row) ? colours.cursorClue : colours.clue;
}

void writeTitle() {
    console::gotoXY(1, 1);
    console::setTextBackground(blue);
    console::write(titleText);
    console::writeLn();
}

}  // namespace

const BoardColours& boardColours() {
    return sucores::highContrastOnScreen() ? highContrastColours : usualColours;
}

int cellLeft(int column) {
    return 5 * column + 3;
}

int cellDigitLine(int row) {
    // Each band of three rows starts with a line of its own, the band's top line.
    return (row + 2) / 3 + 2 * row + 3 + (row % 3 == 0 ? 1 : 0);
}

void drawTitle() {
    console::setTextBackground(black);
    console::clearScreen();
    writeTitle();
    console::setTextBackground(black);
    console::gotoXY(1, 3);
}

void drawScreen() {
    console::setTextBackground(black);
    console::clearScreen();
    writeTitle();
    console::gotoXY(1, 25);
    console::write(helpText);
    console::clearToEndOfLine();  // still blue: the bar runs to the edge
    console::setTextBackground(black);
    drawStatus();
}

void drawStatus() {
    console::gotoXY(50, 3);
    console::out() << "L=" << suvars::boardRow() + 1 << " C=" << suvars::boardColumn() + 1;
    console::gotoXY(50, 5);
}

void drawCell(int column, int row) {
    if (column < 0 || column > 8 || row < 0 || row > 8) return;
    const int savedX = console::whereX(), savedY = console::whereY();
    const uint8_t savedAttr = console::textAttr();
    const BoardColours& colours = boardColours();
    const int x = cellLeft(column);
    int y = (row + 2) / 3 + 2 * row + 3;
    console::setTextBackground(boxBackground(colours, column, row));
    if (row % 3 == 0) {
        console::gotoXY(x, y);
        console::write("     ");
        ++y;
    }
    // The band's top line keeps the box colour; the cursor is the cell's own two lines.
    console::setTextBackground(cellBackground(colours, column, row));
    console::setTextColor(digitColour(colours, column, row));
    const int value = suvars::cellValue(column, row);
    console::gotoXY(x, y);
    console::write(value == 0 ? std::string("  .  ") : "  " + std::to_string(value) + "  ");
    console::gotoXY(x, y + 1);
    console::write("     ");
    console::setTextAttr(savedAttr);
    console::gotoXY(savedX, savedY);
    // The high-contrast screen is the one for reading the board by sight: it
    // shows an empty cell's pencil marks in place of the dot.
    if (value == 0 && sucores::highContrastOnScreen()) {
        const suvars::DigitSet notes = sunotes::notesOf(column, row);
        if (notes != 0) drawCellNotes(column, row, notes);
    }
}

void drawCellNotes(int column, int row, suvars::DigitSet notes) {
    if (column < 0 || column > 8 || row < 0 || row > 8) return;
    const int savedX = console::whereX(), savedY = console::whereY();
    const uint8_t savedAttr = console::textAttr();
    // Each digit keeps its own place, so a glance finds the 7 where the 7 goes.
    std::string lines[2] = {"     ", "     "};
    for (int d = 1; d <= 9; ++d)
        if (suvars::hasDigit(notes, d)) lines[(d - 1) / 5][size_t((d - 1) % 5)] = char('0' + d);
    const BoardColours& colours = boardColours();
    console::setTextBackground(cellBackground(colours, column, row));
    console::setTextColor(entryColour(colours, column, row));
    const int x = cellLeft(column), y = cellDigitLine(row);
    for (int i = 0; i < 2; ++i) {
        console::gotoXY(x, y + i);
        console::write(lines[i]);
    }
    console::setTextAttr(savedAttr);
    console::gotoXY(savedX, savedY);
}

void drawCursorNotes() {
    const int savedX = console::whereX(), savedY = console::whereY();
    const int column = suvars::boardColumn(), row = suvars::boardRow();
    const suvars::DigitSet notes =
        suvars::cellValue(column, row) == 0 ? sunotes::notesOf(column, row) : 0;
    console::gotoXY(panelColumn, notesLine);
    if (notes != 0) console::write(sumsg::messageText("SUNTNOTS") + suvars::digitListText(notes));
    console::clearToEndOfLine();
    console::gotoXY(savedX, savedY);
}

void drawBoard() {
    const uint8_t savedAttr = console::textAttr();
    console::setTextColor(boardColours().entry);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column) drawCell(column, row);
    console::setTextAttr(savedAttr);
    // In the panel's colours, as the commands' messages are.
    drawCursorNotes();
    drawStatus();
}

}  // namespace sudesen
