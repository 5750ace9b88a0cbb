/*
 * Keeps the process-wide choice of back end and the flag for outside sound, which is atomic
 * because several threads may set it.
 */
#include "platform/platform.h"

#include <atomic>

namespace platform {

static const Backend* active = nullptr;
static std::atomic<bool> outsideSound{false};

void useBackend(const Backend* b) {
    active = b;
}

const Backend& backend() {
    // Without an earlier useBackend, the first call settles on SDL.
    if (!active) active = sdlBackend();
    return *active;
}

const Backend* backendNamed(std::string_view name) {
    for (const Backend* b : {sdlBackend(), headlessBackend(), terminalBackend()})
        if (name == b->name) return b;
    return nullptr;
}

void setOutsideSoundBusy(bool busy) {
    outsideSound = busy;
}
bool outsideSoundBusy() {
    return outsideSound;
}

}  // namespace platform
