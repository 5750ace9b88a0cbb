// The high-contrast screen: every digit colour the board is painted with,
// against every background it stands on, through the colour map the console
// really uses; the cursor cell standing out from the boxes around it; the
// window repainted in it; the settings' own map back after. And a cell's notes
// drawn small in the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/screen.h"
#include "console/window.h"
#include "game/sucores.h"
#include "game/sudesen.h"
#include "game/sunotes.h"
#include "game/suvars.h"
#include "tests/console/console_fixture.h"
#include "tests/speech/speech_fixture.h"

namespace {

constexpr platform::Rgb black{0, 0, 0}, white{255, 255, 255}, yellow{255, 255, 0},
    lightCyan{128, 255, 255}, blue{0, 0, 255};

bool same(platform::Rgb a, platform::Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Published WCAG figures, and the board's usual brown on dark grey.
TEST(ContrastRatio, KnownPairs) {
    const struct {
        platform::Rgb a, b;
        double ratio;
    } cases[] = {
        {white, black, 21.0}, {black, white, 21.0},  // the order does not matter
        {black, black, 1.0},  {{119, 119, 119}, white, 4.48}, {{68, 34, 34}, {40, 40, 40}, 1.05},
        {blue, white, 8.59},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(sucores::contrastRatio(c.a, c.b), c.ratio, 0.01)
            << int(c.a.r) << "," << int(c.a.g) << "," << int(c.a.b);
}

class Contrast : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        suvars::reset();
        sunotes::reset();
        sucores::resetContrast();
    }
    void TearDown() override {
        sucores::resetContrast();
        sunotes::reset();
        suvars::reset();
        ConsoleTest::TearDown();
    }

    static double ratio(int colour, int other) {
        return sucores::contrastRatio(console::paletteColour(colour),
                                      console::paletteColour(other));
    }

    // The lowest ratio of a board digit against a background it can stand on.
    static double lowestDigitContrast() {
        const sudesen::BoardColours& c = sudesen::boardColours();
        double lowest = 21;
        for (int digit : {c.clue, c.entry})
            for (int background : {c.lightBox, c.darkBox})
                lowest = std::min(lowest, ratio(digit, background));
        for (int digit : {c.cursorClue, c.cursorEntry})
            lowest = std::min(lowest, ratio(digit, c.cursor));
        return lowest;
    }

    // The drawing call that painted the character at (column, line), 1-based.
    static const platform::headless::DrawnText* drawnAt(int column, int line) {
        const console::CellMetrics& m = console::cellMetrics();
        const int x = (column - 1) * m.cellWidth + m.cellOverhang, y = (line - 1) * m.cellHeight;
        const platform::headless::DrawnText* found = nullptr;
        for (const auto& d : platform::headless::drawnText())
            if (d.y == y && d.x <= x && x < d.x + int(d.text.size()) * m.cellWidth) found = &d;
        return found;
    }
};

TEST_F(Contrast, EveryDigitStandsSevenToOneOnTheHighContrastScreen) {
    console::openConsoleWindow();
    EXPECT_LT(lowestDigitContrast(), 1.5) << "the usual screen: brown on dark grey";
    sucores::setHighContrast(true);
    EXPECT_GE(lowestDigitContrast(), 7.0);
    // The map the screen uses is the documented TABCORES line.
    uint8_t map[16];
    console::colourMap(map);
    EXPECT_TRUE(std::equal(map, map + 16, sucores::highContrastMap));
}

// Every state of the cursor cell on both box colours, as drawBoard paints it:
// the cell against each cell around it (and the band line above it, which
// keeps the box colour), and every character on it against the cell.
TEST_F(Contrast, TheCursorStandsSevenToOneOnTheHighContrastScreen) {
    console::openConsoleWindow();
    sucores::setHighContrast(true);
    suvars::TBoard board;
    for (int left : {0, 3}) {  // the dark top-left box and the light one beside it
        board.cell[left][0] = 5;
        board.clue[left][0] = true;
        board.cell[left + 1][0] = 3;
    }
    suvars::setBoard(board);
    sunotes::toggleNote(0, 1, 4);
    sunotes::toggleNote(0, 1, 9);
    sunotes::toggleNote(3, 1, 1);
    const struct {
        const char* state;
        int column, row;
    } cursors[] = {
        {"clue, dark box", 0, 0},   {"entry, dark box", 1, 0},  {"empty, dark box", 2, 0},
        {"notes, dark box", 0, 1},  {"clue, light box", 3, 0},  {"entry, light box", 4, 0},
        {"empty, light box", 5, 0}, {"notes, light box", 3, 1},
    };
    for (const auto& at : cursors) {
        SCOPED_TRACE(at.state);
        suvars::setBoardColumn(at.column);
        suvars::setBoardRow(at.row);
        sudesen::drawBoard();
        const int x = sudesen::cellLeft(at.column), y = sudesen::cellDigitLine(at.row);
        const int cursor = console::screenAttrAt(x, y) >> 4;
        // Around it: the band line above a band's first row, and the four
        // neighbours on the board.
        std::vector<int> around;
        if (at.row % 3 == 0) around.push_back(console::screenAttrAt(x, y - 1) >> 4);
        constexpr int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& step : steps) {
            const int c = at.column + step[0], r = at.row + step[1];
            if (c < 0 || c > 8 || r < 0 || r > 8) continue;
            around.push_back(
                console::screenAttrAt(sudesen::cellLeft(c), sudesen::cellDigitLine(r)) >> 4);
        }
        for (int colour : around) EXPECT_GE(ratio(cursor, colour), 7.0) << colour;
        int written = 0;
        for (int line = y; line <= y + 1; ++line)
            for (int column = x; column < x + 5; ++column) {
                const uint8_t attr = console::screenAttrAt(column, line);
                EXPECT_EQ(attr >> 4, cursor) << column << "," << line;
                if (row(line)[size_t(column - 1)] == ' ') continue;
                ++written;
                EXPECT_GE(ratio(attr & 15, attr >> 4), 7.0)
                    << row(line).substr(size_t(x - 1), 5) << " at " << column << "," << line;
            }
        EXPECT_GE(written, 1) << "the digit, the dot or the notes";
    }
}

TEST_F(Contrast, TheWindowIsRepaintedInTheNewColours) {
    suvars::TBoard board;
    board.cell[0][0] = 5;  // a clue in the dark top-left box
    board.clue[0][0] = true;
    board.cell[1][0] = 3;  // an entry beside it
    board.cell[3][0] = 4;  // an entry in the light box beside it
    suvars::setBoard(board);
    suvars::setBoardRow(8);  // the cursor's own colours are the test above's
    sudesen::drawBoard();
    platform::headless::clearDrawLog();
    sucores::setHighContrast(true);
    const struct {
        int column;
        platform::Rgb fg, bg;
    } cells[] = {{0, blue, lightCyan}, {1, black, lightCyan}, {3, black, yellow}};
    for (const auto& c : cells) {
        const auto* drawn = drawnAt(sudesen::cellLeft(c.column) + 2, sudesen::cellDigitLine(0));
        ASSERT_NE(drawn, nullptr) << c.column;
        EXPECT_TRUE(same(drawn->fg, c.fg)) << c.column;
        EXPECT_TRUE(same(drawn->bg, c.bg)) << c.column;
    }
}

TEST_F(Contrast, SwitchingOffPutsTheSettingsOwnMapBack) {
    settings("[VIDEO]\nTABCORES=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,13\n");
    console::openConsoleWindow();
    uint8_t before[16], after[16];
    console::colourMap(before);
    EXPECT_EQ(before[15], 13);
    sucores::setHighContrast(true);
    EXPECT_TRUE(sucores::highContrast());
    sucores::setHighContrast(true);  // on twice: the settings' map is still the one kept
    sucores::setHighContrast(false);
    console::colourMap(after);
    EXPECT_TRUE(std::equal(before, before + 16, after));
}

TEST_F(Contrast, RememberedInTheSettings) {
    const struct {
        const char* setting;
        bool on;
    } cases[] = {{"", false}, {"ALTOCONTRASTE=Sim\n", true}, {"ALTOCONTRASTE=nao\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        sucores::resetContrast();
        console::resetConsole();
        settings(std::string("[QUADRIM]\n") + c.setting);
        sucores::applyRememberedContrast();
        EXPECT_EQ(sucores::highContrast(), c.on);
        EXPECT_TRUE(same(console::paletteColour(7), c.on ? yellow : platform::Rgb{192, 192, 192}));
    }
}

TEST_F(Contrast, NotesStandSmallAtTheirOwnPlacesInTheCell) {
    console::setTextAttr(0x1e);
    console::gotoXY(60, 12);
    // Centre box: dark; row 4's digit line is 13.
    sudesen::drawCellNotes(4, 4, suvars::DigitSet(1 << 0 | 1 << 4 | 1 << 5 | 1 << 8));
    EXPECT_EQ(row(13).substr(22, 5), "1   5");
    EXPECT_EQ(row(14).substr(22, 5), "6  9 ");
    const sudesen::BoardColours& c = sudesen::boardColours();
    EXPECT_EQ(console::screenAttrAt(23, 13), c.darkBox * 16 + c.entry);
    EXPECT_EQ(console::screenAttrAt(27, 14), c.darkBox * 16 + c.entry);
    EXPECT_EQ(console::whereX(), 60);
    EXPECT_EQ(console::whereY(), 12);
    EXPECT_EQ(console::textAttr(), 0x1e);
    // Under the cursor, on the cursor's colour; no notes: a blank cell.
    sudesen::drawCellNotes(0, 0, suvars::allDigits);
    EXPECT_EQ(row(4).substr(2, 5), "12345");
    EXPECT_EQ(row(5).substr(2, 5), "6789 ");
    EXPECT_EQ(console::screenAttrAt(3, 4) >> 4, c.cursor);
    sudesen::drawCellNotes(0, 0, 0);
    EXPECT_EQ(row(4).substr(2, 5), "     ");
}

// X switches the map and redraws the board at once, so the cursor is not left
// white on yellow while the switch is announced.
class ContrastSwitch : public SpeechTest {
  protected:
    std::vector<std::string> phrases() override {
        return {"alto contraste ligado", "alto contraste desligado"};
    }
    void SetUp() override {
        SpeechTest::SetUp();
        suvars::reset();
        sucores::resetContrast();
        start();
    }
    void TearDown() override {
        sucores::resetContrast();
        suvars::reset();
        SpeechTest::TearDown();
    }
};

TEST_F(ContrastSwitch, XRedrawsTheCursorInItsNewColours) {
    suvars::setBoardColumn(3);  // in the light box
    sudesen::drawBoard();
    const int x = sudesen::cellLeft(3), y = sudesen::cellDigitLine(0);
    const auto cursorOnLightBox = [&] {
        const sudesen::BoardColours& c = sudesen::boardColours();
        EXPECT_EQ(console::screenAttrAt(x, y) >> 4, c.cursor);
        return sucores::contrastRatio(console::paletteColour(console::screenAttrAt(x, y) >> 4),
                                      console::paletteColour(c.lightBox));
    };
    EXPECT_LT(cursorOnLightBox(), 7.0) << "the usual white on light grey";
    sucores::toggleHighContrast();
    EXPECT_TRUE(sucores::highContrast());
    EXPECT_GE(cursorOnLightBox(), 7.0);
    sucores::toggleHighContrast();
    EXPECT_EQ(console::screenAttrAt(x, y) >> 4, 15) << "white again";
}

}  // namespace
