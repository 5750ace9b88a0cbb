#include "braille/relay.h"

#include <unistd.h>

#include <cstdlib>

#include "braille/net.h"
#include "platform/processes.h"
#include "settings/settings.h"

namespace braille {

namespace {

struct State {
    bool active = false;
    int socket = invalidSocket;
};

State& st() {
    static State s;
    return s;
}

void showRow(const uint8_t* row80, int, int, int) {
    brailleSendLine(std::string(reinterpret_cast<const char*>(row80), 80));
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
