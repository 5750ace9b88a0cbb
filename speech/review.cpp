/*
 * Moves a cursor of its own over the console screen and speaks what it finds there, until Escape.
 * screenReview holds the position in a Review and on each turn shows the row in large print, waits
 * for a key or a routed cell, and hands a key to keyByte or extendedKey. Those handlers may leave
 * the cursor off the screen; keepOnScreen brings it back before the next turn. The search text and
 * the routing request are static: the text outlives a review, while the request is cleared when
 * one starts.
 */
#include "speech/review.h"

#include <algorithm>
#include <cstdint>

#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/largeprint.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/platform.h"
#include "speech/clips.h"
#include "speech/speech.h"
#include "text/chars.h"

namespace speech {

namespace {

namespace key = console::key;

constexpr int lastColumn = console::consoleColumns;
constexpr int rows = console::consoleRows;

struct Review {
    int row = 1, column = 1;  // column 81: just past the last column
};

std::string& searchText() {
    static std::string text;
    return text;
}

// A review in progress, and the cell a routing key asked for. The request is
// not a key, so the beeps that drop typed-ahead keys do not lose it.
struct Routing {
    // True only while screenReview runs; routeReviewCursor refuses requests otherwise, so none is
    // left waiting for a later review.
    bool reviewing = false;
    bool pending = false;
    int row = 1, column = 1;
};

Routing& routing() {
    static Routing r;
    return r;
}

// Cells off the screen read as blanks, so a cursor at column 0 or 81 can be passed in. A loop that
// skips blanks therefore needs its own column limit, or it would never end.
uint8_t reviewCharAt(int row, int column) {
    if (row < 1 || row > rows || column < 1 || column > lastColumn) return ' ';
    return console::screenCharAt(column, row);
}

uint8_t reviewAttrAt(int row, int column) {
    if (row < 1 || row > rows || column < 1 || column > lastColumn) return 0;
    return console::screenAttrAt(column, row);
}

std::string rowText(int row) {
    std::string text;
    for (int c = 1; c <= lastColumn; ++c) text += static_cast<char>(reviewCharAt(row, c));
    return text;
}

bool isBlank(uint8_t c) {
    return c == ' ';
}

// What the review reads as one word: letters, digits and the accented letters
// of Portuguese and Spanish (a sign of the upper half ends the word).
bool isReviewWordChar(uint8_t c) {
    static constexpr std::string_view accented =
        "\xe0\xe1\xe2\xe3\xe7\xe9\xea\xed\xf1\xf3\xf4\xf5\xfa"
        "\xc0\xc1\xc2\xc3\xc7\xc9\xca\xcd\xd1\xd3\xd4\xd5\xda";
    return text::isAsciiLetter(c) || text::isDigit(c) ||
           accented.find(static_cast<char>(c)) != std::string_view::npos;
}

// Decides in readNextToken whether a token is spelled: "PC" is, but "PC2" is spoken as text
// because the digit is not in the list. It is true for an empty string, which readNextToken never
// passes.
bool allConsonants(const std::string& text) {
    static constexpr std::string_view consonants = "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz";
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return consonants.find(c) != std::string_view::npos; });
}

// Field ends: a change of attribute, or a separator (the DOS line-drawing block too).
bool isSeparator(uint8_t c) {
    return c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223);
}

void errorSignal() {
    beep();
    playClick();
    beep();
}

void speakCharAt(int row, int column) {
    speakChar(reviewCharAt(row, column));
}

void moveToLineEnd(Review& r) {
    std::string text = rowText(r.row);
    // "abc" ends at index 2, giving column 4, just after the text. On a blank row the search gives
    // npos, which wraps to 0 when 1 is added, so the column is 1.
    r.column = static_cast<int>(text.find_last_not_of(' ') + 1) + 1;
}

void showRowLarge(int row, int column) {
    std::string text = rowText(row);
    size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    // The number of leading blanks cut off, since rowText is always lastColumn long. With 5
    // blanks, cursor column 8 becomes position 3 of the shown text; a cursor among the blanks
    // becomes position 1.
    int n = lastColumn - static_cast<int>(text.size());
    console::showLargeText(text, n < column ? column - n : 1);
}

void readNextToken(Review& r) {
    while (isBlank(reviewCharAt(r.row, r.column)) && r.column < lastColumn) ++r.column;
    // A blank last cell, or the cursor past the row: nothing to read. (A character
    // in the last column is read, so that reading a row always moves on.)
    if (r.column > lastColumn || isBlank(reviewCharAt(r.row, r.column))) return;
    // The first character is taken whatever it is, and only word characters may follow, so "(abc"
    // is one token. The column ends just past the token, which is how repeated calls walk along a
    // row.
    std::string token;
    do {
        console::gotoXY(r.column, r.row);
        token += static_cast<char>(reviewCharAt(r.row, r.column));
        ++r.column;
    } while (r.column <= lastColumn && isReviewWordChar(reviewCharAt(r.row, r.column)));
    // Only a sign can repeat here, as a second letter or digit would already be in the token. For
    // "-----" the token becomes "---" while the column passes all five.
    if (token.size() == 1) {
        // A run of one sign is read as at most three of it.
        while (r.column <= lastColumn && reviewCharAt(r.row, r.column) == uint8_t(token[0])) {
            if (token.size() < 3) token += token[0];
            ++r.column;
        }
        speakText(token);
    } else if (allConsonants(token)) {
        spellText(token);
    } else {
        speakText(token);
    }
}

// Reads the first row from columnFrom, the rows between in full and the last row up to columnTo,
// using r as the working cursor. The bounds are passed by value, so callers may give r.row and
// r.column. With restore false the cursor stays where the reading ended. Only a backward range
// within one row is refused with a beep; an empty last row in a longer range is just silent.
void readRange(Review& r, int rowFrom, int columnFrom, int rowTo, int columnTo, bool restore) {
    if (rowFrom == rowTo && columnTo < columnFrom) {
        beep();
        return;
    }
    Review remembered = r;
    r.column = columnFrom;
    for (int row = rowFrom; row <= rowTo; ++row) {
        r.row = row;
        int last = row == rowTo ? columnTo : lastColumn;
        showRowLarge(row, console::whereX());
        // With the engine active the row's part is spoken as one text; otherwise it goes token by
        // token, and a token that starts inside the range is read to its end even if that lies
        // past it.
        if (speechSettings().engineActive) {
            std::string text;
            for (int c = std::max(r.column, 1); c <= std::min(last, lastColumn); ++c)
                text += static_cast<char>(reviewCharAt(row, c));
            // A part with only blanks gives npos + 1 = 0, so everything is erased and nothing is
            // spoken.
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) speakText(text);
        } else {
            while (last >= r.column) {
                // The blanks after a token are skipped up to the range's end, so that the next
                // call does not run over them and read a word outside the range. On a blank row
                // this skip also takes the column past the end and so finishes the loop.
                readNextToken(r);
                while (last >= r.column && isBlank(reviewCharAt(row, r.column))) ++r.column;
                if (console::keyPressed()) break;
            }
        }
        // The waiting key is not read here, so it both ends the reading and becomes the next
        // review command.
        if (console::keyPressed()) break;
        r.column = 1;
        playClick();
    }
    isSpeaking();
    // Reading a whole row leaves column 1 behind; a range that ran to the right edge puts the
    // cursor after the row's text instead. This matters only when restore is false.
    if (columnTo >= lastColumn) moveToLineEnd(r);
    if (restore) r = remembered;
}

void readReviewLine(Review& r) {
    readRange(r, r.row, 1, r.row, lastColumn, true);
}

struct Bounds {
    int start, end;
};

// Widens from the cursor while the attribute stays the same and no separator is met; both loops
// stop one cell outside, hence the + 1 and - 1. On a separator at column 10 the result is 11 to 9,
// an empty range that readRange answers with a beep.
Bounds fieldBounds(const Review& r) {
    uint8_t a = reviewAttrAt(r.row, r.column);
    auto inField = [&](int c) {
        return reviewAttrAt(r.row, c) == a && !isSeparator(reviewCharAt(r.row, c));
    };
    int start = r.column;
    while (start > 0 && inField(start)) --start;
    int end = r.column;
    while (end <= lastColumn && inField(end)) ++end;
    return {start + 1, end - 1};
}

void readField(Review& r) {
    Bounds b = fieldBounds(r);
    readRange(r, r.row, b.start, r.row, b.end, true);
}

// From column 7 of "abc def" the scan stops at the blank in column 4, and the final step forward
// gives 5, the start of the word. A word that starts in column 1 takes the scan to 0, so the
// cursor lands on it with a beep instead of a click.
void wordBack(Review& r) {
    --r.column;
    if (r.column <= 0) {
        beep();
        r.column = 1;
        return;
    }
    while (r.column > 0 && isBlank(reviewCharAt(r.row, r.column))) --r.column;
    if (r.column > 0)
        while (r.column > 0 && !isBlank(reviewCharAt(r.row, r.column))) --r.column;
    if (r.column > 0)
        playClick();
    else
        beep();
    ++r.column;
}

// Words here are divided by blanks alone, unlike the tokens of readNextToken, so "a-b" is passed
// in one move. With no further word on the row the cursor goes to just after the text.
void wordForward(Review& r) {
    while (r.column <= lastColumn && !isBlank(reviewCharAt(r.row, r.column))) ++r.column;
    while (r.column <= lastColumn && isBlank(reviewCharAt(r.row, r.column))) ++r.column;
    if (r.column != lastColumn + 1) {
        playClick();
    } else {
        beep();
        moveToLineEnd(r);
    }
}

void fieldForward(Review& r) {
    // For a field ending at column 10 this gives 12, one past the cell that closed the field. From
    // a separator at column 10 the end is 9, so the cursor moves to 11.
    r.column = fieldBounds(r).end + 2;
    if (r.column <= lastColumn)
        playClick();
    else
        moveToLineEnd(r);
}

void fieldBack(Review& r) {
    // For a field starting at column 12 this gives 10, on the other side of the cell that bounds
    // it. A field starting at column 1 gives -1, which keepOnScreen turns back into 1 with a beep.
    r.column = fieldBounds(r).start - 2;
    playClick();
}

void goToPosition(Review& r) {
    speakText("Entre linha e coluna");
    // Two digits for the row and two for the column: 0512 is row 5, column 12. The cursor is set
    // only after all four, so a wrong key leaves it where it was; values off the screen are left
    // to keepOnScreen.
    int digits[4];
    for (int& d : digits) {
        const console::Key read = console::readWholeKey();
        const uint8_t key = read.code;
        if (read.extended || key < '0' || key > '9') {
            beep();
            beep();
            return;
        }
        speakChar(key);
        d = key - '0';
    }
    r.row = digits[0] * 10 + digits[1];
    r.column = digits[2] * 10 + digits[3];
}

void findNext(Review& r) {
    const std::string& wanted = searchText();
    // Goes down from the cursor's row to the last one without wrapping round, matches case exactly
    // and finds nothing that spans two rows. An empty search text skips the loop and gives the two
    // beeps.
    for (int row = std::max(r.row, 1); !wanted.empty() && row <= rows; ++row) {
        std::string line = rowText(row);
        // On the review row a match must start after the cursor.
        if (row == r.row) std::fill_n(line.begin(), std::clamp(r.column, 0, lastColumn), '\0');
        // Blanking the passed cells keeps the other positions unchanged: with the cursor at column
        // 5, indexes 0 to 4 are cleared and the earliest match is index 5, column 6.
        size_t at = line.find(wanted);
        if (at != std::string::npos) {
            r.row = row;
            r.column = static_cast<int>(at) + 1;
            playClick();
            return;
        }
    }
    beep();
    beep();
}

void askAndFind(Review& r) {
    speakText("Qual texto");
    // A reference to the stored text, changed key by key: Escape skips the search but keeps what
    // was typed so far for a later Ctrl+F5.
    std::string& text = searchText();
    text.clear();
    for (;;) {
        const console::Key read = console::readWholeKey();
        const uint8_t key = read.code;
        if (read.extended) continue;  // a function or cursor key is not text
        if (key == key::escape) return;
        if (key == key::enter) break;
        if (key == key::backspace) {
            if (text.empty()) continue;
            playClip("_DEL");
            speakChar(static_cast<uint8_t>(text.back()));
            text.pop_back();
        } else {
            text += static_cast<char>(key);
            speakChar(key);
        }
    }
    findNext(r);
}

using text::isAsciiLetter;

// Leaves the cursor alone when the screen has no such letter; the caller then reads the current
// row.
void findFirstLetterRow(Review& r) {
    for (int row = 1; row <= rows; ++row)
        for (int c = 1; c <= lastColumn; ++c)
            if (isAsciiLetter(reviewCharAt(row, c))) {
                r.row = row;
                r.column = c;
                return;
            }
}

void findLastLetterRow(Review& r) {
    for (int row = rows; row >= 1; --row)
        for (int c = lastColumn; c >= 1; --c)
            if (isAsciiLetter(reviewCharAt(row, c))) {
                r.row = row;
                r.column = c;
                return;
            }
}

void twoLetterCommand(Review& r, uint8_t letter) {
    uint8_t first = text::upperAscii(letter);
    if (first != 'F' && first != 'I' && first != 'L' && first != 'T') {
        errorSignal();
        return;
    }
    const console::Key read = console::readWholeKey();
    // An extended key becomes 0, so its second byte cannot pass for one of the letters.
    const uint8_t second = read.extended ? 0 : text::upperAscii(read.code);
    if (second != 'C' && second != 'L' && second != 'T') {
        errorSignal();
        return;
    }
    if (first == 'L') first = 'T';
    if (second == 'T') {
        if (first == 'T')
            readRange(r, 1, 1, rows, lastColumn, false);
        else if (first == 'I')
            readRange(r, 1, 1, r.row, r.column - 1, false);
        else
            readRange(r, r.row, r.column, rows, lastColumn, false);
    } else if (second == 'L') {
        if (first == 'T')
            readRange(r, r.row, 1, r.row, lastColumn, true);
        else if (first == 'I')
            readRange(r, r.row, 1, r.row, r.column - 1, true);
        else
            readRange(r, r.row, r.column, r.row, lastColumn, true);
    } else {
        Bounds b = fieldBounds(r);
        if (first == 'T')
            readRange(r, r.row, b.start, r.row, b.end, true);
        else if (first == 'I')
            readRange(r, r.row, b.start, r.row, r.column, true);
        else
            readRange(r, r.row, r.column, r.row, b.end, true);
    }
}

void copyScreen() {
    std::string text;
    for (int row = 1; row <= rows; ++row) text += rowText(row) + "\r\n";
    console::copyToClipboard(text);
}

void speakPosition(const Review& r) {
    speakText(std::to_string(r.row) + " " + std::to_string(r.column));
}

// Backspace and Left: say the character to the left, or beep at the edge.
void stepLeft(Review& r) {
    if (r.column > 1)
        speakCharAt(r.row, r.column - 1);
    else
        beep();
    // Also done at column 1: the cursor goes to 0, and keepOnScreen then beeps again, drops
    // typed-ahead keys and returns it to 1.
    --r.column;
}

void keyByte(Review& r, uint8_t key) {
    switch (key) {
        case key::ctrlC:
            copyScreen();
            break;
        case key::backspace:
            stepLeft(r);
            break;
        case key::tab:
            fieldForward(r);
            break;
        case key::ctrlK:
        case key::ctrlL:
            speakPosition(r);
            break;
        case key::enter:
            // No limit is checked here; below the last row, keepOnScreen beeps and sets it back.
            ++r.row;
            r.column = 1;
            playClick();
            break;
        // Nothing to do: screenReview sees the same key in its loop condition and ends.
        case key::escape:
            break;
        case key::space:
            readReviewLine(r);
            break;
        default:
            if (isAsciiLetter(key))
                twoLetterCommand(r, key);
            else
                errorSignal();
    }
}

void extendedKey(Review& r, uint8_t ext) {
    switch (ext) {
        case key::shiftTab:
            fieldBack(r);
            break;
        case key::f1:
            // With the engine active, a key already waiting makes this F1 read nothing and leaves
            // the cursor in place.
            if (!(speechSettings().engineActive && console::keyPressed())) readNextToken(r);
            if (r.column >= lastColumn) {
                playClick();
                moveToLineEnd(r);
            }
            break;
        case key::f5:
            askAndFind(r);
            break;
        case key::f6:
            goToPosition(r);
            break;
        case key::home:
            r.column = 1;
            break;
        case key::up:
            --r.row;
            r.column = 1;
            if (r.row >= 1) {
                readReviewLine(r);
            } else {
                beep();
                // Put right at once, so that keepOnScreen does not beep again and drop the keys
                // typed ahead.
                r.row = 1;
            }
            break;
        case key::pageUp:
            r.row = 1;
            r.column = 1;
            readReviewLine(r);
            break;
        case key::left:
            stepLeft(r);
            break;
        case key::right:
            // Right says the character under the cursor and then steps over it, whereas Left says
            // the one it steps onto. Right followed by Left therefore says the same character
            // twice.
            if (r.column <= lastColumn + 1)
                speakCharAt(r.row, r.column);
            else
                beep();
            ++r.column;
            break;
        case key::end:
            moveToLineEnd(r);
            break;
        case key::down:
            ++r.row;
            r.column = 1;
            playClick();
            if (r.row <= rows) {
                readReviewLine(r);
            } else {
                beep();
                r.row = rows;
            }
            break;
        case key::pageDown:
            r.row = rows;
            r.column = 1;
            readReviewLine(r);
            break;
        case key::ctrlF1:
            readField(r);
            break;
        case key::ctrlF5:
            findNext(r);
            break;
        case key::ctrlLeft:
            wordBack(r);
            break;
        case key::ctrlRight:
            wordForward(r);
            break;
        case key::ctrlPageDown:
            // Reading the line restores the cursor afterwards, so it stays on the letter found.
            findLastLetterRow(r);
            readReviewLine(r);
            break;
        case key::ctrlPageUp:
            findFirstLetterRow(r);
            readReviewLine(r);
            break;
        default:
            errorSignal();
    }
}

// Waits as readKey does, but a routed cell also ends the wait: the review
// cursor goes there and the character is said. True when routed.
bool waitForKeyOrRoute(Review& r) {
    Routing& routed = routing();
    bool waited = false;
    // A routed cell is taken before a waiting key, which stays queued for the next turn.
    while (!routed.pending && !console::keyPressed()) {
        if (!waited) {
            waited = true;
            console::setWaitingForKey(true);
            if (console::windowHasFocus()) console::showCaret();
        }
        console::waitAndPump();
    }
    // The caret and the waiting mark are undone only if the loop really waited, so each is
    // switched on and off in pairs.
    if (waited) {
        if (console::windowHasFocus()) console::hideCaret();
        console::setWaitingForKey(false);
    }
    if (!routed.pending) return false;
    routed.pending = false;
    r.row = routed.row;
    r.column = routed.column;
    speakCharAt(r.row, r.column);
    return true;
}

// Movements past the screen beep and drop the keys typed ahead.
void keepOnScreen(Review& r) {
    auto clamp = [](int& value, int low, int high, int tooHigh) {
        if (value < low) {
            beep();
            flushKeys();
            value = low;
        } else if (value > high) {
            beep();
            flushKeys();
            value = tooHigh;
        }
    };
    // Column 81 is allowed as the place after a full row, but anything beyond goes back to the
    // last column: 82 becomes 80, not 81.
    clamp(r.column, 1, lastColumn + 1, lastColumn);
    clamp(r.row, 1, rows, rows);
}

}  // namespace

void screenReview() {
    // Marks the review as running and clears any earlier request.
    routing() = Routing{true};
    beep();
    int savedX = console::whereX(), savedY = console::whereY();
    Review r{savedY, savedX};
    uint8_t key;
    do {
        console::gotoXY(r.column, r.row);
        showRowLarge(r.row, r.column);
        if (waitForKeyOrRoute(r)) {
            key = 0xFF;  // not Escape: the loop goes on at the routed cell
            // In a do loop, continue still tests the condition, so key must have its value by now.
            continue;
        }
        const console::Key read = console::readWholeKey();
        // An extended key is held as the prefix, so that its second byte is never compared with
        // Escape.
        key = read.extended ? key::extendedPrefix : read.code;
        if (read.extended)
            extendedKey(r, read.code);
        else
            keyByte(r, key);
        keepOnScreen(r);
    } while (key != key::escape);
    beep();
    beep();
    console::clearLargeText();
    console::gotoXY(savedX, savedY);
    routing().reviewing = false;
}

const console::HotKeys& reviewHotKeys() {
    // Ctrl+Alt+F9, and Shift+Ctrl+F9 where the desktop keeps Ctrl+Alt+F9 for
    // its ninth text console.
    static constexpr console::HotKey keys[] = {{key::ctrlF9, platform::modAlt, screenReview},
                                               {key::ctrlF9, platform::modShift, screenReview}};
    static const console::HotKeys table{keys, &clockHotKeys()};
    return table;
}

// Only stores the request; the move and the speech happen in waitForKeyOrRoute. A second request
// before that replaces the first. Column 81 is refused, although the cursor itself may stand
// there.
bool routeReviewCursor(int column, int row) {
    Routing& r = routing();
    if (!r.reviewing || column < 1 || column > lastColumn || row < 1 || row > rows) return false;
    r.column = column;
    r.row = row;
    r.pending = true;
    return true;
}

const std::string& reviewSearchText() {
    return searchText();
}

void resetScreenReview() {
    searchText().clear();
    routing() = Routing{};
}

}  // namespace speech
