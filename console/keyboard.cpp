/*
 * Turns key, character and mouse events into bytes in one fixed-size buffer and hands them to the
 * program one at a time. The translate functions fill the buffer, and readKey, readWholeKey,
 * readLine and discardKeys empty it, pumping window messages so that new events can come in. An
 * extended key takes two bytes, a prefix and a code. In the braille modes the dot keys are
 * gathered into a chord, which becomes a character once the last of them is released. All of this
 * shares the single State, including the modifiers last reported.
 */
#include "console/keyboard.h"

#include <cstring>
#include <string>

#include "console/keycodes.h"
#include "console/rowoutput.h"
#include "console/screen.h"
#include "console/tone.h"
#include "console/window.h"
#include "platform/transcript.h"

namespace console {

namespace {

// Lies above the six dot bits, so chord & 63 drops the space key and leaves an index into
// cellTable.
constexpr uint8_t spaceBit = 64;

// The codes are the second byte of an extended key; appendExtended puts the prefix before them.
struct ExtendedKey {
    uint16_t key;
    uint8_t code, ctrlCode;
};

// The extended key table: the window's key, its code, and its code with Ctrl.
const ExtendedKey extendedKeys[] = {
    {platform::keyF1, key::f1, key::ctrlF1},
    {platform::keyF1 + 1, key::f2, key::ctrlF2},
    {platform::keyF1 + 2, key::f3, key::ctrlF3},
    {platform::keyF1 + 3, key::f4, key::ctrlF4},
    {platform::keyF1 + 4, key::f5, key::ctrlF5},
    {platform::keyF1 + 5, key::f6, key::ctrlF6},
    {platform::keyF1 + 6, key::f7, key::ctrlF7},
    {platform::keyF1 + 7, key::f8, key::ctrlF8},
    {platform::keyF1 + 8, key::f9, key::ctrlF9},
    {platform::keyF1 + 9, key::f10, key::ctrlF10},
    {platform::keyF1 + 10, key::f11, key::ctrlF11},
    {platform::keyF1 + 11, key::f12, key::ctrlF12},
    {platform::keyInsert, key::insert, key::ctrlInsert},
    {platform::keyDelete, key::del, key::ctrlDelete},
    {platform::keyHome, key::home, key::ctrlHome},
    {platform::keyEnd, key::end, key::ctrlEnd},
    {platform::keyPageUp, key::pageUp, key::ctrlPageUp},
    {platform::keyPageDown, key::pageDown, key::ctrlPageDown},
    {platform::keyUp, key::up, key::ctrlUp},
    {platform::keyDown, key::down, key::ctrlDown},
    {platform::keyLeft, key::left, key::ctrlLeft},
    {platform::keyRight, key::right, key::ctrlRight},
};

// Six dot bits to a character; index = dots 4-6 * 8 + dots 1-3.
const uint8_t cellTable[64] = {
    32,  97,  44,  98,  39,  107, 59,  108,  // dots 4-6: none
    94,  99,  105, 102, 237, 109, 115, 112,  // 4
    126, 101, 58,  104, 42,  111, 33,  114,  // 5
    172, 100, 106, 103, 227, 110, 116, 113,  // 4 5
    253, 226, 63,  234, 45,  117, 34,  118,  // 6
    123, 238, 245, 224, 243, 120, 232, 231,  // 4 6
    36,  251, 255, 252, 125, 122, 61,  225,  // 5 6
    95,  244, 119, 239, 35,  121, 250, 233,  // 4 5 6
};

struct State {
    uint8_t buffer[keyBufferSize] = {};
    // The modifiers held as each byte's key went down: a hot key asks for them
    // when it is read, and by then its modifiers may have been let go.
    uint8_t bufferMods[keyBufferSize] = {};
    // Bytes waiting in buffer and bufferMods; index 0 is the oldest, and both arrays move
    // together.
    int count = 0;
    bool breakKeyActive = true;
    int brailleMode = 0;
    // chord gathers every dot pressed since the last character, while held has only those still
    // down; the chord is complete when held reaches 0.
    uint8_t chord = 0, held = 0;
    bool capitalNext = false, capsLock = false, numberMode = false;
    bool swallowClick = false;
    bool secondByteLogged = false;
    uint8_t mods = 0;
    uint8_t takenMods = 0;  // those of the byte taken last
    bool arrived = false;   // a byte came since the arrival action last ran
    bool inArrival = false;
    // Counts bytes, discarded ones included, so an extended key adds 2.
    unsigned long taken = 0;
};

State& st() {
    static State s;
    return s;
}

// Registered once by the layer above; not part of the state a reset clears.
void (*&arrivalAction())() {
    static void (*action)() = nullptr;
    return action;
}

// Does not check for room: callers must make sure that count is below keyBufferSize.
void append(State& s, uint8_t b) {
    s.arrived = true;
    s.bufferMods[s.count] = s.mods;
    s.buffer[s.count++] = b;
}

// A two-byte code goes in whole or not at all: half of one would make the
// next key read as an extended code.
void appendExtended(State& s, uint8_t code) {
    if (s.count > keyBufferSize - 2) return;
    append(s, key::extendedPrefix);
    append(s, code);
}

// Needs at least one byte in the buffer. The rest moves down by one, and the byte's modifiers stay
// in takenMods for serveHotKey.
uint8_t takeByte(State& s) {
    uint8_t b = s.buffer[0];
    s.takenMods = s.bufferMods[0];
    --s.count;
    std::memmove(s.buffer, s.buffer + 1, static_cast<size_t>(s.count));
    std::memmove(s.bufferMods, s.bufferMods + 1, static_cast<size_t>(s.count));
    return b;
}

// F, D, S are dots 1 to 3 and J, K, L dots 4 to 6, so the combined bits are the cellTable index: F
// with D gives 3, which is 98, "b"; F with J gives 9, which is 99, "c".
uint8_t dotBit(uint16_t key) {
    switch (key) {
        case 'F':
            return 1;
        case 'D':
            return 2;
        case 'S':
            return 4;
        case 'J':
            return 8;
        case 'K':
            return 16;
        case 'L':
            return 32;
        case platform::keySpace:
            return spaceBit;
        default:
            return 0;
    }
}

bool isLetterKey(uint16_t key) {
    return key >= 'A' && key <= 'Z';
}

void clearBrailleStates(State& s) {
    s.capitalNext = s.capsLock = s.numberMode = false;
}

// The mode-2 rules; returns -1 when the chord types nothing.
int applyModeTwo(State& s, int out) {
    if (out == 39)
        out = '.';
    else if (out == 251)
        out = '@';
    // Number mode stays on from one chord to the next: "c" becomes "1" + 2, which is "3", and
    // letters after "j" pass unchanged. It runs before the capitals, so a digit is never shifted.
    if (s.numberMode) {
        if (out >= 'a' && out <= 'i')
            out = '1' + (out - 'a');
        else if (out == 'j')
            out = '0';
        else if (out == '~')
            s.numberMode = false;
    }
    if ((s.capitalNext || s.capsLock) && out >= 'a' && out <= 'z') out -= 32;
    if (out == '#') {
        s.numberMode = true;
        return -1;
    }
    // The first capital sign affects one character; a second one straight after it sets capsLock,
    // which lasts until clearBrailleStates.
    if (out == '{') {
        if (s.capitalNext) s.capsLock = true;
        s.capitalNext = true;
        return -1;
    }
    s.capitalNext = false;
    return out;
}

void logKey(State& s, uint8_t b) {
    if (!platform::transcriptActive()) return;
    // The code byte was already written together with its prefix, so it is passed over once.
    if (s.secondByteLogged) {
        s.secondByteLogged = false;
        return;
    }
    std::string codes = std::to_string(b);
    if (b == 0 && s.count > 0) {
        // Two-byte codes are stored together, so the code byte is already waiting.
        codes += " " + std::to_string(s.buffer[0]);
        s.secondByteLogged = true;
    }
    platform::transcriptEvent("key", codes);
}

// Runs the arrival action for keys that came since it last ran.
void keysArrived() {
    State& s = st();
    void (*action)() = arrivalAction();
    // inArrival keeps the action from being started again when it polls or reads keys itself.
    // arrived is cleared before the call, so keys that come during the action are still noticed at
    // a later check.
    if (!s.arrived || s.inArrival || !action) return;
    s.arrived = false;
    s.inArrival = true;
    action();
    st().inArrival = false;
}

}  // namespace

void onKeyArrival(void (*action)()) {
    arrivalAction() = action;
}

// Never waits. The count is read after the arrival action, since that action may itself have taken
// keys.
bool keyPressed() {
    pumpAllMessages();
    keysArrived();
    return st().count > 0;
}

uint8_t readKey() {
    openConsoleWindow();
    pumpAllMessages();
    settleRowOutputs(false);  // the program has drawn what the key answers to
    if (st().count == 0) {
        setWaitingForKey(true);
        if (windowHasFocus()) showCaret();
        // A wake-up need not bring a key, so the wait repeats until a byte is really there.
        do {
            waitAndPump();
        } while (st().count == 0);
        if (windowHasFocus()) hideCaret();
        setWaitingForKey(false);
    }
    State& s = st();
    uint8_t b = takeByte(s);
    logKey(s, b);
    ++s.taken;
    // After the key is logged: what it silences follows it in the transcript.
    keysArrived();
    return b;
}

void pushKey(uint8_t b) {
    State& s = st();
    // A byte that finds the buffer full is dropped; the wake-up is posted either way, so that a
    // waiting readKey looks again.
    if (s.count < keyBufferSize) append(s, b);
    platform::postWakeUp();
}

namespace {

// One key's bytes; onKey runs between the first byte and the code byte.
Key readBytes(void (*onKey)()) {
    Key k;
    k.code = readKey();
    if (onKey) onKey();
    if (k.code == key::extendedPrefix) {
        k.extended = true;
        k.code = readKey();
    }
    return k;
}

// Goes from the top table down through below, and the first match wins. Further modifiers do not
// prevent a match: a hot key asking for bits 3 is served with 7 held but not with 1.
bool serveHotKey(const HotKeys* table, uint8_t code) {
    const uint8_t held = st().takenMods;
    for (; table != nullptr; table = table->below)
        for (const HotKey& hot : table->keys)
            if (hot.code == code && (held & hot.held) == hot.held) {
                hot.action();
                return true;
            }
    return false;
}

}  // namespace

Key readWholeKey(const KeyReading& reading) {
    Key k = readBytes(reading.onKey);
    // The Alt prefix key is replaced by the key after it. onKey has already run, so it is not
    // passed a second time.
    if (reading.altPrefix && k.extended && key::isAltPrefix(k.code)) k = readBytes(nullptr);
    if (k.extended && reading.hotKeys) k.served = serveHotKey(reading.hotKeys, k.code);
    return k;
}

unsigned long keysTaken() {
    return st().taken;
}

int keyCount() {
    return st().count;
}

void discardKeys() {
    State& s = st();
    // keyPressed pumps messages each time round, so keys that arrive during the discarding go too.
    while (keyPressed()) {
        takeByte(s);
        ++s.taken;
    }
    // The awaited code byte may just have been thrown away; a flag left set would keep the next
    // key out of the transcript.
    s.secondByteLogged = false;
}

// The modifiers as of the last key or character event, not a fresh look at the keyboard.
uint8_t heldModifiers() {
    return st().mods;
}

namespace {

void signalTone(int frequency) {
    playTone(frequency);
    delayMs(200);
    stopTone();
}

}  // namespace

void setBrailleKeyMode(int mode) {
    State& s = st();
    // Makes nextBrailleKeyMode alternate once on: 0 goes to 1, 1 to 2, and 2 to 3, which becomes
    // 1. Only an explicit 0 or a negative mode turns braille off.
    if (mode > 2) mode = 1;
    if (mode < 0) mode = 0;
    if (mode == 0) {
        // Dots already pressed are forgotten, so they cannot turn up in a chord after braille is
        // switched on again.
        s.chord = s.held = 0;
        clearBrailleStates(s);
        // Compares with the mode still in force, so brailleMode must be set after this; turning
        // off what is already off makes no sound.
        if (s.brailleMode != 0) signalTone(100);
    } else {
        // Rising for mode 1, falling for mode 2.
        signalTone(800);
        signalTone(mode == 1 ? 1600 : 400);
    }
    s.brailleMode = mode;
}

int brailleKeyMode() {
    return st().brailleMode;
}
void nextBrailleKeyMode() {
    setBrailleKeyMode(st().brailleMode + 1);
}
bool breakKeyActive() {
    return st().breakKeyActive;
}
void setBreakKeyActive(bool active) {
    st().breakKeyActive = active;
}

bool translateKeyDown(uint16_t key, uint8_t mods) {
    State& s = st();
    s.mods = mods;
    bool ctrl = mods & platform::modCtrl, alt = mods & platform::modAlt,
         shift = mods & platform::modShift;
    if (s.breakKeyActive && key == platform::keyBreak) closeConsole(0);
    // The braille switches: Ctrl+Alt+F11 and F12, and Shift+Ctrl+F11 and F12
    // for desktops that keep Ctrl+Alt with an F key for their text consoles.
    if (ctrl && (alt || shift)) {
        if (key == platform::keyF12) {
            setBrailleKeyMode(0);
            return true;
        }
        if (key == platform::keyF1 + 10) {
            nextBrailleKeyMode();
            return true;
        }
    }
    // Tested before the braille dots, so Alt with F gives its extended code even in a braille
    // mode.
    if (alt) {
        bool letter = isLetterKey(key), digit = key >= '0' && key <= '9';
        if (letter || digit) {
            appendExtended(s, letter ? key::altLetter(static_cast<char>(key))
                                     : key::altDigit(static_cast<char>(key)));
            return true;
        }
    }
    if (!ctrl && s.brailleMode != 0 && dotBit(key)) {
        // Nothing is typed yet; translateKeyUp does that. Setting bits makes a repeated key-down
        // harmless.
        s.chord |= dotBit(key);
        s.held |= dotBit(key);
        return true;
    }
    for (const ExtendedKey& k : extendedKeys) {
        if (k.key != key) continue;
        // Ctrl is tested first, so Ctrl+Shift+Insert gives the Ctrl code. Keys absent from the
        // table add nothing here.
        if (ctrl)
            appendExtended(s, k.ctrlCode);
        else if (k.code == key::insert && shift)
            appendExtended(s, key::shiftInsert);
        else
            appendExtended(s, k.code);
        break;
    }
    return true;
}

void translateChar(uint8_t ch, uint8_t mods) {
    State& s = st();
    s.mods = mods;
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    // In the braille modes these keys are typed through chords, and their plain characters would
    // come in addition. Digits, punctuation and Enter still pass.
    if (s.brailleMode != 0 && (ch == ' ' || letter)) return;
    if (s.count >= keyBufferSize) return;
    bool ctrl = mods & platform::modCtrl;
    if (ch == key::backspace)
        append(s, ctrl ? key::ctrlBackspace : key::backspace);
    else if (ch == key::enter)
        append(s, ctrl ? key::ctrlEnter : key::enter);
    else
        append(s, ch);
}

bool translateKeyUp(uint16_t key, uint8_t mods) {
    State& s = st();
    s.mods = mods;
    if (s.brailleMode == 0) return false;
    // Releasing a key such as Enter, or any key with Ctrl held, ends pending capitals and number
    // mode.
    if ((mods & platform::modCtrl) || (key != platform::keySpace && !isLetterKey(key))) {
        clearBrailleStates(s);
        return false;
    }
    s.held &= static_cast<uint8_t>(~dotBit(key));
    // With F and D down, releasing F leaves held at 2 and types nothing; releasing D makes it 0,
    // and chord, still 3, gives "b".
    if (s.held != 0) return true;
    int out;
    if (s.chord & spaceBit) {
        clearBrailleStates(s);
        // Space with dots gives a control code: with F and J the chord is 73, 73 & 63 is 9, "c" is
        // 99, and 99 & 31 is 3, the code of Ctrl+C.
        out = s.chord == spaceBit ? 32 : (cellTable[s.chord & 63] & 31);
    } else {
        out = cellTable[s.chord];
        if (s.brailleMode == 2) out = applyModeTwo(s, out);
    }
    // A mode sign returns -1 and adds no byte, but its chord is still cleared below.
    if (out >= 0 && s.count <= keyBufferSize - 1) append(s, static_cast<uint8_t>(out));
    s.chord = 0;
    return true;
}

bool translateMouse(const platform::Event& e) {
    State& s = st();
    // The click that brought the window to the front must not also act as a key; the flag covers
    // one mouse event.
    if (s.swallowClick) {
        s.swallowClick = false;
        return true;
    }
    if (e.type == platform::EventType::wheel) {
        if (e.delta == 0) return true;
        // One arrow key for each wheel event, whatever the size of delta. appendExtended posts no
        // wake-up of its own, unlike pushKey.
        appendExtended(s, e.delta > 0 ? key::up : key::down);
        platform::postWakeUp();
        return true;
    }
    switch (e.button) {
        case platform::MouseButton::left:
            pushKey(key::enter);
            break;
        case platform::MouseButton::right:
            pushKey(key::escape);
            break;
        case platform::MouseButton::middle:
            appendExtended(s, key::f9);
            platform::postWakeUp();
            break;
    }
    return true;
}

void keyboardFocusGained(bool buttonHeld) {
    st().swallowClick = buttonHeld;
}
void keyboardFocusLost() {
    // Otherwise a click that never arrived would cost the player the first one after the return.
    st().swallowClick = false;
}

// Returns the length with CR LF included and adds no terminating zero; capacity must be at least
// 2.
int readLine(uint8_t* buffer, int capacity) {
    int count = 0;
    uint8_t b;
    do {
        b = readKey();
        if (b == key::backspace) {
            if (count > 0) {
                writeByte(8);
                --count;
            }
        } else if (b >= 32) {
            // Two places are kept for CR LF: a capacity of 10 takes 8 characters, and further ones
            // are neither stored nor echoed.
            if (count < capacity - 2) {
                buffer[count++] = b;
                writeByte(b);
            }
        }
    } while (b != key::enter);
    buffer[count] = 13;
    buffer[count + 1] = 10;
    const uint8_t lineEnd[2] = {13, 10};
    writeBytes(lineEnd, 2);
    return count + 2;
}

// Also sets the count behind keysTaken back to 0 and makes the break key active, so counts from
// before and after a reset cannot be compared.
void resetKeyboard() {
    st() = State{};
}

}  // namespace console
