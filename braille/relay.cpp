#include "braille/relay.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "braille/net.h"
#include "console/screen.h"
#include "platform/processes.h"
#include "settings/settings.h"

namespace braille {

namespace {

struct State {
    bool active = false;
    int socket = invalidSocket;
    // What the server last received for each row (a blank row before anything:
    // the screen starts blank), the rows output has touched since the screen
    // last settled, and the cursor's row as output last reported it and as it
    // was when the screen last settled.
    std::string sent[console::consoleRows];
    bool touched[console::consoleRows] = {};
    bool anyTouched = false;
    int cursorRow = -1;
    int settledCursorRow = -1;
};

State& st() {
    static State s;
    return s;
}

// A drawing passes through states the player never sees (a screen cleared
// and drawn again, a row written cell by cell), so a row is only noted here
// and goes out when the screen settles.
void showRow(const uint8_t*, int row, int, int cursorRow) {
    State& s = st();
    if (!s.active || row < 0 || row >= console::consoleRows) return;
    s.touched[row] = true;
    s.anyTouched = true;
    if (cursorRow >= 0 && cursorRow < console::consoleRows) s.cursorRow = cursorRow;
}

std::string blankRow() {
    return std::string(console::consoleColumns, ' ');
}

std::string screenRow(int row) {
    std::string text(console::consoleColumns, ' ');
    for (int column = 0; column < console::consoleColumns; ++column)
        text[static_cast<size_t>(column)] =
            static_cast<char>(console::screenCharAt(column + 1, row + 1));
    return text;
}

void sendIfNew(State& s, int row, bool cursorCameHere) {
    std::string text = screenRow(row);
    if (text == s.sent[row] && !cursorCameHere) return;
    brailleSendLine(text);
    s.sent[row] = std::move(text);
}

// The rows whose text differs from what the server last got, in screen order,
// and the cursor's row last, also unchanged when the cursor came to it from
// another row: a server that shows the latest line then shows the cursor's.
void settle(bool rowsMoveUp) {
    State& s = st();
    if (!s.active) return;
    const int cursor = s.cursorRow;  // -1 before any row was shown
    const bool cursorMoved = cursor >= 0 && cursor != s.settledCursorRow;
    if (s.anyTouched || cursorMoved) {
        for (int row = 0; row < console::consoleRows; ++row)
            if (s.touched[row] && row != cursor) sendIfNew(s, row, false);
        if (cursor >= 0 && (cursorMoved || s.touched[cursor])) sendIfNew(s, cursor, cursorMoved);
        std::fill(std::begin(s.touched), std::end(s.touched), false);
        s.anyTouched = false;
        s.settledCursorRow = cursor;
    }
    if (rowsMoveUp) {
        // What the server got for each row moves up with the row's text.
        std::move(std::begin(s.sent) + 1, std::end(s.sent), std::begin(s.sent));
        s.sent[console::consoleRows - 1] = blankRow();
    }
}

void pollNothing() {}

}  // namespace

uint16_t relayPort() {
    std::string value = settings::readSetting("BRAILLE", "PORTA");
    if (value.empty() || value.size() > 5 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return relayDefaultPort;
    // The length check above keeps atol from overflowing: five digits give at most 99999, which
    // the range check turns down, as it does 0.
    long port = std::atol(value.c_str());
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : relayDefaultPort;
}

platform::ProcessScope relayScope() {
    const char* found = std::getenv(relayParentVariable);
    const std::string value = found ? found : "";
    if (value.empty() || value.size() > 9 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return {std::atoi(value.c_str())};
}

bool brailleConnect() {
    State& s = st();
    if (s.active) return true;
    if (!platform::processRunning(relayProgram, relayScope())) return false;
    s.socket = tcpConnect("localhost", relayPort());
    if (s.socket == invalidSocket) return false;
    s.active = true;
    for (std::string& row : s.sent) row = blankRow();
    return true;
}

bool brailleActive() {
    return st().active;
}

void brailleSendLine(const std::string& text) {
    const State& s = st();
    if (s.active) tcpSendLine(s.socket, text);
}

void brailleDisconnect() {
    State& s = st();
    if (s.socket != invalidSocket) close(s.socket);
    s = State{};
}

const console::RowOutput relayOutput = {"relay",     true,   brailleConnect,   showRow,
                                        pollNothing, settle, brailleDisconnect};

}  // namespace braille
