#include "braille/brltty.h"

#include <brlapi.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "braille/first.h"
#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "speech/answers.h"
#include "speech/review.h"
#include "text/cp1252.h"

namespace braille {

namespace {

constexpr int columns = console::consoleColumns;
constexpr int rows = console::consoleRows;

struct State {
    brlapi_handle_t* handle = nullptr;
    int fd = -1;
    int cells = 0;
    bool sizeStale = true;  // ask BRLTTY for the display size before the next write
    int viewRow = 0, viewColumn = 0;
    // Braille-first play: the pan step of its line, and whether the display's
    // typed keys are taken (only while it is on).
    int pan = 0;
    bool typedKeysTaken = false;
    // The watcher thread wakes the console's wait when the display sends keys.
    std::thread watcher;
    int stopPipe[2] = {-1, -1};
    std::atomic<bool> armed{false};
};

State& st() {
    static State s;
    return s;
}

// BrlAPI's own handler aborts the program; a refused request only means the
// display changed under us, so the size is asked for again.
void onException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {
    st().sizeStale = true;
}

void closeConnection(State& s) {
    if (s.watcher.joinable()) {
        char stop = 1;
        ssize_t ignored = write(s.stopPipe[1], &stop, 1);
        (void)ignored;
        s.watcher.join();
    }
    for (int& end : s.stopPipe) {
        if (end >= 0) close(end);
        end = -1;
    }
    if (s.handle) {
        brlapi__closeConnection(s.handle);
        std::free(s.handle);
    }
    s.handle = nullptr;
    s.fd = -1;
    s.cells = 0;
    s.sizeStale = true;
    s.viewRow = s.viewColumn = 0;
    s.pan = 0;
    s.typedKeysTaken = false;
}

bool refreshSize(State& s) {
    if (!s.sizeStale) return true;
    unsigned int x = 0, y = 0;
    if (brlapi__getDisplaySize(s.handle, &x, &y) < 0) return false;
    s.cells = static_cast<int>(std::min(x * std::max(y, 1u), 1000u));
    s.sizeStale = s.cells == 0;  // no display yet: ask again next time
    return true;
}

// Braille-first play: the piece of the line at the pan step, the player's
// digits with dot 8 and the cursor where the board's cursor is.
void drawFirstLine(State& s) {
    const FirstLine line = composeFirstLine(s.cells, boardRow(), shownAnswer());
    s.pan = std::clamp(s.pan, 0, panSteps(line, s.cells) - 1);
    const size_t start = static_cast<size_t>(s.pan) * static_cast<size_t>(s.cells);
    std::string cp1252(static_cast<size_t>(s.cells), ' ');
    std::vector<unsigned char> dots(static_cast<size_t>(s.cells), 0);
    for (size_t i = 0; i < cp1252.size() && start + i < line.text.size(); ++i) {
        cp1252[i] = line.text[start + i];
        dots[i] = line.dots[start + i];
    }
    const std::string utf8 = text::cp1252ToUtf8(cp1252);
    brlapi_writeArguments_t w = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    w.regionBegin = 1;
    w.regionSize = s.cells;
    w.text = utf8.c_str();
    w.textSize = static_cast<int>(utf8.size());
    w.charset = "UTF-8";
    w.orMask = dots.data();
    const int at = line.cursor - static_cast<int>(start);
    w.cursor = line.cursor >= 0 && at >= 0 && at < s.cells ? at + 1 : BRLAPI_CURSOR_OFF;
    if (brlapi__write(s.handle, &w) < 0) closeConnection(s);
}

// Shows the view on the display; a lost connection switches the output off.
void drawView(State& s) {
    if (!s.handle) return;
    if (!refreshSize(s)) {
        closeConnection(s);
        return;
    }
    if (s.cells <= 0) return;
    if (brailleFirst()) return drawFirstLine(s);
    std::string cp1252(static_cast<size_t>(s.cells), ' ');
    for (int i = 0; i < s.cells && s.viewColumn + i < columns; ++i)
        cp1252[static_cast<size_t>(i)] =
            static_cast<char>(console::screenCharAt(s.viewColumn + i + 1, s.viewRow + 1));
    std::string utf8 = text::cp1252ToUtf8(cp1252);
    int cursorColumn = console::whereX() - 1, cursorRow = console::whereY() - 1;
    cursorColumn = std::min(cursorColumn, columns - 1);
    brlapi_writeArguments_t w = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    w.regionBegin = 1;
    w.regionSize = s.cells;
    w.text = utf8.c_str();
    w.textSize = static_cast<int>(utf8.size());
    w.charset = "UTF-8";
    bool cursorShown = cursorRow == s.viewRow && cursorColumn >= s.viewColumn &&
                       cursorColumn < s.viewColumn + s.cells;
    w.cursor = cursorShown ? cursorColumn - s.viewColumn + 1 : BRLAPI_CURSOR_OFF;
    if (brlapi__write(s.handle, &w) < 0) closeConnection(s);
}

// The view follows the console cursor: its row, and the stretch of the row
// that holds the cursor.
void showRow(const uint8_t*, int row, int cursorColumn, int cursorRow) {
    State& s = st();
    if (!s.handle || brailleFirst()) return;
    if (!refreshSize(s)) return closeConnection(s);
    s.viewRow = row;
    int width = std::max(s.cells, 1);
    s.viewColumn = row == cursorRow ? std::min(cursorColumn, columns - 1) / width * width : 0;
    drawView(s);
}

void panRight(State& s) {
    int width = std::max(s.cells, 1);
    if (s.viewColumn + width < columns) {
        s.viewColumn += width;
    } else if (s.viewRow + 1 < rows) {
        ++s.viewRow;
        s.viewColumn = 0;
    }
}

void panLeft(State& s) {
    int width = std::max(s.cells, 1);
    if (s.viewColumn > 0) {
        s.viewColumn = std::max(0, s.viewColumn - width);
    } else if (s.viewRow > 0) {
        --s.viewRow;
        s.viewColumn = (columns - 1) / width * width;
    }
}

// A key for the game's reader; an extended key enters whole or not at all.
void pushExtended(uint8_t code) {
    if (console::keyCount() > console::keyBufferSize - 2) return;
    console::pushKey(console::key::extendedPrefix);
    console::pushKey(code);
}

// A key typed on the display (a character or a keyboard key BRLTTY passes on)
// as the console's key code.
void pushTyped(brlapi_keyCode_t code) {
    namespace key = console::key;
    struct Named {
        brlapi_keyCode_t sym;
        bool extended;
        uint8_t code;
    };
    static const Named named[] = {
        {BRLAPI_KEY_SYM_LINEFEED, false, key::enter},
        {BRLAPI_KEY_SYM_ESCAPE, false, key::escape},
        {BRLAPI_KEY_SYM_BACKSPACE, false, key::backspace},
        {BRLAPI_KEY_SYM_TAB, false, key::tab},
        {BRLAPI_KEY_SYM_LEFT, true, key::left},
        {BRLAPI_KEY_SYM_RIGHT, true, key::right},
        {BRLAPI_KEY_SYM_UP, true, key::up},
        {BRLAPI_KEY_SYM_DOWN, true, key::down},
        {BRLAPI_KEY_SYM_HOME, true, key::home},
        {BRLAPI_KEY_SYM_END, true, key::end},
        {BRLAPI_KEY_SYM_PAGE_UP, true, key::pageUp},
        {BRLAPI_KEY_SYM_PAGE_DOWN, true, key::pageDown},
        {BRLAPI_KEY_SYM_INSERT, true, key::insert},
        {BRLAPI_KEY_SYM_DELETE, true, key::del},
    };
    for (const Named& n : named)
        if (code == n.sym) {
            if (n.extended)
                pushExtended(n.code);
            else
                console::pushKey(n.code);
            return;
        }
    if (code >= BRLAPI_KEY_SYM_FUNCTION && code < BRLAPI_KEY_SYM_FUNCTION + 10) {
        pushExtended(static_cast<uint8_t>(key::f1 + (code - BRLAPI_KEY_SYM_FUNCTION)));
        return;
    }
    const uint32_t ch = static_cast<uint32_t>(
        code & BRLAPI_KEY_SYM_UNICODE ? code & (BRLAPI_KEY_SYM_UNICODE - 1) : code);
    if (ch == 0 || ch > 0x10ffff || (ch >= 0xff00 && !(code & BRLAPI_KEY_SYM_UNICODE))) return;
    if (ch < 0x80) {
        console::pushKey(static_cast<uint8_t>(ch));
        return;
    }
    // Any other character in the program's code page, or nothing.
    std::string utf8;
    if (ch < 0x800) {
        utf8 = {static_cast<char>(0xc0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3f))};
    } else if (ch < 0x10000) {
        utf8 = {static_cast<char>(0xe0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3f)),
                static_cast<char>(0x80 | (ch & 0x3f))};
    } else {
        return;
    }
    const std::string byte = text::utf8ToCp1252(utf8);
    if (byte.size() == 1 && byte != "?") console::pushKey(static_cast<uint8_t>(byte[0]));
}

// The display's keys in braille-first play: typed keys go to the game, a
// routing key over a board cell moves the board's cursor there, the line keys
// move it a row, panning goes along the line and the keys of the previous and
// next different line go back and forth through the earlier answers.
bool handleFirstKey(State& s, brlapi_keyCode_t key) {
    if ((key & BRLAPI_KEY_TYPE_MASK) == BRLAPI_KEY_TYPE_SYM) {
        pushTyped(key & BRLAPI_KEY_CODE_MASK);
        return true;
    }
    if ((key & BRLAPI_KEY_TYPE_MASK) != BRLAPI_KEY_TYPE_CMD) return false;
    const FirstLine line = composeFirstLine(s.cells, boardRow(), shownAnswer());
    if ((key & BRLAPI_KEY_CMD_BLK_MASK) == BRLAPI_KEY_CMD_ROUTE) {
        const size_t cell = static_cast<size_t>(s.pan) * static_cast<size_t>(s.cells) +
                            static_cast<size_t>(key & BRLAPI_KEY_CMD_ARG_MASK);
        const BoardRow* board = boardRow();
        if (!board || cell >= line.columnAt.size() || line.columnAt[cell] < 0) return true;
        const int steps = line.columnAt[cell] - board->column;
        for (int i = 0; i < std::abs(steps); ++i)
            pushExtended(steps > 0 ? console::key::right : console::key::left);
        return true;
    }
    switch (key & BRLAPI_KEY_CODE_MASK) {
        case BRLAPI_KEY_CMD_LNUP:
            pushExtended(console::key::up);
            return true;
        case BRLAPI_KEY_CMD_LNDN:
            pushExtended(console::key::down);
            return true;
        case BRLAPI_KEY_CMD_FWINLT:
            s.pan = std::max(s.pan - 1, 0);
            break;
        case BRLAPI_KEY_CMD_FWINRT:
            s.pan = std::min(s.pan + 1, panSteps(line, s.cells) - 1);
            break;
        case BRLAPI_KEY_CMD_PRDIFLN:
            showOlderAnswer();  // redraws
            return true;
        case BRLAPI_KEY_CMD_NXDIFLN:
            showNewerAnswer();
            return true;
        default:
            return false;
    }
    drawView(s);
    return true;
}

void handleKey(State& s, brlapi_keyCode_t key) {
    if (brailleFirst() && handleFirstKey(s, key)) return;
    if ((key & BRLAPI_KEY_TYPE_MASK) != BRLAPI_KEY_TYPE_CMD) return;
    brlapi_keyCode_t command = key & BRLAPI_KEY_CMD_BLK_MASK;
    int argument = static_cast<int>(key & BRLAPI_KEY_CMD_ARG_MASK);
    if (command == BRLAPI_KEY_CMD_ROUTE) {
        speech::routeReviewCursor(s.viewColumn + argument + 1, s.viewRow + 1);
        return;
    }
    switch (key & BRLAPI_KEY_CODE_MASK) {
        case BRLAPI_KEY_CMD_FWINRT:
            panRight(s);
            break;
        case BRLAPI_KEY_CMD_FWINLT:
            panLeft(s);
            break;
        case BRLAPI_KEY_CMD_LNDN:
            s.viewRow = std::min(s.viewRow + 1, rows - 1);
            break;
        case BRLAPI_KEY_CMD_LNUP:
            s.viewRow = std::max(s.viewRow - 1, 0);
            break;
        default:
            return;
    }
    drawView(s);
}

void pollKeys() {
    State& s = st();
    if (!s.handle) return;
    brlapi_keyCode_t key;
    int got;
    while (s.handle && (got = brlapi__readKey(s.handle, 0, &key)) > 0) handleKey(s, key);
    if (s.handle && got < 0) return closeConnection(s);
    s.armed = true;
}

// Waits for input from BRLTTY, then wakes the console's wait once; the next
// message pump reads the keys and arms it again.
void watch(int fd, int stopFd) {
    State& s = st();
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(p, 2, s.armed ? -1 : 50) < 0) continue;
        if (p[1].revents) return;
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) && s.armed.exchange(false))
            platform::postWakeUp();
        else if (p[0].revents)
            usleep(20000);  // not yet read: leave the main thread its time
    }
}

void disconnect() {
    closeConnection(st());
}

// The keys braille-first play adds: whatever is typed on the display, and the
// previous and next different line.
const brlapi_range_t firstKeys[] = {
    {BRLAPI_KEY_TYPE_SYM, BRLAPI_KEY_TYPE_SYM | BRLAPI_KEY_CODE_MASK},
    {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PRDIFLN, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_NXDIFLN},
};

// The line changed (a new answer, another board row, braille-first switched):
// the display shows it from its start.
void firstLineChanged() {
    State& s = st();
    // Off, and off before: the screen's rows drive the display as ever.
    if (!s.handle || (!brailleFirst() && !s.typedKeysTaken)) return;
    if (brailleFirst() != s.typedKeysTaken) {
        brlapi_range_t ranges[std::size(firstKeys)];
        std::copy(std::begin(firstKeys), std::end(firstKeys), ranges);
        const int done = brailleFirst()
                             ? brlapi__acceptKeyRanges(s.handle, ranges, std::size(ranges))
                             : brlapi__ignoreKeyRanges(s.handle, ranges, std::size(ranges));
        if (done < 0) return closeConnection(s);
        s.typedKeysTaken = brailleFirst();
    }
    if (takeRestart()) s.pan = 0;
    if (!brailleFirst()) {
        // Back to the screen: the row under the console cursor.
        s.viewRow = console::whereY() - 1;
        const int width = std::max(s.cells, 1);
        s.viewColumn = std::min(console::whereX() - 1, columns - 1) / width * width;
    }
    drawView(s);
}

}  // namespace

bool brlttyConnect() {
    State& s = st();
    if (s.handle) return true;
    s.handle = static_cast<brlapi_handle_t*>(std::malloc(brlapi_getHandleSize()));
    if (!s.handle) return false;
    s.fd = brlapi__openConnection(s.handle, nullptr, nullptr);
    if (s.fd < 0) {
        std::free(s.handle);
        s.handle = nullptr;
        return false;
    }
    brlapi__setExceptionHandler(s.handle, onException);
    // A BRLTTY that goes away must not end the program on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    const brlapi_range_t keys[] = {
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE,
         BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE | BRLAPI_KEY_CMD_ARG_MASK},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN},
    };
    if (brlapi__enterTtyModeWithPath(s.handle, nullptr, 0, nullptr) < 0 ||
        brlapi__ignoreAllKeys(s.handle) < 0 ||
        brlapi__acceptKeyRanges(s.handle, keys, sizeof keys / sizeof keys[0]) < 0) {
        closeConnection(s);
        return false;
    }
    setFirstLineListener(firstLineChanged);
    speech::setAnswerListener(answersChanged);
    if (settings::readSwitch("BRAILLE", "PRIMEIRO")) setBrailleFirst(true);
    firstLineChanged();
    if (!s.handle) return false;
    s.armed = true;
    // The headless back end never waits in real time, so its pump reads the
    // keys without being woken; its wake-up flag is not for other threads.
    if (std::strcmp(platform::backend().name, "headless") != 0 && pipe2(s.stopPipe, O_CLOEXEC) == 0)
        s.watcher = std::thread(watch, s.fd, s.stopPipe[0]);
    return true;
}

bool brlttyActive() {
    return st().handle != nullptr;
}

void brlttyDisconnect() {
    closeConnection(st());
}

int brlttyCells() {
    return st().cells;
}
int brlttyViewRow() {
    return st().viewRow;
}
int brlttyViewColumn() {
    return st().viewColumn;
}

bool brlttyInputWaiting(int timeoutMs) {
    const State& s = st();
    if (!s.handle) return false;
    pollfd p{s.fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

namespace {

// The display is drawn as each row comes, so nothing is held back to settle.
void settleNothing(bool) {}

}  // namespace

const console::RowOutput brlttyOutput = {"brltty", false,         brlttyConnect, showRow,
                                         pollKeys, settleNothing, disconnect};

}  // namespace braille
