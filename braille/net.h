// The few socket operations the relay client needs: deciding whether a host is
// written as a numeric IPv4 address, resolving a host, opening a TCP client
// connection and sending a text line. Sends never raise SIGPIPE and never wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace braille {

constexpr int invalidSocket = -1;

// Whether text is written as a numeric IPv4 address: digit groups of at most
// three digits and 255 separated by single dots, at least three dots, no dot
// first or last, at most 15 characters.
bool isDottedQuad(const std::string& text);

// IPv4 address in network byte order, or 0 when it cannot be resolved; names
// longer than 128 characters are not looked up.
uint32_t resolveHost(const std::string& name);

// A connected TCP socket, or invalidSocket (no socket is left open on failure).
// The connection waits at most networkTimeoutMs(), and at most
// loopbackTimeoutMs on the loopback host.
int tcpConnect(const std::string& host, uint16_t port);

constexpr int loopbackTimeoutMs = 1000;

// KIRANO/TIMEOUT_REDE in milliseconds: 20000 when absent or not a number.
int networkTimeoutMs();

// The plain send, always without SIGPIPE; flags are added to that.
long socketSend(int socket, const void* data, size_t length, int flags);

// Sends text then CR LF in one send; true when more than 0 bytes went out.
// A partial send is not completed, and a full send buffer drops the line.
bool tcpSendLine(int socket, const std::string& text);

}  // namespace braille
