// Measuring the real audio path: the times (monotonic microseconds) at which
// the SDL audio callback first played queued samples, and first played a whole
// buffer of silence, since the probe was armed. For benchmarks only.
#pragma once

#include <cstdint>

namespace platform {

void sdlAudioProbeArm();
uint64_t sdlAudioProbeFirstSampleUs();  // 0 until it happens
uint64_t sdlAudioProbeSilenceUs();
uint64_t sdlMonotonicMicros();
// Puts a key press of a lower-case letter into SDL's event queue, as the
// window system would deliver it.
void sdlInjectKey(char letter);

}  // namespace platform
