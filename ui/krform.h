// krform: the spoken pop-up menu. A window of items drawn over the screen,
// walked with the arrow keys or by the first letter of an item, every item
// spoken as the cursor reaches it, the screen underneath put back on close.
// One menu at a time.
#pragma once

#include <cstdint>
#include <string>

namespace krform {

struct TOpcoes {
    int32_t number = 0;  // 1 for the first item added
    std::string key;     // clip key: a message key, or "x|KEY" (a character, a bar, a clip key)
    std::string text;    // cp1252, shown and spoken
};

// Remembers the cursor and attribute, fits the window on the screen, sets the
// background, starts an empty item list and saves the screen under the window.
void menuOpen(int left, int top, int width, int background, int height);
// Appends an item; its number is the new count.
void menuAdd(const std::string& key, const std::string& text);
// The key loop. start 0 reads a key before announcing anything. Answers the
// number of the chosen item, 0 for none (Esc). The items are released.
int menuRun(int start);
// menuRun from item 1, then the screen, attribute and cursor as they were at menuOpen.
int menuClose();

// How many items the open menu holds (0 once menuRun has released them).
int menuCount();

// Back to no menu at all (tests).
void resetMenu();

}  // namespace krform
