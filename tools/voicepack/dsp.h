// Signal steps of the voice pack: trimming, level, 8- and 16-bit samples, tones (rate
// conversion is kirano_resample's).
#pragma once

#include <cstdint>
#include <vector>

namespace voicepack {

// The format of every clip the pack writes: 16-bit signed mono at this rate.
constexpr int kPackRate = 22050;

struct TrimSettings {
    float threshold = 0.01f;  // fraction of the clip's peak that counts as sound
    int leadMs = 5;           // kept before the first sound
    int tailMs = 20;          // kept after the last sound (soft endings: s, f, breath)
};

// Cuts leading and trailing silence. A clip with no sample above the threshold
// (or all zeros) comes back empty.
std::vector<float> trimSilence(const std::vector<float>& in, int rate,
                               const TrimSettings& settings = TrimSettings());

// Shortens speech by `factor` (> 1) at the same pitch: 30 ms windows, each
// taken where it best continues the last one (waveform-similarity overlap-add),
// so pitch periods line up and the joins do not click. Factor 1 or less, or a
// clip shorter than two windows, comes back unchanged.
std::vector<float> timeCompress(const std::vector<float>& in, int rate, double factor);

// Fade-in and fade-out rising by equal steps in dB (48 dB over the fade), so a
// cut edge does not click and no first or last millisecond is loud.
void fadeEdges(std::vector<float>& samples, int rate, int fadeInMs, int fadeOutMs);

// Scales so the largest magnitude is `peak` (0 < peak <= 1); silence stays silence.
void normalizePeak(std::vector<float>& samples, float peak);

// The level of the speech in a clip, in dB below full scale: the power mean of
// its 20 ms frames that are within 25 dB of the loudest one, so pauses and
// soft edges do not lower it. -120 for silence.
double activeLevelDb(const std::vector<float>& samples, int rate);

// Scales the clip so its active level is `targetDb`, or less when that would
// lift its largest magnitude above `peakLimit`: two voices come out equally
// loud and nothing clips. Returns the gain applied (1 for silence).
double normalizeLevel(std::vector<float>& samples, int rate, double targetDb, float peakLimit);

// Samples in [-1, 1] to 8-bit unsigned, silence 128; values beyond are clipped.
std::vector<uint8_t> toUnsigned8(const std::vector<float>& samples);

// Samples in [-1, 1] to 16-bit signed little-endian bytes; values beyond are clipped.
std::vector<uint8_t> toSigned16(const std::vector<float>& samples);

// The speech level of every clip the pack writes, dBFS (activeLevelDb).
constexpr double kSpeechLevelDb = -17.0;

// The two frequencies of a telephone key: 0-9, "#", and "*" (also written "X").
bool dtmfFrequencies(char key, int& lowHz, int& highHz);

// The key's tone: both frequencies at equal level, together at the clips'
// speech level, with short fades. Empty for a key without a tone or a non-positive duration.
std::vector<float> dtmfTone(char key, int rate, int durationMs);

}  // namespace voicepack
