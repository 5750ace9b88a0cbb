#include "tts/engine.h"

#include "platform/paths.h"
#include "tts/latin1.h"
#include "tts/normalize.h"
#include "tts/prosody.h"
#include "tts/rules.h"
#include "tts/word_lists.h"

namespace tts {

namespace {

constexpr size_t kPieceSamples = 32000;       // 64000 bytes
constexpr size_t kFirstPieceSamples = 4096;   // the first piece goes out early
constexpr size_t kMinimumPieceSamples = 128;  // 256 bytes

double durationFactor = 1.0;
double pitchFactor = 1.0;
std::string lastRefusal;

}  // namespace

std::string velnaEngineFolder() {
    return platform::dataRoot() + "/velnatts";
}

EngineFiles velnaFilesIn(const std::string& folder) {
    const std::string base = folder + "/portug";
    return {base + ".nrl", base + ".exc", base + ".abr", base + ".pro", base + ".dfn"};
}

std::vector<std::string> velnaVoiceCandidates(const std::string& engineFolder) {
    return {engineFolder + "/br4", engineFolder + "/velnatts/br4", "/usr/share/mbrola/br4/br4"};
}

bool velnaEngineStart(const EngineFiles& files, const std::vector<std::string>& voiceCandidates,
                      std::string& error, const std::string& mbrolaProgram) {
    velnaEngineClose();
    std::string voice;
    for (const std::string& candidate : voiceCandidates)
        if (platform::fileExists(candidate)) {
            voice = candidate;
            break;
        }
    if (voice.empty()) {
        error = "no MBROLA br4 voice found";
        return false;
    }
    if (!mbrolaOpen(mbrolaProgram, voice, error)) return false;
    const bool loaded =
        loadPronunciationRules(files.rules, error) && loadExceptionList(files.exceptions, error) &&
        loadAbbreviations(files.abbreviations, error) && loadProsody(files.prosody, error) &&
        loadDiphoneDefinitions(files.definitions, error);
    if (!loaded) {
        velnaEngineClose();
        return false;
    }
    return true;
}

void velnaEngineClose() {
    freePronunciationRules();
    freeDiphoneDefinitions();
    freeWordLists();
    mbrolaClose();
}

void velnaEngineFactors(double duration, double pitch) {
    durationFactor = duration;
    pitchFactor = pitch;
}

std::vector<std::string> velnaPhonemeLines(std::string_view text) {
    const std::string normalised = normalizeText(text);
    const PhonemeList phonemes = phonetizeLines(choosePatterns(splitPhrases(normalised)));
    return buildPhonemeLines(phonemes, pitchFactor, durationFactor);
}

bool velnaSynthesize(const std::vector<std::string>& lines, const SampleSink& sink) {
    std::vector<int16_t> piece;
    size_t limit = kFirstPieceSamples;
    bool stopped = false;
    auto collect = [&](const int16_t* samples, size_t count) {
        piece.insert(piece.end(), samples, samples + count);
        while (piece.size() >= limit) {
            if (!sink(piece.data(), limit)) return stopped = true, false;
            piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(limit));
            limit = kPieceSamples;
        }
        return true;
    };
    const MbrolaOutcome outcome = mbrolaSynthesize(lines, collect, lastRefusal);
    if (outcome == MbrolaOutcome::Stopped || stopped) return true;
    if (!piece.empty()) {
        if (piece.size() < kMinimumPieceSamples) piece.resize(kMinimumPieceSamples, 0);
        sink(piece.data(), piece.size());
    }
    return outcome == MbrolaOutcome::Done;
}

bool velnaEngineSpeak(std::string_view text, const SampleSink& sink) {
    lastRefusal.clear();
    if (trimBlanks(text).empty()) return true;
    return velnaSynthesize(velnaPhonemeLines(text), sink);
}

std::string velnaLastRefusal() {
    return lastRefusal;
}

}  // namespace tts
