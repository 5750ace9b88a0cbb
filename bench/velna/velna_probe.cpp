// The front end with MBROLA beside espeak-ng's mb-br4 voice (which drives the
// same mbrola program and voice), sentence by sentence in the same run:
//   1. synthesis time: from the text to its last sample, for each sentence on
//      each side, and their ratio in each round (both sides speak the same
//      sentence one after the other, so they see the same load);
//   2. the first audible sample (at least -40 dBFS) as a device would play
//      it: the device starts with the first sample handed over and plays each
//      piece after the one before, or when it comes if it comes late; the
//      time is when that sample would sound, not when its piece was handed
//      over, so the quiet opening before it counts;
//   3. the first sample handed over, to show how far apart the two are.
// MBROLA runs as a child process (CPU time of this process would leave it out),
// so every time here is wall-clock time.
// Run from the build tree (the data root's velnatts holds the front end's files).
//   velna_probe [ROUNDS]   (101 by default)
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tts/engine.h"

namespace {

// What the game says, short to long (cp1252).
const char* const sentences[] = {
    "Quadrim.",
    "Linha tr\xeas, coluna sete.",
    "Sete.",
    "O jogo de hoje tem nove linhas e nove colunas.",
    "N\xe3o pode: o cinco j\xe1 est\xe1 nesta grelha.",
    "Faltam os n\xfameros dois, quatro e oito nesta linha.",
    "Parab\xe9ns! Voc\xea completou o jogo em doze minutos e trinta e quatro segundos.",
};
constexpr int sentenceCount = sizeof sentences / sizeof sentences[0];
constexpr int kAudible = 328;      // -40 dB of full scale
constexpr int espeakRate = 16000;  // mb-br4's

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Index of the first sample of at least -40 dBFS, `count` if none.
size_t firstAudible(const int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (samples[i] >= kAudible || samples[i] <= -kAudible) return i;
    return count;
}

// Follows one utterance's pieces as they are handed over, and plays them on
// a device that starts at once and never waits but for a piece to come.
struct Utterance {
    int rate = tts::kSampleRate;
    Clock::time_point t0;
    bool started = false, heard = false;
    double firstMs = 0;     // first piece handed over
    double audibleMs = 0;   // when the first audible sample sounds
    double playheadMs = 0;  // when what was handed so far ends playing
    size_t samples = 0;

    void piece(const int16_t* s, size_t n) {
        if (n == 0) return;
        const double now = msSince(t0, Clock::now());
        if (!started) {
            started = true;
            firstMs = now;
            playheadMs = now;
        }
        const double begins = std::max(now, playheadMs);
        if (!heard) {
            const size_t at = firstAudible(s, n);
            if (at < n) {
                heard = true;
                audibleMs = begins + 1000.0 * double(at) / rate;
            }
        }
        playheadMs = begins + 1000.0 * double(n) / rate;
        samples += n;
    }
};

struct Side {
    std::vector<double> synthMs, firstMs, audibleMs;
    double audioMs = 0;  // one utterance's length
};

struct SentenceFigures {
    Side front, espeak;
    std::vector<double> ratio;  // the front end's synthesis time over espeak-ng's, a round
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * double(v.size() - 1) + 0.5))];
}
double median(const std::vector<double>& v) {
    return quantile(v, 0.5);
}

Utterance* espeakUtterance = nullptr;

int espeakCallback(short* samples, int count, espeak_EVENT*) {
    if (count > 0 && espeakUtterance) espeakUtterance->piece(samples, static_cast<size_t>(count));
    return 0;
}

void keep(Side& side, const Utterance& u, Clock::time_point end) {
    side.synthMs.push_back(msSince(u.t0, end));
    side.firstMs.push_back(u.firstMs);
    side.audibleMs.push_back(u.heard ? u.audibleMs : msSince(u.t0, end));
    side.audioMs = 1000.0 * double(u.samples) / u.rate;
}

void frontRound(const char* text, Side& side) {
    Utterance u;
    u.t0 = Clock::now();
    tts::velnaEngineSpeak(text, [&](const int16_t* s, size_t n) {
        u.piece(s, n);
        return true;
    });
    keep(side, u, Clock::now());
}

void espeakRound(const char* text, Side& side) {
    Utterance u;
    u.rate = espeakRate;
    espeakUtterance = &u;
    u.t0 = Clock::now();
    espeak_Synth(text, 0, 0, POS_CHARACTER, 0, espeakCHARS_8BIT, nullptr, nullptr);
    keep(side, u, Clock::now());
    espeakUtterance = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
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

    std::vector<SentenceFigures> figures(sentenceCount);
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < sentenceCount; ++i) {
            SentenceFigures& f = figures[static_cast<size_t>(i)];
            // Who goes first swaps each round.
            if (r % 2 == 0) {
                frontRound(sentences[i], f.front);
                espeakRound(sentences[i], f.espeak);
            } else {
                espeakRound(sentences[i], f.espeak);
                frontRound(sentences[i], f.front);
            }
            f.ratio.push_back(f.front.synthMs.back() / f.espeak.synthMs.back());
        }

    std::printf("%d rounds; F: front end + mbrola, E: espeak-ng -v mb-br4; ms, median (90th pct)\n",
                rounds);
    std::printf("%-3s %-8s %-8s  %-17s %-17s %-9s  %-17s %-17s  %-13s\n", "", "audio F", "audio E",
                "synthesis F", "synthesis E", "F/E", "first audible F", "first audible E",
                "first sample F/E");
    double logSum = 0;
    int frontFaster = 0;
    for (int i = 0; i < sentenceCount; ++i) {
        const SentenceFigures& f = figures[static_cast<size_t>(i)];
        auto both = [](const std::vector<double>& v) {
            char text[32];
            std::snprintf(text, sizeof text, "%6.2f (%6.2f)", median(v), quantile(v, 0.9));
            return std::string(text);
        };
        const double ratio = median(f.ratio);
        logSum += std::log(ratio);
        frontFaster += ratio < 1 ? 1 : 0;
        std::printf("%-3d %6.0f   %6.0f    %-17s %-17s %5.2f      %-17s %-17s  %5.2f / %5.2f\n",
                    i + 1, f.front.audioMs, f.espeak.audioMs, both(f.front.synthMs).c_str(),
                    both(f.espeak.synthMs).c_str(), ratio, both(f.front.audibleMs).c_str(),
                    both(f.espeak.audibleMs).c_str(), median(f.front.firstMs),
                    median(f.espeak.firstMs));
    }
    std::printf(
        "F/E: the median over rounds of the front end's synthesis time over espeak-ng's for the\n"
        "same sentence in the same round (below 1: the front end is faster).\n"
        "Geometric mean over the %d sentences: %.2f; the front end faster on %d of %d.\n",
        sentenceCount, std::exp(logSum / sentenceCount), frontFaster, sentenceCount);
    for (int i = 0; i < sentenceCount; ++i) std::printf("%d: %s\n", i + 1, sentences[i]);
    espeak_Terminate();
    tts::velnaEngineClose();
    return 0;
}
