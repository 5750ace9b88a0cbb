// Measuring the real audio path: the times (monotonic microseconds) at which
// the SDL audio callback first played queued samples, and first played a whole
// buffer of silence, since the probe was armed; the device's figures. For
// benchmarks and tests only.
#pragma once

#include <cstdint>

namespace platform {

void sdlAudioProbeArm();
uint64_t sdlAudioProbeFirstSampleUs();  // 0 until it happens
// When the callback first wrote a sample a listener hears: at least -40 dB of
// full scale. On SDL's disk driver the file gets it as the callback returns.
uint64_t sdlAudioProbeAudibleUs();
uint64_t sdlAudioProbeSilenceUs();
uint64_t sdlMonotonicMicros();
// Keeps the device open through any silence (true), for a recording of the
// disk driver that must stay one file: each open writes the file anew.
void sdlAudioStayOpen(bool stay);

struct AudioDeviceFigures {
    int rate = 0;                // frames per second the device plays (0: not open)
    int periodFrames = 0;        // frames the callback writes each time
    uint64_t framesWritten = 0;  // frames written so far, sound or silence
    uint64_t resetFrame = 0;     // framesWritten when the last stop dropped queued sound
    int givenUpDevices = 0;      // stalled devices left open, not yet closed
    // framesWritten when the device last opened: where SDL's disk driver's
    // file begins, as each open writes it anew.
    uint64_t openedAtFrame = 0;
    uint64_t opens = 0;  // devices opened so far (one more after each stretch of silence)
};
AudioDeviceFigures sdlAudioFigures();
// Holds the audio callback (true) until released (false), so a test can see
// exactly which frames were written before and after something it did.
void sdlAudioHold(bool hold);
// Puts a key press of a lower-case letter into SDL's event queue, as the
// window system would deliver it.
void sdlInjectKey(char letter);

}  // namespace platform
