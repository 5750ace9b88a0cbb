#include "braille/relay.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "braille/net.h"
#include "platform/processes.h"
#include "settings/settings.h"

namespace braille {

namespace {

struct State {
    bool active = false;
    int socket = invalidSocket;
    // What the server last received for each row, and the cursor's row at the
    // last announcement: a redraw that changes nothing is not sent again.
    std::vector<std::string> sent;
    int cursorRow = -1;
};

State& st() {
    static State s;
    return s;
}

// A row goes out when its text changed or the cursor came to it from another row.
void showRow(const uint8_t* row80, int row, int, int cursorRow) {
    State& s = st();
    if (!s.active || row < 0) return;
    std::string text(reinterpret_cast<const char*>(row80), 80);
    const bool cursorCameHere = cursorRow == row && s.cursorRow != row;
    s.cursorRow = cursorRow;
    const auto at = static_cast<size_t>(row);
    if (at >= s.sent.size()) s.sent.resize(at + 1);
    if (text == s.sent[at] && !cursorCameHere) return;
    brailleSendLine(text);
    s.sent[at] = std::move(text);
}

void pollNothing() {}

}  // namespace

uint16_t relayPort() {
    std::string value = settings::readSetting("BRAILLE", "PORTA");
    if (value.empty() || value.size() > 5 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return relayDefaultPort;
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

const console::RowOutput relayOutput = {"relay", true,        brailleConnect,
                                        showRow, pollNothing, brailleDisconnect};

}  // namespace braille
