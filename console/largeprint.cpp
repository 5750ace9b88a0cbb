/*
 * Draws one line of text in an enlarged copy of the console font, straight onto the window.
 * setLargePrint opens the font and must succeed before showLargeText draws anything; the open font
 * is what marks the echo as on. Each draw asks layoutLargeText to cut the text into three pieces
 * around the cursor, and the first visible character is remembered so that the view scrolls only
 * when it has to.
 */
#include "console/largeprint.h"

#include <algorithm>

#include "console/screen.h"
#include "console/window.h"

namespace console {

namespace {

struct State {
    platform::FontHandle font = platform::noFont;
    int factor = 0;
    int line = 1;
    int textColour = 14, backColour = 6, cursorColour = 3;
    int start = 1;
};

State& st() {
    static State s;
    return s;
}

// Clearing the handle lets this be called again without closing the same font twice.
void dropFont(State& s) {
    if (s.font != platform::noFont) platform::backend().closeFont(s.font);
    s.font = platform::noFont;
}

}  // namespace

void setLargePrint(int line, int factor) {
    State& s = st();
    dropFont(s);
    s.factor = std::clamp(factor, 0, 10);
    if (s.factor == 0) return;
    s.line = line;
    const ConsoleFontSettings& f = consoleFontSettings();
    platform::FontMetrics unused;
    s.font = platform::backend().openFont(
        {f.face, f.height * s.factor, f.width * s.factor, f.weight}, unused);
    // Without a font the echo counts as off, and the factor is put back to 0 to agree with that.
    if (s.font == platform::noFont) s.factor = 0;
    s.start = 1;
}

void setLargePrintColours(int text, int background, int cursor) {
    State& s = st();
    s.textColour = text;
    s.backColour = background;
    s.cursorColour = cursor;
}

bool largePrintOn() {
    return st().font != platform::noFont;
}

// The marked character is the one before position, and start moves just enough to keep it in view.
// With 20 visible characters, start 1 and position 25, start becomes 5 and k 21: before has 19
// characters, mark is the 24th of the text and after begins at the 25th. The factor must not be 0,
// as it divides the width.
LargeLayout layoutLargeText(const std::string& text, int position, int factor, int& start) {
    int p = std::max(1, position);
    if (p - 1 < start) start = p - 1;
    start = std::max(1, start);
    int visible = consoleColumns / factor;
    if (p > visible + start) start = p - visible;
    std::string piece =
        start - 1 < static_cast<int>(text.size())
            ? text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(visible))
            : std::string();
    int k = p - start + 1;
    LargeLayout out;
    if (k > 2) out.before = piece.substr(0, std::min(piece.size(), static_cast<size_t>(k - 2)));
    if (k > 1 && static_cast<size_t>(k - 2) < piece.size())
        out.mark = piece.substr(static_cast<size_t>(k - 2), 1);
    // The added blanks make the last piece long enough to paint over what a longer earlier text
    // left on the line.
    std::string padded = piece + std::string(consoleColumns, ' ');
    if (static_cast<size_t>(k - 1) < padded.size())
        out.after = padded.substr(static_cast<size_t>(k - 1), static_cast<size_t>(visible));
    int cell = cellMetrics().cellWidth * factor;
    out.beforeX = 0;
    out.markX = cell * static_cast<int>(out.before.size());
    out.afterX = cell * static_cast<int>(out.before.size() + out.mark.size());
    return out;
}

void showLargeText(const std::string& text, int position) {
    State& s = st();
    if (s.font == platform::noFont) return;
    LargeLayout l = layoutLargeText(text, position, s.factor, s.start);
    int y = (s.line - 1) * cellMetrics().cellHeight;
    auto& b = platform::backend();
    platform::Rgb back = paletteColour(s.backColour);
    auto draw = [&](const std::string& piece, int x, int colour) {
        if (piece.empty()) return;
        b.drawText(s.font, x, y, reinterpret_cast<const uint8_t*>(piece.data()),
                   static_cast<int>(piece.size()), paletteColour(colour), back);
    };
    draw(l.before, l.beforeX, s.textColour);
    draw(l.mark, l.markX, s.cursorColour);
    draw(l.after, l.afterX, s.textColour);
    requestPresent();
}

void clearLargeText() {
    invalidateWindow();
}

void resetLargePrint() {
    // The font is closed first, because the fresh state no longer knows its handle.
    dropFont(st());
    st() = State{};
}

}  // namespace console
