/*
 * Turns a key and its modifiers into the events of one press, judges whether text typed under held
 * modifiers counts as a character, and maps key names to codes. keyPressEvents asks
 * controlCharacterFor first and falls back on the layout's character when that gives none, so a
 * press yields at most one character event. No state is kept between calls.
 */
#include "platform/keyevents.h"

#include <strings.h>

namespace platform {

int controlCharacterFor(uint16_t key, uint8_t mods) {
    bool ctrl = mods & modCtrl, alt = mods & modAlt;
    if (alt) return -1;  // Alt combinations type nothing by themselves
    switch (key) {
        case keyEnter:
            return 13;
        case keyBackspace:
            return 8;
        case keyEscape:
            return 27;
        case keyTab:
            return ctrl ? -1 : 9;
        default:
            break;
    }
    // Ctrl+A gives 1 and Ctrl+Z gives 26. Letter keys carry upper-case codes, so a lower-case code
    // would end at -1.
    if (ctrl && key >= 'A' && key <= 'Z') return key - 'A' + 1;
    if (ctrl && (key == '[' || key == '\\' || key == ']')) return key - '[' + 27;  // 27, 28, 29
    return -1;
}

bool typesText(const TypingModifiers& held, int keyCharacter, uint32_t typed) {
    // Tested before the left Alt: AltGr reported as Ctrl+Alt would otherwise be refused as plain
    // Alt.
    if (held.altGr || held.ctrl) return true;
    if (held.leftAlt) return false;
    if (!held.rightAlt || keyCharacter < 0) return true;
    auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    // For the key q, a typed "Q" is plain Alt and refused, while "@" is an AltGr symbol and
    // accepted.
    return lower(typed) != lower(static_cast<uint32_t>(keyCharacter));
}

std::vector<Event> keyPressEvents(uint16_t key, uint8_t mods, int typed) {
    std::vector<Event> events;
    Event down;
    down.type = EventType::keyDown;
    down.key = key;
    down.mods = mods;
    events.push_back(down);
    int ch = controlCharacterFor(key, mods);
    // With Ctrl or Alt held the layout's character is dropped, so Ctrl+5 gives just key-down and
    // key-up.
    if (ch < 0 && typed >= 32 && !(mods & (modCtrl | modAlt))) ch = typed;
    if (ch >= 0) {
        Event c;
        c.type = EventType::character;
        c.ch = static_cast<uint8_t>(ch);
        c.mods = mods;
        events.push_back(c);
    }
    Event up = down;
    up.type = EventType::keyUp;
    events.push_back(up);
    return events;
}

uint16_t keyFromName(const std::string& name) {
    static const struct {
        const char* name;
        uint16_t key;
    } names[] = {
        {"Enter", keyEnter},
        {"Esc", keyEscape},
        {"Escape", keyEscape},
        {"Tab", keyTab},
        {"Backspace", keyBackspace},
        {"Space", keySpace},
        {"Up", keyUp},
        {"Down", keyDown},
        {"Left", keyLeft},
        {"Right", keyRight},
        {"Home", keyHome},
        {"End", keyEnd},
        {"PgUp", keyPageUp},
        {"PgDn", keyPageDown},
        {"PageUp", keyPageUp},
        {"PageDown", keyPageDown},
        {"Insert", keyInsert},
        {"Delete", keyDelete},
        {"Break", keyBreak},
    };
    for (const auto& n : names)
        if (strcasecmp(n.name, name.c_str()) == 0) return n.key;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return keyNone;
            n = n * 10 + (name[i] - '0');
            // Checked after each digit, so a long number cannot overflow n. F12 gives keyF1 + 11;
            // F0 and F13 give keyNone.
            if (n > 12) return keyNone;
        }
        if (n >= 1 && n <= 12) return static_cast<uint16_t>(keyF1 + n - 1);
    }
    return keyNone;
}

}  // namespace platform
