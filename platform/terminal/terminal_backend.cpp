// The text-terminal back end: the console's 80 x 25 cells drawn in the
// terminal the program runs in (a Linux text console, a terminal emulator, an
// SSH session) with escape sequences, its keys read from the terminal in raw
// mode by a thread of their own, and sound through the SDL back end's device,
// which needs only SDL's event queue. The terminal is given back as it was
// found on every way out: the console closing, an exit that bypasses it, a
// stop signal (and taken again on continue) and a crash signal. Messages on
// standard error wait until then, so they do not land among the cells.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_video.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_screen.h"
#include "text/cp1252.h"

namespace platform::terminal {

namespace {

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key: a terminal sends a key's sequence in one piece, an SSH link may
// split it.
constexpr int escapeWaitMs = 50;
// The step of a wait while sound plays: its completions come on SDL's queue,
// which a wait on the terminal does not see.
constexpr int soundStepMs = 5;
// A cell is 1 x 2 "pixels" with its baseline at 1: both caret shapes of the
// console (the underline below the baseline, the bar above it) then start in
// their own cell's row.
constexpr int cellHeight = 2, cellAscent = 1;

// What the signal handlers need, outside the state: plain values only.
int ttyOut = -1, ttyIn = -1;
termios savedModes{};
termios rawModes{};
std::atomic<bool> taken{false};      // the terminal is in the program's modes
std::atomic<bool> redrawAll{false};  // size changed or continued after a stop
int wakeRead = -1, wakeWrite = -1;
// Standard error, when it is the terminal: what is written to it while the
// console is shown is kept aside (it would land among the cells) and written
// out once the terminal is given back.
int errorsKept = -1, errorsOriginal = -1;

const char enterSequence[] =
    "\x1b[?1049h"  // the alternate screen, the cursor saved
    "\x1b[?7l"     // no wrap at the last column
    "\x1b[?25l"    // the cursor hidden until a key is awaited
    "\x1b[0m\x1b[2J";
const char leaveSequence[] =
    "\x1b[0m"
    "\x1b[?7h"
    "\x1b[?25h"
    "\x1b[?1049l";  // the screen and cursor as they were

// Writes everything unless the terminal is gone; safe in a signal handler.
void writeAll(int fd, const char* data, size_t size) {
    while (size > 0 && fd >= 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                poll(&p, 1, 100);
                continue;
            }
            return;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
}

// Puts standard error back and writes out what was kept; async-signal-safe.
void releaseErrors() {
    if (errorsOriginal < 0) return;
    dup2(errorsOriginal, STDERR_FILENO);
    if (errorsKept >= 0 && lseek(errorsKept, 0, SEEK_SET) == 0) {
        char buffer[512];
        ssize_t got;
        while ((got = read(errorsKept, buffer, sizeof buffer)) > 0)
            writeAll(STDERR_FILENO, buffer, static_cast<size_t>(got));
    }
    if (errorsKept >= 0) close(errorsKept);
    close(errorsOriginal);
    errorsKept = errorsOriginal = -1;
}

void keepErrors() {
    if (errorsOriginal >= 0 || !isatty(STDERR_FILENO)) return;
    errorsKept = memfd_create("kirano-stderr", MFD_CLOEXEC);
    if (errorsKept < 0) return;
    errorsOriginal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (errorsOriginal < 0 || dup2(errorsKept, STDERR_FILENO) < 0) {
        close(errorsKept);
        if (errorsOriginal >= 0) close(errorsOriginal);
        errorsKept = errorsOriginal = -1;
    }
}

void wakeMain() {
    const char byte = 'w';
    if (wakeWrite >= 0 && write(wakeWrite, &byte, 1) < 0) {
    }
}

// Gives the terminal back; async-signal-safe, and does nothing twice.
void giveBack() {
    if (!taken.exchange(false)) return;
    writeAll(ttyOut, leaveSequence, sizeof leaveSequence - 1);
    tcsetattr(ttyIn, TCSADRAIN, &savedModes);
}

// Takes the terminal into the program's modes; async-signal-safe.
void takeOver() {
    if (taken.exchange(true)) return;
    tcsetattr(ttyIn, TCSADRAIN, &rawModes);
    writeAll(ttyOut, enterSequence, sizeof enterSequence - 1);
}

const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct SavedHandlers {
    struct sigaction crash[5];
    struct sigaction resize, stop, resume;
};
SavedHandlers savedHandlers;

void onCrash(int signal) {
    giveBack();
    releaseErrors();
    // The signal again with its usual action: the core dump and the status.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(signal, &usual, nullptr);
    raise(signal);
}

void onResize(int) {
    const int savedErrno = errno;
    redrawAll = true;
    wakeMain();
    errno = savedErrno;
}

void onStop(int);

void onResume(int) {
    const int savedErrno = errno;
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    takeOver();
    redrawAll = true;
    wakeMain();
    errno = savedErrno;
}

// A stop from outside (Ctrl+Z is the game's undo key, so the terminal makes
// none): the shell gets its terminal back while the program is stopped.
void onStop(int) {
    const int savedErrno = errno;
    giveBack();
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(SIGTSTP, &usual, nullptr);
    raise(SIGTSTP);
    errno = savedErrno;
}

void installHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onCrash;
    action.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &action, &savedHandlers.crash[i]);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onResize;
    sigaction(SIGWINCH, &action, &savedHandlers.resize);
    action.sa_handler = onStop;
    sigaction(SIGTSTP, &action, &savedHandlers.stop);
    action.sa_handler = onResume;
    sigaction(SIGCONT, &action, &savedHandlers.resume);
}

void removeHandlers() {
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &savedHandlers.crash[i], nullptr);
    sigaction(SIGWINCH, &savedHandlers.resize, nullptr);
    sigaction(SIGTSTP, &savedHandlers.stop, nullptr);
    sigaction(SIGCONT, &savedHandlers.resume, nullptr);
}

struct State {
    bool open = false;
    bool ownTty = false;  // /dev/tty was opened, standard input and output are elsewhere
    Screen screen;
    RenderStyle style;
    std::string title;
    bool titleStack = false;  // the terminal keeps a stack of titles (not the Linux console)
    std::set<FontHandle> fonts;
    FontHandle nextFont = 1;
    FontHandle cellFont = noFont;  // the console's: the first opened
    std::string clipboard;
    bool hasClipboard = false;
    std::deque<Event> pending;
    // Keys read by the reader thread, under `lock`.
    std::mutex lock;
    std::deque<Event> keys;
    KeyDecoder decoder;
    std::thread reader;
    int stopRead = -1, stopWrite = -1;
    std::atomic<bool> wakeUp{false};
    // Sound blocks queued and not yet reported done, and the tone.
    int soundBlocks = 0;
    bool tone = false;
};

// Never destroyed: the reader thread must not meet a destructor at exit.
State& st() {
    static State* s = new State;
    return *s;
}

void giveBackAtExit() {
    giveBack();
    releaseErrors();
}

bool wakePipeReady() {
    if (wakeRead >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    return true;
}

bool environmentSays(const char* name, const char* const words[], size_t count) {
    const char* value = std::getenv(name);
    if (!value || !*value) return false;
    std::string v(value);
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < count; ++i)
        if (v.find(words[i]) != std::string::npos) return true;
    return false;
}

// The locale's character set as the environment names it: the program keeps
// the C locale for itself.
bool localeIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return localeSaysUtf8(value);
    }
    return localeSaysUtf8("");
}

void readTerminalSize(State& s) {
    winsize size{};
    if (ioctl(ttyOut, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        s.style.columns = size.ws_col;
        s.style.rows = size.ws_row;
    } else {
        s.style.columns = screenColumns;
        s.style.rows = screenRows;
    }
}

void queuePaint(State& s) {
    Event paint;
    paint.type = EventType::paint;
    paint.w = screenColumns;
    paint.h = screenRows * cellHeight;
    s.pending.push_back(paint);
}

// The reader thread: bytes from the terminal to key events, a lone Esc
// decided after escapeWaitMs, a terminal that hangs up as the close button.
void readKeys() {
    State& s = st();
    for (;;) {
        pollfd fds[2] = {{ttyIn, POLLIN, 0}, {s.stopRead, POLLIN, 0}};
        const int ready = poll(fds, 2, keysHeld(s.decoder) ? escapeWaitMs : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        std::vector<Event> events;
        bool hungUp = false;
        if (ready == 0) {
            decodeKeys(s.decoder, events, true);
        } else {
            uint8_t bytes[256];
            const ssize_t got = read(ttyIn, bytes, sizeof bytes);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                hungUp = true;
            } else {
                feedKeys(s.decoder, bytes, static_cast<size_t>(got));
                decodeKeys(s.decoder, events, false);
            }
        }
        if (hungUp) {
            Event close;
            close.type = EventType::closeRequest;
            events.push_back(close);
        }
        if (!events.empty()) {
            std::lock_guard<std::mutex> guard(s.lock);
            for (const Event& e : events) s.keys.push_back(e);
        }
        wakeMain();
        if (hungUp) return;
    }
}

void stopReader(State& s) {
    if (s.reader.joinable()) {
        const char byte = 's';
        if (write(s.stopWrite, &byte, 1) == 1)
            s.reader.join();
        else
            s.reader.detach();
    }
    for (int* fd : {&s.stopRead, &s.stopWrite}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

// Everything that arrived for the program's thread: keys, a size change, wake-ups.
void collect(State& s) {
    char drain[64];
    while (wakeRead >= 0 && read(wakeRead, drain, sizeof drain) > 0) {
    }
    if (s.open && redrawAll.exchange(false)) {
        readTerminalSize(s);
        s.screen.everything = true;
        queuePaint(s);
    }
    {
        std::lock_guard<std::mutex> guard(s.lock);
        while (!s.keys.empty()) {
            s.pending.push_back(s.keys.front());
            s.keys.pop_front();
        }
    }
    if (s.wakeUp.exchange(false)) {
        Event e;
        e.type = EventType::wakeUp;
        s.pending.push_back(e);
    }
}

bool takePending(State& s, Event& out) {
    if (s.pending.empty()) return false;
    out = s.pending.front();
    s.pending.pop_front();
    return true;
}

bool terminalPoll(Event& out) {
    State& s = st();
    collect(s);
    if (takePending(s, out)) return true;
    // Sound completions, and the device's loss, travel on SDL's event queue.
    if (sdl::sdlPoll(out)) {
        if (out.type == EventType::audioDone && s.soundBlocks > 0) --s.soundBlocks;
        return true;
    }
    return false;
}

bool terminalWait(Event& out, int timeoutMs) {
    State& s = st();
    const uint64_t start = sdl::sdlNow();
    for (;;) {
        if (terminalPoll(out)) return true;
        int step = -1;
        if (timeoutMs >= 0) {
            const uint64_t waited = sdl::sdlNow() - start;
            if (waited >= static_cast<uint64_t>(timeoutMs)) return false;
            step = static_cast<int>(static_cast<uint64_t>(timeoutMs) - waited);
        }
        if (s.soundBlocks > 0 || s.tone)
            step = step < 0 ? soundStepMs : std::min(step, soundStepMs);
        if (!wakePipeReady()) {
            sdl::sdlSleep(static_cast<uint32_t>(step < 0 ? soundStepMs : step));
            continue;
        }
        pollfd p{wakeRead, POLLIN, 0};
        if (poll(&p, 1, step) < 0 && errno != EINTR) sdl::sdlSleep(soundStepMs);
    }
}

void terminalPostWakeUp() {
    st().wakeUp = true;
    wakeMain();
}

// The sound output's short waits end early when a key comes.
void terminalNap(uint32_t ms) {
    if (!wakePipeReady()) {
        sdl::sdlSleep(ms);
        return;
    }
    pollfd p{wakeRead, POLLIN, 0};
    poll(&p, 1, static_cast<int>(ms));
}

void terminalWorkArea(int& width, int& height) {
    width = screenColumns;
    height = screenRows * cellHeight;
}

void writeTitle(State& s) {
    if (!s.open || !s.titleStack) return;
    // No control of any kind may reach the terminal inside its title command.
    std::string text;
    for (unsigned char c : s.title) {
        const uint32_t code = text::cp1252ToUnicode(c);
        if (code < 32 || (code >= 127 && code < 160))
            text += ' ';
        else if (s.style.utf8)
            text += text::cp1252ToUtf8(std::string(1, static_cast<char>(c)));
        else
            text += code <= 0xFF ? static_cast<char>(code) : '?';
    }
    const std::string sequence = "\x1b]2;" + text + "\x07";
    writeAll(ttyOut, sequence.data(), sequence.size());
}

bool terminalOpenWindow(const WindowRequest& request) {
    State& s = st();
    if (s.open) return true;
    if (!wakePipeReady()) return false;
    // A terminal that says it cannot move its cursor cannot show the console.
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "dumb") == 0) return false;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        ttyIn = STDIN_FILENO;
        ttyOut = STDOUT_FILENO;
        s.ownTty = false;
    } else {
        const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        ttyIn = ttyOut = fd;
        s.ownTty = true;
    }
    if (tcgetattr(ttyIn, &savedModes) != 0) {
        if (s.ownTty) close(ttyIn);
        ttyIn = ttyOut = -1;
        return false;
    }
    rawModes = savedModes;
    rawModes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON | IXOFF);
    rawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No signals from keys: Ctrl+C, Ctrl+Z and Ctrl+\ are the game's keys.
    rawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    rawModes.c_cc[VMIN] = 1;
    rawModes.c_cc[VTIME] = 0;
    const uint8_t erase = savedModes.c_cc[VERASE];
    s.decoder = KeyDecoder{};
    s.decoder.utf8 = localeIsUtf8();
    s.decoder.erase = erase == 8 || erase == 127 ? erase : 127;
    static const char* const deep[] = {"truecolor", "24bit"};
    s.style.utf8 = s.decoder.utf8;
    s.style.trueColour = environmentSays("COLORTERM", deep, 2);
    s.titleStack = !(term && std::strcmp(term, "linux") == 0);
    readTerminalSize(s);
    int stop[2];
    if (pipe2(stop, O_CLOEXEC) != 0) return false;
    s.stopRead = stop[0];
    s.stopWrite = stop[1];
    installHandlers();
    keepErrors();
    takeOver();
    s.open = true;
    s.screen = Screen{};
    s.title = request.title;
    if (s.titleStack) writeAll(ttyOut, "\x1b[22;0t", 7);  // keep the terminal's title
    writeTitle(s);
    static bool exitHook = false;
    if (!exitHook) exitHook = std::atexit(giveBackAtExit) == 0;
    s.reader = std::thread(readKeys);
    queuePaint(s);
    return true;
}

void terminalCloseWindow() {
    State& s = st();
    if (!s.open) return;
    stopReader(s);
    if (s.titleStack) writeAll(ttyOut, "\x1b[23;0t", 7);
    giveBack();
    releaseErrors();
    removeHandlers();
    if (s.ownTty) close(ttyIn);
    ttyIn = ttyOut = -1;
    s.open = false;
    s.pending.clear();
    std::lock_guard<std::mutex> guard(s.lock);
    s.keys.clear();
}

void terminalSetTitle(const std::string& title) {
    State& s = st();
    s.title = title;
    writeTitle(s);
}

// Every font is a cell of 1 x 2; only the console's own is drawn, since a
// terminal cannot magnify (its own font size is the player's large print).
FontHandle terminalOpenFont(const FontRequest&, FontMetrics& m) {
    State& s = st();
    m.cellWidth = 1;
    m.cellHeight = cellHeight;
    m.ascent = cellAscent;
    m.overhang = 0;
    const FontHandle handle = s.nextFont++;
    s.fonts.insert(handle);
    if (s.cellFont == noFont) s.cellFont = handle;
    return handle;
}

void terminalCloseFont(FontHandle font) {
    State& s = st();
    s.fonts.erase(font);
    if (font == s.cellFont) s.cellFont = noFont;
}

void terminalDrawText(FontHandle font, int x, int y, const uint8_t* text, int count, Rgb fg,
                      Rgb bg) {
    State& s = st();
    if (font != s.cellFont || font == noFont) return;
    drawCells(s.screen, x, y / cellHeight, text, count, fg, bg);
}

void terminalFillRect(int x, int y, int w, int h, Rgb colour) {
    fillCells(st().screen, x, y / cellHeight, w, (h + cellHeight - 1) / cellHeight, colour);
}

void terminalScrollUp(int x, int y, int w, int h, int dy) {
    scrollCells(st().screen, x, y / cellHeight, w, h / cellHeight, dy / cellHeight);
}

void terminalInvalidate() {
    State& s = st();
    if (s.open) queuePaint(s);
}

void terminalPresent() {
    State& s = st();
    if (!s.open || !taken) return;
    const std::string bytes = render(s.screen, s.style);
    writeAll(ttyOut, bytes.data(), bytes.size());
}

void terminalSetCaret(bool visible, int x, int y, int, int) {
    State& s = st();
    placeCursor(s.screen, visible, x, y / cellHeight);
    terminalPresent();
}

bool terminalHasFocus() {
    return st().open;
}

// The copy is kept for the program's own paste and offered to the terminal,
// which may put it on the desktop's clipboard (OSC 52).
bool terminalSetClipboard(const std::string& text) {
    State& s = st();
    s.clipboard = text;
    s.hasClipboard = true;
    if (!s.open) return true;
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string utf8 = text::cp1252ToUtf8(text);
    std::string encoded;
    for (size_t i = 0; i < utf8.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(utf8[i]) << 16;
        if (i + 1 < utf8.size()) n |= static_cast<uint8_t>(utf8[i + 1]) << 8;
        if (i + 2 < utf8.size()) n |= static_cast<uint8_t>(utf8[i + 2]);
        encoded += digits[(n >> 18) & 63];
        encoded += digits[(n >> 12) & 63];
        encoded += i + 1 < utf8.size() ? digits[(n >> 6) & 63] : '=';
        encoded += i + 2 < utf8.size() ? digits[n & 63] : '=';
    }
    const std::string sequence = "\x1b]52;c;" + encoded + "\x07";
    writeAll(ttyOut, sequence.data(), sequence.size());
    return true;
}

bool terminalGetClipboard(std::string& text) {
    State& s = st();
    if (!s.hasClipboard) return false;
    text = s.clipboard;
    return true;
}

// Only when no console can show it: the terminal is given back first.
void terminalMessageBox(const std::string& title, const std::string& text) {
    giveBack();
    releaseErrors();
    std::fprintf(stderr, "%s: %s\n", text::cp1252ToUtf8(title).c_str(),
                 text::cp1252ToUtf8(text).c_str());
    if (st().open) {
        keepErrors();
        takeOver();
    }
}

bool terminalAudioQueue(const uint8_t* data, size_t bytes, uint32_t blockId) {
    if (!sdl::sdlAudioQueue(data, bytes, blockId)) return false;
    ++st().soundBlocks;
    return true;
}

bool terminalLoopStart(const uint8_t* samples, size_t bytes, const AudioFormat& format) {
    st().tone = sdl::sdlLoopStart(samples, bytes, format);
    return st().tone;
}

void terminalLoopStop() {
    st().tone = false;
    sdl::sdlLoopStop();
}

const Backend table = {
    .name = "terminal",
    .pollEvent = terminalPoll,
    .waitEvent = terminalWait,
    .postWakeUp = terminalPostWakeUp,
    .sleepMs = sdl::sdlSleep,
    .nowMs = sdl::sdlNow,
    .localDateTime = sdl::sdlDateTime,
    .workArea = terminalWorkArea,
    .openWindow = terminalOpenWindow,
    .closeWindow = terminalCloseWindow,
    .setTitle = terminalSetTitle,
    .openFont = terminalOpenFont,
    .closeFont = terminalCloseFont,
    .drawText = terminalDrawText,
    .fillRect = terminalFillRect,
    .scrollUp = terminalScrollUp,
    .invalidate = terminalInvalidate,
    .present = terminalPresent,
    .setCaret = terminalSetCaret,
    .hasFocus = terminalHasFocus,
    .setClipboard = terminalSetClipboard,
    .getClipboard = terminalGetClipboard,
    .messageBox = terminalMessageBox,
    .audioDevices = sdl::sdlAudioDevices,
    .audioOpen = sdl::sdlAudioOpen,
    .audioClose = sdl::sdlAudioClose,
    .audioQueue = terminalAudioQueue,
    .audioReset = sdl::sdlAudioReset,
    .loopStart = terminalLoopStart,
    .loopStop = terminalLoopStop,
    .napMs = terminalNap,
};

}  // namespace

}  // namespace platform::terminal

namespace platform {

const Backend* terminalBackend() {
    return &terminal::table;
}

}  // namespace platform
