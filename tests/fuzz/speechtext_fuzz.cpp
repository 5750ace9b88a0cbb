// The token loop of speakText on the headless platform: arbitrary cp1252 text is
// cut into words (unit voice), numbers (number-word clips) and signs (character
// clips). It must end, and leave nothing playing after a stop.
#include <cstdint>
#include <string>

#include "sound/wavplay.h"
#include "speech/speech.h"
#include "tests/fuzz/speech_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::startHeadlessSpeech();
    fuzzing::armKeyFarAhead();
    speech::speakText(std::string(fuzzing::asText(data, size)));
    fuzzing::quietSpeech();
    if (sound::wavPlaying()) __builtin_trap();
    return 0;
}
