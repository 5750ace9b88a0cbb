/*
 * Lets the user edit one line of text on the screen by ear, and opens the word under the cursor as
 * a web address, document or program. The editing loop scrolls, draws and reads a key, then passes
 * it to the extended-key or plain-key handler; both change one shared editing state and either
 * continue or finish with a result code. That state is a blank-padded field of fixed length, so
 * code that changes the text has to keep the length. Speech is queued while editing and the next
 * key cuts it. Opening a word first turns it into a command line, and a program is started only
 * after a spoken question is answered.
 */
#include "speech/lineedit.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/largeprint.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/battery.h"
#include "platform/folders.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/transcript.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech/review.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"
#include "text/chars.h"
#include "text/cp1252.h"

namespace speech {

namespace {

namespace key = console::key;

// Characters trimmed from both ends of a word before it is opened.
constexpr std::string_view trimSet = "\"(*-.<=>[_{";
// W and Y are not consonants here: a run like "WWW" is read, not spelled.
constexpr std::string_view consonants = "BCDFGHJKLMNPQRSTVXZ";

struct Module {
    // Read by sayBatteryStatus; setPowerSupplyFolder replaces it and resetLineEditor puts the
    // platform's folder back.
    std::string supplyFolder = platform::powerSupplyFolder;
};

Module& mod() {
    static Module m;
    return m;
}

using text::isDigit;
using text::isWordByte;
using text::upperAscii;

// For a blank or empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
// erased.
std::string trimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Decides whether a run can be read as a word: "casa" has vowels and is read, "CPF" is consonants
// only and is spelled. An empty word gives false.
bool hasNonConsonant(const std::string& word) {
    for (char ch : text::upperCp1252(word))
        if (consonants.find(ch) == std::string_view::npos) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The editing state of one call. Positions are 1-based as on the screen.

struct Editor {
    std::string field;  // always maxLen characters while editing
    int x = 1, y = 1, maxLen = 0, width = 0;
    // pos runs from 1 to maxLen + 1, the last being the place after a full field. viewStart is the
    // field position shown in the leftmost column and never exceeds pos when the field is drawn,
    // which keeps the substr in draw in range.
    int pos = 1, viewStart = 1;
    // selStart is where the selection began and selEnd where the cursor took it, the end itself
    // not included; 0 means unset. Selecting leftwards leaves selStart the larger until
    // orderSelection swaps them.
    int selStart = 0, selEnd = 0;
    // The padded text as it was on entry, for Ctrl+U to bring back.
    std::string savedText;
    bool firstKey = true;
    bool editable = true;

    int length() const { return static_cast<int>(field.size()); }
    // The character at p; 0 outside the field.
    uint8_t at(int p) const {
        return p >= 1 && p <= length() ? static_cast<uint8_t>(field[static_cast<size_t>(p - 1)])
                                       : 0;
    }
    // Position after the last non-blank character (1 for a blank field).
    int endOfText() const { return static_cast<int>(trimRight(field).size()) + 1; }
    bool hasSelection() const { return selStart > 0 && selEnd > 0 && selStart != selEnd; }
    void orderSelection() {
        if (selStart > selEnd) std::swap(selStart, selEnd);
    }
    // Fills with blanks rather than clearing, so that the field keeps its maxLen characters.
    void blank() { field.assign(static_cast<size_t>(maxLen), ' '); }
};

bool legacy() {
    return console::legacyCursor();
}

// Control bytes would be interpreted by the screen; they are shown as blanks.
std::string shown(std::string text) {
    for (char& ch : text)
        if (static_cast<uint8_t>(ch) < 32) ch = ' ';
    return text;
}

// Shows the visible slice in up to three parts, the middle one highlighted. With viewStart 5 and
// width 10 the slice is positions 5 to 14; a selection from 8 to 20 gives from = 3 and to = 10, so
// positions 8 to 14 are highlighted.
void draw(const Editor& e) {
    console::gotoXY(e.x, e.y);
    std::string visible =
        e.field.substr(static_cast<size_t>(e.viewStart - 1), static_cast<size_t>(e.width));
    int a = std::min(e.selStart, e.selEnd), b = std::max(e.selStart, e.selEnd);
    int first = e.viewStart,
        last = e.viewStart + static_cast<int>(visible.size());  // [first, last)
    // selEnd is still 0 while the first Shift key of a selection is being handled, and a draw at
    // that moment must not take 0 as an end.
    if (e.selEnd != 0 && a < last && b > first) {
        int from = std::max(a, first) - first, to = std::min(b, last) - first;
        uint8_t saved = console::textAttr();
        console::write(shown(visible.substr(0, static_cast<size_t>(from))));
        console::setTextBackground(8);
        console::write(
            shown(visible.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))));
        console::setTextAttr(saved);
        console::write(shown(visible.substr(static_cast<size_t>(to))));
    } else {
        console::write(shown(visible));
    }
    if (visible.size() < static_cast<size_t>(console::consoleColumns)) console::clearToEndOfLine();
    // Large print gets the whole field and the cursor's place in it, not just the visible slice.
    console::showLargeText(e.field, e.pos);
}

// Inserts at the cursor and drops the last character to keep the length: "AB  " with x typed at 2
// becomes "AxB ". In a full field the last character is lost. Past the last position it only
// beeps.
void insertChar(Editor& e, uint8_t c) {
    if (!e.editable) return;
    if (e.pos > e.maxLen) {
        beep();
        return;
    }
    e.field.insert(static_cast<size_t>(e.pos - 1), 1, static_cast<char>(c));
    e.field.pop_back();
    // Only the new character is written here; the editing loop redraws the shifted rest before it
    // reads the next key.
    if (e.pos - e.viewStart < e.width) console::write(shown(std::string(1, static_cast<char>(c))));
    if (speechSettings().echoTyping) speakChar(c);
    ++e.pos;
}

// Removes the character at the cursor, which stays where it is, and adds a blank at the end to
// keep the length. Repeated calls therefore eat the text to the right. The "_DEL" clip needs both
// sayDelete and the sayEverything setting.
void deleteChar(Editor& e, bool sayDelete, bool sayCharacter) {
    if (!e.editable || e.pos > e.length()) return;
    uint8_t c = e.at(e.pos);
    e.field.erase(static_cast<size_t>(e.pos - 1), 1);
    e.field += ' ';
    draw(e);
    if (speechSettings().sayEverything && sayDelete) playClip("_DEL");
    if (sayCharacter) speakChar(c);
}

// Reads one run from the cursor and leaves the cursor just after it, so repeated calls walk
// through the field. A hyphen can only begin a number: "12-34" is read as "12" and then "-34". Any
// other sign is spelled on its own.
void speakNextWord(Editor& e) {
    int remembered = e.pos;
    // The field is followed by a code 0 for the scan: at() gives 0 past the end.
    while (e.at(e.pos) == ' ') ++e.pos;
    uint8_t c = upperAscii(e.at(e.pos));
    // Only blanks were left: the cursor returns to where it was.
    if (c == 0) {
        beep();
        e.pos = remembered;
        return;
    }
    std::string run(1, static_cast<char>(e.at(e.pos)));
    int p = e.pos + 1;
    if (isDigit(c) || c == '-') {
        while (isDigit(e.at(p))) run += static_cast<char>(e.at(p++));
        speakText(run);
    } else if ((c >= 'A' && c <= 'Z') || c >= 128) {
        for (uint8_t u = upperAscii(e.at(p)); (u >= 'A' && u <= 'Z') || u >= 128;
             u = upperAscii(e.at(p)))
            run += static_cast<char>(e.at(p++));
        if (hasNonConsonant(run))
            speakText(run);
        else
            spellText(run);
    } else {
        spellText(run);
    }
    e.pos = p;
}

// Skips the run under the cursor, then the blanks after it: in "oi  casa" the cursor goes from 1
// to 5. The "@" stops the blank skipping past the end of the field.
void nextWord(Editor& e) {
    // The scan runs over the field followed by " @".
    std::string scan = e.field + " @";
    auto ch = [&](int p) {
        return p >= 1 && p <= static_cast<int>(scan.size())
                   ? static_cast<uint8_t>(scan[static_cast<size_t>(p - 1)])
                   : 0;
    };
    int p = e.pos;
    if (ch(p) != ' ') {
        // A run that starts with a digit ends at the first non-digit, so from the start of "12ab"
        // the cursor stops at 3.
        if (isDigit(ch(p))) {
            do ++p;
            while (isDigit(ch(p)));
        } else {
            do ++p;
            while (isWordByte(ch(p)));
        }
    }
    while (ch(p) == ' ') ++p;
    // The scan reached the "@", so no word follows: the cursor goes after the last non-blank
    // character.
    if (p > e.length() + 1) {
        e.pos = e.endOfText();
        beep();
    } else {
        e.pos = p;
        playClick();
    }
}

void previousWord(Editor& e) {
    // The scan runs over " @" followed by the field; p is a position in it.
    std::string scan = " @" + e.field;
    auto ch = [&](int p) {
        return p >= 1 && p <= static_cast<int>(scan.size())
                   ? static_cast<uint8_t>(scan[static_cast<size_t>(p - 1)])
                   : 0;
    };
    // The two characters in front shift positions by 2, so this is the character at the cursor;
    // the next step moves to the one before it.
    int p = e.pos + 2;
    --p;
    while (p > 1 && ch(p) == ' ') --p;
    if (isDigit(ch(p))) {
        do --p;
        while (p > 0 && isDigit(ch(p)));
    } else {
        do --p;
        while (p > 0 && isWordByte(ch(p)));
    }
    // p stopped one before the run, hence + 1. Stopping on the "@" (p = 2) gives field position 1,
    // a word at the very start; p = 1 gives 0, meaning that only blanks, or nothing, came before
    // the cursor.
    int start = p + 1 - 2;  // back to field positions
    if (start <= 0) {
        e.pos = 1;
        beep();
    } else {
        e.pos = start;
        playClick();
    }
}

void playDtmf(const std::string& text) {
    sound::WavOverride tones;  // at their own pitch, whatever the speed
    tones.rateBoost(false);
    const std::string& folder = letterClipFolder();
    for (char raw : text) {
        // A waiting key ends the dialling between two tones; it is not consumed here, so the
        // editing loop reads it next.
        if (console::keyPressed()) break;
        uint8_t c = upperAscii(static_cast<uint8_t>(raw));
        if (isDigit(c) || c == '#' || c == '*') {
            // The star's clip is named with an X: "5" plays dtmf_5.wav and "*" plays dtmf_X.wav.
            std::string key = std::string("dtmf_") + (c == '*' ? 'X' : static_cast<char>(c));
            platform::transcriptEvent("clip", key);
            sound::playWavFile(folder + key + ".wav");
            // Clips are queued without waiting during editing, so each tone has to be waited for
            // here to keep the pause between tones.
            waitForSpeechEnd();
            console::delayMs(100);
        } else if (c == ',') {
            // A comma is a pause of one second; characters that are neither tones nor commas are
            // skipped.
            console::delayMs(1000);
        }
    }
}

// A selection is copied exactly as it is, blanks included; without one the whole field goes
// without its trailing blanks and with a line end.
void copy(const Editor& e) {
    if (e.hasSelection()) {
        int a = std::min(e.selStart, e.selEnd), b = std::max(e.selStart, e.selEnd);
        console::copyToClipboard(
            e.field.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a)));
    } else {
        console::copyToClipboard(trimRight(e.field) + "\r\n");
    }
}

// Puts the clipboard's first line in place of the selection, or at the cursor when there is none.
// In "ABCDE" with 2 to 4 selected, pasting "xyz" builds "AxyzDE", which is cut back to "AxyzD". As
// the first key it replaces the whole content.
void paste(Editor& e) {
    std::vector<char> buffer(static_cast<size_t>(e.length()) + 2, 0);
    console::pasteFromClipboard(buffer.data(), buffer.size());
    std::string text(buffer.data());
    if (size_t cut = text.find_first_of("\r\n"); cut != std::string::npos) text.erase(cut);
    if (e.firstKey) {
        playClick();
        playClick();
        e.blank();
    }
    if (e.selStart > 0 && e.selEnd > 0) {
        e.orderSelection();
        e.pos = e.selStart;
    } else {
        // An empty selection at the cursor makes a plain insertion the same case as a replacement.
        e.selStart = e.selEnd = e.pos;
    }
    int oldEnd = e.selEnd;
    // The cursor stays at the start of the pasted text. After Ctrl+V that text remains selected;
    // after Shift+Insert the editing loop sets selEnd back to the cursor.
    e.selEnd = e.selStart + static_cast<int>(text.size());
    std::string result = e.field.substr(0, static_cast<size_t>(e.selStart - 1)) + text;
    if (oldEnd <= e.length()) result += e.field.substr(static_cast<size_t>(oldEnd - 1));
    result.resize(static_cast<size_t>(e.length()), ' ');
    e.field = result;
}

// Takes the characters between the blanks on either side of the cursor, trims them and opens what
// is left: "<casa.txt>" opens casa.txt. A word made only of trimmed characters beeps.
void openWordAtCursor(const Editor& e) {
    int start = e.pos;
    while (start > 1 && e.at(start - 1) != ' ') --start;
    int end = e.pos;
    while (end < e.length() && e.at(end) != ' ') ++end;
    // With the cursor on the blank just after a word, start has already moved back to that word,
    // so only the blank itself is dropped.
    if (e.at(end) == ' ') --end;
    std::string word;
    for (int p = start; p <= end && p <= e.length(); ++p) word += static_cast<char>(e.at(p));
    size_t first = word.find_first_not_of(trimSet);
    word = first == std::string::npos ? std::string() : word.substr(first);
    word.erase(word.find_last_not_of(trimSet) + 1);
    if (word.empty())
        beep();
    else
        openLink(word);
}

// Asks for a speed digit and restarts speech with it. When several keys are waiting the last one
// counts; Escape and Enter leave the speed alone.
void changeSpeed() {
    playClip("_VELOC");
    uint8_t c = readKeyAndSay();
    while (console::keyPressed()) c = readKeyAndSay();
    if (c == 27 || c == 13) return;
    // Copied before speechDone, so that the restart keeps the same sound folder.
    std::string folder = speechSettings().programSoundFolder;
    speechDone();
    // Turns the digit's code into its value: "3" is 51 and gives 3.
    speechInit(c - 48, folder);
}

enum class Step { go_on, finish };

// One extended key; `code` receives the result when editing ends.
Step extendedKey(Editor& e, uint8_t ext, bool alt, uint8_t& code) {
    switch (ext) {
        case key::f1:
            if (alt) {
                // Alt+F1 arrives here as F1 with Alt held and is reported under its own code.
                code = key::altF1;
                return Step::finish;
            }
            speakNextWord(e);
            break;
        case key::f4: {
            const bool echo = !speechSettings().echoTyping;
            setEchoTyping(echo);
            playClip(echo ? "_FALACI" : "_FALDLG");
            break;
        }
        case key::f12:
            openWordAtCursor(e);
            break;
        case key::home:
            e.pos = 1;
            if (!legacy()) speakChar(e.at(e.pos));
            break;
        case key::left:
            if (e.pos <= 1) {
                if (legacy())
                    beep();
                else
                    speakChar(e.at(1));
            } else {
                --e.pos;
                speakChar(e.at(e.pos));
            }
            break;
        // The two cursor styles differ in order. On the A of "AB" the legacy style speaks A and
        // then moves to 2; the other moves to 2 and then speaks B. Only the legacy style steps
        // past the last character, where the next press beeps.
        case key::right: {
            if (e.pos > e.length()) {
                beep();
                break;
            }
            if (!legacy() && e.pos < e.length()) ++e.pos;
            uint8_t c = e.at(e.pos);
            // With Alt a letter plays the clip numbered by its code, case included: A is "_FON65"
            // and a is "_FON97".
            if (alt && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                playClip("_FON" + std::to_string(c));
            else
                speakChar(c);
            if (legacy()) ++e.pos;
            break;
        }
        case key::end:
            e.pos = e.endOfText();
            if (!legacy()) speakChar(e.at(e.pos));
            break;
        case key::del:
            if (!e.editable) break;
            if (e.hasSelection()) {
                e.orderSelection();
                e.pos = e.selStart;
                if (speechSettings().sayEverything) playClip("_DEL");
                // Each deletion pulls the rest to the left, so the cursor stays at selStart and
                // only the count matters: 3 to 6 makes three deletions.
                for (int i = e.selStart; i < e.selEnd; ++i) deleteChar(e, true, true);
                e.selEnd = e.selStart;
            } else if (legacy()) {
                deleteChar(e, true, true);
            } else {
                // Outside the legacy style the deleted character is not named; the one that takes
                // its place is spoken.
                deleteChar(e, false, false);
                speakChar(e.at(e.pos));
            }
            break;
        case key::ctrlF1:
            speakText(trimRight(e.field));
            break;
        case key::ctrlF4:
            changeSpeed();
            break;
        case key::ctrlF9:  // with Alt the reader has run the screen review
            code = key::ctrlF9;
            return Step::finish;
        case key::ctrlF11:
            sayBatteryStatus();
            break;
        case key::ctrlLeft:
            previousWord(e);
            break;
        case key::ctrlRight:
            nextWord(e);
            break;
        case key::shiftInsert:
            paste(e);
            break;
        case key::ctrlInsert:
            copy(e);
            break;
        default:
            // These are swallowed; otherwise they would end the editing like other keys without a
            // case.
            if (ext >= key::altDigit('1') && ext <= key::altDigit('0')) break;  // Alt with a digit
            code = ext;
            return Step::finish;
    }
    return Step::go_on;
}

Step keyByte(Editor& e, uint8_t key, uint8_t& code) {
    switch (key) {
        case key::ctrlB:
        case key::tab:
        case key::ctrlEnter:
        case key::enter:
        case key::escape:
            // Escape ends the editing the same way as Enter, and the edited text is handed back
            // for both; only the code tells the caller which it was.
            code = key;
            return Step::finish;
        case key::ctrlC:
            copy(e);
            break;
        case key::ctrlV:
            paste(e);
            break;
        case key::ctrlD:
            if (!e.editable) break;
            // At maxLen + 1 the range is empty and nothing changes.
            std::fill(e.field.begin() + (e.pos - 1), e.field.end(), ' ');
            playClip("_APFCPO");
            break;
        case key::backspace:
            if (e.pos == 1) {
                beep();
            } else {
                // In a field that is not editable only the cursor moves, since deleteChar returns
                // at once.
                --e.pos;
                deleteChar(e, true, true);
            }
            break;
        case key::ctrlK:
            speakText(std::to_string(e.pos));
            break;
        // Drops what is before the cursor and moves the rest to the start: "ABCDE" at 3 becomes
        // "CDE" and two blanks.
        case key::ctrlS: {
            if (!e.editable) break;
            std::string rest =
                e.pos <= e.length() ? e.field.substr(static_cast<size_t>(e.pos - 1)) : "";
            rest.resize(static_cast<size_t>(e.length()), ' ');
            e.field = rest;
            e.pos = 1;
            playClip("_APICPO");
            break;
        }
        case key::ctrlU:
            if (!e.editable) break;
            e.field = e.savedText;
            e.pos = 1;
            for (int i = 0; i < 3; ++i) beep();
            break;
        case key::ctrlY:
            if (!e.editable) break;
            e.blank();
            playClip("_CPOAPA");
            e.pos = 1;
            break;
        case key::ctrlBackslash:
            playDtmf(e.field);
            break;
        // Deletes the word at the cursor with the blanks after it. In "um dois tres" with the
        // cursor at 6, a is 4 and b is 9, and five deletions leave "um tres". For the last word b
        // is the end of the text.
        case key::ctrlBackspace: {
            // Goes to the start of the word only from inside it; at the start already, a further
            // step would take the word before.
            if (e.pos > 1 && e.at(e.pos - 1) != ' ') previousWord(e);
            int a = e.pos;
            nextWord(e);
            int b = e.pos;
            previousWord(e);
            // Every deletion happens at a; "_DEL" only for the first one.
            e.pos = a;
            for (int j = a; j < b; ++j) deleteChar(e, j == a, true);
            break;
        }
        case key::readAll:
            // Clips still queued are heard first, so the field is not read over them.
            waitForSpeechEnd();
            speakText(trimRight(e.field));
            break;
        case key::waitForKey:
            break;
        default: {
            // First key: typing replaces the old content; two clicks say there was some.
            if (e.firstKey) {
                // Only content from the cursor on counts, and at the first key the cursor is at 1.
                bool content = e.pos <= e.length() &&
                               e.field.find_first_not_of(' ', static_cast<size_t>(e.pos - 1)) !=
                                   std::string::npos;
                if (content) {
                    playClick();
                    playClick();
                }
                // Only a printable key clears the field; other control codes leave the content and
                // are then ignored.
                if (key >= key::space && e.editable) e.blank();
            }
            if (key >= key::space) insertChar(e, key);
        }
    }
    return Step::go_on;
}

}  // namespace

// Edits text in place and returns the code of the key that ended it. Text longer than maxLen is
// cut at the start, even when it is not editable, and trailing blanks are dropped at the end.
uint8_t editLine(std::string& text, int x, int y, int maxLen, int width, bool editable) {
    Editor e;
    e.maxLen = std::clamp(maxLen, 0, lineMaxLength);
    e.x = std::clamp(x, 1, console::consoleColumns);
    e.y = std::clamp(y, 1, console::consoleRows);
    // The visible part never runs past the row.
    e.width = std::clamp(width, 0, std::min(e.maxLen, console::consoleColumns + 1 - e.x));
    console::OutputWindow window = console::outputWindow();
    int windowWidth = window.right - window.left + 1;
    // On this row a field reaching the window's last column gives one up: in a window 80 wide, x =
    // 71 and width 10 make 81, so the width becomes 9.
    if (e.y == window.bottom + 1 && windowWidth < e.x + e.width && e.width > 0) --e.width;
    e.editable = editable;
    e.field = text.substr(0, static_cast<size_t>(e.maxLen));
    e.field.resize(static_cast<size_t>(e.maxLen), ' ');
    e.savedText = e.field;
    // Clips are queued and the next key read at once; a speed chosen with
    // Ctrl+F4 meanwhile goes through speechInit and outlives the editing.
    sound::WavOverride queued;
    queued.noWait(true);

    uint8_t code = 0;
    for (Step step = Step::go_on; step == Step::go_on;) {
        if (e.pos < e.viewStart) e.viewStart = e.pos;
        // The cursor may stand one column after the slice. With width 10 and viewStart 1, position
        // 15 scrolls to viewStart 5, which shows 5 to 14 with the cursor right after them.
        if (e.viewStart + e.width < e.pos) e.viewStart = e.pos - e.width;
        draw(e);
        console::gotoXY(e.x + e.pos - e.viewStart, e.y);

        const console::Key read = console::readWholeKey(
            {.altPrefix = true, .hotKeys = &reviewHotKeys(), .onKey = stopSpeech});
        uint8_t mods = console::heldModifiers();
        bool shift = mods & platform::modShift, alt = mods & platform::modAlt;
        uint8_t key = read.extended ? key::extendedPrefix : read.code;
        uint8_t ext = read.extended ? read.code : 0;
        if (read.extended) {
            // A hot key has spoken already: stopping now would cut it.
            if (!read.served) stopSpeech();
            // Paste and copy work on the selection; so does Delete, held Shift or not.
            if (!shift && ext != key::shiftInsert && ext != key::ctrlInsert && ext != key::del)
                e.selStart = e.selEnd = 0;
            // The anchor is set before the key moves the cursor and selEnd after it: two
            // Shift+Right from 3 give 3 to 5, which selects the characters at 3 and 4.
            if (shift && e.selStart < 1) e.selStart = e.pos;
            if (!read.served) step = extendedKey(e, ext, alt, code);
            if (shift) e.selEnd = e.pos;
        } else {
            // These keys use the selection or leave the text alone; any other plain key drops it.
            if (key != key::ctrlC && key != key::ctrlV && key != key::readAll &&
                key != key::waitForKey)
                e.selStart = e.selEnd = 0;
            step = keyByte(e, key, code);
        }
        // Any first key counts, so after an arrow typing inserts into the old content instead of
        // replacing it.
        e.firstKey = false;
    }

    console::clearLargeText();
    console::gotoXY(e.x, e.y);
    // Leaves the field on the screen from its first character and without highlight, wherever it
    // was scrolled to.
    console::write(shown(e.field.substr(0, static_cast<size_t>(e.width))));
    console::gotoXY(e.x, e.y);
    text = trimRight(e.field);
    queued.end();
    stopSpeech();
    // Collects programs started by F12 that have ended meanwhile, so that they do not remain as
    // zombie processes.
    platform::reapStartedPrograms();
    return code;
}

uint8_t editLineToRight(std::string& text, int x, int y, int maxLen, bool editable) {
    console::OutputWindow window = console::outputWindow();
    // With right = 79 and x = 11 the width is 68; a negative result is raised to 0 by editLine.
    return editLine(text, x, y, maxLen, window.right - x, editable);
}

// The two messages are independent: both are heard when there is neither a battery nor mains
// power. A mains value other than 0 adds nothing.
void sayBatteryStatus() {
    platform::PowerStatus status = platform::readPowerStatus(mod().supplyFolder);
    if (!status.hasBattery)
        playClip("_SEMBAT");
    else
        speakText(std::to_string(status.percent) + "%");
    if (status.mains == 0) playClip("_SEMENER");
}

void setPowerSupplyFolder(const std::string& folder) {
    mod().supplyFolder = folder;
}

namespace {

// The last part of a host name that makes a word an address rather than a
// file name: the common generic ones and the countries where the game is
// spoken. File extensions such as TXT, PDF or EXE are none of them.
bool isWebSuffix(const std::string& upper) {
    static const char* const suffixes[] = {"COM", "ORG",  "NET", "BR", "PT",     "GOV",
                                           "EDU", "INFO", "BIZ", "IO", "APP",    "DEV",
                                           "AO",  "MZ",   "CV",  "TV", "ONLINE", "SITE"};
    return std::any_of(std::begin(suffixes), std::end(suffixes),
                       [&](const char* s) { return upper == s; });
}

}  // namespace

// Checks the part before any path, query or port: "site.com.br/pag" is judged by "site.com.br",
// whose last label BR is on the list, while "leia.txt" fails on TXT. A word without a dot is never
// an address.
bool looksLikeWebAddress(const std::string& word) {
    const std::string host = word.substr(0, word.find_first_of("/?#:"));
    if (host.find('.') == std::string::npos) return false;
    size_t start = 0;
    std::string label;
    for (;;) {
        const size_t dot = host.find('.', start);
        label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Refuses doubled, leading or trailing dots, as in "a..com", and labels with a hyphen at
        // either end.
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        for (char ch : label)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') return false;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return isWebSuffix(text::upperCp1252(label));
}

// Chooses the command in a fixed order: an explicit web prefix, then something shaped like an
// address, then the extension. The flag in the result is true only when the word itself is to be
// run as a program.
TLink linkFor(const std::string& word, const std::string& cwd) {
    std::string utf8 = text::cp1252ToUtf8(word);
    auto program = [](const std::string& key) {
        return text::cp1252ToUtf8(settings::readSetting("KIRANO", key));
    };
    // A word that begins with "-" would be read as an option by the opener
    // ("--help", "-e ..."): as a file name in the current folder it is not.
    const std::string operand = utf8.starts_with("-") ? "./" + utf8 : utf8;
    auto withOpener = [&](std::string prog) -> TLink {
        // The word is an argument of its own in the list, so blanks or quotes in it do not split
        // it.
        if (prog.empty()) return {{"xdg-open", operand}, false};
        return {{prog, operand}, false};
    };
    const std::string inFolder = utf8.starts_with("/") ? utf8 : platform::pathIn(cwd, utf8);
    auto web = [&]() -> TLink {
        const std::string opener = program("PROG.HTM");
        // A configured browser gets the word as typed, without an added scheme.
        if (!opener.empty()) return {{opener, utf8}, false};
        // Without a scheme the desktop's opener would look for a file.
        const bool scheme = utf8.find("://") != std::string::npos;
        return {{"xdg-open", scheme ? utf8 : "http://" + utf8}, false};
    };
    const std::string upper = text::upperCp1252(word);
    if (upper.starts_with("HTTP://") || upper.starts_with("HTTPS://") || upper.starts_with("WWW."))
        return web();
    // "site.com" is an address unless a file of that name is here.
    if (looksLikeWebAddress(word) && access(inFolder.c_str(), F_OK) != 0) return web();
    size_t dot = word.find('.');
    // Three characters are taken after the first dot, so "index.html" looks up PROG.HTM. A word
    // without a dot is looked up by its own first three: "calc" uses PROG.CAL.
    std::string ext =
        text::upperCp1252(dot == std::string::npos ? word.substr(0, 3) : word.substr(dot + 1, 3));
    // A name such as "jogo.com" gets this far only when that file exists in the folder; otherwise
    // it was taken as an address above.
    if (ext == "EXE" || ext == "COM") return {{inFolder}, true};
    return withOpener(program("PROG." + ext));
}

std::vector<std::string> linkCommand(const std::string& word, const std::string& cwd) {
    return linkFor(word, cwd).command;
}

void openLink(const std::string& word) {
    const TLink link = linkFor(word, platform::workingFolder());
    // Lets the queued speech finish before the question or the opened program makes its own sound.
    waitForSpeechEnd();
    if (link.runsAProgram) {
        // A program runs only when the player says so, having heard its name.
        speakText("Executar o programa " + word + "? ");
        uint8_t key = 0, ext = 0;
        readKeyWithEcho(key, ext);
        // Any answer but S means no, Enter and Escape included.
        if (key != 'S' && key != 's') return;
    }
    platform::startDetached(link.command);
    waitForSpeechEnd();
}

void resetLineEditor() {
    platform::reapStartedPrograms();
    mod().supplyFolder = platform::powerSupplyFolder;
}

}  // namespace speech
