#include "platform/terminal/terminal_keys.h"

#include <string_view>

#include "platform/keyevents.h"
#include "text/cp1252.h"

namespace platform::terminal {

namespace {

constexpr uint8_t esc = 0x1B;

// How a decoding step ended.
enum class Step { done, needMore };

void press(std::vector<Event>& out, uint16_t key, uint8_t mods, int typed) {
    for (const Event& e : keyPressEvents(key, mods, typed)) out.push_back(e);
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
uint8_t modsFromParameter(int parameter) {
    if (parameter < 2) return 0;
    const int bits = parameter - 1;
    uint8_t mods = 0;
    if (bits & 1) mods |= modShift;
    if (bits & 2) mods |= modAlt;
    if (bits & 4) mods |= modCtrl;
    if (bits & 8) mods |= modAlt;
    return mods;
}

// The key of a final letter shared by CSI and SS3 sequences; keyNone for others.
uint16_t keyOfFinal(uint8_t final) {
    switch (final) {
        case 'A':
            return keyUp;
        case 'B':
            return keyDown;
        case 'C':
            return keyRight;
        case 'D':
            return keyLeft;
        case 'H':
            return keyHome;
        case 'F':
            return keyEnd;
        case 'P':
            return keyF1;
        case 'Q':
            return keyF1 + 1;
        case 'R':
            return keyF1 + 2;
        case 'S':
            return keyF1 + 3;
        default:
            return keyNone;
    }
}

// The key of "CSI n ~".
uint16_t keyOfTilde(int n) {
    switch (n) {
        case 1:
        case 7:
            return keyHome;
        case 2:
            return keyInsert;
        case 3:
            return keyDelete;
        case 4:
        case 8:
            return keyEnd;
        case 5:
            return keyPageUp;
        case 6:
            return keyPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return static_cast<uint16_t>(keyF1 + (n - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<uint16_t>(keyF1 + 5 + (n - 17));
        case 23:
        case 24:
            return static_cast<uint16_t>(keyF1 + 10 + (n - 23));
        default:
            return keyNone;
    }
}

// One character byte or UTF-8 sequence at `at`, typed with `mods` (Alt when an
// Esc came before it). Sets `used` to the bytes it takes.
Step decodeCharacter(const KeyDecoder& d, std::string_view in, size_t at, uint8_t mods,
                     std::vector<Event>& out, size_t& used) {
    const uint8_t b = static_cast<uint8_t>(in[at]);
    used = 1;
    if (b == d.erase) {
        press(out, keyBackspace, mods, -1);
    } else if (b == 127 || b == 8) {
        press(out, keyBackspace, mods | modCtrl, -1);
    } else if (b == 13) {
        press(out, keyEnter, mods, -1);
    } else if (b == 9) {
        press(out, keyTab, mods, -1);
    } else if (b == 0) {
        press(out, keySpace, mods | modCtrl, -1);
    } else if (b < 27) {
        press(out, static_cast<uint16_t>('A' + b - 1), mods | modCtrl, -1);
    } else if (b < 32) {
        static const uint16_t above[] = {'[', '\\', ']', '6', '-'};
        press(out, above[b - 27], mods | modCtrl, -1);
    } else if (b < 127) {
        if (b >= 'a' && b <= 'z')
            press(out, static_cast<uint16_t>(b - 'a' + 'A'), mods, b);
        else if (b >= 'A' && b <= 'Z')
            press(out, b, mods | modShift, b);
        else
            press(out, static_cast<uint16_t>(b), mods, b);  // keySpace is 32 too
    } else if (!d.utf8) {
        // Latin-1 agrees with cp1252 from 160 up; 128-159 are controls there.
        if (b >= 160) press(out, keyOther, mods, b);
    } else {
        const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (length == 1) return Step::done;  // a stray continuation byte
        if (in.size() - at < length) return Step::needMore;
        size_t pos = at;
        const uint32_t code = text::nextUtf8(in, pos);
        used = pos - at;
        const int ch = text::unicodeToCp1252(code);
        if (ch >= 32) press(out, keyOther, mods, ch);
    }
    return Step::done;
}

// "ESC [ ..." at `at`.
Step decodeCsi(std::string_view in, size_t at, std::vector<Event>& out, size_t& used) {
    size_t p = at + 2;
    if (p >= in.size()) return Step::needMore;
    // The Linux console's F1 to F5: ESC [ [ A .. E.
    if (in[p] == '[') {
        if (p + 1 >= in.size()) return Step::needMore;
        const uint8_t f = static_cast<uint8_t>(in[p + 1]);
        if (f >= 'A' && f <= 'E') press(out, static_cast<uint16_t>(keyF1 + (f - 'A')), 0, -1);
        used = p + 2 - at;
        return Step::done;
    }
    int numbers[4] = {0, 0, 0, 0};
    int count = 0;
    bool private_ = false;
    while (p < in.size()) {
        const uint8_t c = static_cast<uint8_t>(in[p]);
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && numbers[count - 1] < 10000)
                numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            count = count == 0 ? 2 : count + 1;
        } else if (c >= 0x3C && c <= 0x3F) {
            private_ = true;  // mouse and other reports, never asked for
        } else if (c >= 0x20 && c <= 0x2F) {
            // intermediate bytes: none of the keys uses them
        } else {
            break;
        }
        ++p;
    }
    if (p >= in.size()) return Step::needMore;
    const uint8_t final = static_cast<uint8_t>(in[p]);
    used = p + 1 - at;
    if (private_ || final < 0x40 || final > 0x7E) return Step::done;
    const uint8_t mods = count >= 2 ? modsFromParameter(numbers[1]) : 0;
    if (final == '~' || final == '^' || final == '@') {
        // rxvt marks Ctrl with ^ and Ctrl+Shift with @ in place of the ~.
        uint8_t extra = final == '^' ? modCtrl : final == '@' ? (modCtrl | modShift) : 0;
        if (uint16_t key = keyOfTilde(numbers[0]); key != keyNone)
            press(out, key, mods | extra, -1);
        return Step::done;
    }
    if (final == 'Z') {
        press(out, keyTab, modShift, -1);
        return Step::done;
    }
    if (uint16_t key = keyOfFinal(final); key != keyNone) press(out, key, mods, -1);
    return Step::done;
}

// "ESC O ..." at `at`: the cursor keys in application mode, F1 to F4, the
// keypad's Enter, and rxvt's Ctrl with the cursor keys.
Step decodeSs3(std::string_view in, size_t at, std::vector<Event>& out, size_t& used) {
    size_t p = at + 2;
    int parameter = 0;
    while (p < in.size() && in[p] >= '0' && in[p] <= '9' && parameter < 100)
        parameter = parameter * 10 + (in[p++] - '0');
    if (p >= in.size()) return Step::needMore;
    const uint8_t final = static_cast<uint8_t>(in[p]);
    used = p + 1 - at;
    const uint8_t mods = modsFromParameter(parameter);
    if (final == 'M') {
        press(out, keyEnter, mods, -1);
    } else if (final >= 'a' && final <= 'd') {
        static const uint16_t arrows[] = {keyUp, keyDown, keyRight, keyLeft};
        press(out, arrows[final - 'a'], modCtrl, -1);
    } else if (uint16_t key = keyOfFinal(final); key != keyNone) {
        press(out, key, mods, -1);
    }
    return Step::done;
}

// One key at `at`; `flush` says no more bytes are coming for now.
Step decodeOne(const KeyDecoder& d, std::string_view in, size_t at, bool flush,
               std::vector<Event>& out, size_t& used) {
    if (static_cast<uint8_t>(in[at]) != esc) return decodeCharacter(d, in, at, 0, out, used);
    if (at + 1 >= in.size()) {
        if (!flush) return Step::needMore;
        press(out, keyEscape, 0, -1);
        used = 1;
        return Step::done;
    }
    const uint8_t next = static_cast<uint8_t>(in[at + 1]);
    Step step;
    if (next == '[')
        step = decodeCsi(in, at, out, used);
    else if (next == 'O')
        step = decodeSs3(in, at, out, used);
    else if (next == esc) {
        // Esc pressed twice: the first one by itself.
        press(out, keyEscape, 0, -1);
        used = 1;
        return Step::done;
    } else {
        step = decodeCharacter(d, in, at + 1, modAlt, out, used);
        ++used;
    }
    if (step == Step::needMore && flush) {
        // Cut short and nothing follows: Alt with the letter, or noise.
        if (next == '[' || next == 'O') {
            if (in.size() - at == 2)
                press(out, next, static_cast<uint8_t>(modAlt | (next == 'O' ? modShift : 0)), -1);
        }
        used = in.size() - at;
        return Step::done;
    }
    return step;
}

}  // namespace

void feedKeys(KeyDecoder& decoder, const uint8_t* bytes, size_t count) {
    decoder.held.append(reinterpret_cast<const char*>(bytes), count);
}

void decodeKeys(KeyDecoder& decoder, std::vector<Event>& out, bool flush) {
    const std::string_view in(decoder.held);
    size_t at = 0;
    while (at < in.size()) {
        size_t used = 0;
        if (decodeOne(decoder, in, at, flush, out, used) == Step::needMore) {
            if (flush) at = in.size();  // a sequence cut short, with nothing to follow
            break;
        }
        at += used > 0 ? used : 1;
    }
    decoder.held.erase(0, at);
}

}  // namespace platform::terminal
