/*
 * Keeps a grid of character cells in memory and turns the difference between it and what the
 * terminal was last sent into escape sequences. Drawing, filling, scrolling and placing the cursor
 * only change the Screen; nothing reaches the terminal until render compares `cells` with `shown`
 * and returns the bytes. Render then records the grid as shown, so the caller must write out the
 * whole string, or later renders will skip cells the terminal never got. Setting `everything`
 * makes the next render clear the terminal and repaint.
 */
#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "text/cp1252.h"

namespace platform::terminal {

namespace {

bool operator==(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
bool sameCell(const Cell& a, const Cell& b) {
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
}

// The console's palette, entry by entry, with the number a terminal gives the
// same colour: its eight colours are red-green-blue bits where the console's
// are blue-green-red, and the light half is the terminal's bright half.
struct PaletteColour {
    Rgb rgb;
    int number;
};
const PaletteColour palette[16] = {
    {{0, 0, 0}, 0},       {{0, 0, 255}, 4},      {{0, 255, 0}, 2},      {{0, 255, 255}, 6},
    {{255, 0, 0}, 1},     {{142, 0, 142}, 5},    {{68, 34, 34}, 3},     {{192, 192, 192}, 7},
    {{40, 40, 40}, 8},    {{128, 128, 255}, 12}, {{128, 255, 128}, 10}, {{128, 255, 255}, 14},
    {{255, 128, 128}, 9}, {{255, 128, 255}, 13}, {{255, 255, 0}, 11},   {{255, 255, 255}, 15},
};

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

// Rows and columns count from 0 here and from 1 in the terminal: row 0, column 0 becomes ESC
// [1;1H.
void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, column + 1);
    out += 'H';
}

// The leading 0 resets the terminal's attributes, so the result does not depend on what was set
// before.
void appendColours(std::string& out, const Cell& c, const RenderStyle& style) {
    out += "\x1b[0;";
    if (style.trueColour) {
        out += "38;2;" + std::to_string(c.fg.r) + ';' + std::to_string(c.fg.g) + ';' +
               std::to_string(c.fg.b) + ";48;2;" + std::to_string(c.bg.r) + ';' +
               std::to_string(c.bg.g) + ';' + std::to_string(c.bg.b);
    } else {
        // Numbers 0 to 7 become 30-37 for text and 40-47 for background, 8 to 15 become 90-97 and
        // 100-107: light red, 9, gives 91 or 101.
        const int fg = terminalColourNumber(c.fg), bg = terminalColourNumber(c.bg);
        appendNumber(out, fg < 8 ? 30 + fg : 90 + fg - 8);
        out += ';';
        appendNumber(out, bg < 8 ? 40 + bg : 100 + bg - 8);
    }
    out += 'm';
}

void appendCharacter(std::string& out, uint8_t ch, const RenderStyle& style) {
    // A control byte would be obeyed instead of shown; a blank keeps one column per cell, which
    // render's cursor tracking counts on.
    if (ch < 32 || ch == 127) ch = ' ';
    if (ch < 128) {
        out += static_cast<char>(ch);
        return;
    }
    const uint32_t code = text::cp1252ToUnicode(ch);
    // The five bytes cp1252 leaves unassigned stand for C1 controls, which a
    // terminal obeys (U+009D begins a command): a file name shown on the
    // screen must not be able to send one.
    if (code >= 0x80 && code < 0xA0)
        out += '?';
    else if (style.utf8)
        out += text::cp1252ToUtf8(std::string(1, static_cast<char>(ch)));
    else
        out += code <= 0xFF ? static_cast<char>(code) : '?';
}

}  // namespace

bool localeSaysUtf8(const char* locale) {
    std::string l = locale ? locale : "";
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* eightBit : {"8859", "latin", "1252"})
        if (l.find(eightBit) != std::string::npos) return false;
    return true;
}

// Takes the entry with the smallest squared distance in red, green and blue. A palette colour
// matches itself at distance 0, and on a tie the earlier entry stays.
int terminalColourNumber(Rgb colour) {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (const PaletteColour& p : palette) {
        const long dr = long(p.rgb.r) - colour.r, dg = long(p.rgb.g) - colour.g,
                   db = long(p.rgb.b) - colour.b;
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = p.number;
        }
    }
    return best;
}

void drawCells(Screen& s, int column, int row, const uint8_t* text, int count, Rgb fg, Rgb bg) {
    if (row < 0 || row >= screenRows) return;
    for (int i = 0; i < count; ++i) {
        const int c = column + i;
        // Text over the left or right edge is clipped, not wrapped: with column -2, text[2] is the
        // first byte to land, in column 0.
        if (c < 0 || c >= screenColumns) continue;
        s.cells[static_cast<size_t>(row * screenColumns + c)] = {text[i], fg, bg};
    }
}

void fillCells(Screen& s, int column, int row, int width, int height, Rgb colour) {
    const int fromColumn = std::max(0, column), toColumn = std::min(screenColumns, column + width);
    const int fromRow = std::max(0, row), toRow = std::min(screenRows, row + height);
    for (int r = fromRow; r < toRow; ++r)
        for (int c = fromColumn; c < toColumn; ++c)
            s.cells[static_cast<size_t>(r * screenColumns + c)] = {' ', colour, colour};
}

// Copies from the top row down, so each row is read before it is overwritten. With row 2, height 5
// and by 2, rows 2 to 4 take rows 4 to 6, and rows 5 and 6 stay as they were.
void scrollCells(Screen& s, int column, int row, int width, int height, int by) {
    const int fromColumn = std::max(0, column), toColumn = std::min(screenColumns, column + width);
    const int fromRow = std::max(0, row), toRow = std::min(screenRows, row + height);
    if (by <= 0) return;
    for (int r = fromRow; r + by < toRow; ++r)
        for (int c = fromColumn; c < toColumn; ++c)
            s.cells[static_cast<size_t>(r * screenColumns + c)] =
                s.cells[static_cast<size_t>((r + by) * screenColumns + c)];
}

void placeCursor(Screen& s, bool visible, int column, int row) {
    s.cursorVisible = visible;
    s.cursorColumn = std::clamp(column, 0, screenColumns - 1);
    s.cursorRow = std::clamp(row, 0, screenRows - 1);
}

std::string render(Screen& s, const RenderStyle& style) {
    std::string out;
    const bool everything = s.everything;
    // Beyond the 80 x 25 cells a larger terminal shows its own background.
    if (everything) out += "\x1b[0m\x1b[2J";
    const int rows = std::min(screenRows, style.rows),
              columns = std::min(screenColumns, style.columns);
    // The impossible position makes the first drawn cell send a move; after that, neighbouring
    // changed cells in a row follow without one.
    int atRow = -1, atColumn = -1;  // where the terminal's cursor stands after the last cell
    // Starts null, so each render sets its colours afresh. It points into `cells`, which must not
    // change during the loop.
    const Cell* colours = nullptr;  // the colours last set
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t i = static_cast<size_t>(r * screenColumns + c);
            const Cell& cell = s.cells[i];
            if (!everything && sameCell(cell, s.shown[i])) continue;
            if (r != atRow || c != atColumn) moveTo(out, r, c);
            if (!colours || !(colours->fg == cell.fg) || !(colours->bg == cell.bg))
                appendColours(out, cell, style);
            colours = &cell;
            appendCharacter(out, cell.ch, style);
            atRow = r;
            atColumn = c + 1;
        }
    }
    // Cells outside the terminal's size count as shown too, so after the terminal grows
    // `everything` must be set for them to appear.
    s.shown = s.cells;
    // The cursor goes back to the caret after any drawing, and whenever the
    // caret moved, so a screen reader's cursor tracking finds it there.
    const bool moved =
        everything || !out.empty() || s.cursorColumn != s.shownColumn || s.cursorRow != s.shownRow;
    if (moved && s.cursorRow < rows && s.cursorColumn < columns)
        moveTo(out, s.cursorRow, s.cursorColumn);
    s.shownColumn = s.cursorColumn;
    s.shownRow = s.cursorRow;
    if (everything || s.cursorVisible != s.cursorShownVisible)
        out += s.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    s.cursorShownVisible = s.cursorVisible;
    s.everything = false;
    return out;
}

}  // namespace platform::terminal
