#include <cstdint>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/wavplay.h"

// Plays an arbitrary image on the headless sink; a malformed one plays nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::useBackend(platform::headlessBackend());
    sound::playWavBuffer(data, size);
    sound::stopWav();
    platform::headless::clearPlayedBlocks();
    return 0;
}
