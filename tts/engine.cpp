#include "tts/engine.h"

#include <algorithm>
#include <charconv>

#include "platform/folders.h"
#include "platform/paths.h"
#include "tts/data_file.h"
#include "tts/latin1.h"
#include "tts/normalize.h"
#include "tts/prosody.h"
#include "tts/rules.h"
#include "tts/word_lists.h"

namespace tts {

namespace {

constexpr size_t kPieceSamples = 32000;  // 64000 bytes
// The first piece goes out early: MBROLA writes its samples in blocks of 4096
// bytes, so the first block is the first piece, and sound starts as soon as
// MBROLA has said anything.
constexpr size_t kFirstPieceSamples = 2048;
constexpr size_t kMinimumPieceSamples = 128;  // 256 bytes

// The pause an utterance opens with. The device is silent before it anyway;
// at the pause's phrase length (120 ms at the normal rate) br4's faint hiss
// came first and the first word was heard only about 130 ms after the key.
constexpr int kOpeningPauseMs = 5;

// Shortens the pause before the utterance's first sound, keeping its pitch
// points; an utterance that opens with a sound is left as it is.
void shortenOpeningPause(std::vector<std::string>& lines) {
    for (std::string& line : lines) {
        if (line.empty() || line[0] == ';') continue;
        if (line.size() < 3 || line[0] != '_' || line[1] != ' ') return;
        const size_t end = std::min(line.find(' ', 2), line.size());
        int ms = 0;
        const auto [stop, error] = std::from_chars(line.data() + 2, line.data() + end, ms);
        if (error == std::errc() && stop == line.data() + end && ms > kOpeningPauseMs)
            line = "_ " + std::to_string(kOpeningPauseMs) + line.substr(end);
        return;
    }
}

double durationFactor = 1.0;
double pitchFactor = 1.0;
std::string lastRefusal;

}  // namespace

std::string velnaEngineFolder() {
    return platform::dataRoot() + "/velnatts";
}

EngineFiles velnaFilesIn(const std::string& folder, const std::string& base) {
    const std::string stem = platform::pathIn(folder, base);
    return {stem + ".nrl", stem + ".exc", stem + ".abr", stem + ".pro", stem + ".dfn"};
}

std::vector<std::string> velnaVoiceCandidates(const std::string& engineFolder) {
    return {engineFolder + "/br4", engineFolder + "/velnatts/br4", "/usr/share/mbrola/br4/br4"};
}

bool velnaEngineStart(const EngineFiles& files, const std::vector<std::string>& voiceCandidates,
                      std::string& error, const std::string& mbrolaProgram) {
    velnaEngineClose();
    forgetAllSkippedLines();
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

std::vector<std::string> velnaPhonemeLines(std::string_view text, std::vector<Bridge>* bridges) {
    const std::string normalised = normalizeText(text);
    const PhonemeList phonemes = phonetizeLines(choosePatterns(splitPhrases(normalised)));
    std::vector<std::string> lines =
        buildPhonemeLines(phonemes, pitchFactor, durationFactor, bridges);
    shortenOpeningPause(lines);
    return lines;
}

bool velnaSynthesize(const std::vector<std::string>& lines, const SampleSink& sink) {
    // Static, so its memory is reused from one call to the next; two calls must not overlap. It is
    // cleared at the start because a stopped call may leave samples behind.
    static std::vector<int16_t> piece;
    piece.clear();
    size_t limit = kFirstPieceSamples;
    bool stopped = false;
    auto collect = [&](const int16_t* samples, size_t count) {
        while (count > 0) {
            // Never more than the room left in the piece. If 5000 samples arrive first, 2048 go
            // out at once and 2952 wait for a piece of 32000.
            const size_t take = std::min(count, limit - piece.size());
            const bool whole = piece.empty() && take == limit;  // goes out as it is
            if (!whole) piece.insert(piece.end(), samples, samples + take);
            if (whole || piece.size() == limit) {
                // A false from the sink ends the synthesis, and stopped records that the listener
                // asked for it.
                if (!sink(whole ? samples : piece.data(), limit)) return stopped = true, false;
                piece.clear();
                limit = kPieceSamples;
            }
            samples += take;
            count -= take;
        }
        return true;
    };
    const MbrolaOutcome outcome = mbrolaSynthesize(lines, collect, lastRefusal);
    // Being stopped by the listener counts as success, and the waiting samples are dropped.
    if (outcome == MbrolaOutcome::Stopped || stopped) return true;
    if (!piece.empty()) {
        // A short tail is filled up with zeros, which are silence in signed samples: 50 samples
        // become 128.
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
