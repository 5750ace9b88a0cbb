// The real platform: one SDL window whose cells are drawn with a monospace
// TrueType font. Everything is drawn into a canvas surface and copied to the
// window on present, so that partial updates and pixel scrolls stay cheap.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/keyevents.h"
#include "platform/platform.h"
#include "platform/sdl/canvas_fit.h"
#include "platform/sdl/sdl_probe.h"
#include "text/cp1252.h"

namespace platform {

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

void startAudioOpener();
void audioDeviceLost(SDL_AudioDeviceID which);
void watchForAudioStall();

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

// Turns one SDL event into ours (none, one, or a key-down with its character).
void translate(const SDL_Event& ev) {
    State& s = st();
    Event e;
    switch (ev.type) {
        case SDL_KEYDOWN: {
            uint8_t mods = modsOf(ev.key.keysym.mod);
            uint16_t key = keyOf(keypadAsCursor(ev.key.keysym), mods);
            e.type = EventType::keyDown;
            e.key = key;
            e.mods = mods;
            s.pending.push_back(e);
            if (int ch = controlCharacterFor(key, mods); ch >= 0) {
                Event c;
                c.type = EventType::character;
                c.ch = static_cast<uint8_t>(ch);
                c.mods = mods;
                s.pending.push_back(c);
            }
            return;
        }
        case SDL_KEYUP: {
            uint8_t mods = modsOf(ev.key.keysym.mod);
            e.type = EventType::keyUp;
            e.key = keyOf(keypadAsCursor(ev.key.keysym), mods);
            e.mods = mods;
            s.pending.push_back(e);
            return;
        }
        case SDL_TEXTINPUT: {
            uint8_t mods = modsOf(static_cast<Uint16>(SDL_GetModState()));
            std::string_view text(ev.text.text);
            size_t pos = 0;
            while (pos < text.size()) {
                int ch = text::unicodeToCp1252(text::nextUtf8(text, pos));
                if (ch < 32) continue;  // nothing a cp1252 screen can show
                Event c;
                c.type = EventType::character;
                c.ch = static_cast<uint8_t>(ch);
                c.mods = mods;
                s.pending.push_back(c);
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
            if (ev.type == s.wakeUpEvent && s.wakeUpEvent != 0) {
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

void releaseGlyphs(Font& f) {
    for (auto& g : f.glyphs) SDL_FreeSurface(g.second);
    f.glyphs.clear();
}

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
        std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
}

// Audio: one device, opened at the rate it prefers with a period of about 5 ms,
// so that a new sound or a stop reaches it within one period. Blocks keep the
// format the program gave them; the callback, on SDL's audio thread, converts
// them on the way with an SDL_AudioStream and, for each block whose last sample
// it has written, pushes an event that the program's thread handles as the
// block's completion.
constexpr int fallbackRate = 48000;  // when the device does not say what it prefers

int periodFor(int rate) {
    return std::max(64, rate / 200);  // 5 ms
}

struct AudioBlock {
    std::vector<uint8_t> data;  // samples in the source format
    uint32_t id = 0;
    bool fed = false;       // given to the converter
    uint64_t endFrame = 0;  // device frames out of the converter once its last sample is
};

// After the device is lost or fails to open, how long sounds go unheard before
// the default device is tried again (sounds in between are dropped at once).
constexpr uint64_t reopenAfterUs = 1000000;
// How long sound may wait on a device whose callback has stopped being called
// (its sound server stopped, not gone, which SDL does not report) before that
// sound counts as played.
constexpr uint64_t stallAfterUs = 1000000;

struct Audio {
    std::mutex lock;
    // The default device is opened by a thread started with the event queue,
    // so the first sound does not wait for the sound server.
    std::thread opener;
    bool openerStarted = false;
    bool initialised = false;
    SDL_AudioDeviceID device = 0;
    // The device the program asks for, UTF-8, empty for the default one (which
    // stands in when the named one cannot be opened).
    std::string wantedName;
    bool formatKnown = false;  // `source` holds the format the program last asked for
    uint64_t nextOpenTry = 0;  // monotonic microseconds; 0: an open may be tried now
    SDL_AudioSpec spec{};      // what the device plays
    int frameBytes = 2;
    // The current source format and its conversion to the device's (under lock).
    AudioFormat source;
    SDL_AudioStream* converter = nullptr;
    bool flushed = false;          // the converter was told no more input follows
    uint64_t framesIn = 0;         // source frames given to it since it was last cleared
    uint64_t framesOut = 0;        // device frames taken from it since then
    uint64_t soundEndFrame = 0;    // framesOut once the last block given to it is out
    std::vector<uint8_t> pushOut;  // source-format silence that flushes the resampler
    std::deque<AudioBlock> blocks;
    std::atomic<uint64_t> framesWritten{0};  // every frame the callback wrote, sound or silence
    std::atomic<uint64_t> resetFrame{0};     // framesWritten when the last reset dropped sound
    // Each open gets a new number, handed to its callback: a device left open
    // because closing it would block (see `stalled`) writes only silence.
    uintptr_t generation = 0;
    // Devices so left open, closed once their callback runs again (their
    // server went on); the callback names itself in `strayWrote`.
    struct GivenUp {
        SDL_AudioDeviceID device;
        uintptr_t generation;
    };
    std::vector<GivenUp> givenUp;  // the program's thread only
    std::atomic<uintptr_t> strayWrote{0};
    // The callback stopped while sound waited: sounds are dropped at once until
    // it writes again. Closing such a device would wait for it for ever, so it
    // is left open when another one is wanted.
    bool stalled = false;
    uint64_t openedAtFrames = 0;  // framesWritten when the device opened
    uint64_t watchedFrames = 0;   // framesWritten when the program last looked
    uint64_t watchedSinceUs = 0;  // since when it has stayed so while sound waited
    // A looping tone, mixed into the device's output through its own
    // converter, so it starts and stops within a period like any sound.
    std::vector<uint8_t> loop;
    size_t loopPos = 0;
    SDL_AudioStream* loopConverter = nullptr;
    std::vector<Uint8> loopMix;  // one period of converted tone, sized before it starts
    // Latency probe: when the callback first played queued samples, and first
    // played a whole buffer of silence, since the probe was armed.
    std::atomic<bool> probeArmed{false};
    std::atomic<uint64_t> probeFirstSampleUs{0}, probeSilenceUs{0};
};

uint64_t monotonicMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

// Never destroyed: SDL's audio thread may still call back while the process exits.
Audio& audio() {
    static Audio* a = new Audio;
    return *a;
}

void pushAudioDone(uint32_t id) {
    SDL_Event ev{};
    ev.type = st().wakeUpEvent;
    ev.user.code = 1;
    ev.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    SDL_PushEvent(&ev);
}

constexpr uint64_t resamplerReach = 16;

int sourceFrameBytes(const AudioFormat& f) {
    return std::max(1, f.bits / 8 * f.channels);
}

// The callback's part, under the lock: writes up to `len` bytes of converted
// sound and collects the blocks it has finished.
int fillFromBlocks(Audio& a, Uint8* stream, int len, uint32_t* finished, int& finishedCount,
                   int finishedMax) {
    auto finishFed = [&](bool all) {
        while (!a.blocks.empty() && a.blocks.front().fed && finishedCount < finishedMax &&
               (all || a.blocks.front().endFrame <= a.framesOut)) {
            finished[finishedCount++] = a.blocks.front().id;
            a.blocks.pop_front();
        }
    };
    int filled = 0;
    while (filled < len && a.converter) {
        // A new block after a flushed sound whose last sample is out: the
        // silence that pushed that sound out need not be played first.
        if (a.flushed && a.framesOut >= a.soundEndFrame &&
            std::any_of(a.blocks.begin(), a.blocks.end(),
                        [](const AudioBlock& b) { return !b.fed; }))
            SDL_AudioStreamClear(a.converter);
        int got = SDL_AudioStreamGet(a.converter, stream + filled, len - filled);
        if (got > 0) {
            filled += got;
            a.framesOut += static_cast<uint64_t>(got / a.frameBytes);
            continue;
        }
        if (a.flushed) {
            // Drained after a flush: everything given to it has been played.
            finishFed(true);
            SDL_AudioStreamClear(a.converter);
            a.flushed = false;
            a.framesIn = a.framesOut = 0;
        }
        auto next = std::find_if(a.blocks.begin(), a.blocks.end(),
                                 [](const AudioBlock& b) { return !b.fed; });
        if (next != a.blocks.end()) {
            SDL_AudioStreamPut(a.converter, next->data.data(), static_cast<int>(next->data.size()));
            a.framesIn += next->data.size() / static_cast<size_t>(sourceFrameBytes(a.source));
            // Its last sample, and the resampler's ring after it (its filter
            // reaches five source frames on either side; a margin beyond that).
            next->endFrame = (a.framesIn + resamplerReach) * static_cast<uint64_t>(a.spec.freq) /
                             static_cast<uint64_t>(a.source.rate);
            next->fed = true;
            a.soundEndFrame = next->endFrame;
            continue;
        }
        if (a.framesIn == 0) break;
        // Nothing more is queued: the converter must give out what it holds
        // back for the resampler. SDL 2.26's flush alone drops that part when
        // the input came in large pieces, so silence pushes it out first.
        SDL_AudioStreamPut(a.converter, a.pushOut.data(), static_cast<int>(a.pushOut.size()));
        SDL_AudioStreamFlush(a.converter);
        a.flushed = true;
    }
    finishFed(false);
    return filled;
}

// Adds the looping tone to a period of 16-bit output, under the lock.
void mixLoop(Audio& a, Uint8* stream, int len) {
    if (!a.loopConverter || a.loop.empty() || a.spec.format != AUDIO_S16SYS) return;
    len = std::min(len, static_cast<int>(a.loopMix.size()));
    while (SDL_AudioStreamAvailable(a.loopConverter) < len) {
        const size_t piece = std::min<size_t>(a.loop.size() - a.loopPos, 256);
        if (SDL_AudioStreamPut(a.loopConverter, a.loop.data() + a.loopPos,
                               static_cast<int>(piece)) != 0)
            return;
        a.loopPos = (a.loopPos + piece) % a.loop.size();
    }
    const int got = SDL_AudioStreamGet(a.loopConverter, a.loopMix.data(), len);
    for (int i = 0; i + 1 < got; i += 2) {
        int16_t sound, tone;
        std::memcpy(&sound, stream + i, 2);
        std::memcpy(&tone, a.loopMix.data() + i, 2);
        const int sum = std::clamp(sound + tone, -32768, 32767);
        const int16_t mixed = static_cast<int16_t>(sum);
        std::memcpy(stream + i, &mixed, 2);
    }
}

void audioCallback(void* generation, Uint8* stream, int len) {
    Audio& a = audio();
    uint32_t finished[64];  // no allocation on the audio thread for the reports
    int finishedCount = 0;
    int filled = 0;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (reinterpret_cast<uintptr_t>(generation) != a.generation) {
            // A device given up for another: it must not take the new one's sound.
            std::memset(stream, 0, static_cast<size_t>(len));
            a.strayWrote = reinterpret_cast<uintptr_t>(generation);
            return;
        }
        filled = fillFromBlocks(a, stream, len, finished, finishedCount, 64);
        if (filled < len)
            std::memset(stream + filled, a.spec.silence, static_cast<size_t>(len - filled));
        mixLoop(a, stream, len);
        a.framesWritten += static_cast<uint64_t>(len / a.frameBytes);
    }
    if (a.probeArmed) {
        uint64_t expected = 0;
        if (filled > 0) a.probeFirstSampleUs.compare_exchange_strong(expected, monotonicMicros());
        expected = 0;
        if (filled == 0) a.probeSilenceUs.compare_exchange_strong(expected, monotonicMicros());
    }
    for (int i = 0; i < finishedCount; ++i) pushAudioDone(finished[i]);
}

// The rate the device plays without converting, when SDL can tell.
int preferredRate(const std::string& utf8Name) {
    SDL_AudioSpec preferred{};
    int found = -1;
    if (utf8Name.empty()) {
        char* name = nullptr;
        found = SDL_GetDefaultAudioInfo(&name, &preferred, 0);
        SDL_free(name);
    } else {
        for (int i = 0, n = SDL_GetNumAudioDevices(0); i < n && found != 0; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            if (name && utf8Name == name) found = SDL_GetAudioDeviceSpec(i, 0, &preferred);
        }
    }
    if (found != 0 || preferred.freq < 8000 || preferred.freq > 192000) return fallbackRate;
    return preferred.freq;
}

bool openPhysical(Audio& a, const std::string& utf8Name) {
    SDL_AudioSpec want{};
    want.freq = preferredRate(utf8Name);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(periodFor(want.freq));
    want.callback = audioCallback;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        want.userdata = reinterpret_cast<void*>(++a.generation);
    }
    SDL_AudioSpec have{};
    // The rate may follow the device; the rest SDL converts if it must.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(utf8Name.empty() ? nullptr : utf8Name.c_str(), 0,
                                                   &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) return false;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        a.device = device;
        a.spec = have;
        a.frameBytes = SDL_AUDIO_BITSIZE(have.format) / 8 * have.channels;
        a.stalled = false;
        a.openedAtFrames = a.framesWritten.load();
        a.watchedFrames = a.openedAtFrames;
        a.watchedSinceUs = monotonicMicros();
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Runs once the event queue exists: the audio thread's completions need it.
void startAudioOpener() {
    Audio& a = audio();
    if (a.openerStarted) return;
    a.openerStarted = true;
    a.opener = std::thread([] {
        Audio& b = audio();
        b.initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (b.initialised) openPhysical(b, "");
    });
}

bool ensureAudio() {
    Audio& a = audio();
    ensureEvents();
    if (!a.openerStarted) {
        a.openerStarted = true;
        a.initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (a.opener.joinable()) a.opener.join();
    return a.initialised;
}

std::vector<std::string> sdlAudioDevices() {
    std::vector<std::string> names;
    if (!ensureAudio()) return names;
    int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.push_back(name ? text::utf8ToCp1252(name) : std::string());
    }
    return names;
}

void sdlAudioReset() {
    Audio& a = audio();
    std::deque<AudioBlock> dropped;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        dropped.swap(a.blocks);
        // What the converter holds back is dropped with the blocks.
        if (a.converter) SDL_AudioStreamClear(a.converter);
        a.flushed = false;
        a.framesIn = a.framesOut = 0;
        if (!dropped.empty()) a.resetFrame = a.framesWritten.load();
    }
    for (const AudioBlock& b : dropped) {
        Event e;
        e.type = EventType::audioDone;
        e.b = b.id;
        st().pending.push_back(e);
    }
}

void closePhysical(Audio& a) {
    sdlAudioReset();
    // A stalled device is left open: its callback, once it runs again, sees
    // that it is no longer the program's, and the device is closed then.
    if (a.device && !a.stalled) SDL_CloseAudioDevice(a.device);
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.stalled) a.givenUp.push_back({a.device, a.generation++});
    a.stalled = false;
    a.device = 0;
    if (a.converter) SDL_FreeAudioStream(a.converter);
    a.converter = nullptr;
    // A tone converted for the closed device stops with it.
    a.loop.clear();
    if (a.loopConverter) SDL_FreeAudioStream(a.loopConverter);
    a.loopConverter = nullptr;
}

// Opens the named device, else the default one. After a failure, or after the
// device was lost, no open is tried for a while: a machine without sound does
// not pay an open for every sound, and sound comes back once a device does.
bool openAgain(Audio& a, const std::string& utf8Name) {
    const uint64_t now = monotonicMicros();
    if (now < a.nextOpenTry) return false;
    if (openPhysical(a, utf8Name) || (!utf8Name.empty() && openPhysical(a, ""))) {
        a.nextOpenTry = 0;
        return true;
    }
    a.nextOpenTry = now + reopenAfterUs;
    return false;
}

// The converter from `format` to the device's, under the lock.
bool makeConverter(Audio& a, const AudioFormat& format) {
    if (a.converter) SDL_FreeAudioStream(a.converter);
    a.converter = SDL_NewAudioStream(format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8,
                                     static_cast<Uint8>(format.channels), format.rate,
                                     a.spec.format, a.spec.channels, a.spec.freq);
    a.source = format;
    a.formatKnown = true;
    // Twice the resampler's padding (512 frames, scaled when the rate falls) of silence.
    const int padding = 512 * std::max(1, (format.rate + a.spec.freq - 1) / a.spec.freq);
    a.pushOut.assign(static_cast<size_t>(2 * padding * sourceFrameBytes(format)),
                     format.bits == 16 ? 0 : 128);
    a.flushed = false;
    a.framesIn = a.framesOut = 0;
    return a.converter != nullptr;
}

// SDL reported a device gone (unplugged, its sound server ended). What was
// queued on it counts as played, so nothing waits for a device that is gone;
// the next sound after a while opens the default device again.
void audioDeviceLost(SDL_AudioDeviceID which) {
    Audio& a = audio();
    if (which == 0 || which != a.device) return;
    closePhysical(a);
    a.nextOpenTry = monotonicMicros() + reopenAfterUs;
}

// True once the callback of a stalled device has written again.
bool stallOver(Audio& a) {
    return a.stalled && a.framesWritten.load() != a.watchedFrames;
}

// Called as events are read: sound that has waited a second on a callback
// that wrote nothing in that time counts as played, so no wait for its end
// hangs on a sound server that stopped without going away.
void watchForAudioStall() {
    Audio& a = audio();
    // A device given up while stalled writes again: now it can be closed.
    if (const uintptr_t stray = a.strayWrote.exchange(0); stray != 0) {
        auto it = std::find_if(a.givenUp.begin(), a.givenUp.end(),
                               [stray](const Audio::GivenUp& g) { return g.generation == stray; });
        if (it != a.givenUp.end()) {
            SDL_CloseAudioDevice(it->device);
            a.givenUp.erase(it);
        }
    }
    if (!a.device) return;
    const uint64_t now = monotonicMicros();
    bool stalling = false;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (stallOver(a)) a.stalled = false;
        const uint64_t frames = a.framesWritten.load();
        if (a.stalled) return;
        // A server may hold a new stream back for a second or two after its
        // first period: the watch starts once the device has played a second.
        const bool starting = frames - a.openedAtFrames < static_cast<uint64_t>(a.spec.freq);
        if (starting || a.blocks.empty() || frames != a.watchedFrames) {
            a.watchedFrames = frames;
            a.watchedSinceUs = now;
            return;
        }
        stalling = now - a.watchedSinceUs >= stallAfterUs;
        if (stalling) a.stalled = true;
    }
    if (stalling) sdlAudioReset();
}

// Opens the device if it is not open (or is another one) and makes `format` the
// format of the blocks that follow; the caller lets the queue drain first (the
// sound output waits for the end of a sound before another format).
int sdlAudioOpen(const AudioFormat& format, const std::string& deviceName) {
    Audio& a = audio();
    if (!ensureAudio()) return 2;
    std::string name = text::cp1252ToUtf8(deviceName);
    if (a.device && name != a.wantedName) closePhysical(a);
    a.wantedName = name;
    if (!a.device && !openAgain(a, name)) {
        // Without a device the blocks of this format are dropped; it is
        // remembered for the device that may come back.
        a.source = format;
        a.formatKnown = true;
        return 2;
    }
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.converter && a.source == format) return 0;
    return makeConverter(a, format) ? 0 : 2;
}

void sdlAudioClose() {
    closePhysical(audio());
}

bool sdlAudioQueue(const uint8_t* data, size_t bytes, uint32_t blockId) {
    Audio& a = audio();
    // The device was lost since the format was set: a block is dropped at
    // once, unless the default device can be opened again.
    if (!a.device) {
        if (!a.formatKnown || !openAgain(a, a.wantedName)) return false;
        std::lock_guard<std::mutex> guard(a.lock);
        if (!makeConverter(a, a.source)) return false;
    }
    AudioBlock b;
    b.data.assign(data, data + bytes);
    b.id = blockId;
    std::lock_guard<std::mutex> guard(a.lock);
    // A stalled device drops sound at once until its callback writes again.
    if (stallOver(a)) a.stalled = false;
    if (a.stalled || !a.converter) return false;
    if (a.blocks.empty()) {
        // The watch for a stall starts with the first sound that waits.
        a.watchedFrames = a.framesWritten.load();
        a.watchedSinceUs = monotonicMicros();
    }
    a.blocks.push_back(std::move(b));
    return true;
}

void sdlLoopStop() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    a.loop.clear();
    if (a.loopConverter) SDL_FreeAudioStream(a.loopConverter);
    a.loopConverter = nullptr;
}

// The tone plays on the one device, mixed over whatever else sounds.
bool sdlLoopStart(const uint8_t* samples, size_t bytes, const AudioFormat& format) {
    sdlLoopStop();
    if (format.bits != 8 || format.channels != 1 || bytes == 0 || !ensureAudio()) return false;
    Audio& a = audio();
    if (!a.device && !openAgain(a, a.wantedName)) return false;
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.spec.format != AUDIO_S16SYS) return false;
    a.loopConverter =
        SDL_NewAudioStream(AUDIO_U8, 1, format.rate, a.spec.format, a.spec.channels, a.spec.freq);
    if (!a.loopConverter) return false;
    a.loop.assign(samples, samples + bytes);
    a.loopPos = 0;
    a.loopMix.assign(a.spec.size, 0);
    return true;
}

const Backend table = {
    .name = "sdl",
    .pollEvent = sdlPoll,
    .waitEvent = sdlWait,
    .postWakeUp = sdlPostWakeUp,
    .sleepMs = sdlSleep,
    .nowMs = sdlNow,
    .localDateTime = sdlDateTime,
    .workArea = sdlWorkArea,
    .openWindow = sdlOpenWindow,
    .closeWindow = sdlCloseWindow,
    .setTitle = sdlSetTitle,
    .openFont = sdlOpenFont,
    .closeFont = sdlCloseFont,
    .drawText = sdlDrawText,
    .fillRect = sdlFillRect,
    .scrollUp = sdlScrollUp,
    .invalidate = sdlInvalidate,
    .present = sdlPresent,
    .setCaret = sdlSetCaret,
    .hasFocus = sdlHasFocus,
    .setClipboard = sdlSetClipboard,
    .getClipboard = sdlGetClipboard,
    .messageBox = sdlMessageBox,
    .audioDevices = sdlAudioDevices,
    .audioOpen = sdlAudioOpen,
    .audioClose = sdlAudioClose,
    .audioQueue = sdlAudioQueue,
    .audioReset = sdlAudioReset,
    .loopStart = sdlLoopStart,
    .loopStop = sdlLoopStop,
    .napMs = sdlNap,
};

}  // namespace

const Backend* sdlBackend() {
    return &table;
}

void sdlAudioProbeArm() {
    Audio& a = audio();
    a.probeFirstSampleUs = 0;
    a.probeSilenceUs = 0;
    a.probeArmed = true;
}
uint64_t sdlAudioProbeFirstSampleUs() {
    return audio().probeFirstSampleUs;
}
uint64_t sdlAudioProbeSilenceUs() {
    return audio().probeSilenceUs;
}
AudioDeviceFigures sdlAudioFigures() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    return {a.device ? a.spec.freq : 0, a.device ? a.spec.samples : 0, a.framesWritten.load(),
            a.resetFrame.load(), static_cast<int>(a.givenUp.size())};
}
void sdlAudioHold(bool hold) {
    Audio& a = audio();
    if (!a.device) return;
    if (hold)
        SDL_LockAudioDevice(a.device);
    else
        SDL_UnlockAudioDevice(a.device);
}
void sdlInjectKey(char letter) {
    ensureVideo();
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
uint64_t sdlMonotonicMicros() {
    return monotonicMicros();
}

}  // namespace platform
