// Waiting for a game on SDL's drivers to fall silent, for the benches that
// press keys only once the program waits for one.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl/sdl_probe.h"

namespace bench {

// Whether the device played any queued sound during `span`.
inline bool soundDuring(std::chrono::milliseconds span) {
    platform::sdlAudioProbeArm();
    std::this_thread::sleep_for(span);
    return platform::sdlAudioProbeFirstSampleUs() != 0;
}

// Returns once the device has been silent for `idle`, the game has finished,
// or `giveUp` has passed.
inline void waitForIdle(std::chrono::milliseconds idle, std::chrono::milliseconds giveUp,
                        const std::atomic<bool>& finished) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    auto quietSince = start;
    while (std::chrono::steady_clock::now() - start < giveUp && !finished) {
        if (soundDuring(100ms)) quietSince = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - quietSince >= idle) return;
    }
}

}  // namespace bench
