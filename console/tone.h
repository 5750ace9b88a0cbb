// A looping square-wave tone beside the sound output (braille keyboard mode
// signals, the console's default beep). Callers time it with delayMs.
#pragma once

#include <cstdint>
#include <vector>

namespace console {

void playTone(int frequency);
void stopTone();

// The tone's WAV image: 44-byte header, then whole periods of 11025 Hz 8-bit samples.
std::vector<uint8_t> toneImage(int frequency);

}  // namespace console
