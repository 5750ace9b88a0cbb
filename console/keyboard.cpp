#include "console/keyboard.h"

#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/tone.h"
#include "console/window.h"
#include "platform/transcript.h"

namespace console {

namespace {

constexpr uint8_t spaceBit = 64;

struct ExtendedKey {
    uint16_t key;
    uint8_t code, ctrlCode;
};

const ExtendedKey extendedKeys[] = {
    {platform::keyF1, 59, 94},       {platform::keyF1 + 1, 60, 95},
    {platform::keyF1 + 2, 61, 96},   {platform::keyF1 + 3, 62, 97},
    {platform::keyF1 + 4, 63, 98},   {platform::keyF1 + 5, 64, 99},
    {platform::keyF1 + 6, 65, 100},  {platform::keyF1 + 7, 66, 101},
    {platform::keyF1 + 8, 67, 102},  {platform::keyF1 + 9, 68, 103},
    {platform::keyF1 + 10, 69, 104}, {platform::keyF1 + 11, 70, 105},
    {platform::keyInsert, 82, 255},  {platform::keyDelete, 83, 83},
    {platform::keyHome, 71, 119},    {platform::keyEnd, 79, 117},
    {platform::keyPageUp, 73, 132},  {platform::keyPageDown, 81, 118},
    {platform::keyUp, 72, 113},      {platform::keyDown, 80, 114},
    {platform::keyLeft, 75, 115},    {platform::keyRight, 77, 116},
};

// Alt codes of A..Z, then of 0..9.
const uint8_t altLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
const uint8_t altDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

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
    int count = 0;
    bool breakKeyActive = true;
    int brailleMode = 0;
    uint8_t chord = 0, held = 0;
    bool capitalNext = false, capsLock = false, numberMode = false;
    bool swallowClick = false;
    bool secondByteLogged = false;
    uint8_t mods = 0;
};

State& st() {
    static State s;
    return s;
}

void append(State& s, uint8_t b) {
    s.buffer[s.count++] = b;
}

uint8_t takeByte(State& s) {
    uint8_t b = s.buffer[0];
    std::memmove(s.buffer, s.buffer + 1, static_cast<size_t>(--s.count));
    return b;
}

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

}  // namespace

bool keyPressed() {
    openConsoleWindow();
    pumpAllMessages();
    return st().count > 0;
}

uint8_t readKey() {
    if (!keyPressed()) {
        setWaitingForKey(true);
        if (windowHasFocus()) showCaret();
        do {
            waitAndPump();
        } while (st().count == 0);
        if (windowHasFocus()) hideCaret();
        setWaitingForKey(false);
    }
    State& s = st();
    uint8_t b = takeByte(s);
    logKey(s, b);
    return b;
}

void pushKey(uint8_t b) {
    State& s = st();
    if (s.count < keyBufferSize) append(s, b);
    platform::postWakeUp();
}

int keyCount() {
    return st().count;
}

void discardKeys() {
    State& s = st();
    while (keyPressed()) takeByte(s);
    s.secondByteLogged = false;
}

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
    if (mode > 2) mode = 1;
    if (mode < 0) mode = 0;
    if (mode == 0) {
        s.chord = s.held = 0;
        clearBrailleStates(s);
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
    if (alt) {
        if (ctrl && key == platform::keyF12) {
            setBrailleKeyMode(0);
            return true;
        }
        if (ctrl && key == platform::keyF1 + 10) {
            setBrailleKeyMode(s.brailleMode + 1);
            return true;
        }
        bool letter = isLetterKey(key), digit = key >= '0' && key <= '9';
        if (letter || digit) {
            if (s.count <= keyBufferSize - 2) {
                append(s, 0);
                append(s, letter ? altLetterCodes[key - 'A'] : altDigitCodes[key - '0']);
            }
            return true;
        }
    }
    if (!ctrl && s.brailleMode != 0 && dotBit(key)) {
        s.chord |= dotBit(key);
        s.held |= dotBit(key);
        return true;
    }
    if (s.count > keyBufferSize - 2) return true;
    for (const ExtendedKey& k : extendedKeys) {
        if (k.key != key) continue;
        append(s, 0);
        if (ctrl)
            append(s, k.ctrlCode);
        else if (k.ctrlCode == 255 && shift)
            append(s, 254);
        else
            append(s, k.code);
        break;
    }
    return true;
}

void translateChar(uint8_t ch, uint8_t mods) {
    State& s = st();
    s.mods = mods;
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    if (s.brailleMode != 0 && (ch == ' ' || letter)) return;
    if (s.count >= keyBufferSize) return;
    bool ctrl = mods & platform::modCtrl;
    if (ch == 8)
        append(s, ctrl ? 127 : 8);
    else if (ch == 13)
        append(s, ctrl ? 10 : 13);
    else
        append(s, ch);
}

bool translateKeyUp(uint16_t key, uint8_t mods) {
    State& s = st();
    s.mods = mods;
    if (s.brailleMode == 0) return false;
    if ((mods & platform::modCtrl) || (key != platform::keySpace && !isLetterKey(key))) {
        clearBrailleStates(s);
        return false;
    }
    s.held &= static_cast<uint8_t>(~dotBit(key));
    if (s.held != 0) return true;
    int out;
    if (s.chord & spaceBit) {
        clearBrailleStates(s);
        out = s.chord == spaceBit ? 32 : (cellTable[s.chord & 63] & 31);
    } else {
        out = cellTable[s.chord];
        if (s.brailleMode == 2) out = applyModeTwo(s, out);
    }
    if (out >= 0 && s.count <= keyBufferSize - 1) append(s, static_cast<uint8_t>(out));
    s.chord = 0;
    return true;
}

bool translateMouse(const platform::Event& e) {
    State& s = st();
    if (s.swallowClick) {
        s.swallowClick = false;
        return true;
    }
    if (e.type == platform::EventType::wheel) {
        if (e.delta == 0) return true;
        pushKey(0);
        pushKey(e.delta > 0 ? 72 : 80);
        return true;
    }
    switch (e.button) {
        case platform::MouseButton::left:
            pushKey(13);
            break;
        case platform::MouseButton::right:
            pushKey(27);
            break;
        case platform::MouseButton::middle:
            pushKey(0);
            pushKey(67);
            break;
    }
    return true;
}

void keyboardFocusGained(bool buttonHeld) {
    st().swallowClick = buttonHeld;
}
void keyboardFocusLost() {
    st().swallowClick = false;
}

int readLine(uint8_t* buffer, int capacity) {
    int count = 0;
    uint8_t b;
    do {
        b = readKey();
        if (b == 8) {
            if (count > 0) {
                writeByte(8);
                --count;
            }
        } else if (b >= 32) {
            if (count < capacity - 2) {
                buffer[count++] = b;
                writeByte(b);
            }
        }
    } while (b != 13);
    buffer[count] = 13;
    buffer[count + 1] = 10;
    const uint8_t lineEnd[2] = {13, 10};
    writeBytes(lineEnd, 2);
    return count + 2;
}

void resetKeyboard() {
    st() = State{};
}

}  // namespace console
