#include "game/sudesen.h"

#include <string>

#include "console/output.h"
#include "console/screen.h"
#include "game/suvars.h"

namespace sudesen {

namespace {

constexpr int black = 0, blue = 1, brown = 6, lightGrey = 7, darkGrey = 8, white = 15;

const char* const titleText = "Quadrim - v.1.0";
const char* const helpText =
    "    F1-ajuda     F2-salva      F3-recupera      F9-op\xe7\xf5"
    "es       ESC-termina";

void writeTitle() {
    console::gotoXY(1, 1);
    console::setTextBackground(blue);
    console::write(titleText);
    console::writeLn();
}

}  // namespace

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
    const int x = cellLeft(column);
    int y = (row + 2) / 3 + 2 * row + 3;
    // Checkerboard of boxes: dark grey corners and centre.
    console::setTextBackground((column / 3 + row / 3) % 2 == 1 ? lightGrey : darkGrey);
    if (row % 3 == 0) {
        console::gotoXY(x, y);
        console::write("     ");
        ++y;
    }
    if (column == suvars::boardColumn() && row == suvars::boardRow())
        console::setTextBackground(white);
    console::setTextColor(suvars::isClue(column, row) ? blue : brown);
    const int value = suvars::cellValue(column, row);
    console::gotoXY(x, y);
    console::write(value == 0 ? std::string("  .  ") : "  " + std::to_string(value) + "  ");
    console::gotoXY(x, y + 1);
    console::write("     ");
    console::setTextAttr(savedAttr);
    console::gotoXY(savedX, savedY);
}

void drawBoard() {
    const uint8_t savedAttr = console::textAttr();
    console::setTextColor(brown);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column) drawCell(column, row);
    console::setTextAttr(savedAttr);
    drawStatus();
}

}  // namespace sudesen
