#include "console/quit_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "console/window.h"
#include "platform/platform.h"

namespace console {

namespace {

// Set by the handler on whichever thread takes the signal.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only use a lock-free flag");
// The handler writes to [1]; the waker reads [0]. Never closed: a handler
// running late must not write into a descriptor reused for something else.
int wakePipe[2] = {-1, -1};
constexpr char quitByte = 'q', endByte = 'e';

void noteQuit(int) {
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    requested = true;
    if (write(wakePipe[1], &quitByte, 1) < 0) {
    }
    errno = savedErrno;
}

// Wakes the program's wait up for each signal noted, until told to end.
void wakeOnSignals() {
    for (;;) {
        char byte = 0;
        const ssize_t got = read(wakePipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == endByte) return;
        platform::postWakeUp();
    }
}

// Never destroyed: a thread still joinable at exit would end the process.
std::thread* waker = nullptr;

void stopWaker() {
    if (!waker || !waker->joinable()) return;
    if (write(wakePipe[1], &endByte, 1) == 1)
        waker->join();
    else
        waker->detach();
}

}  // namespace

void watchQuitSignals() {
    if (waker) return;
    if (pipe2(wakePipe, O_CLOEXEC) != 0) return;
    // A burst of signals must never block the handler.
    fcntl(wakePipe[1], F_SETFL, fcntl(wakePipe[1], F_GETFL) | O_NONBLOCK);
    waker = new std::thread(wakeOnSignals);
    atConsoleClose(stopWaker);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = noteQuit;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

bool quitRequested() {
    return requested;
}

}  // namespace console
