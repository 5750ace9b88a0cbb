#include <cstdint>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/wav.h"
#include "sound/wavplay.h"
#include "tests/fuzz/fuzz_support.h"

static const fuzzing::Requires kinds{"image laid out"};

// Reads an arbitrary image with the WAV reader; what it accepts must lie inside
// the image and play on the headless sink.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wav::Layout layout;
    std::string error;
    if (!wav::readImageLayout(data, size, layout, error)) return 0;
    if (layout.dataOffset > size || layout.dataBytes > size - layout.dataOffset) __builtin_trap();
    fuzzing::reached("image laid out");
    platform::useBackend(platform::headlessBackend());
    sound::playSamples(data + layout.dataOffset, layout.dataBytes, layout.format);
    sound::stopWav();
    platform::headless::clearPlayedBlocks();
    return 0;
}
