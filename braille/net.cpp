/*
 * Opens a TCP client connection to a host given as text and sends lines over it. tcpConnect gets
 * the address from resolveHost, then connects under a time limit taken from the settings. Failures
 * come back as plain values, 0 for an address and invalidSocket for a connection, and the caller
 * has to close a socket it receives.
 */
#include "braille/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "settings/settings.h"

namespace braille {

bool isDottedQuad(const std::string& text) {
    if (text.size() > 15 || text.empty() || text[0] == '.') return false;
    int dots = 0, digits = 0, value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // Tested at each digit, so value stays small: "256" fails at its third digit, and
            // "0001" at its fourth although its value is 1.
            if (++digits > 3 || value > 255) return false;
        } else if (c == '.') {
            // A dot must be followed by a digit.
            if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') return false;
            ++dots;
            digits = value = 0;
        } else {
            return false;
        }
    }
    // More than three dots pass too: "1.2.3.4.5" counts as numeric, and resolveHost then returns 0
    // for it because inet_aton refuses it, without a name lookup.
    return dots >= 3;
}

uint32_t resolveHost(const std::string& name) {
    if (isDottedQuad(name)) {
        in_addr address{};
        return inet_aton(name.c_str(), &address) ? address.s_addr : 0;
    }
    if (name.empty() || name.size() > 128) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
    // The hints ask for AF_INET alone, so the result holds a sockaddr_in; the first one is taken,
    // and copied out before the list is freed.
    uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

int networkTimeoutMs() {
    std::string value = settings::readSetting("KIRANO", "TIMEOUT_REDE");
    if (value.empty() || value.size() > 9 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return 20000;
    return std::atoi(value.c_str());
}

namespace {

// Connects a non-blocking socket, waiting at most timeoutMs; the socket is left blocking.
bool connectWithin(int fd, const sockaddr_in& to, int timeoutMs) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (r < 0 && errno != EINPROGRESS) return false;
    if (r < 0) {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do ready = poll(&p, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return false;
        int error = 0;
        socklen_t size = sizeof error;
        // poll also reports a refused connection as ready, so SO_ERROR has to tell whether it
        // succeeded.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0 || error != 0) return false;
    }
    return fcntl(fd, F_SETFL, flags) == 0;
}

// A loopback peer that has not answered within a second never will (its
// backlog is full or it is stopped); other hosts get the whole setting.
int connectTimeoutMs(const sockaddr_in& to) {
    const int configured = networkTimeoutMs();
    const bool loopback = (ntohl(to.sin_addr.s_addr) >> 24) == 127;
    return loopback ? std::min(configured, loopbackTimeoutMs) : configured;
}

}  // namespace

int tcpConnect(const std::string& host, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return invalidSocket;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;  // the system chooses the port
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = resolveHost(host);
    // The tests run in this order, so an address of 0 is refused before any connection attempt,
    // and every failure shares the one close.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0 ||
        remote.sin_addr.s_addr == 0 || !connectWithin(fd, remote, connectTimeoutMs(remote))) {
        close(fd);
        return invalidSocket;
    }
    return fd;
}

long socketSend(int socket, const void* data, size_t length, int flags) {
    return send(socket, data, length, flags | MSG_NOSIGNAL);
}

bool tcpSendLine(int socket, const std::string& text) {
    std::string line = text + "\r\n";
    // connectWithin leaves the socket blocking, so MSG_DONTWAIT is what keeps a full send buffer
    // from stalling the caller.
    return socketSend(socket, line.data(), line.size(), MSG_DONTWAIT) > 0;
}

}  // namespace braille
