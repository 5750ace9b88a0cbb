// Fuzz target of the front end: the first byte chooses a data-file loader that
// gets the rest as its file, or, from 5 on, the rest is a text run through the
// whole front end with the real data. Nothing may crash or hang.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

#include "tts/normalize.h"
#include "tts/prosody.h"
#include "tts/rules.h"
#include "tts/word_lists.h"

namespace {

const std::string kData = std::string(KIRANO_SOURCE_DIR) + "/data/velnatts/";

using Loader = bool (*)(const std::string&, std::string&);
const Loader kLoaders[5] = {tts::loadPronunciationRules, tts::loadExceptionList,
                            tts::loadAbbreviations, tts::loadProsody, tts::loadDiphoneDefinitions};
const std::string kReal[5] = {kData + "portug.nrl", kData + "portug.exc", kData + "portug.abr",
                              kData + "portug.pro",
                              std::string(KIRANO_SOURCE_DIR) + "/tests/tts/fixtures/difones.dfn"};

const char* const kKinds[5] = {"rules loaded", "exceptions loaded", "abbreviations loaded",
                               "prosody loaded", "definitions loaded"};
const fuzzing::Requires kinds{kKinds[0], kKinds[1], kKinds[2], kKinds[3], kKinds[4]};

bool loadReal() {
    std::string error;
    for (int i = 0; i < 5; ++i)
        if (!kLoaders[i](kReal[i], error)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = loadReal();
    if (!loaded) __builtin_trap();
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int mode = data[0] % 6;
    if (mode < 5) {
        // In the fuzzers' own scratch folder, so runs side by side never share the file.
        const std::string path = fuzzing::scratchFolder() + "/velna_" + std::to_string(mode);
        fuzzing::writeFile(path, rest);
        std::string error;
        if (kLoaders[mode](path, error)) fuzzing::reached(kKinds[mode]);
        // A loaded fuzzed file also runs a text through.
        tts::buildPhonemeLines(tts::phonetizeLines(tts::choosePatterns(
                                   tts::splitPhrases(tts::normalizeText("Casa 12, Sr. PDF?")))),
                               1.0, 1.0);
        // The real file again, so each input starts from the same tables.
        if (!kLoaders[mode](kReal[mode], error)) __builtin_trap();
        return 0;
    }
    tts::buildPhonemeLines(
        tts::phonetizeLines(tts::choosePatterns(tts::splitPhrases(tts::normalizeText(rest)))), 1.3,
        0.7);
    return 0;
}
