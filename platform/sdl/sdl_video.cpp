// The SDL window: its events (keys, mouse, focus, the program's own wake-ups
// and sound completions), clocks, one window whose cells are drawn with a
// monospace TrueType font, caret, clipboard and message box. Everything is
// drawn into a canvas surface and copied to the window on present, so that
// partial updates and pixel scrolls stay cheap.
#include "platform/sdl/sdl_video.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <map>
#include <unordered_map>

#include "platform/keyevents.h"
#include "platform/sdl/canvas_fit.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_probe.h"
#include "text/cp1252.h"

namespace platform {
namespace sdl {

namespace {

struct Font {
    TTF_Font* ttf = nullptr;
    int advance = 0;
    int height = 0;
    // Rendered glyphs by character and colours.
    std::unordered_map<uint64_t, SDL_Surface*> glyphs;
};

struct State {
    bool eventsReady = false;
    bool videoReady = false;
    bool noDisplay = false;  // only a driver without a screen was found
    bool ttfReady = false;
    Uint32 wakeUpEvent = 0;
    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;
    std::deque<Event> pending;
    std::map<FontHandle, Font> fonts;
    FontHandle nextFont = 1;
    bool caretVisible = false;
    SDL_Rect caret{};
    SDL_Rect dirty{};  // canvas area changed since the last present
    SDL_Rect shownCaret{};
    bool wholeWindow = true;
    WindowRequest request;  // the size limits of the ordinary window
    // The key down whose text may follow: its modifiers as it went down (they
    // may be let go before its text is read) and its own character.
    bool textKeyDown = false;
    SDL_Scancode textKeyScancode = SDL_SCANCODE_UNKNOWN;
    Uint16 textKeyMods = 0;
    int textKeyCharacter = -1;
};

State& st() {
    static State s;
    return s;
}

// Loading fontconfig's configuration is most of the work before the window
// can open. It starts on another thread when video starts, so it runs while
// SDL connects to the display; the font lookup waits for it.
std::future<FcBool>& fontconfigLoading() {
    static std::future<FcBool> loading;
    return loading;
}

bool fontconfigReady() {
    std::future<FcBool>& loading = fontconfigLoading();
    if (loading.valid()) return loading.get() == FcTrue;
    return FcInit() == FcTrue;
}
}  // namespace

// The event queue, with the font configuration loading and the sound device
// opening on threads of their own: all a sound needs, and none of it waits
// for the display.
bool ensureEvents() {
    State& s = st();
    if (s.eventsReady) return true;
    if (!fontconfigLoading().valid()) fontconfigLoading() = std::async(std::launch::async, FcInit);
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
    if (s.wakeUpEvent == 0) s.wakeUpEvent = SDL_RegisterEvents(1);
    startAudioOpener();
    s.eventsReady = true;
    return true;
}

namespace {

bool ensureVideo() {
    State& s = st();
    if (s.videoReady) return true;
    // The console is one canvas copied to the window's surface: a plain
    // shared-memory framebuffer does that at once, where an OpenGL one costs
    // a context and shader compiles (a fifth of a second on a software
    // renderer) before the first sound of the game. The environment's own
    // choice still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!ensureEvents()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display SDL falls back on a driver whose windows nobody sees,
    // and the program would wait for keys that never come. Such a driver is
    // taken only when the environment asks for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strstr(asked, driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s.noDisplay = true;
        return false;
    }
    SDL_StartTextInput();
    s.videoReady = true;
    return true;
}

bool ensureTtf() {
    State& s = st();
    if (!s.ttfReady) s.ttfReady = TTF_Init() == 0;
    return s.ttfReady;
}

uint8_t modsOf(Uint16 sdlMods) {
    uint8_t m = 0;
    if (sdlMods & KMOD_SHIFT) m |= modShift;
    if (sdlMods & KMOD_CTRL) m |= modCtrl;
    if (sdlMods & KMOD_ALT) m |= modAlt;
    if (sdlMods & KMOD_MODE) m |= modCtrl | modAlt;  // AltGr stands for Ctrl+Alt, as on Windows
    return m;
}

uint16_t keyOf(SDL_Keycode k, uint8_t mods) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint16_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint16_t>(k);
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint16_t>(keyF1 + (k - SDLK_F1));
    if (k > ' ' && k < 127)
        return static_cast<uint16_t>(k);  // punctuation keys keep their character
    switch (k) {
        case SDLK_BACKSPACE:
            return keyBackspace;
        case SDLK_TAB:
            return keyTab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return keyEnter;
        case SDLK_ESCAPE:
            return keyEscape;
        case SDLK_SPACE:
            return keySpace;
        case SDLK_INSERT:
            return keyInsert;
        case SDLK_DELETE:
            return keyDelete;
        case SDLK_HOME:
            return keyHome;
        case SDLK_END:
            return keyEnd;
        case SDLK_PAGEUP:
            return keyPageUp;
        case SDLK_PAGEDOWN:
            return keyPageDown;
        case SDLK_UP:
            return keyUp;
        case SDLK_DOWN:
            return keyDown;
        case SDLK_LEFT:
            return keyLeft;
        case SDLK_RIGHT:
            return keyRight;
        case SDLK_PAUSE:
            return (mods & modCtrl) ? keyBreak : keyOther;
        case SDLK_CANCEL:
            return keyBreak;
        default:
            return keyOther;
    }
}

// Keypad keys without NumLock act as the cursor keys they are labelled with.
SDL_Keycode keypadAsCursor(const SDL_Keysym& sym) {
    if (sym.mod & KMOD_NUM) return sym.sym;
    switch (sym.sym) {
        case SDLK_KP_8:
            return SDLK_UP;
        case SDLK_KP_2:
            return SDLK_DOWN;
        case SDLK_KP_4:
            return SDLK_LEFT;
        case SDLK_KP_6:
            return SDLK_RIGHT;
        case SDLK_KP_7:
            return SDLK_HOME;
        case SDLK_KP_1:
            return SDLK_END;
        case SDLK_KP_9:
            return SDLK_PAGEUP;
        case SDLK_KP_3:
            return SDLK_PAGEDOWN;
        case SDLK_KP_0:
            return SDLK_INSERT;
        case SDLK_KP_PERIOD:
            return SDLK_DELETE;
        default:
            return sym.sym;
    }
}

void paintAll(State& s) {
    s.wholeWindow = true;
    if (!s.canvas) return;
    Event e;
    e.type = EventType::paint;
    e.w = s.canvas->w;
    e.h = s.canvas->h;
    s.pending.push_back(e);
}

// The ordinary window keeps between the smallest and the largest size asked
// for; a maximised one is let grow to the whole work area.
void applySizeLimits(State& s, bool maximised) {
    if (!s.window) return;
    const WindowRequest& r = s.request;
    if (r.minWidth > 0 && r.minHeight > 0)
        SDL_SetWindowMinimumSize(s.window, r.minWidth, r.minHeight);
    if (maximised) {
        constexpr int unlimited = 16384;
        SDL_SetWindowMaximumSize(s.window, unlimited, unlimited);
    } else if (r.maxWidth > 0 && r.maxHeight > 0) {
        SDL_SetWindowMaximumSize(s.window, r.maxWidth, r.maxHeight);
    }
}

bool isModifierKey(SDL_Keycode k) {
    return (k >= SDLK_LCTRL && k <= SDLK_RGUI) || k == SDLK_MODE;
}

// Text typed with Alt held reaches the console only when it is AltGr's.
bool altLetsTextThrough(Uint16 sdlMods, int keyCharacter, uint32_t typed) {
    TypingModifiers held;
    held.ctrl = sdlMods & KMOD_CTRL;
    held.leftAlt = sdlMods & KMOD_LALT;
    held.rightAlt = sdlMods & KMOD_RALT;
    held.altGr = sdlMods & KMOD_MODE;
    return typesText(held, keyCharacter, typed);
}

void queueCharacter(uint8_t ch, uint8_t mods) {
    Event c;
    c.type = EventType::character;
    c.ch = ch;
    c.mods = mods;
    st().pending.push_back(c);
}

// Turns one SDL event into ours (none, one, or a key-down with its character).
void translate(const SDL_Event& ev) {
    State& s = st();
    Event e;
    switch (ev.type) {
        case SDL_KEYDOWN: {
            if (!isModifierKey(ev.key.keysym.sym)) {
                s.textKeyDown = true;
                s.textKeyScancode = ev.key.keysym.scancode;
                s.textKeyMods = ev.key.keysym.mod;
                const SDL_Keycode k = ev.key.keysym.sym;
                s.textKeyCharacter = k > ' ' && k < 127 ? int(k) : -1;
            }
            uint8_t mods = modsOf(ev.key.keysym.mod);
            uint16_t key = keyOf(keypadAsCursor(ev.key.keysym), mods);
            e.type = EventType::keyDown;
            e.key = key;
            e.mods = mods;
            s.pending.push_back(e);
            if (int ch = controlCharacterFor(key, mods); ch >= 0)
                queueCharacter(static_cast<uint8_t>(ch), mods);
            return;
        }
        case SDL_KEYUP: {
            if (ev.key.keysym.scancode == s.textKeyScancode) s.textKeyDown = false;
            uint8_t mods = modsOf(ev.key.keysym.mod);
            e.type = EventType::keyUp;
            e.key = keyOf(keypadAsCursor(ev.key.keysym), mods);
            e.mods = mods;
            s.pending.push_back(e);
            return;
        }
        case SDL_TEXTINPUT: {
            // Text from an input method has no key down of its own.
            const Uint16 sdlMods =
                s.textKeyDown ? s.textKeyMods : static_cast<Uint16>(SDL_GetModState());
            const int keyCharacter = s.textKeyDown ? s.textKeyCharacter : -1;
            uint8_t mods = modsOf(sdlMods);
            std::string_view text(ev.text.text);
            size_t pos = 0;
            while (pos < text.size()) {
                const uint32_t typed = text::nextUtf8(text, pos);
                if (!altLetsTextThrough(sdlMods, keyCharacter, typed)) continue;
                int ch = text::unicodeToCp1252(typed);
                if (ch < 32) continue;  // nothing a cp1252 screen can show
                queueCharacter(static_cast<uint8_t>(ch), mods);
            }
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
            e.type = EventType::mouseDown;
            if (ev.button.button == SDL_BUTTON_LEFT)
                e.button = MouseButton::left;
            else if (ev.button.button == SDL_BUTTON_RIGHT)
                e.button = MouseButton::right;
            else if (ev.button.button == SDL_BUTTON_MIDDLE)
                e.button = MouseButton::middle;
            else
                return;
            s.pending.push_back(e);
            return;
        case SDL_MOUSEWHEEL: {
            int dy = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            e.type = EventType::wheel;
            e.delta = dy * 120;
            s.pending.push_back(e);
            return;
        }
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    e.type = EventType::focusGained;
                    e.buttonsHeld = SDL_GetMouseState(nullptr, nullptr) != 0;
                    s.pending.push_back(e);
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    s.textKeyDown = false;  // its key-up goes to another window
                    e.type = EventType::focusLost;
                    s.pending.push_back(e);
                    return;
                case SDL_WINDOWEVENT_CLOSE:
                    e.type = EventType::closeRequest;
                    s.pending.push_back(e);
                    return;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // Restored from minimised, a maximised window stays maximised.
                    applySizeLimits(s, ev.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                                           (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED));
                    paintAll(s);
                    return;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    paintAll(s);
                    return;
                default:
                    return;
            }
        case SDL_QUIT:
            e.type = EventType::closeRequest;
            s.pending.push_back(e);
            return;
        case SDL_AUDIODEVICEREMOVED:
            if (!ev.adevice.iscapture) audioDeviceLost(ev.adevice.which);
            return;
        default:
            if (ev.type == s.wakeUpEvent && s.wakeUpEvent != 0 && ev.user.code == 2) {
                audioIdle();
            } else if (ev.type == s.wakeUpEvent && s.wakeUpEvent != 0) {
                e.type = ev.user.code == 1 ? EventType::audioDone : EventType::wakeUp;
                e.a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.user.data1));
                e.b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.user.data2));
                s.pending.push_back(e);
            }
            return;
    }
}

void markDirty(int x, int y, int w, int h) {
    State& s = st();
    SDL_Rect r{x, y, w, h};
    if (s.dirty.w <= 0 || s.dirty.h <= 0)
        s.dirty = r;
    else
        SDL_UnionRect(&s.dirty, &r, &s.dirty);
}

bool takePending(Event& out) {
    State& s = st();
    if (s.pending.empty()) return false;
    out = s.pending.front();
    s.pending.pop_front();
    return true;
}
}  // namespace

void postAudioDone(uint32_t blockId) {
    SDL_Event ev{};
    ev.type = st().wakeUpEvent;
    ev.user.code = 1;
    ev.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(blockId));
    SDL_PushEvent(&ev);
}

void postAudioIdle() {
    SDL_Event ev{};
    ev.type = st().wakeUpEvent;
    ev.user.code = 2;
    SDL_PushEvent(&ev);
}

void queueAudioDone(uint32_t blockId) {
    Event e;
    e.type = EventType::audioDone;
    e.b = blockId;
    st().pending.push_back(e);
}

// Polling and waiting need the event queue only: a sound played before the
// window opens waits for its blocks without connecting to the display.
bool sdlPoll(Event& out) {
    if (takePending(out)) return true;
    if (!ensureEvents()) return false;
    watchForAudioStall();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        translate(ev);
        if (takePending(out)) return true;
    }
    return false;
}

bool sdlWait(Event& out, int timeoutMs) {
    if (takePending(out)) return true;
    if (!ensureEvents()) return false;
    Uint64 start = SDL_GetTicks64();
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            Uint64 elapsed = SDL_GetTicks64() - start;
            if (elapsed >= static_cast<Uint64>(timeoutMs)) return sdlPoll(out);
            left = static_cast<int>(static_cast<Uint64>(timeoutMs) - elapsed);
        }
        SDL_Event ev;
        int got = left < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, left);
        if (!got) return takePending(out);
        translate(ev);
        if (takePending(out)) return true;
    }
}

void sdlPostWakeUp() {
    State& s = st();
    if (!s.videoReady || s.wakeUpEvent == 0) return;
    SDL_Event ev{};
    ev.type = s.wakeUpEvent;
    SDL_PushEvent(&ev);
}

void sdlSleep(uint32_t ms) {
    SDL_Delay(ms);
}

void sdlNap(uint32_t ms) {
    const Uint32 end = SDL_GetTicks() + ms;
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) > 0) return;
        SDL_Delay(1);
    }
}

uint64_t sdlNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

void sdlDateTime(Date& date, TimeOfDay& time) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t;
    localtime_r(&ts.tv_sec, &t);
    date = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
            static_cast<uint16_t>(t.tm_mday), static_cast<uint16_t>(t.tm_wday)};
    time = {static_cast<uint16_t>(t.tm_hour), static_cast<uint16_t>(t.tm_min),
            static_cast<uint16_t>(t.tm_sec), static_cast<uint16_t>(ts.tv_nsec / 1000000)};
}

void sdlWorkArea(int& w, int& h) {
    w = 1024;
    h = 734;
    if (!ensureVideo()) return;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) {
        w = r.w;
        h = r.h;
    }
}

bool sdlOpenWindow(const WindowRequest& request) {
    State& s = st();
    if (!ensureVideo()) return false;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (request.maximised ? SDL_WINDOW_MAXIMIZED : 0);
    std::string title = text::cp1252ToUtf8(request.title);
    // A maximised window is given the work area itself, so that it fills the
    // desktop even where no window manager acts on the maximised flag.
    SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_UNDEFINED),
                   static_cast<int>(SDL_WINDOWPOS_UNDEFINED), request.width, request.height};
    SDL_Rect usable;
    if (request.maximised && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0)
        place = usable;
    s.window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!s.window) return false;
    s.request = request;
    s.canvas = SDL_CreateRGBSurfaceWithFormat(0, request.width, request.height, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (!s.canvas) return false;
    // Every canvas pixel is opaque: a plain copy to the window, not a blend.
    SDL_SetSurfaceBlendMode(s.canvas, SDL_BLENDMODE_NONE);
    SDL_FillRect(s.canvas, nullptr, SDL_MapRGB(s.canvas->format, 0, 0, 0));
    SDL_RaiseWindow(s.window);
    // The limits are set once the window's surface exists: making the surface
    // drops size hints given before it (seen with SDL 2.26 on X11).
    SDL_GetWindowSurface(s.window);
    applySizeLimits(s, request.maximised);
    paintAll(s);
    return true;
}

namespace {

void releaseGlyphs(Font& f) {
    for (auto& g : f.glyphs) SDL_FreeSurface(g.second);
    f.glyphs.clear();
}
}  // namespace

void sdlCloseWindow() {
    State& s = st();
    if (s.canvas) SDL_FreeSurface(s.canvas);
    s.canvas = nullptr;
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.caretVisible = false;
    s.request = {};
}

void sdlSetTitle(const std::string& title) {
    if (st().window) SDL_SetWindowTitle(st().window, text::cp1252ToUtf8(title).c_str());
}

namespace {

// The file of the monospace face that best matches `face`.
std::string findFontFile(const std::string& face, int weight) {
    std::string path;
    if (!fontconfigReady()) return path;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    int spacing = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}
}  // namespace

FontHandle sdlOpenFont(const FontRequest& request, FontMetrics& m) {
    State& s = st();
    if (!ensureTtf()) return noFont;
    std::string file = findFontFile(request.face, request.weight);
    if (file.empty()) file = findFontFile("DejaVu Sans Mono", request.weight);
    if (file.empty()) return noFont;
    int height = request.height > 0 ? request.height : 16;
    TTF_Font* ttf = TTF_OpenFont(file.c_str(), height);
    if (!ttf) return noFont;
    // Find the largest size whose line fits the requested height, then stretch
    // horizontally so that one character is the requested width. The cell is
    // exactly the requested size; the glyphs are fitted into it.
    int pt = height;
    while (pt > 1 && TTF_FontHeight(ttf) > height) TTF_SetFontSizeDPI(ttf, --pt, 72, 72);
    int minx, maxx, miny, maxy, advance = 0;
    TTF_GlyphMetrics32(ttf, 'M', &minx, &maxx, &miny, &maxy, &advance);
    if (request.width > 0 && advance > 0 && advance != request.width) {
        unsigned hdpi = std::max(1u, static_cast<unsigned>(72 * request.width / advance));
        TTF_SetFontSizeDPI(ttf, pt, hdpi, 72);
        TTF_GlyphMetrics32(ttf, 'M', &minx, &maxx, &miny, &maxy, &advance);
        while (advance > request.width && hdpi > 1) {
            TTF_SetFontSizeDPI(ttf, pt, --hdpi, 72);
            TTF_GlyphMetrics32(ttf, 'M', &minx, &maxx, &miny, &maxy, &advance);
        }
    }
    m.cellWidth = request.width > 0 ? request.width : std::max(1, advance);
    m.cellHeight = request.height > 0 ? request.height : std::max(1, TTF_FontLineSkip(ttf));
    m.ascent = TTF_FontAscent(ttf);
    m.overhang = 0;
    Font f;
    f.ttf = ttf;
    f.advance = m.cellWidth;
    f.height = m.cellHeight;
    FontHandle handle = s.nextFont++;
    s.fonts[handle] = std::move(f);
    return handle;
}

void sdlCloseFont(FontHandle font) {
    State& s = st();
    auto it = s.fonts.find(font);
    if (it == s.fonts.end()) return;
    releaseGlyphs(it->second);
    TTF_CloseFont(it->second.ttf);
    s.fonts.erase(it);
}

namespace {

Uint32 mapColour(SDL_Surface* surface, Rgb c) {
    return SDL_MapRGB(surface->format, c.r, c.g, c.b);
}

SDL_Surface* glyph(Font& f, uint8_t ch, Rgb fg, Rgb bg) {
    uint64_t key = ch | (uint64_t(fg.r) << 8) | (uint64_t(fg.g) << 16) | (uint64_t(fg.b) << 24) |
                   (uint64_t(bg.r) << 32) | (uint64_t(bg.g) << 40) | (uint64_t(bg.b) << 48);
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end()) return it->second;
    // Bound the cache: a long session with many colours must not grow without end.
    if (f.glyphs.size() > 8192) releaseGlyphs(f);
    SDL_Surface* surface =
        TTF_RenderGlyph32_Shaded(f.ttf, text::cp1252ToUnicode(ch), SDL_Color{fg.r, fg.g, fg.b, 255},
                                 SDL_Color{bg.r, bg.g, bg.b, 255});
    f.glyphs[key] = surface;
    return surface;
}
}  // namespace

void sdlDrawText(FontHandle font, int x, int y, const uint8_t* text, int count, Rgb fg, Rgb bg) {
    State& s = st();
    auto it = s.fonts.find(font);
    if (!s.canvas || it == s.fonts.end()) return;
    Font& f = it->second;
    SDL_Rect cell{x, y, f.advance, f.height};
    markDirty(x, y, f.advance * count, f.height);
    for (int i = 0; i < count; ++i, cell.x += f.advance) {
        SDL_FillRect(s.canvas, &cell, mapColour(s.canvas, bg));
        if (text[i] == ' ') continue;
        SDL_Surface* g = glyph(f, text[i], fg, bg);
        if (!g) continue;
        SDL_Rect src{0, 0, std::min(g->w, f.advance), std::min(g->h, f.height)};
        SDL_Rect dst{cell.x, cell.y, src.w, src.h};
        SDL_BlitSurface(g, &src, s.canvas, &dst);
    }
}

void sdlFillRect(int x, int y, int w, int h, Rgb colour) {
    State& s = st();
    if (!s.canvas) return;
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s.canvas, &r, mapColour(s.canvas, colour));
    markDirty(x, y, w, h);
}

void sdlScrollUp(int x, int y, int w, int h, int dy) {
    SDL_Surface* c = st().canvas;
    if (!c || dy <= 0) return;
    x = std::max(0, x);
    w = std::min(w, c->w - x);
    h = std::min(h, c->h - y);
    if (w <= 0 || h <= dy) return;
    markDirty(x, y, w, h);
    auto* pixels = static_cast<uint8_t*>(c->pixels);
    for (int row = y; row + dy < y + h; ++row)
        std::memmove(pixels + row * c->pitch + x * 4, pixels + (row + dy) * c->pitch + x * 4,
                     static_cast<size_t>(w) * 4);
}

void sdlInvalidate() {
    paintAll(st());
}

namespace {

void invertRect(SDL_Surface* screen, SDL_Rect r) {
    SDL_Rect bounds{0, 0, screen->w, screen->h};
    if (!SDL_IntersectRect(&r, &bounds, &r) || SDL_LockSurface(screen) != 0) return;
    for (int yy = r.y; yy < r.y + r.h; ++yy) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(screen->pixels) + yy * screen->pitch);
        for (int xx = r.x; xx < r.x + r.w; ++xx) row[xx] ^= 0x00FFFFFF;
    }
    SDL_UnlockSurface(screen);
}

// A canvas rectangle in window pixels, for a canvas shown scaled at `place`.
SDL_Rect scaledRect(const SDL_Rect& r, const SDL_Surface* canvas, const CanvasPlacement& place) {
    int x0 = place.x + r.x * place.w / canvas->w, y0 = place.y + r.y * place.h / canvas->h;
    int x1 = place.x + (r.x + r.w) * place.w / canvas->w;
    int y1 = place.y + (r.y + r.h) * place.h / canvas->h;
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

// The whole canvas scaled into the window, black around it, the caret on top.
void presentScaled(State& s, SDL_Surface* screen, const CanvasPlacement& place) {
    if (s.wholeWindow) SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect to{place.x, place.y, place.w, place.h};
    SDL_BlitScaled(s.canvas, nullptr, screen, &to);
    if (s.caretVisible) invertRect(screen, scaledRect(s.caret, s.canvas, place));
    s.shownCaret = s.caretVisible ? s.caret : SDL_Rect{};
    s.dirty = {};
    if (s.wholeWindow) {
        s.wholeWindow = false;
        SDL_UpdateWindowSurface(s.window);
    } else {
        SDL_UpdateWindowSurfaceRects(s.window, &to, 1);
    }
}
}  // namespace

// Copies what changed on the canvas to the window, with the caret on top.
void sdlPresent() {
    State& s = st();
    if (!s.window || !s.canvas) return;
    SDL_Surface* screen = SDL_GetWindowSurface(s.window);
    if (!screen) return;
    CanvasPlacement place = placeCanvas(s.canvas->w, s.canvas->h, screen->w, screen->h);
    if (place.w != s.canvas->w || place.h != s.canvas->h) {
        presentScaled(s, screen, place);
        return;
    }
    SDL_Rect area = s.dirty;
    if (s.shownCaret.w > 0) SDL_UnionRect(&area, &s.shownCaret, &area);  // where the old caret was
    if (s.caretVisible) SDL_UnionRect(&area, &s.caret, &area);
    if (s.wholeWindow) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        area = {0, 0, screen->w, screen->h};
    }
    SDL_Rect canvasArea{0, 0, s.canvas->w, s.canvas->h};
    SDL_Rect copy;
    if (SDL_IntersectRect(&area, &canvasArea, &copy)) {
        SDL_Rect to = copy;
        SDL_BlitSurface(s.canvas, &copy, screen, &to);
    }
    // The caret inverts what lies under it, like a text console's cursor.
    if (s.caretVisible) invertRect(screen, s.caret);
    s.shownCaret = s.caretVisible ? s.caret : SDL_Rect{};
    s.dirty = {};
    s.wholeWindow = false;
    SDL_Rect bounds{0, 0, screen->w, screen->h};
    if (SDL_IntersectRect(&area, &bounds, &area)) SDL_UpdateWindowSurfaceRects(s.window, &area, 1);
}

void sdlSetCaret(bool visible, int x, int y, int w, int h) {
    State& s = st();
    s.caretVisible = visible;
    s.caret = {x, y, w, h};
    sdlPresent();
}

bool sdlHasFocus() {
    State& s = st();
    return s.window && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS);
}

bool sdlSetClipboard(const std::string& text) {
    if (!ensureVideo()) return false;
    return SDL_SetClipboardText(text::cp1252ToUtf8(text).c_str()) == 0;
}

bool sdlGetClipboard(std::string& text) {
    if (!ensureVideo() || !SDL_HasClipboardText()) return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return false;
    text = text::utf8ToCp1252(utf8);
    SDL_free(utf8);
    return true;
}

void sdlMessageBox(const std::string& title, const std::string& text) {
    std::string t = text::cp1252ToUtf8(title), m = text::cp1252ToUtf8(text);
    if (!ensureVideo() ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), st().window) != 0)
        std::fprintf(stderr, "%s: %s%s\n", t.c_str(), m.c_str(),
                     st().noDisplay ? " (sem tela: DISPLAY e WAYLAND_DISPLAY vazios)" : "");
}

}  // namespace sdl

void sdlInjectKey(char letter) {
    sdl::ensureVideo();
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = static_cast<SDL_Keycode>(letter);
    down.key.state = SDL_PRESSED;
    SDL_PushEvent(&down);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = letter;
    SDL_PushEvent(&text);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
}

}  // namespace platform
