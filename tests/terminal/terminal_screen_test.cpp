// The terminal back end's drawing: the console's palette as the terminal's
// colour numbers, only changed cells written, cells beyond a small terminal
// left out, characters in the terminal's character set, the cursor on the caret.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "platform/terminal/terminal_screen.h"

namespace {

using namespace platform::terminal;

// A screen whose first full drawing has been written.
Screen drawnScreen(const RenderStyle& style = {}) {
    Screen s;
    render(s, style);
    return s;
}

void draw(Screen& s, int column, int row, const std::string& text, platform::Rgb fg,
          platform::Rgb bg) {
    drawCells(s, column, row, reinterpret_cast<const uint8_t*>(text.data()),
              static_cast<int>(text.size()), fg, bg);
}

const platform::Rgb white{255, 255, 255}, black{0, 0, 0}, yellow{255, 255, 0}, blue{0, 0, 255};

TEST(TerminalScreen, PaletteBecomesTheTerminalsSixteenColours) {
    // The console's colour n (blue-green-red order, light half above 8) and
    // the terminal's number for it (red-green-blue order, bright half).
    const int terminalNumber[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(terminalColourNumber(console::paletteColour(n)), terminalNumber[n])
            << "console colour " << n;
    // Anything else takes the nearest: a dark red is red, near-white is white.
    EXPECT_EQ(terminalColourNumber({200, 10, 10}), 1);
    EXPECT_EQ(terminalColourNumber({250, 250, 250}), 15);
}

TEST(TerminalScreen, FirstDrawingCoversEverythingThenOnlyChanges) {
    Screen s;
    const std::string first = render(s, {});
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "starts from a cleared terminal";
    // Every cell is written: 25 rows of 80 blanks, each row started by a move.
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 80 * 25);
    EXPECT_EQ(render(s, {}), "") << "nothing changed, nothing written";

    draw(s, 3, 1, "ab", yellow, blue);
    EXPECT_EQ(render(s, {}), "\x1b[2;4H\x1b[0;93;44mab\x1b[1;1H");
    // The same text again is no change; one cell of it is.
    draw(s, 3, 1, "ac", yellow, blue);
    EXPECT_EQ(render(s, {}), "\x1b[2;5H\x1b[0;93;44mc\x1b[1;1H");
}

TEST(TerminalScreen, CellsBeyondASmallTerminalAreLeftOut) {
    RenderStyle small;
    small.columns = 40;
    small.rows = 10;
    Screen s = drawnScreen(small);
    draw(s, 39, 2, "xy", white, black);  // y falls on column 41
    draw(s, 0, 12, "z", white, black);   // row 13
    placeCursor(s, true, 0, 0);
    EXPECT_EQ(render(s, small), "\x1b[3;40H\x1b[0;97;40mx\x1b[1;1H\x1b[?25h");
}

TEST(TerminalScreen, CharactersInTheTerminalsCharacterSet) {
    struct Case {
        bool utf8;
        const char* cell;  // cp1252
        const char* written;
    };
    const Case cases[] = {
        {true, "\xe7", "\xc3\xa7"},      // ç
        {true, "\x80", "\xe2\x82\xac"},  // €
        {false, "\xe7", "\xe7"},         // ç in Latin-1
        {false, "\x80", "?"},            // no € in Latin-1
        {true, "\x07", " "},             // a control byte is never sent
        {true, "\x9d", "?"},             // nor a C1 control (U+009D begins a command)
        {false, "\x9d", "?"},
        {true, "\x81", "?"},
    };
    for (const Case& c : cases) {
        RenderStyle style;
        style.utf8 = c.utf8;
        Screen s = drawnScreen(style);
        draw(s, 0, 0, c.cell, white, black);
        EXPECT_EQ(render(s, style), std::string("\x1b[1;1H\x1b[0;97;40m") + c.written + "\x1b[1;1H")
            << (c.utf8 ? "UTF-8 " : "Latin-1 ") << c.written;
    }
}

TEST(TerminalScreen, TrueColourGivesThePaletteExactly) {
    RenderStyle deep;
    deep.trueColour = true;
    Screen s = drawnScreen(deep);
    draw(s, 0, 0, "K", platform::Rgb{68, 34, 34}, platform::Rgb{142, 0, 142});
    EXPECT_EQ(render(s, deep), "\x1b[1;1H\x1b[0;38;2;68;34;34;48;2;142;0;142mK\x1b[1;1H");
}

TEST(TerminalScreen, ScrollAndFillMoveTheCells) {
    Screen s = drawnScreen();
    draw(s, 0, 1, "second", white, black);
    scrollCells(s, 0, 0, screenColumns, screenRows, 1);
    fillCells(s, 0, screenRows - 1, screenColumns, 1, blue);
    EXPECT_EQ(s.cells[0].ch, 's');
    EXPECT_EQ(s.cells[5].ch, 'd');
    const Cell& last = s.cells[(screenRows - 1) * screenColumns + 79];
    EXPECT_EQ(last.ch, ' ');
    EXPECT_EQ(terminalColourNumber(last.bg), 4) << "the new last row in the fill colour";
}

TEST(TerminalScreen, CursorFollowsTheCaretAndItsVisibility) {
    Screen s = drawnScreen();
    placeCursor(s, true, 10, 4);
    EXPECT_EQ(render(s, {}), "\x1b[5;11H\x1b[?25h");
    EXPECT_EQ(render(s, {}), "") << "still there, still shown";
    // Drawing elsewhere moves the terminal's cursor: it is put back.
    draw(s, 0, 20, "x", white, black);
    EXPECT_EQ(render(s, {}), "\x1b[21;1H\x1b[0;97;40mx\x1b[5;11H");
    placeCursor(s, false, 10, 4);
    EXPECT_EQ(render(s, {}), "\x1b[?25l");
}

TEST(TerminalScreen, LocaleChoosesUtf8UnlessItNamesAnEightBitSet) {
    const struct {
        const char* locale;
        bool utf8;
    } cases[] = {
        {"pt_BR.UTF-8", true},
        {"C.utf8", true},
        {"C", true},
        {"POSIX", true},
        {"", true},
        {"pt_BR.ISO-8859-1", false},
        {"de_DE@euro", true},
        {"pt_BR.iso885915", false},
        {"en_US.CP1252", false},
        {"fr_FR.latin1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(localeSaysUtf8(c.locale), c.utf8) << c.locale;
}

}  // namespace
