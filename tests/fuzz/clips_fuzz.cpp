// WAV files read from disk: the bytes become a character clip of the letters
// folder, a message clip of the program's sound folder and a letter clip the unit
// voice joins into a phrase; each is read and played on the headless platform.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/wav.h"
#include "sound/wavplay.h"
#include "speech/clips.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"
#include "tests/fuzz/speech_root.h"

static const fuzzing::Requires kinds{"clip read"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::SpeechRoot& r = fuzzing::startHeadlessSpeech();
    fuzzing::armKeyFarAhead();
    const std::string_view bytes = fuzzing::asText(data, size);
    fuzzing::writeFile(r.letters + "_200.wav", bytes);
    fuzzing::writeFile(r.letters + "_65.wav", bytes);  // "A": a unit voice fallback
    fuzzing::writeFile(r.programSounds + "FUZZ.wav", bytes);

    wav::Format format;
    std::vector<uint8_t> samples;
    wav::Layout layout;
    std::string error;
    const bool read = wav::readFile(r.letters + "_200.wav", format, samples, error);
    const bool laidOut = wav::readFileLayout(r.letters + "_200.wav", layout, error);
    if (read && (!laidOut || samples.size() != layout.dataBytes ||
                 layout.dataOffset + layout.dataBytes > size))
        __builtin_trap();

    if (read) fuzzing::reached("clip read");
    // A clip counts as there only when it can be played.
    if (speech::clipExists("FUZZ") != laidOut) __builtin_trap();
    speech::playClip("FUZZ");
    fuzzing::quietSpeech();
    speech::speakChar(200);
    fuzzing::quietSpeech();
    speech::spellText(
        "\xc8"
        "A");
    fuzzing::quietSpeech();
    speech::speakPhonetic("[_65 ]");
    fuzzing::quietSpeech();
    return 0;
}
