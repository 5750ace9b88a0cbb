// Letter-to-sound translation of arbitrary cp1252 bytes with the real rules and
// exception list, then the units it plans.
#include <cstdint>
#include <string>

#include "diphone/phonetic_tokens.h"
#include "diphone/translator.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded =
        diphone::loadTranslationRules(KIRANO_SOURCE_DIR "/data/regras.rgr") &&
        diphone::loadExceptionWords(KIRANO_SOURCE_DIR "/data/portug.exc");
    if (!loaded) __builtin_trap();
    const std::string_view text = fuzzing::asText(data, size);
    diphone::prepareText(text);
    diphone::planPhonetic(diphone::translateToPhonetic(text));
    return 0;
}
