// A small data root for the targets that speak on the headless platform: a
// letters folder with a short clip for every character and number word, and a
// unit database built with the real rules for a few words (units it lacks fall
// back to letter clips). Speech is started once per process; a fatal start
// traps.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/window.h"
#include "diphone/phonetic_tokens.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/platform.h"
#include "sound/wav.h"
#include "sound/wavplay.h"
#include "speech/speech.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzzing {

struct SpeechRoot {
    std::string root, letters, units, programSounds;
};

inline void buildUnitDatabase(const std::string& units) {
    std::filesystem::copy_file(KIRANO_SOURCE_DIR "/data/regras.rgr", units + "regras.rgr");
    std::filesystem::copy_file(KIRANO_SOURCE_DIR "/data/portug.exc", units + "portug.exc");
    if (!diphone::loadTranslationRules(units + "regras.rgr") ||
        !diphone::loadExceptionWords(units + "portug.exc"))
        std::abort();
    std::set<std::string> names;
    for (const char* text : {"casa guarda chuva", "linha coluna", "um dois tr\xeas ol\xe1"})
        for (const auto& u : diphone::planPhonetic(diphone::translateToPhonetic(text)))
            if (u.name[0] != '_' && diphone::unitKey(u.name).size() <= diphone::kDiphoneNameMax)
                names.insert(diphone::unitKey(u.name));
    std::vector<diphone::DiphoneIndexEntry> entries;
    std::string samples;
    for (const auto& n : names) {  // std::set order is the index's byte order
        entries.push_back({n, 200, static_cast<uint32_t>(samples.size())});
        samples += std::string(200, static_cast<char>(100 + entries.size() % 50));
    }
    writeFile(units + "DIFONES2.IND", diphone::encodeDiphoneIndex(entries));
    writeFile(units + "DIFONES2.DIF", samples);
    diphone::resetTranslator();
}

inline const SpeechRoot& startHeadlessSpeech() {
    static const SpeechRoot r = [] {
        SpeechRoot out;
        const std::string& dir = scratchFolder();
        out.root = dir + "/root";
        out.letters = out.root + "/som/letras/";
        out.units = out.root + "/som/difones/";
        out.programSounds = out.root + "/som/quadrim/";
        for (const auto& folder :
             {out.letters, out.units, out.programSounds, dir + "/config/Kirano"})
            std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("KIRANO_DATA_ROOT", out.root.c_str(), 1);
        std::string error;
        const std::vector<uint8_t> clip(60, 150);
        for (int c = 0; c < 256; ++c)
            wav::writeFile(out.letters + "_" + std::to_string(c) + ".wav", wav::packFormat, clip,
                           error);
        for (const char* key :
             {"_unknown", "_zero",    "_MENOS",   "_FON9",    "_e",       "_mil",     "_milhao",
              "_milhoes", "_um",      "_uma",     "_dois",    "_duas",    "_tres",    "_quatro",
              "_cinco",   "_seis",    "_sete",    "_oito",    "_nove",    "_dez",     "_onze",
              "_doze",    "_treze",   "_quatorz", "_quinze",  "_dezesse", "_dezeset", "_dezoito",
              "_dezenov", "_vinte",   "_trinta",  "_quarent", "_cinquen", "_sessent", "_setenta",
              "_oitenta", "_noventa", "_cem",     "_cento",   "_duzento", "_trezent", "_quatroc",
              "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen"})
            wav::writeFile(out.letters + key + ".wav", wav::packFormat, clip, error);
        buildUnitDatabase(out.units);
        platform::useBackend(platform::headlessBackend());
        platform::headless::reset();
        console::setProgramExit([](int) { std::abort(); });
        console::resetConsole();
        sound::resetSound();
        speech::resetSpeech();
        speech::speechInit(3, out.programSounds);
        return out;
    }();
    return r;
}

// Before each input: one key far ahead in virtual time, so the headless window
// is not closed for want of keys (it closes 60 s after the last one). The key
// arrives only when a wait has nothing else coming, which would hang for real.
inline void armKeyFarAhead() {
    std::vector<platform::ScriptEntry> entries;
    std::string error;
    if (!platform::parseKeyScript("wait 999999999\nEsc\n", entries, error)) std::abort();
    platform::headless::setScript(std::move(entries));
}

// After each input: speech stopped and the audio log emptied, so each input
// starts alike; the far key still unsent.
inline void quietSpeech() {
    speech::stopSpeech();
    speech::waitForSpeechEnd();
    platform::headless::clearPlayedBlocks();
    if (platform::headless::scriptDone()) __builtin_trap();
}

}  // namespace fuzzing
