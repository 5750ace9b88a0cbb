// The front end's normalisation of arbitrary cp1252 text (with the real
// abbreviation list), its number reader at every digit, and the number words of
// any 64-bit value. Each must end and move forward.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tts/normalize.h"
#include "tts/numbers.h"
#include "tts/word_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = [] {
        std::string error;
        return tts::loadAbbreviations(KIRANO_SOURCE_DIR "/data/velnatts/portug.abr", error);
    }();
    if (!loaded) __builtin_trap();
    const std::string_view text = fuzzing::asText(data, size);
    tts::normalizeText(text);
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9') {
            size_t pos = at;
            tts::readNumber(text, pos);
            if (pos <= at || pos > text.size()) __builtin_trap();
        } else {
            size_t pos = at;
            tts::readWord(text, pos);
            if (pos < at || pos > text.size()) __builtin_trap();
        }
    }
    uint64_t value = 0;
    std::memcpy(&value, data, std::min(size, sizeof value));
    tts::cardinalWords(value);
    tts::ordinalWords(value % 1000000000000000ULL, size % 2 == 0);
    return 0;
}
