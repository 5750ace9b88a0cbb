// Screen review: a review cursor, independent of the program's own, moves over
// the 80 x 25 screen by character, word, field, line and page, reads lines and
// ranges aloud, searches for a text, tells its position and copies the screen.
#pragma once

#include <string>

namespace console {
struct HotKeys;
}

namespace speech {

// Runs the review until Escape; the console cursor goes back where it was.
void screenReview();
// Ctrl+Alt+F9 runs the review, and the clock's hot keys below it: the hot keys
// of the readers that offer the review.
const console::HotKeys& reviewHotKeys();

// A braille display's routing key on a cell (1-based): while a review runs,
// its cursor goes to that cell and the character there is spoken when the
// review next waits for a key. Outside a review it does nothing and returns false.
bool routeReviewCursor(int column, int row);

// The text of the last search, kept for the program run (Ctrl+F5 repeats it).
const std::string& reviewSearchText();

// Forgets the last search (tests).
void resetScreenReview();

}  // namespace speech
