// The unit database: a fuzzed index (DIFONES2.IND) and sample file (DIFONES2.DIF)
// opened by the unit voice's assembler, which then assembles phrases translated
// with the real rules. Input: a 16-bit little-endian index size, the index, then
// the samples. Every buffer handed on must lie inside the assembler's buffer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "diphone/translator.h"
#include "sound/wav.h"
#include "speech/unit_assembly.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Setup {
    std::string letters, units;
    std::vector<std::string> phonetic;
};

const Setup& setup() {
    static const Setup s = [] {
        Setup out;
        const std::string& dir = fuzzing::scratchFolder();
        out.letters = dir + "/letras/";
        out.units = dir + "/difones/";
        std::filesystem::create_directories(out.letters);
        std::filesystem::create_directories(out.units);
        // Letter clips for the fallbacks: one of the buffer's format, one not.
        const std::vector<uint8_t> clip(300, 140);
        std::string ignored;
        wav::writeFile(out.letters + "_65.wav", wav::packFormat, clip, ignored);
        wav::writeFile(out.letters + "_66.wav", wav::Format{22050, 16, 2}, clip, ignored);
        if (!diphone::loadTranslationRules(KIRANO_SOURCE_DIR "/data/regras.rgr") ||
            !diphone::loadExceptionWords(KIRANO_SOURCE_DIR "/data/portug.exc"))
            __builtin_trap();
        for (const char* text : {"guarda-chuva", "Ol\xe1, a\xe7\xe3o do jogo", "quero bife",
                                 "linha nove coluna tr\xeas", "x k w y"})
            out.phonetic.push_back(diphone::translateToPhonetic(text));
        out.phonetic.push_back("[a^ /b/a ]  [*]  [_65 /_66 /_67 ]");
        diphone::resetTranslator();
        return out;
    }();
    return s;
}

}  // namespace

static const fuzzing::Requires kinds{"database opened"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Setup& s = setup();
    if (size < 2) return 0;
    const size_t indexBytes = std::min<size_t>(size - 2, data[0] | data[1] << 8);
    fuzzing::writeFile(s.units + "DIFONES2.IND", fuzzing::asText(data + 2, indexBytes));
    fuzzing::writeFile(s.units + "DIFONES2.DIF",
                       fuzzing::asText(data + 2 + indexBytes, size - 2 - indexBytes));
    speech::UnitAssembler assembler;
    if (!assembler.open(s.letters, s.units)) return 0;
    fuzzing::reached("database opened");
    size_t total = 0;
    const speech::UnitAssembler::Flush flush = [&](const uint8_t* samples, size_t n,
                                                   const std::vector<std::string>&, bool) {
        // Touches both ends, so ASan sees a buffer reaching past its storage.
        if (n > 0) total += samples[0] + samples[n - 1];
    };
    for (int cut : {0, 400, 100000}) {
        assembler.setTiming({cut, cut / 4, 100});
        for (const std::string& p : s.phonetic) assembler.assemble(p, flush);
    }
    [[maybe_unused]] static volatile size_t sink;
    sink = total;
    return 0;
}
