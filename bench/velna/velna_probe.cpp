// The front end with MBROLA beside espeak-ng's mb-br4 voice (which drives the
// same mbrola program and voice), on one ten-word sentence in the same run:
//   1. text to the first sample handed out (the engine's sink; espeak-ng's
//      synthesis callback) and to the first audible one (the piece holding the
//      first sample of at least -40 dB), median, 90th percentile and worst;
//      and how much sound comes before that sample (the utterance's opening,
//      which the player hears as delay, ms of audio);
//   2. synthesis speed: seconds of audio per second of wall-clock time (MBROLA
//      runs as a child process, so CPU time of this process would leave it out).
// The front end runs twice a round, with the opening lines sent first and with
// every line at once (tts::mbrolaSendOpeningFirst), in turns that swap each
// round, so both see the same load.
// Run from the build tree (the data root's velnatts holds the front end's files).
//   velna_probe [ROUNDS]   (201 by default)
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tts/engine.h"
#include "tts/mbrola_pipe.h"

namespace {

const char* const sentence = "O jogo de hoje tem nove linhas e nove colunas.";
constexpr int kAudible = 328;  // -40 dB of full scale

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Index of the first sample of at least -40 dB, `count` if none.
size_t firstAudible(const int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (samples[i] >= kAudible || samples[i] <= -kAudible) return i;
    return count;
}

bool holdsAudible(const int16_t* samples, size_t count) {
    return firstAudible(samples, count) < count;
}

struct Figures {
    std::vector<double> firstMs, audibleMs;
    std::vector<double> leadMs;  // audio before the first audible sample
    double audioSeconds = 0, wallSeconds = 0;
};

// Median, 90th percentile and worst.
std::string spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f / %5.2f / %6.1f", v[n / 2], v[n * 9 / 10], v.back());
    return text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* who, const Figures& f) {
    std::printf("%-34s %s   %s   %6.0f\n", who, spread(f.firstMs).c_str(),
                spread(f.audibleMs).c_str(), f.audioSeconds / f.wallSeconds);
}

// One utterance of the front end, timed.
void velnaRound(Figures& f) {
    Clock::time_point first{}, audible{};
    bool seen = false, heard = false;
    size_t samples = 0;
    const Clock::time_point t0 = Clock::now();
    double leadMs = 0;
    tts::velnaEngineSpeak(sentence, [&](const int16_t* s, size_t n) {
        if (!seen) first = Clock::now(), seen = true;
        if (!heard && holdsAudible(s, n)) {
            audible = Clock::now(), heard = true;
            leadMs = double(samples + firstAudible(s, n)) * 1000 / tts::kSampleRate;
        }
        samples += n;
        return true;
    });
    const Clock::time_point t1 = Clock::now();
    f.leadMs.push_back(leadMs);
    f.firstMs.push_back(msSince(t0, first));
    f.audibleMs.push_back(msSince(t0, heard ? audible : t1));
    f.audioSeconds += double(samples) / tts::kSampleRate;
    f.wallSeconds += msSince(t0, t1) / 1000;
}

// espeak-ng's synchronous synthesis: samples reach this callback.
struct EspeakRound {
    Clock::time_point first{}, audible{};
    bool seen = false, heard = false;
    size_t samples = 0;
    double leadMs = 0;
} espeakRound;

int espeakCallback(short* samples, int count, espeak_EVENT*) {
    if (count > 0 && !espeakRound.seen) {
        espeakRound.first = Clock::now();
        espeakRound.seen = true;
    }
    if (count > 0 && !espeakRound.heard && holdsAudible(samples, static_cast<size_t>(count))) {
        espeakRound.audible = Clock::now();
        espeakRound.heard = true;
        // mb-br4 speaks at 16 kHz.
        espeakRound.leadMs =
            double(espeakRound.samples + firstAudible(samples, static_cast<size_t>(count))) / 16;
    }
    espeakRound.samples += static_cast<size_t>(std::max(count, 0));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
    const std::string folder = tts::velnaEngineFolder();
    std::string error;
    if (!tts::velnaEngineStart(tts::velnaFilesIn(folder), tts::velnaVoiceCandidates(folder),
                               error)) {
        std::fprintf(stderr, "front end: %s\n", error.c_str());
        return 1;
    }
    tts::velnaEngineFactors(0.8, 1.0);  // rate 0, pitch 0
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) < 0 ||
        espeak_SetVoiceByName("mb-br4") != EE_OK) {
        std::fprintf(stderr, "espeak-ng: no mb-br4 voice\n");
        return 1;
    }
    espeak_SetSynthCallback(espeakCallback);

    Figures openingFirst, allAtOnce, espeak;
    std::vector<double> frontEndMs;  // text to MBROLA lines alone
    for (int r = 0; r < rounds; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool opening = (turn == 0) == (r % 2 == 0);
            tts::mbrolaSendOpeningFirst(opening);
            velnaRound(opening ? openingFirst : allAtOnce);
        }
        tts::mbrolaSendOpeningFirst(true);

        const Clock::time_point f0 = Clock::now();
        const size_t lineCount = tts::velnaPhonemeLines(sentence).size();
        frontEndMs.push_back(msSince(f0, Clock::now()));
        if (lineCount == 0) return 1;

        espeakRound = EspeakRound{};
        const Clock::time_point e0 = Clock::now();
        espeak_Synth(sentence, 0, 0, POS_CHARACTER, 0, espeakCHARS_8BIT, nullptr, nullptr);
        const Clock::time_point e1 = Clock::now();
        espeak.firstMs.push_back(msSince(e0, espeakRound.first));
        espeak.audibleMs.push_back(msSince(e0, espeakRound.heard ? espeakRound.audible : e1));
        espeak.leadMs.push_back(espeakRound.leadMs);
        // mb-br4 speaks at 16 kHz.
        espeak.audioSeconds += double(espeakRound.samples) / 16000;
        espeak.wallSeconds += msSince(e0, e1) / 1000;
    }
    std::printf("sentence: \"%s\" (%d rounds)\n", sentence, rounds);
    std::printf("audio a round: front end %.2f s, espeak-ng mb-br4 %.2f s\n",
                openingFirst.audioSeconds / rounds, espeak.audioSeconds / rounds);
    std::printf("%-34s %-22s   %-22s   %s\n", "", "first sample (ms)", "first audible (ms)",
                "speed");
    std::printf("%-34s %-22s   %-22s   %s\n", "", "median / 90% / worst", "median / 90% / worst",
                "x real");
    report("front end, opening lines first", openingFirst);
    report("front end, every line at once", allAtOnce);
    report("espeak-ng -v mb-br4", espeak);
    std::printf("of which the front end (text to MBROLA lines): median %.2f ms\n",
                median(frontEndMs));
    std::printf(
        "audio before the first audible sample: front end %.1f ms, espeak-ng mb-br4 "
        "%.1f ms (median)\n",
        median(openingFirst.leadMs), median(espeak.leadMs));
    std::printf(
        "opening first / at once: first sample %.2f, first audible %.2f (below 1: sooner)\n",
        median(openingFirst.firstMs) / median(allAtOnce.firstMs),
        median(openingFirst.audibleMs) / median(allAtOnce.audibleMs));
    std::printf(
        "front end (opening first) / espeak-ng: first sample %.2f, speed %.2f (above 1: "
        "faster)\n",
        median(openingFirst.firstMs) / median(espeak.firstMs),
        (openingFirst.audioSeconds / openingFirst.wallSeconds) /
            (espeak.audioSeconds / espeak.wallSeconds));
    espeak_Terminate();
    tts::velnaEngineClose();
    return 0;
}
