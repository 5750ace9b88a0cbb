/*
 * Runs one menu at a time from a single shared State. menuOpen places the window and saves what
 * lies beneath, menuAdd fills the list, and menuClose calls menuRun for the key loop before
 * putting the screen back. On each pass the loop turns a key into a new current item, forces that
 * into range, then scrolls, draws and speaks it. Items are numbered from 1 throughout, so every
 * vector access subtracts 1. menuRun empties the list when it ends, so items must be added again
 * before another run.
 */
#include "ui/krform.h"

#include <algorithm>
#include <vector>

#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/largeprint.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/platform.h"
#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech/review.h"
#include "speech/speech.h"
#include "text/chars.h"
#include "ui/screenrect.h"

namespace krform {

namespace {

namespace key = console::key;

constexpr int normalColour = 15;
constexpr int currentColour = 14;

// left, top and width hold the window as menuOpen fitted it, not as the caller asked. firstVisible
// is the number of the item drawn on line top; the requested height is not kept.
struct State {
    std::vector<TOpcoes> items;
    int left = 1, top = 1, width = 1;
    int background = 0;
    int firstVisible = 1;
    ui::TSavedRect saved;
    bool open = false;  // between menuOpen and menuClose
};

State& st() {
    static State s;
    return s;
}

int count() {
    return static_cast<int>(st().items.size());
}

bool valid(int item) {
    return item >= 1 && item <= count();
}

void drawItem(int item, int colour) {
    State& s = st();
    int line = s.top + item - s.firstVisible;
    if (line < s.top || line > console::consoleRows) return;
    std::string text = s.items[static_cast<size_t>(item - 1)].text;
    // Cuts a long text and pads a short one, so each item covers the full window width and wipes
    // what an earlier one left there.
    text.resize(static_cast<size_t>(s.width), ' ');
    // Control bytes write nothing, which would shift the rest of the line.
    for (char& c : text)
        if (static_cast<uint8_t>(c) < 32) c = ' ';
    console::gotoXY(s.left, line);
    console::setTextBackground(s.background);
    console::setTextColor(colour);
    console::writeBytes(reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<uint16_t>(text.size()));
}

void drawItems() {
    for (int item = 1; item <= count(); ++item) {
        if (st().top + item - st().firstVisible > console::consoleRows) break;
        drawItem(item, normalColour);
    }
}

// The menu scrolls against the last console line, not against its own height.
void scrollIntoView(int item) {
    State& s = st();
    int old = s.firstVisible;
    if (item < s.firstVisible)
        s.firstVisible = item;
    else
        while (s.top + item - s.firstVisible > console::consoleRows) ++s.firstVisible;
    if (s.firstVisible != old) drawItems();
}

bool jumpKey(uint8_t key) {
    if ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return true;
    // Inside this function the parameter hides the namespace alias of the same name, except before
    // "::", where only namespaces and types are looked up.
    if (key == '*' || key == '+' || key == '-' || key == '/') return true;
    return key >= key::ctrlA && key <= key::ctrlZ && key != key::ctrlC && key != key::enter &&
           key != key::ctrlQ;
}

// c must already be upper case, because only the item's letter is converted here. Leading spaces
// are skipped, and an empty or blank item matches nothing.
bool beginsWith(const TOpcoes& item, uint8_t c) {
    size_t first = item.text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    return static_cast<uint8_t>(speech::upperNoAccents(item.text.substr(first, 1))[0]) == c;
}

// From the item after the current one round to the current one, a tick at each wrap.
int jumpByLetter(int current, uint8_t key) {
    const uint8_t c = text::upperAscii(key);
    int item = current;
    for (int step = 0; step < count(); ++step) {
        if (++item > count()) {
            speech::playClick();
            item = 1;
        }
        if (item == current) break;
        if (beginsWith(st().items[static_cast<size_t>(item - 1)], c)) return item;
    }
    return current;
}

// Right spells the text. Otherwise the whole key is tried as a clip first, and only then as the
// barred form: "A|XYZ" spells "A" and plays clip XYZ. With no clip found, the text itself is
// spoken.
void announce(const TOpcoes& item, bool afterRight) {
    const std::string& key = item.key;
    if (afterRight) {
        speech::spellText(item.text);
    } else if (!key.empty() && speech::clipExists(key)) {
        speech::playClip(key);
    } else if (key.size() > 1 && key[1] == '|') {
        std::string clip = key.substr(2);
        if (!clip.empty() && speech::clipExists(clip)) {
            speech::spellText(key.substr(0, 1));
            speech::playClip(clip);
        } else {
            speech::speakText(item.text);
        }
    } else {
        speech::speakText(item.text);
    }
}

}  // namespace

void menuOpen(int left, int top, int width, int background, int height) {
    State& s = st();
    console::openConsoleWindow();
    int cursorX = console::whereX(), cursorY = console::whereY();
    uint8_t attr = console::textAttr();
    // The rightmost column stays free: a window ends at column 79 at most.
    width = std::clamp(width, 1, console::consoleColumns - 1);
    height = std::clamp(height, 1, console::consoleRows);
    // On an 80-column console, left 70 with width 20 moves to 60, so the window covers columns 60
    // to 79.
    if (left + width > console::consoleColumns) left = console::consoleColumns - width;
    left = std::max(1, left);
    if (top + height > console::consoleRows) top = console::consoleRows - height + 1;
    top = std::max(1, top);
    s.left = left;
    s.top = top;
    s.width = width;
    s.background = background;
    console::setTextBackground(background);
    s.items.clear();
    s.firstVisible = 1;
    // Items are drawn down to the last console line, so that is what is saved.
    s.saved = ui::saveRect(left, top, left + width - 1, console::consoleRows);
    // These were read before the background was set, so closing brings back the caller's colours
    // rather than the menu's.
    s.saved.cursorX = cursorX;
    s.saved.cursorY = cursorY;
    s.saved.attr = attr;
    s.open = true;
}

void menuAdd(const std::string& key, const std::string& text) {
    State& s = st();
    // Numbering by position makes an item's number agree with the position menuRun answers.
    s.items.push_back({static_cast<int32_t>(s.items.size() + 1), key, text});
}

int menuCount() {
    return count();
}

int menuRun(int start) {
    State& s = st();
    drawItems();
    int current = start;
    // start may be 0 or past the end, so it is clamped for scrolling only; current itself keeps
    // the value given.
    if (count() > 0) scrollIntoView(std::clamp(current, 1, count()));
    uint8_t key = ' ', ext = 0;
    // Any start but 0 skips the first read, so the starting item is announced before a key is
    // asked for.
    bool haveKey = start != 0;
    for (;;) {
        if (!haveKey) {
            // A hot key is answered by the reader; the item is said again after it.
            const console::Key read = console::readWholeKey(
                {.hotKeys = &speech::reviewHotKeys(), .onKey = speech::stopSpeech});
            key = read.extended ? key::extendedPrefix : read.code;
            // Cleared for plain keys, so an earlier Right cannot make announce spell the next
            // item.
            ext = read.extended ? read.code : 0;
        }
        haveKey = false;
        if (valid(current)) drawItem(current, normalColour);
        bool leave = false;
        if (key == key::extendedPrefix) {
            switch (ext) {
                case key::down:
                    ++current;
                    break;
                case key::up:
                    --current;
                    break;
                case key::pageDown:
                    current += 10;
                    break;
                case key::pageUp:
                    current -= 10;
                    break;
                case key::home:
                case key::ctrlPageUp:
                    current = 1;
                    break;
                case key::end:
                case key::ctrlPageDown:
                    current = count();
                    break;
                default:
                    break;
            }
        } else if (key == key::ctrlC) {
            if (valid(current)) console::copyToClipboard(s.items[size_t(current - 1)].text);
            speech::playClick();
        } else if (key == key::ctrlQ) {
            speech::speakText(std::to_string(current) + " de " + std::to_string(count()));
        } else if (key == key::enter || key == key::escape) {
            leave = true;
        } else if (key == key::waitForKey) {
            while (!console::keyPressed()) console::waitAndPump();
        } else if (jumpKey(key)) {
            current = jumpByLetter(current, key);
        }
        // All moves are corrected here: with 15 items, Page Down from 8 gives 18, then 15 with a
        // beep. Enter as the first key after menuRun(0) turns 0 into 1 and so chooses item 1.
        if (count() == 0 || current < 1) {
            current = 1;
            speech::beep();
        } else if (current > count()) {
            current = count();
            speech::beep();
        }
        if (count() > 0 && !leave) {
            scrollIntoView(current);
            drawItem(current, currentColour);
            const TOpcoes& item = s.items[static_cast<size_t>(current - 1)];
            console::showLargeText(item.text, 1);
            announce(item, key == key::extendedPrefix && ext == key::right);
        }
        if (leave) break;
    }
    int result = 0;
    // An empty menu leaves current at 1, which is not valid, so Enter there answers 0 just as Esc
    // does.
    if (key != key::escape && valid(current)) {
        drawItem(current, currentColour);
        console::setTextColor(normalColour);
        result = current;
    }
    // Must come before the list is emptied, because count() places the cursor on the line below
    // the items, or on the last console line.
    console::gotoXY(1, std::min(s.top + count(), console::consoleRows));
    s.items.clear();
    return result;
}

int menuClose() {
    int chosen = menuRun(1);
    State& s = st();
    // Without a menuOpen before it, or on a second close, nothing is written back to the screen.
    if (s.open) ui::restoreRect(s.saved);
    s.open = false;
    console::clearLargeText();
    return chosen;
}

void resetMenu() {
    st() = State{};
}

}  // namespace krform
