// The front end with MBROLA beside espeak-ng's mb-br4 voice (which drives the
// same mbrola program and voice), on one ten-word sentence in the same run:
//   1. text to the first sample handed out (the engine's sink; espeak-ng's
//      synthesis callback), median, 90th percentile and worst of the rounds;
//   2. synthesis speed: seconds of audio per second of wall-clock time (MBROLA
//      runs as a child process, so CPU time of this process would leave it out).
// Run from the build tree (the data root's velnatts holds the front end's files).
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tts/engine.h"

namespace {

constexpr int rounds = 41;
const char* const sentence = "O jogo de hoje tem nove linhas e nove colunas.";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

struct Figures {
    std::vector<double> firstMs;
    double audioSeconds = 0, wallSeconds = 0;
};

void report(const char* who, Figures f) {
    std::sort(f.firstMs.begin(), f.firstMs.end());
    const size_t n = f.firstMs.size();
    std::printf(
        "%-28s first sample: median %5.2f ms  90%% %5.2f ms  worst %5.1f ms   speed %6.1f x "
        "real time\n",
        who, f.firstMs[n / 2], f.firstMs[n * 9 / 10], f.firstMs.back(),
        f.audioSeconds / f.wallSeconds);
}

// espeak-ng's synchronous synthesis: samples reach this callback.
struct EspeakRound {
    Clock::time_point first{};
    bool seen = false;
    size_t samples = 0;
} espeakRound;

int espeakCallback(short*, int count, espeak_EVENT*) {
    if (count > 0 && !espeakRound.seen) {
        espeakRound.first = Clock::now();
        espeakRound.seen = true;
    }
    espeakRound.samples += static_cast<size_t>(std::max(count, 0));
    return 0;
}

}  // namespace

int main() {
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

    Figures velna, espeak;
    std::vector<double> frontEndMs;  // text to MBROLA lines alone
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point first{};
        bool seen = false;
        size_t samples = 0;
        const Clock::time_point t0 = Clock::now();
        tts::velnaEngineSpeak(sentence, [&](const int16_t*, size_t n) {
            if (!seen) first = Clock::now(), seen = true;
            samples += n;
            return true;
        });
        const Clock::time_point t1 = Clock::now();
        velna.firstMs.push_back(msSince(t0, first));
        const Clock::time_point f0 = Clock::now();
        const size_t lineCount = tts::velnaPhonemeLines(sentence).size();
        frontEndMs.push_back(msSince(f0, Clock::now()));
        if (lineCount == 0) return 1;
        velna.audioSeconds += double(samples) / tts::kSampleRate;
        velna.wallSeconds += msSince(t0, t1) / 1000;

        espeakRound = EspeakRound{};
        const Clock::time_point e0 = Clock::now();
        espeak_Synth(sentence, 0, 0, POS_CHARACTER, 0, espeakCHARS_8BIT, nullptr, nullptr);
        const Clock::time_point e1 = Clock::now();
        espeak.firstMs.push_back(msSince(e0, espeakRound.first));
        // mb-br4 speaks at 16 kHz.
        espeak.audioSeconds += double(espeakRound.samples) / 16000;
        espeak.wallSeconds += msSince(e0, e1) / 1000;
    }
    std::printf("sentence: \"%s\" (%d rounds)\n", sentence, rounds);
    std::printf("audio a round: front end %.2f s, espeak-ng mb-br4 %.2f s\n",
                velna.audioSeconds / rounds, espeak.audioSeconds / rounds);
    report("front end + mbrola (type 3)", velna);
    report("espeak-ng -v mb-br4", espeak);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("of which the front end (text to MBROLA lines): median %.2f ms\n",
                median(frontEndMs));
    std::printf(
        "front end / espeak-ng: first-sample time %.2f (below 1: sooner), speed %.2f (above 1: "
        "faster)\n",
        median(velna.firstMs) / median(espeak.firstMs),
        (velna.audioSeconds / velna.wallSeconds) / (espeak.audioSeconds / espeak.wallSeconds));
    espeak_Terminate();
    tts::velnaEngineClose();
    return 0;
}
