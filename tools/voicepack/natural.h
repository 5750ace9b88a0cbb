// The voice pack's second speaker: RHVoice's Brazilian voice Letícia-F123,
// through its C library in this process, samples collected in memory. It says
// the number words and the game's recorded messages; espeak-ng's mb-br4 (synth.h)
// says the characters, like the unit voice they are played inside of.
#pragma once

#include <string>

#include "tools/voicepack/synth.h"

namespace voicepack {

// The voice's name as RHVoice lists it.
extern const char* const kNaturalVoice;

struct NaturalProsody {
    double rate = 1.0;   // relative speaking rate, 1 the voice's own
    double pitch = 0.0;  // RHVoice's absolute pitch, -1 .. 1, 0 the voice's own
};

// Loads RHVoice from its Debian data folder with the voice's own settings (the
// machine's RHVoice.conf is not read, so the clips do not depend on it). False
// with a message when the library or the voice is missing.
bool naturalOpen(std::string& error);

// Speaks UTF-8 text into `out` at the voice's sample rate.
bool naturalSpeak(const std::string& text, const NaturalProsody& prosody, Audio& out,
                  std::string& error);

// Releases the engine; safe to call twice.
void naturalClose();

}  // namespace voicepack
