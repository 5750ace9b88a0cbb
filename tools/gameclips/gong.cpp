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

void put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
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

std::vector<uint8_t> wavImage(const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> image(44);
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const size_t tagAt[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i) std::copy(tags[i], tags[i] + 4, image.begin() + long(tagAt[i]));
    const uint32_t size = uint32_t(samples.size());
    put(image, 4, 36 + size, 4);
    put(image, 16, 16, 4);          // format chunk size
    put(image, 20, 1, 2);           // PCM
    put(image, 22, 1, 2);           // mono
    put(image, 24, sampleRate, 4);  // samples per second
    put(image, 28, sampleRate, 4);  // bytes per second
    put(image, 32, 1, 2);           // block align
    put(image, 34, 8, 2);           // bits per sample
    put(image, 40, size, 4);
    image.insert(image.end(), samples.begin(), samples.end());
    return image;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) good = false;
    if (good) good = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!good) std::remove(temp.c_str());
    return good;
}

}  // namespace gameclips
