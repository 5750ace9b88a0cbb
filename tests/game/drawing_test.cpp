// The game's screen: cell geometry, the checkerboard of boxes, the cursor
// highlight, clue and entry colours, the status field, title and help line.
#include <gtest/gtest.h>

#include "console/screen.h"
#include "game/sudesen.h"
#include "game/suvars.h"
#include "tests/console/console_fixture.h"

namespace {

constexpr int black = 0, blue = 1, brown = 6, lightGrey = 7, darkGrey = 8, white = 15;

int background(int column, int line) {
    return console::screenAttrAt(column, line) >> 4;
}
int foreground(int column, int line) {
    return console::screenAttrAt(column, line) & 15;
}

class Drawing : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        suvars::reset();
    }
    void TearDown() override {
        suvars::reset();
        ConsoleTest::TearDown();
    }
};

TEST(CellGeometry, ColumnsAndLinesOfEveryCell) {
    const int digitLines[9] = {4, 6, 8, 11, 13, 15, 18, 20, 22};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sudesen::cellLeft(i), 5 * i + 3) << i;
        EXPECT_EQ(sudesen::cellDigitLine(i), digitLines[i]) << i;
    }
}

TEST_F(Drawing, BoxesFormACheckerboardWithTheCursorHighlighted) {
    suvars::TBoard board;
    board.cell[0][0] = 5;
    board.clue[0][0] = true;
    board.cell[1][0] = 3;  // an entry
    suvars::setBoard(board);
    console::gotoXY(1, 1);
    sudesen::drawBoard();
    // Top-left cell under the cursor: band line dark grey, the cell itself white.
    for (int x = 3; x <= 7; ++x) {
        EXPECT_EQ(background(x, 3), darkGrey) << x;
        EXPECT_EQ(background(x, 4), white) << x;
        EXPECT_EQ(background(x, 5), white) << x;
    }
    EXPECT_EQ(row(4).substr(2, 5), "  5  ");
    EXPECT_EQ(foreground(5, 4), blue);  // a clue
    // The entry beside it, on its box colour, in brown.
    EXPECT_EQ(row(4).substr(7, 5), "  3  ");
    EXPECT_EQ(background(10, 4), darkGrey);
    EXPECT_EQ(foreground(10, 4), brown);
    // Column 3 of row 0 starts box 1: light grey, empty, a brown dot in the middle.
    EXPECT_EQ(row(4).substr(17, 5), "  .  ");
    EXPECT_EQ(background(18, 3), lightGrey);
    EXPECT_EQ(background(18, 4), lightGrey);
    EXPECT_EQ(foreground(20, 4), brown);
    // The centre box is dark again, its neighbours light.
    EXPECT_EQ(background(sudesen::cellLeft(4), sudesen::cellDigitLine(4)), darkGrey);
    EXPECT_EQ(background(sudesen::cellLeft(4), sudesen::cellDigitLine(1)), lightGrey);
    EXPECT_EQ(background(sudesen::cellLeft(8), sudesen::cellDigitLine(8)), darkGrey);
    // Row 3 starts the second band: its top line, line 10, takes the colour of its box.
    EXPECT_EQ(background(3, 10), lightGrey);
    EXPECT_EQ(background(18, 10), darkGrey);
    EXPECT_EQ(background(48, 10), black);
    // Status field; the cursor waits in the panel.
    EXPECT_EQ(row(3).substr(49, 7), "L=1 C=1");
    EXPECT_EQ(console::whereX(), 50);
    EXPECT_EQ(console::whereY(), 5);
}

TEST_F(Drawing, StatusOfTheBottomRightCell) {
    suvars::setBoardColumn(8);
    suvars::setBoardRow(8);
    sudesen::drawBoard();
    EXPECT_EQ(trimmedRow(3).substr(49), "L=9 C=9");
    EXPECT_EQ(background(43, 22), white);
    EXPECT_EQ(background(43, 23), white);
    EXPECT_EQ(background(3, 4), darkGrey);  // the top-left cell is no longer highlighted
}

TEST_F(Drawing, DrawCellKeepsTheCursorAndTheColours) {
    console::setTextAttr(0x1e);
    console::gotoXY(60, 12);
    suvars::setCell(4, 4, 9);
    sudesen::drawCell(4, 4);
    EXPECT_EQ(console::whereX(), 60);
    EXPECT_EQ(console::whereY(), 12);
    EXPECT_EQ(console::textAttr(), 0x1e);
    EXPECT_EQ(row(13).substr(22, 5), "  9  ");
}

TEST_F(Drawing, TitleAndHelpLine) {
    sudesen::drawScreen();
    EXPECT_EQ(trimmedRow(1), "Quadrim - v.1.0");
    EXPECT_EQ(background(1, 1), blue);
    EXPECT_EQ(background(16, 1), black);
    EXPECT_EQ(trimmedRow(25),
              "    F1-ajuda     F2-salva      F3-recupera      F9-op\xe7\xf5"
              "es       ESC-termina");
    EXPECT_EQ(background(80, 25), blue);  // the bar runs to the edge
    sudesen::drawTitle();
    EXPECT_EQ(trimmedRow(25), "");
    EXPECT_EQ(console::whereX(), 1);
    EXPECT_EQ(console::whereY(), 3);
}

}  // namespace
