// The platform layer: the only code that talks to the window system, the clock,
// the clipboard, the audio device and the process environment. Three back
// ends implement it: SDL2 for the real program, a headless one for tests and
// --headless runs, and the text terminal of --terminal (drawing with escape
// sequences, sound through SDL's device). Everything above this layer sees
// cp1252 bytes only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Keys as the platform reports them, independent of the window system.
// Letters and digits use their upper-case ASCII codes.
enum Key : uint16_t {
    keyNone = 0,
    keyBackspace = 8,
    keyTab = 9,
    keyEnter = 13,
    keyEscape = 27,
    keySpace = 32,
    // '0'..'9' = 48..57, 'A'..'Z' = 65..90, other printable ASCII keys by their character
    keyF1 = 0x100,  // F1..F12 are consecutive
    keyF12 = keyF1 + 11,
    keyInsert = 0x120,
    keyDelete,
    keyHome,
    keyEnd,
    keyPageUp,
    keyPageDown,
    keyUp,
    keyDown,
    keyLeft,
    keyRight,
    keyBreak,  // Ctrl+Pause
    keyOther,  // any key without a code of its own (accented letters, modifiers ...)
};

enum Modifier : uint8_t { modShift = 1, modCtrl = 2, modAlt = 4 };

enum class MouseButton : uint8_t { left, right, middle };

enum class EventType : uint8_t {
    none,
    keyDown,      // key, mods
    keyUp,        // key, mods
    character,    // ch (cp1252), mods: text produced by a key press
    mouseDown,    // button
    wheel,        // delta: positive = away from the user
    focusGained,  // buttonsHeld: a mouse button is down while the focus arrives
    focusLost,
    closeRequest,   // the window's close button, or the end of a key script
    paint,          // x, y, w, h: pixels to repaint from the cells
    wakeUp,         // posted by postWakeUp; carries nothing
    audioDone,      // a queued audio block finished; a = device generation, b = block id
    screenRequest,  // headless: the key script asks for a screen snapshot
};

struct Event {
    EventType type = EventType::none;
    uint16_t key = keyNone;
    uint8_t mods = 0;
    uint8_t ch = 0;
    MouseButton button = MouseButton::left;
    int delta = 0;
    bool buttonsHeld = false;
    int x = 0, y = 0, w = 0, h = 0;
    uint32_t a = 0, b = 0;
};

struct Rgb {
    uint8_t r, g, b;
};

struct FontMetrics {
    int cellWidth = 0;   // advance of one character
    int cellHeight = 0;  // line height (height plus external leading)
    int ascent = 0;
    int overhang = 0;
};

// A font request; height and width in pixels, 0 = the font's natural value.
struct FontRequest {
    std::string face;
    int height = 0;
    int width = 0;
    int weight = 0;  // 0 = normal, 700 = bold
};

using FontHandle = int;  // 0 = no font
constexpr FontHandle noFont = 0;

struct WindowRequest {
    std::string title;  // cp1252
    int width = 0;      // client area in pixels
    int height = 0;
    bool maximised = false;  // fills the work area, the canvas scaled and centred in it
    // How far the user may resize the ordinary window (client area in pixels).
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
};

struct AudioFormat {
    int rate = 11025;
    int bits = 8;  // 8 (unsigned) or 16 (signed, little-endian)
    int channels = 1;
    bool operator==(const AudioFormat&) const = default;
};

struct Date {
    uint16_t year, month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
};
struct TimeOfDay {
    uint16_t hour, minute, second, milliseconds;
};

// The back end: a table of operations over the back end's private state.
struct Backend {
    const char* name;
    // Events and time.
    bool (*pollEvent)(Event& out);
    bool (*waitEvent)(Event& out, int timeoutMs);  // timeoutMs < 0: no limit
    void (*postWakeUp)();
    void (*sleepMs)(uint32_t ms);
    uint64_t (*nowMs)();  // monotonic milliseconds
    void (*localDateTime)(Date& date, TimeOfDay& time);
    // Window and drawing.
    void (*workArea)(int& width, int& height);
    bool (*openWindow)(const WindowRequest& request);
    void (*closeWindow)();
    void (*setTitle)(const std::string& title);
    FontHandle (*openFont)(const FontRequest& request, FontMetrics& metrics);
    void (*closeFont)(FontHandle font);
    void (*drawText)(FontHandle font, int x, int y, const uint8_t* text, int count, Rgb fg, Rgb bg);
    void (*fillRect)(int x, int y, int w, int h, Rgb colour);
    void (*scrollUp)(int x, int y, int w, int h, int dy);  // move a pixel block up by dy
    void (*invalidate)();  // queue a paint event for the whole window
    void (*present)();     // show what has been drawn, now
    void (*setCaret)(bool visible, int x, int y, int w, int h);
    bool (*hasFocus)();
    // Clipboard, cp1252 at this boundary.
    bool (*setClipboard)(const std::string& text);
    bool (*getClipboard)(std::string& text);
    // A message for the user when no console can show it.
    void (*messageBox)(const std::string& title, const std::string& text);
    // Audio output: one device playing queued blocks in order. Each finished
    // block arrives as an audioDone event (b = its id) on the program's thread.
    std::vector<std::string> (*audioDevices)();
    int (*audioOpen)(const AudioFormat& format, const std::string& deviceName);  // 0 = opened
    void (*audioClose)();
    bool (*audioQueue)(const uint8_t* data, size_t bytes, uint32_t blockId);
    void (*audioReset)();  // drops every queued block; each is reported finished at once
    // A looping sound beside the device (the tone generator).
    bool (*loopStart)(const uint8_t* samples, size_t bytes, const AudioFormat& format);
    void (*loopStop)();
    // Sleeps up to ms, ending early when input arrives, for the sound output's
    // short waits that a key must cut. Null: sleepMs (the headless clock).
    void (*napMs)(uint32_t ms) = nullptr;
};

// Selects the back end for the whole process; the SDL one is the default.
void useBackend(const Backend* backend);
const Backend& backend();

const Backend* sdlBackend();
const Backend* headlessBackend();
// The console drawn in the text terminal the program runs in; sound as the SDL one.
const Backend* terminalBackend();
// The back end of a name ("sdl", "headless", "terminal"), or null.
const Backend* backendNamed(std::string_view name);

// Shorthands for the active back end.
inline bool pollEvent(Event& e) {
    return backend().pollEvent(e);
}
inline bool waitEvent(Event& e, int timeoutMs) {
    return backend().waitEvent(e, timeoutMs);
}
inline void postWakeUp() {
    backend().postWakeUp();
}
inline void sleepMs(uint32_t ms) {
    backend().sleepMs(ms);
}
inline uint64_t nowMs() {
    return backend().nowMs();
}
// Sound made outside the program (a speech daemon) is playing. Any thread may
// set or clear it (post a wake-up after clearing); the headless back end then
// lets its clock follow the real one and holds keys without a wait, as it does
// for sound it plays itself.
void setOutsideSoundBusy(bool busy);
bool outsideSoundBusy();

}  // namespace platform
