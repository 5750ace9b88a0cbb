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
constexpr double attackSeconds = 0.006;
constexpr double fadeSeconds = 0.25;
// The recorded clips' speech level (voicepack), and room left above the peak.
constexpr double levelDb = -17.0;
constexpr double peakLimit = 0.94;

// The power mean of the 20 ms frames within 25 dB of the loudest, in dBFS.
double activeLevelDb(const std::vector<double>& wave) {
    const size_t frame = sampleRate / 50;
    std::vector<double> powers;
    for (size_t at = 0; at + frame <= wave.size(); at += frame) {
        double sum = 0;
        for (size_t i = at; i < at + frame; ++i) sum += wave[i] * wave[i];
        powers.push_back(sum / double(frame));
    }
    const double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    size_t n = 0;
    for (double p : powers)
        if (p >= loudest * std::pow(10.0, -2.5)) {
            sum += p;
            ++n;
        }
    return 10.0 * std::log10(sum / double(n));
}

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
        // The strike swells by equal steps in dB, 48 dB over the attack, so it
        // starts without a click; a fade brings the tail to silence.
        if (t < attackSeconds) v *= std::pow(10.0, -2.4 * (1.0 - t / attackSeconds));
        v *= std::min(1.0, (lengthSeconds - t) / fadeSeconds);
        wave[n] = v;
        peak = std::max(peak, std::fabs(v));
    }
    double gain = peak > 0 ? std::pow(10.0, (levelDb - activeLevelDb(wave)) / 20.0) : 0;
    if (gain * peak > peakLimit) gain = peakLimit / peak;
    std::vector<uint8_t> samples;
    samples.reserve(2 * count);
    for (size_t n = 0; n < count; ++n) {
        const long q = std::clamp(std::lround(wave[n] * gain * 32767.0), -32768L, 32767L);
        const uint16_t u = uint16_t(int16_t(n + 1 == count ? 0 : q));
        samples.push_back(uint8_t(u & 0xff));
        samples.push_back(uint8_t(u >> 8));
    }
    return samples;
}

}  // namespace gameclips
