// The braille relay's host and line handling without a network: the first line
// is a host name (resolved only when it is a dotted quad, which must then agree
// with inet_aton), the second the BRAILLE/PORTA and KIRANO/TIMEOUT_REDE values,
// and the rest a row sent as one line over a local socket pair, which must
// arrive whole with CR LF.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "braille/net.h"
#include "braille/relay.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {}  // namespace

static const fuzzing::Requires kinds{"dotted quad"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest = fuzzing::asText(data, size);
    const std::string host(fuzzing::takeLine(rest));
    const std::string value(fuzzing::takeLine(rest));
    const std::string row(rest.substr(0, 4096));

    if (braille::isDottedQuad(host)) {
        // Five groups pass the dotted-quad test but are no address: then 0.
        in_addr expected{};
        const uint32_t address = inet_aton(host.c_str(), &expected) ? expected.s_addr : 0;
        if (braille::resolveHost(host) != address) __builtin_trap();
        if (address != 0) fuzzing::reached("dotted quad");
    } else if (host.empty() || host.size() > 128) {
        if (braille::resolveHost(host) != 0) __builtin_trap();
    }

    fuzzing::writeFile(fuzzing::userIni(), "[BRAILLE]\r\nPORTA=" + value +
                                               "\r\n[KIRANO]\r\nTIMEOUT_REDE=" + value + "\r\n");
    settings::resetSettings();
    if (braille::relayPort() == 0 || braille::networkTimeoutMs() < 0) __builtin_trap();

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    if (braille::tcpSendLine(pair[0], row)) {
        std::string got(row.size() + 3, '\0');
        size_t have = 0;
        ssize_t n;
        while (have < got.size() &&
               (n = recv(pair[1], got.data() + have, got.size() - have, MSG_DONTWAIT)) > 0)
            have += static_cast<size_t>(n);
        if (got.substr(0, have) != row + "\r\n") __builtin_trap();
    }
    close(pair[1]);
    braille::tcpSendLine(pair[0], row);  // the peer is gone: no SIGPIPE
    close(pair[0]);
    return 0;
}
