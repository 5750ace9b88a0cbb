// The large-print echo: the text being worked on, magnified at the top of the
// window with the character at the cursor in a colour of its own. It is drawn
// over the cells, not into them, so any repaint of those cells removes it.
#pragma once

#include <string>

namespace console {

// factor 0 switches the echo off; otherwise 1-10. The window must be open.
void setLargePrint(int line, int factor);
void setLargePrintColours(int text, int background, int cursor);
// Draws `text` with the cursor at `position` (1-based). Nothing while off.
void showLargeText(const std::string& text, int position);
// Repaints the window from the cells, which removes the echo.
void clearLargeText();
bool largePrintOn();

// The pieces one showLargeText call draws; `start` is the 1-based index of the
// first visible character, kept between calls.
struct LargeLayout {
    std::string before, mark, after;
    int beforeX, markX, afterX;  // in console cells times the factor
};
LargeLayout layoutLargeText(const std::string& text, int position, int factor, int& start);

void resetLargePrint();

}  // namespace console
