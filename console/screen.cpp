/*
 * Keeps the text screen as two flat arrays of 2000 bytes, one for characters and one for
 * attributes, and draws from them. writeBytes changes cells at the cursor, gathers a row's changed
 * columns into one span and hands it to drawCells, which offers the row to the braille outputs and
 * paints it on the back end's canvas. A full repaint reads the cells again, so a change has to
 * reach them before it is drawn. The cursor is 0-based in the shared state, while gotoXY, whereX,
 * whereY and the cell readers count from 1.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/rowoutput.h"
#include "console/window.h"
#include "platform/transcript.h"

namespace console {

namespace {

constexpr int cellCount = consoleColumns * consoleRows;

// Indexed by an entry of colourMap, not directly by half an attribute: 0x1F draws its letters with
// palette[colourMap[15]] on palette[colourMap[1]].
const platform::Rgb palette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {40, 40, 40},    {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

struct State {
    uint8_t* chars = nullptr;
    uint8_t* attrs = nullptr;
    uint8_t attr = 0x0F;
    // column runs from 0 to 80; at 80 the row is full and the wrap waits for the next printable
    // byte. row is 0 to 24, apart from the moment in advanceLine before scrollScreen puts it back.
    int column = 0, row = 0;
    uint8_t colourMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool fixedColours = false;
    bool fastScroll = false;
    // The changed span of the row that the writeBytes call in progress works on.
    int dirtyFrom = 0, dirtyTo = 0;
};

State& st() {
    static State s;
    return s;
}

void fillRow(State& s, int row, int fromColumn) {
    std::memset(s.chars + row * consoleColumns + fromColumn, ' ',
                static_cast<size_t>(consoleColumns - fromColumn));
    std::memset(s.attrs + row * consoleColumns + fromColumn, s.attr,
                static_cast<size_t>(consoleColumns - fromColumn));
}

// While a braille output is on: the row goes to it, and the caption may follow.
void announceRow(State& s, int row) {
    if (!s.chars || !rowOutputsActive()) return;
    const uint8_t* text = s.chars + row * consoleColumns;
    if (rowCaptionFollows()) {
        std::string caption(reinterpret_cast<const char*>(text), consoleColumns);
        size_t b = caption.find_first_not_of(' ');
        caption =
            b == std::string::npos ? "" : caption.substr(b, caption.find_last_not_of(' ') - b + 1);
        if (caption.size() > 140) caption = caption.substr(0, 140) + "...";
        platform::backend().setTitle(caption);
    }
    sendRowToOutputs(text, row, s.column, s.row);
}

void scrollScreen(State& s) {
    // What was written goes out before the rows move under it.
    settleRowOutputs(true);
    s.row = consoleRows - 1;
    // Source and target overlap, so this has to be memmove: 1920 of the 2000 bytes move up by 80,
    // and the last row is then blanked.
    std::memmove(s.chars, s.chars + consoleColumns, cellCount - consoleColumns);
    std::memmove(s.attrs, s.attrs + consoleColumns, cellCount - consoleColumns);
    fillRow(s, consoleRows - 1, 0);
    const CellMetrics& m = cellMetrics();
    // The pixels are moved on the back end's canvas, which holds the whole
    // screen wherever the window stands, so no part of it can be off the desktop.
    if (s.fastScroll && windowIsActive()) {
        auto& b = platform::backend();
        b.scrollUp(0, 0, consoleColumns * m.cellWidth, consoleRows * m.cellHeight, m.cellHeight);
        // The last row's strip gets the background of the attribute that fillRow gave its cells,
        // so canvas and cells agree without a full repaint.
        b.fillRect(0, (consoleRows - 1) * m.cellHeight, consoleColumns * m.cellWidth, m.cellHeight,
                   paletteColour(s.attr >> 4));
    } else {
        invalidateWindow();
    }
    repaintNow();
}

// The finished row is drawn before row changes, as drawCells is given s.row. The span restarts at
// 0 because both callers put the cursor in column 0.
void advanceLine(State& s) {
    drawCells(s.dirtyFrom, s.dirtyTo, s.row);
    s.dirtyFrom = s.dirtyTo = 0;
    if (++s.row == consoleRows) scrollScreen(s);
}

}  // namespace

void allocateCells(uint8_t initialAttr) {
    State& s = st();
    delete[] s.chars;
    delete[] s.attrs;
    s.attr = initialAttr;
    s.chars = new uint8_t[cellCount];
    s.attrs = new uint8_t[cellCount];
    std::memset(s.chars, ' ', cellCount);
    std::memset(s.attrs, s.attr, cellCount);
}

void releaseCells() {
    State& s = st();
    delete[] s.chars;
    delete[] s.attrs;
    s.chars = s.attrs = nullptr;
    s.column = s.row = 0;
}

bool cellsAllocated() {
    return st().chars != nullptr;
}

// The arrays are freed first, because assigning a fresh State would lose the pointers to them.
void resetScreen() {
    releaseCells();
    st() = State{};
}

// Drawing is put off until a row is left or the bytes end. With the cursor in column 78, "abc"
// fills 78 and 79, then c wraps: advanceLine draws [78, 80) of the old row, c goes to column 0
// below, and the last drawCells draws [0, 1).
void writeBytes(const uint8_t* bytes, uint16_t count) {
    openConsoleWindow();
    State& s = st();
    // While the console closes, openConsoleWindow returns at once and the cells may be gone
    // already; the bytes are then dropped.
    if (!s.chars) return;
    s.dirtyFrom = s.dirtyTo = s.column;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        switch (b) {
            case 7:
                beep();
                break;
            case 8:
                if (s.column > 0) {
                    --s.column;
                    s.chars[s.row * consoleColumns + s.column] = ' ';
                    s.attrs[s.row * consoleColumns + s.column] = s.attr;
                    // BS erases the cell it steps back to, so the span must reach it: from column
                    // 5 it becomes [4, 5). In column 0 it does nothing and does not climb to the
                    // row above.
                    s.dirtyFrom = std::min(s.dirtyFrom, s.column);
                }
                break;
            case 10:
                // LF also returns to column 0, so CR LF and LF alone both start one new line. The
                // column is cleared after the draw, so the braille outputs get the cursor where
                // the text ended.
                advanceLine(s);
                s.column = 0;
                break;
            case 13:
                s.column = 0;
                s.dirtyFrom = 0;
                break;
            default:
                if (b < 32) break;  // TAB and the other control bytes write nothing
                // Wrapping this late means that exactly 80 characters followed by LF move down one
                // row, not two.
                if (s.column == consoleColumns) {
                    s.column = 0;
                    advanceLine(s);
                }
                s.chars[s.row * consoleColumns + s.column] = b;
                s.attrs[s.row * consoleColumns + s.column] = s.attr;
                ++s.column;
                s.dirtyTo = std::max(s.dirtyTo, s.column);
        }
    }
    drawCells(s.dirtyFrom, s.dirtyTo, s.row);
}

void writeByte(uint8_t b) {
    writeBytes(&b, 1);
}

void gotoXY(int column, int row) {
    State& s = st();
    s.column = std::clamp(column - 1, 0, consoleColumns - 1);
    s.row = std::clamp(row - 1, 0, consoleRows - 1);
    // Nothing is drawn here, so the braille outputs have to be told separately that the cursor
    // moved.
    announceRow(s, s.row);
}

int whereX() {
    return st().column + 1;
}
int whereY() {
    return st().row + 1;
}

void clearScreen() {
    openConsoleWindow();
    State& s = st();
    if (!s.chars) return;
    std::memset(s.chars, ' ', cellCount);
    std::memset(s.attrs, s.attr, cellCount);
    s.column = s.row = 0;
    // The repaint runs through paintPass, where isPainting holds, so the cleared rows are not
    // announced to the braille outputs.
    invalidateWindow();
    repaintNow();
}

void clearToEndOfLine() {
    openConsoleWindow();
    State& s = st();
    if (!s.chars || s.column >= consoleColumns) return;
    fillRow(s, s.row, s.column);
    drawCells(s.column, consoleColumns, s.row);
}

void setTextColor(int colour) {
    // The window is opened first because opening sets both fixedColours and the starting
    // attribute, which would replace a colour set earlier.
    openConsoleWindow();
    State& s = st();
    if (!s.fixedColours) s.attr = static_cast<uint8_t>((s.attr & 0xF0) | (colour & 0x0F));
}

void setTextBackground(int colour) {
    openConsoleWindow();
    State& s = st();
    // The mask keeps the low four bits of colour: 1 turns 0x0F into 0x1F, and 17 gives the same
    // result.
    if (!s.fixedColours) s.attr = static_cast<uint8_t>((s.attr & 0x0F) | ((colour * 16) & 0xFF));
}

uint8_t textAttr() {
    return st().attr;
}
// Unlike the two colour setters, this ignores fixedColours and does not open the window;
// allocateCells replaces a value set before that.
void setTextAttr(uint8_t attr) {
    st().attr = attr;
}

uint8_t screenCharAt(int column, int row) {
    const State& s = st();
    // The position must lie on the screen, as the index is not checked: (80, 25) gives 1999, the
    // last cell. Without cells the screen reads as blanks.
    return s.chars ? s.chars[(row - 1) * consoleColumns + column - 1] : ' ';
}

uint8_t screenAttrAt(int column, int row) {
    const State& s = st();
    return s.attrs ? s.attrs[(row - 1) * consoleColumns + column - 1] : s.attr;
}

OutputWindow outputWindow() {
    return {0, 0, consoleColumns - 1, consoleRows - 1};
}

platform::Rgb paletteColour(int index) {
    uint8_t entry = st().colourMap[index & 15];
    return entry > 15 ? platform::Rgb{0, 0, 0} : palette[entry];
}

void drawCells(int fromColumn, int toColumn, int row) {
    State& s = st();
    if (toColumn <= fromColumn || !s.chars) return;
    bool painting = isPainting();
    if (!painting) announceRow(s, row);
    const CellMetrics& m = cellMetrics();
    auto& b = platform::backend();
    const uint8_t* chars = s.chars + row * consoleColumns;
    const uint8_t* attrs = s.attrs + row * consoleColumns;
    // Neighbouring cells of equal attribute go out in one drawText call: attributes 0F 0F 1F make
    // two calls, of two characters and one.
    for (int c = fromColumn; c < toColumn;) {
        int end = c + 1;
        while (end < toColumn && attrs[end] == attrs[c]) ++end;
        b.drawText(consoleFont(), c * m.cellWidth + m.cellOverhang, row * m.cellHeight, chars + c,
                   end - c, paletteColour(attrs[c] & 0x0F), paletteColour(attrs[c] >> 4));
        c = end;
    }
    if (!painting) requestPresent();
}

void setColourMap(const uint8_t map[16]) {
    std::memcpy(st().colourMap, map, 16);
}
void colourMap(uint8_t map[16]) {
    std::memcpy(map, st().colourMap, 16);
}

// Cells hold attributes rather than colours, so they stay as they are and a full repaint is enough
// to show the new map.
void changeColourMap(const uint8_t map[16]) {
    setColourMap(map);
    std::string entries;
    for (int i = 0; i < 16; ++i) entries += (i ? "," : "") + std::to_string(map[i]);
    platform::transcriptEvent("colours", entries);
    invalidateWindow();
    repaintNow();
}

void setFixedColours(bool on) {
    st().fixedColours = on;
}
void setFastScroll(bool on) {
    st().fastScroll = on;
}

}  // namespace console
