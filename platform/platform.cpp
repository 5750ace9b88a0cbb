#include "platform/platform.h"

namespace platform {

static const Backend* active = nullptr;

void useBackend(const Backend* b) {
    active = b;
}

const Backend& backend() {
    if (!active) active = sdlBackend();
    return *active;
}

}  // namespace platform
