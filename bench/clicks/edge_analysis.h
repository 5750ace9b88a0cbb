// Figures of recorded sound: where pieces of sound start and end on silence and
// how hard those edges are, how a cut reaches silence, the active speech level
// and the hiss of a clip. 16-bit samples, one channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace edges {

// At or below this magnitude a sample counts as silence (about -60 dBFS).
constexpr int kSilence = 32;

struct Piece {
    size_t begin = 0;  // first sample above the silence level
    size_t end = 0;    // one past the last such sample
    int peak = 0;
    int firstMsPeak = 0;
    int lastMsPeak = 0;
    double startDb() const;  // first millisecond against the piece's peak
    double endDb() const;
};

// Runs of sound separated by at least `gapMs` of silence; runs shorter than
// `shortestMs` (a resampler's ripple, a lone sample) are left out.
std::vector<Piece> findPieces(const std::vector<int16_t>& samples, int rate, double gapMs = 5.0,
                              double shortestMs = 2.0);

// After a stop at `frame`: how long, in ms, until the first half millisecond
// 24 dB under the peak of the 5 ms before the stop (or silent), or, when the
// next sound starts before that, until the quietest half millisecond of the
// 10 ms after the stop; negative when those 5 ms were silent already (the stop
// cut nothing that sounded).
double cutFadeMs(const std::vector<int16_t>& samples, int rate, size_t frame);

// 20 log10(magnitude / 32768), -120 for 0.
double dbfs(double magnitude);

// Active speech level, dBFS: the power mean of 20 ms frames within 25 dB of the
// loudest frame and above -60 dBFS. -120 for silence.
double activeLevelDb(const std::vector<float>& samples, int rate);

// The hiss inside a clip, dBFS: the power of its quietest 10 ms frame that is
// not digital silence, between its first and last frame above -40 dBFS.
double hissDb(const std::vector<float>& samples, int rate);

// Share of the power above `hz`, in dB against the whole (-120 when none).
double powerAboveDb(const std::vector<float>& samples, int rate, double hz);

// Samples of a WAV file as floats in [-1, 1]; false when it cannot be read.
bool readClip(const std::string& path, std::vector<float>& out, int& rate, int& bits);

}  // namespace edges
