#include "tools/gameclips/gong.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace gameclips {

namespace {

struct Partial {
    double ratio;      // of the fundamental
    double amplitude;  // at the strike
    double decay;      // time constant in seconds
};

// Bell-like partials: the hum below the strike note, the prime, the minor
// third and the higher inharmonic ones, the high ones fading first.
constexpr Partial partials[] = {
    {0.50, 0.55, 1.60}, {1.00, 1.00, 1.10}, {1.19, 0.60, 0.90}, {1.56, 0.40, 0.70},
    {2.00, 0.45, 0.55}, {2.74, 0.25, 0.35}, {3.76, 0.15, 0.22},
};

constexpr double fundamentalHz = 196.0;  // G3
constexpr double lengthSeconds = 2.4;
constexpr double attackSeconds = 0.004;
constexpr double fadeSeconds = 0.25;

}  // namespace

std::vector<uint8_t> gongSamples() {
    const size_t count = size_t(lengthSeconds * sampleRate);
    std::vector<double> wave(count);
    double peak = 0;
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / sampleRate;
        double v = 0;
        for (const Partial& p : partials)
            v += p.amplitude * std::exp(-t / p.decay) *
                 std::sin(2 * std::numbers::pi * fundamentalHz * p.ratio * t);
        // A short attack avoids a click; a fade brings the tail to silence.
        v *= std::min(1.0, t / attackSeconds);
        v *= std::min(1.0, (lengthSeconds - t) / fadeSeconds);
        wave[n] = v;
        peak = std::max(peak, std::fabs(v));
    }
    std::vector<uint8_t> samples(count);
    const double scale = peak > 0 ? 110.0 / peak : 0;
    for (size_t n = 0; n < count; ++n)
        samples[n] = uint8_t(std::clamp(std::lround(128 + wave[n] * scale), 0L, 255L));
    samples.back() = 128;
    return samples;
}

}  // namespace gameclips
