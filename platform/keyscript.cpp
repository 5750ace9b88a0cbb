/*
 * Reads a key script into entries and later turns each entry into window events. loadKeyScript
 * hands the file's text to parseKeyScript, which sorts lines into text, wait, screen and key
 * lines; parseKeyToken and characterEntry fill in the key entries. A wait makes no entry of its
 * own but is carried forward to a later one. eventsForEntry leaves the entry's delay to its
 * caller.
 */
#include "platform/keyscript.h"

#include <strings.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/keyevents.h"
#include "text/cp1252.h"

namespace platform {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    // The size must exceed the prefix, so a bare "Ctrl+" is no prefix and "Ctrl++" leaves "+" as
    // the key.
    return s.size() > n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// A key typed as its character: which key it is and what it types.
bool characterEntry(uint32_t cp, ScriptEntry& e) {
    int byte = text::unicodeToCp1252(cp);
    if (byte < 32 || byte == 127) return false;
    e.typed = byte;
    if (byte >= 'a' && byte <= 'z') {
        e.key = static_cast<uint16_t>(byte - 'a' + 'A');
    } else if (byte >= 'A' && byte <= 'Z') {
        e.key = static_cast<uint16_t>(byte);
        // Both cases share one key code and differ in Shift: 'a' is 97 - 97 + 65 = 65, and 'A' is
        // 65 with modShift.
        e.mods |= modShift;
    } else if (byte >= '0' && byte <= '9') {
        e.key = static_cast<uint16_t>(byte);
    } else if (byte == ' ') {
        e.key = keySpace;
    } else if (byte < 127) {
        e.key = static_cast<uint16_t>(byte);  // other ASCII keys go by their character
    } else {
        // Codes from 128 up share this key; typed tells them apart.
        e.key = keyOther;
    }
    return true;
}

bool parseKeyToken(std::string token, ScriptEntry& e, std::string& why) {
    // Repeats until no prefix matches, so prefixes combine in whatever order they are written, as
    // in Shift+Ctrl+F5.
    for (bool again = true; again;) {
        again = false;
        static const struct {
            const char* prefix;
            uint8_t mod;
        } prefixes[] = {{"Ctrl+", modCtrl}, {"Shift+", modShift}, {"Alt+", modAlt}};
        for (const auto& p : prefixes)
            if (startsWithNoCase(token, p.prefix)) {
                e.mods |= p.mod;
                token.erase(0, std::char_traits<char>::length(p.prefix));
                again = true;
            }
    }
    static const struct {
        const char* name;
        ScriptEntry::Kind kind;
        MouseButton button;
        int delta;
    } mouse[] = {
        {"MouseLeft", ScriptEntry::Kind::mouse, MouseButton::left, 0},
        {"MouseRight", ScriptEntry::Kind::mouse, MouseButton::right, 0},
        {"MouseMiddle", ScriptEntry::Kind::mouse, MouseButton::middle, 0},
        {"WheelUp", ScriptEntry::Kind::wheel, MouseButton::left, 120},
        {"WheelDown", ScriptEntry::Kind::wheel, MouseButton::left, -120},
    };
    for (const auto& m : mouse)
        if (strcasecmp(token.c_str(), m.name) == 0) {
            e.kind = m.kind;
            e.button = m.button;
            e.delta = m.delta;
            return true;
        }
    size_t pos = 0;
    uint32_t cp = token.empty() ? 0 : text::nextUtf8(token, pos);
    // One character using up the whole token is a key by itself: "5" ends here, while "F5" goes on
    // to the names.
    if (!token.empty() && pos == token.size()) {
        if (characterEntry(cp, e)) return true;
        why = "not a key character";
        return false;
    }
    e.key = keyFromName(token);
    if (e.key == keyNone) {
        why = "unknown key";
        return false;
    }
    // Space needs its character set here; Enter, Tab, Backspace and Esc get theirs from
    // controlCharacterFor.
    if (e.key == keySpace) e.typed = ' ';
    return true;
}

}  // namespace

// Appends to entries without clearing them; a failure leaves those of earlier lines in place.
bool parseKeyScript(const std::string& text, std::vector<ScriptEntry>& entries,
                    std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    int pendingDelay = -1;
    auto fail = [&](const std::string& why, const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + why + " '" + what + "'";
        return false;
    };
    // A screen entry lets the delay pass by: after wait 50, screen and a, the 50 goes to a.
    // Resetting it means a text line delays just its first character.
    auto add = [&](ScriptEntry e) {
        e.line = lineNo;
        if (e.kind != ScriptEntry::Kind::screen) {
            e.delayMs = pendingDelay;
            pendingDelay = -1;
        }
        entries.push_back(e);
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("text ", 0) == 0 || line.rfind("text\t", 0) == 0) {
            // Taken from raw, before comments are cut, so trailing blanks and # are typed too. The
            // 5 skips the word and one separator.
            std::string words = raw.substr(raw.find("text") + 5);
            size_t pos = 0;
            while (pos < words.size()) {
                ScriptEntry e;
                uint32_t cp = text::nextUtf8(words, pos);
                if (!characterEntry(cp, e)) return fail("not a key character", words);
                add(e);
            }
            continue;
        }
        // A space must come before the #, so Ctrl+# keeps its key.
        if (size_t hash = line.find(" #"); hash != std::string::npos)
            line = trim(line.substr(0, hash));
        if (line.rfind("wait", 0) == 0 && line.size() > 4 &&
            std::isspace(static_cast<unsigned char>(line[4]))) {
            std::string n = trim(line.substr(4));
            // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw.
            if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
                return fail("wait needs a number of milliseconds, not", n);
            pendingDelay = std::stoi(n);
            continue;
        }
        if (line == "screen") {
            ScriptEntry e;
            e.kind = ScriptEntry::Kind::screen;
            add(e);
            continue;
        }
        ScriptEntry e;
        std::string why;
        if (!parseKeyToken(line, e, why)) return fail(why, line);
        add(e);
    }
    return true;
}

bool loadKeyScript(const std::string& path, std::vector<ScriptEntry>& entries, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets text's fail bit, but str() still gives an empty
    // script, which parses to no entries.
    text << in.rdbuf();
    if (!parseKeyScript(text.str(), entries, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

std::vector<Event> eventsForEntry(const ScriptEntry& entry) {
    switch (entry.kind) {
        case ScriptEntry::Kind::key:
            return keyPressEvents(entry.key, entry.mods, entry.typed);
        // Unlike a key, a click yields its press alone.
        case ScriptEntry::Kind::mouse: {
            Event e;
            e.type = EventType::mouseDown;
            e.button = entry.button;
            e.mods = entry.mods;
            return {e};
        }
        case ScriptEntry::Kind::wheel: {
            Event e;
            e.type = EventType::wheel;
            e.delta = entry.delta;
            e.mods = entry.mods;
            return {e};
        }
        case ScriptEntry::Kind::screen:
            break;
    }
    return {};
}

}  // namespace platform
