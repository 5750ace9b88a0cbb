/*
 * Copies a block of console cells and later writes it back, so that something can be drawn over it
 * in between. The caller holds the TSavedRect, and nothing is kept here. Characters and attributes
 * lie in two parallel vectors, row by row, and both functions rely on that order.
 */
#include "ui/screenrect.h"

#include <algorithm>

#include "console/screen.h"
#include "console/window.h"

namespace ui {

TSavedRect saveRect(int left, int top, int right, int bottom) {
    console::openConsoleWindow();
    TSavedRect s;
    s.cursorX = console::whereX();
    s.cursorY = console::whereY();
    s.attr = console::textAttr();
    s.left = std::max(1, left);
    s.top = std::max(1, top);
    s.right = std::min(console::consoleColumns, right);
    s.bottom = std::min(console::consoleRows, bottom);
    if (s.right < s.left || s.bottom < s.top) {
        // Gives width 0 even when only the rows were out of range, so restoreRect skips the cells
        // and restores just attribute and cursor.
        s.right = s.left - 1;
        return s;
    }
    for (int row = s.top; row <= s.bottom; ++row)
        for (int column = s.left; column <= s.right; ++column) {
            s.chars.push_back(console::screenCharAt(column, row));
            s.attrs.push_back(console::screenAttrAt(column, row));
        }
    return s;
}

void restoreRect(const TSavedRect& s) {
    int width = s.right - s.left + 1;
    if (width > 0) {
        for (int row = s.top; row <= s.bottom; ++row) {
            size_t base = static_cast<size_t>((row - s.top) * width);
            int column = 0;
            while (column < width) {
                uint8_t attr = s.attrs[base + static_cast<size_t>(column)];
                // Attributes 7 7 7 14 14 give two writes, of three cells and of two.
                int end = column;
                while (end < width && s.attrs[base + static_cast<size_t>(end)] == attr) ++end;
                console::gotoXY(s.left + column, row);
                console::setTextAttr(attr);
                console::writeBytes(&s.chars[base + static_cast<size_t>(column)],
                                    static_cast<uint16_t>(end - column));
                column = end;
            }
        }
    }
    // Comes last because writing the cells changes both.
    console::setTextAttr(s.attr);
    console::gotoXY(s.cursorX, s.cursorY);
}

}  // namespace ui
