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

#include "console/screen.h"
#include "platform/platform.h"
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
}

bool refreshSize(State& s) {
    if (!s.sizeStale) return true;
    unsigned int x = 0, y = 0;
    if (brlapi__getDisplaySize(s.handle, &x, &y) < 0) return false;
    s.cells = static_cast<int>(std::min(x * std::max(y, 1u), 1000u));
    s.sizeStale = s.cells == 0;  // no display yet: ask again next time
    return true;
}

// Shows the view on the display; a lost connection switches the output off.
void drawView(State& s) {
    if (!s.handle) return;
    if (!refreshSize(s)) {
        closeConnection(s);
        return;
    }
    if (s.cells <= 0) return;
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
    if (!s.handle) return;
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

void handleKey(State& s, brlapi_keyCode_t key) {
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

const console::RowOutput brlttyOutput = {"brltty", false,    brlttyConnect,
                                         showRow,  pollKeys, disconnect};

}  // namespace braille
