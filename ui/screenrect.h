// A copy of a rectangle of the screen with the cursor and the current attribute,
// taken before a menu or list draws over it and written back when it closes.
#pragma once

#include <cstdint>
#include <vector>

namespace ui {

struct TSavedRect {
    int left = 1, top = 1, right = 0, bottom = 0;  // 1-based, inclusive; empty when right < left
    std::vector<uint8_t> chars, attrs;             // row by row
    int cursorX = 1, cursorY = 1;
    uint8_t attr = 0;
};

// The cells of columns left..right and rows top..bottom, clipped to the screen.
TSavedRect saveRect(int left, int top, int right, int bottom);
// Writes the cells back (a run of equal attributes at a time), then the
// attribute and the cursor.
void restoreRect(const TSavedRect& saved);

}  // namespace ui
