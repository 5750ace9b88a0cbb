/*
 * Writes bytes to the 80 x 25 text screen and checks the stored cells, the cursor and what reaches
 * the headless draw log. Text goes through write into the cells, which are read back as rows and
 * as attributes holding the background in the high half of the byte and the letter colour in the
 * low half. Tables reset the console where a row needs a fresh screen or new settings. The colour
 * tests write the settings before opening the window, because that is when they are loaded.
 */
#include "console_fixture.h"

namespace {

// Here x can be 81: a full row leaves the cursor past its last column, and the wrap waits for the
// next character.
struct WriteCase {
    const char* label;
    std::string bytes;
    std::string row1;  // row 1 after writing, trailing blanks removed
    std::string row2;
    int x, y;  // whereX, whereY
};

class ScreenWrite : public ConsoleTest {};

// In the last row b wraps to row 2 and leaves the cursor at column 2; the first backspace blanks
// it and returns to column 1, and the second has nowhere to go, so row 1 keeps its 80 letters.
TEST_F(ScreenWrite, ControlBytesAndWrapTable) {
    const std::string eighty(80, 'a');
    const WriteCase cases[] = {
        {"80 characters fill the row and leave the cursor past its end", eighty, eighty, "", 81, 1},
        {"the 81st character goes to column 1 of the next row", eighty + "b", eighty, "b", 2, 2},
        {"CR returns to column 1 and overwrites", "abcdef\rxy", "xycdef", "", 3, 1},
        {"backspace blanks the cell to the left", "abc\b", "ab", "", 3, 1},
        {"backspace at column 1 does nothing", "\bx", "x", "", 2, 1},
        {"LF also returns the carriage", "ab\ncd", "ab", "cd", 3, 2},
        {"TAB and other control bytes write nothing", std::string("a\t\x01\x0b\x0c\x1b", 6) + "b",
         "ab", "", 3, 1},
        {"BEL writes nothing", "a\ab", "ab", "", 3, 1},
        {"CR at column 81 then text overwrites the same row", eighty + "\rz",
         "z" + eighty.substr(1), "", 2, 1},
        {"a wrap then backspace does not go back a row", eighty + "b\b\b", eighty, "", 1, 2},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        write(c.bytes);
        EXPECT_EQ(trimmedRow(1), c.row1) << c.label;
        EXPECT_EQ(trimmedRow(2), c.row2) << c.label;
        EXPECT_EQ(console::whereX(), c.x) << c.label;
        EXPECT_EQ(console::whereY(), c.y) << c.label;
    }
}

// Attributes move up with their text: row 24 keeps 0x0F from the old last row, while the new row
// gets background 1 and letter colour 15, which is 0x1F.
TEST_F(ScreenWrite, LineFeedOnLastRowScrolls) {
    for (int r = 1; r <= 25; ++r) {
        write("row" + std::to_string(r));
        // Row 25 gets no line end here, so nothing scrolls until the single LF below.
        if (r < 25) write("\r\n");
    }
    console::setTextBackground(1);
    write("\n");
    EXPECT_EQ(trimmedRow(1), "row2");
    EXPECT_EQ(trimmedRow(24), "row25");
    EXPECT_EQ(row(25), std::string(80, ' '));
    EXPECT_EQ(console::screenAttrAt(1, 25), 0x1F) << "the new row takes the current attribute";
    EXPECT_EQ(console::screenAttrAt(1, 24), 0x0F);
    EXPECT_EQ(console::whereX(), 1);
    EXPECT_EQ(console::whereY(), 25);
}

// Moving pixels needs both LENTO=S and the focus; without either, the rows are drawn again from
// the cells.
TEST_F(ScreenWrite, FastScrollMovesPixelsOnlyWhileTheWindowIsActive) {
    const struct {
        const char* ini;
        bool focus;
        bool pixelScroll;
    } cases[] = {
        {"[VIDEO]\nLENTO=S\n", true, true},
        {"[VIDEO]\nLENTO=S\n", false, false},
        {"", true, false},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        settings(c.ini);
        platform::headless::setFocus(c.focus);
        console::setTextBackground(1);
        // On the last row the LF written below has to scroll.
        console::gotoXY(1, 25);
        // The first paint draws the whole screen, so it must finish before the log is cleared or
        // it would look like a full repaint.
        console::pumpAllMessages();  // the first paint of the window
        platform::headless::clearDrawLog();
        write("\n");
        // A pixel scroll paints the new last row as one rectangle in its background;
        // a full repaint draws the rows from the cells instead.
        const auto& rects = platform::headless::filledRects();
        const auto& cell = console::cellMetrics();
        // The top of row 25 is 24 cells down, the width is all 80 columns, and full blue is the
        // background colour 1 set above.
        bool filledLastRow = !rects.empty() && rects.back().y == 24 * cell.cellHeight &&
                             rects.back().w == 80 * cell.cellWidth && rects.back().colour.b == 255;
        EXPECT_EQ(filledLastRow, c.pixelScroll) << c.ini << " focus " << c.focus;
        EXPECT_EQ(platform::headless::drawnText().size() > 1, !c.pixelScroll)
            << c.ini << " focus " << c.focus;
    }
}

// The 80 letters fill row 25 without scrolling. Only the y forces the wrap, which moves them to
// row 24 and leaves y alone on the last row.
TEST_F(ScreenWrite, WrapOnLastRowScrolls) {
    console::gotoXY(1, 25);
    write(std::string(80, 'z') + "y");
    EXPECT_EQ(row(24), std::string(80, 'z'));
    EXPECT_EQ(trimmedRow(25), "y");
    EXPECT_EQ(console::whereY(), 25);
}

// Column and row are limited separately: (-5, 13) becomes (1, 13), so a bad column does not
// disturb a good row.
TEST_F(ScreenWrite, GotoClampsToTheScreen) {
    const struct {
        int column, row, x, y;
    } cases[] = {
        {0, 0, 1, 1}, {200, 99, 80, 25}, {-5, 13, 1, 13}, {40, 12, 40, 12}, {81, 26, 80, 25}};
    write("x");
    for (const auto& c : cases) {
        console::gotoXY(c.column, c.row);
        EXPECT_EQ(console::whereX(), c.x) << c.column << "," << c.row;
        EXPECT_EQ(console::whereY(), c.y) << c.column << "," << c.row;
    }
}

// Clearing starts with the cell under the cursor: column 2 keeps 0x0F, while columns 3 and 80 take
// 0x4F, background 4 with letter colour 15.
TEST_F(ScreenWrite, ClearToEndOfLineKeepsTheCursor) {
    write("abcdef");
    console::gotoXY(3, 1);
    console::setTextBackground(4);
    console::clearToEndOfLine();
    EXPECT_EQ(trimmedRow(1), "ab");
    EXPECT_EQ(console::screenAttrAt(2, 1), 0x0F);
    EXPECT_EQ(console::screenAttrAt(3, 1), 0x4F);
    EXPECT_EQ(console::screenAttrAt(80, 1), 0x4F);
    EXPECT_EQ(console::whereX(), 3);
}

// Background 1 and letter colour 14 make 0x1E. The bottom right cell is checked to show that the
// fill reaches the end of the screen.
TEST_F(ScreenWrite, ClearScreenFillsWithTheCurrentAttribute) {
    write("abc\r\ndef");
    console::setTextColor(14);
    console::setTextBackground(1);
    console::clearScreen();
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_EQ(console::screenAttrAt(80, 25), 0x1E);
    EXPECT_EQ(console::whereX(), 1);
    EXPECT_EQ(console::whereY(), 1);
}

TEST_F(ScreenWrite, OutputDrawsOnlyTheChangedSpanAsRunsOfOneAttribute) {
    write("ab");
    console::setTextColor(12);
    write("cd");
    platform::headless::clearDrawLog();
    console::gotoXY(1, 1);
    console::setTextColor(15);
    write("X");
    // Refers to the log itself, so after the next clear it shows the new entries without being
    // fetched again.
    const auto& drawn = platform::headless::drawnText();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "X");
    EXPECT_EQ(drawn[0].x, 0);

    platform::headless::clearDrawLog();
    console::setTextColor(9);
    // The four cells held two different attributes before. Once overwritten they share one, so
    // they must be drawn as a single piece.
    write("\rABCD");
    EXPECT_EQ(drawn.back().text, "ABCD") << "four cells of one attribute are one run";
    EXPECT_EQ(drawn.back().fg.b, 255);
    EXPECT_EQ(drawn.back().fg.r, 128);
}

class ScreenColours : public ConsoleTest {};

// With CORESFIXAS set to sim or S, later colour changes are ignored and both columns agree. A
// missing colour key differs from an empty one: no keys give 0x0F, empty values give 0x07. A
// background of 17 comes out as 1, hence 0x13.
TEST_F(ScreenColours, SettingsColoursAndFixedColours) {
    const struct {
        const char* ini;
        uint8_t initial;      // textAttr when the window opens
        uint8_t afterChange;  // after setTextColor(4), setTextBackground(2)
    } cases[] = {
        {"", 0x0F, 0x24},
        {"[VIDEO]\nCORFUNDO=1\nCORLETRA=14\n", 0x1E, 0x24},
        {"[VIDEO]\nCORFUNDO=\nCORLETRA=\n", 0x07, 0x24},
        {"[VIDEO]\nCORESFIXAS=sim\nCORFUNDO=1\nCORLETRA=14\n", 0x1E, 0x1E},
        {"[video]\ncoresfixas=S\n", 0x0F, 0x0F},
        {"[VIDEO]\nCORESFIXAS=Nao\n", 0x0F, 0x24},
        {"[VIDEO]\nCORFUNDO=17\nCORLETRA=3\n", 0x13, 0x24},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        settings(c.ini);
        console::openConsoleWindow();
        EXPECT_EQ(console::textAttr(), c.initial) << c.ini;
        console::setTextColor(4);
        console::setTextBackground(2);
        EXPECT_EQ(console::textAttr(), c.afterChange) << c.ini;
    }
}

// Field n gives the colour number shown for index n. In "4,1,2" index 0 becomes colour 4, red.
// With "15,x,3" the 3 is never reached, so index 2 stays green instead of turning cyan. In the
// last row the 14 is the sixteenth field, index 15, and the extra 3 has no effect.
TEST_F(ScreenColours, ColourMapTable) {
    const struct {
        const char* tabcores;
        int index;
        platform::Rgb expected;
    } cases[] = {
        {"", 1, {0, 0, 255}},
        {"4,1,2", 0, {255, 0, 0}},
        {"4,1,2", 3, {0, 255, 255}},  // entries after the last field keep identity
        {"0, 1, 2", 2, {0, 255, 0}},  // blanks after commas
        {"15,x,3", 0, {255, 255, 255}},
        {"15,x,3", 2, {0, 255, 0}},  // parsing stopped at the field that is not a number
        {"99", 0, {0, 0, 0}},        // an entry above 15 is black
        {"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,14,3", 15, {255, 255, 0}},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        settings(std::string("[VIDEO]\nTABCORES=") + c.tabcores + "\n");
        console::openConsoleWindow();
        platform::Rgb got = console::paletteColour(c.index);
        EXPECT_EQ(got.r, c.expected.r) << c.tabcores << " index " << c.index;
        EXPECT_EQ(got.g, c.expected.g) << c.tabcores << " index " << c.index;
        EXPECT_EQ(got.b, c.expected.b) << c.tabcores << " index " << c.index;
    }
}

}  // namespace
