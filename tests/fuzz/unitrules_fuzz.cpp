// The unit voice's rule file and exception list: the first byte chooses which of
// the two gets the rest as its file (the other is the real one); whatever loads
// then translates a text. A refused file must say which file and line.
#include <cstdint>
#include <string>

#include "diphone/phonetic_tokens.h"
#include "diphone/translator.h"
#include "tests/fuzz/fuzz_support.h"

static const fuzzing::Requires kinds{"rules loaded", "exceptions loaded"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string fuzzed = fuzzing::scratchFolder() + "/fuzzed";
    fuzzing::writeFile(fuzzed, fuzzing::asText(data + 1, size - 1));
    const bool rulesFuzzed = data[0] % 2 == 0;
    const std::string rules = rulesFuzzed ? fuzzed : KIRANO_SOURCE_DIR "/data/regras.rgr";
    const std::string words = rulesFuzzed ? KIRANO_SOURCE_DIR "/data/portug.exc" : fuzzed;
    diphone::resetTranslator();
    if (!diphone::loadTranslationRules(rules) || !diphone::loadExceptionWords(words)) {
        if (diphone::translatorError().find(fuzzed) != 0) __builtin_trap();
        diphone::resetTranslator();
        return 0;
    }
    fuzzing::reached(rulesFuzzed ? "rules loaded" : "exceptions loaded");
    for (const char* text : {"guarda-chuva", "Ol\xe1, a\xe7\xe3o 12 x!", "quero", "WWW"})
        diphone::planPhonetic(diphone::translateToPhonetic(text));
    diphone::translationRuleOutputs();
    diphone::resetTranslator();
    return 0;
}
