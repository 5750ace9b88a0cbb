/*
 * Works on float samples around full scale 1.0, cutting silence, measuring and setting level,
 * speeding speech up and making telephone tones, then turns the result into bytes. The functions
 * keep no state between calls; they either return a new buffer or change the caller's in place.
 * For speech the caller trims, resamples, sets the level with normalizeLevel, which relies on
 * activeLevelDb, then fades the edges and converts to 16 bits. Tones take a shorter path: dtmfTone
 * is built at the speech level and needs no levelling.
 */
#include "tools/voicepack/dsp.h"

#include <algorithm>
#include <cmath>

namespace voicepack {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::vector<float> trimSilence(const std::vector<float>& in, int rate,
                               const TrimSettings& settings) {
    float peak = 0.0f;
    for (float v : in) peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0f || rate <= 0) return {};
    // Relative to the clip's own peak, so a quiet recording is cut at the same point as a loud
    // one.
    const float level = peak * settings.threshold;
    size_t first = 0;
    while (first < in.size() && std::fabs(in[first]) < level) ++first;
    size_t last = in.size();
    while (last > first && std::fabs(in[last - 1]) < level) --last;
    if (first >= last) return {};
    // Multiplying before dividing keeps short times exact to the sample: 5 ms at 22050 Hz gives
    // 110.
    const size_t lead = static_cast<size_t>(settings.leadMs) * rate / 1000;
    const size_t tail = static_cast<size_t>(settings.tailMs) * rate / 1000;
    // The sizes are unsigned, so sound starting within the lead must be caught before subtracting
    // or begin would wrap.
    size_t begin = first > lead ? first - lead : 0;
    size_t end = std::min(in.size(), last + tail);
    return std::vector<float>(in.begin() + begin, in.begin() + end);
}

void fadeEdges(std::vector<float>& samples, int rate, int fadeInMs, int fadeOutMs) {
    const size_t n = samples.size();
    auto ramp = [&](size_t len, bool atStart) {
        // At most half the clip each, so the two fades never overlap; an empty clip gives length 0
        // and no loop.
        len = std::min(len, n / 2);
        for (size_t i = 0; i < len; ++i) {
            // 48 dB by equal steps in dB: the first millisecond after silence
            // stays far under the speech however the speech starts.
            double g = std::pow(10.0, -2.4 * (1.0 - (i + 0.5) / len));
            size_t idx = atStart ? i : n - 1 - i;
            samples[idx] = static_cast<float>(samples[idx] * g);
        }
    };
    if (rate <= 0) return;
    if (fadeInMs > 0) ramp(static_cast<size_t>(fadeInMs) * rate / 1000, true);
    if (fadeOutMs > 0) ramp(static_cast<size_t>(fadeOutMs) * rate / 1000, false);
}

void normalizePeak(std::vector<float>& samples, float peak) {
    float max = 0.0f;
    for (float v : samples) max = std::max(max, std::fabs(v));
    if (max <= 0.0f || peak <= 0.0f) return;
    const float gain = peak / max;
    for (float& v : samples) v *= gain;
}

double activeLevelDb(const std::vector<float>& samples, int rate) {
    const size_t frame = rate > 0 ? static_cast<size_t>(rate) / 50 : 0;
    if (frame == 0 || samples.empty()) return -120.0;
    std::vector<double> powers;
    for (size_t at = 0; at < samples.size(); at += frame) {
        const size_t end = std::min(samples.size(), at + frame);
        double sum = 0.0;
        for (size_t i = at; i < end; ++i) sum += double(samples[i]) * samples[i];
        // Divided by the frame's real length, because the last frame may be short and would
        // otherwise read too quiet.
        powers.push_back(sum / double(end - at));
    }
    const double loudest = *std::max_element(powers.begin(), powers.end());
    if (loudest <= 1e-12) return -120.0;
    // Powers, hence the 10: 25 dB down is a factor of about 0.0032. With frame powers 0.02, 0.02
    // and 0.00001 the last is left out, and the level is -17 dB rather than -18.8.
    const double floor = loudest * std::pow(10.0, -25.0 / 10.0);
    double sum = 0.0;
    size_t n = 0;
    for (double p : powers)
        if (p >= floor) {
            sum += p;
            ++n;
        }
    return 10.0 * std::log10(sum / double(n));
}

double normalizeLevel(std::vector<float>& samples, int rate, double targetDb, float peakLimit) {
    const double level = activeLevelDb(samples, rate);
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    if (level <= -120.0 || peak <= 0.0f) return 1.0;
    double gain = std::pow(10.0, (targetDb - level) / 20.0);
    // The peak limit wins over the target. From -23 dB to -17 dB the gain is about 2.0; a peak of
    // 0.6 would reach 1.2, so with a limit of 0.94 the gain drops to 1.57 and the clip ends near
    // -19.1 dB.
    if (peak * gain > peakLimit) gain = peakLimit / peak;
    for (float& v : samples) v = static_cast<float>(v * gain);
    return gain;
}

std::vector<uint8_t> toUnsigned8(const std::vector<float>& samples) {
    std::vector<uint8_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        if (!(v == v)) v = 0.0f;  // NaN would make lround undefined
        // Scaling by 127 keeps silence at exactly 128: -1 becomes 1, and 1 becomes 255.
        long q = std::lround(128.0 + std::clamp(v, -1.0f, 1.0f) * 127.0);
        out[i] = static_cast<uint8_t>(std::clamp(q, 0L, 255L));
    }
    return out;
}

std::vector<uint8_t> toSigned16(const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (float v : samples) {
        if (!(v == v)) v = 0.0f;
        // Clamped after rounding, as a wider value would wrap in int16_t. -1.0 gives -32767; only
        // samples beyond it reach -32768.
        const long q = std::clamp(std::lround(double(v) * 32767.0), -32768L, 32767L);
        const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(q));
        out.push_back(static_cast<uint8_t>(u & 0xff));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

bool dtmfFrequencies(char key, int& lowHz, int& highHz) {
    static const char kKeys[4][3] = {
        {'1', '2', '3'}, {'4', '5', '6'}, {'7', '8', '9'}, {'*', '0', '#'}};
    static const int kLow[4] = {697, 770, 852, 941};
    static const int kHigh[3] = {1209, 1336, 1477};
    // Clip keys cannot contain "*", so the star's tone goes by X in file names.
    if (key == 'X' || key == 'x') key = '*';
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (kKeys[r][c] == key) {
                lowHz = kLow[r];
                highHz = kHigh[c];
                return true;
            }
    return false;
}

std::vector<float> dtmfTone(char key, int rate, int durationMs) {
    int low = 0, high = 0;
    if (!dtmfFrequencies(key, low, high) || rate <= 0 || durationMs <= 0) return {};
    const size_t n = static_cast<size_t>(durationMs) * rate / 1000;
    std::vector<float> out(n);
    // Two sines of amplitude a have the power a^2: that of the clips' speech.
    const double amplitude = std::pow(10.0, kSpeechLevelDb / 20.0);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        out[i] = static_cast<float>(amplitude * std::sin(2 * kPi * low * t) +
                                    amplitude * std::sin(2 * kPi * high * t));
    }
    fadeEdges(out, rate, 5, 5);
    return out;
}

std::vector<float> timeCompress(const std::vector<float>& in, int rate, double factor) {
    const size_t window = static_cast<size_t>(rate) * 30 / 1000;
    const size_t hop = window / 2;
    const size_t search = static_cast<size_t>(rate) * 8 / 1000;
    if (factor <= 1.0 || window < 4 || in.size() < 2 * window) return in;
    std::vector<float> shape(window);
    for (size_t i = 0; i < window; ++i)
        shape[i] = 0.5f - 0.5f * std::cos(float(2.0 * kPi) * float(i) / float(window));
    // The size check above keeps this subtraction from wrapping. One second at 22050 Hz with
    // factor 2 has window 661 and hop 330, so 33 frames and 11221 output samples.
    const size_t frames = static_cast<size_t>(double(in.size() - window) / (hop * factor)) + 1;
    std::vector<float> out(frames * hop + window, 0.0f);
    size_t previous = 0;  // where the last window was taken from
    for (size_t k = 0; k < frames; ++k) {
        // Counted from k, not from the last start, so the shifts chosen by the search do not add
        // up and the overall speed holds.
        const size_t nominal = static_cast<size_t>(double(k) * hop * factor);
        size_t from = std::min(nominal, in.size() - window);
        if (k > 0) {
            // The natural continuation of the last window is `previous + hop`:
            // take the nearby start that resembles it most.
            const size_t natural = std::min(previous + hop, in.size() - window);
            const size_t low = from > search ? from - search : 0;
            const size_t high = std::min(from + search, in.size() - window);
            // Low enough that the first candidate is taken even when its sum is negative; on a tie
            // the earliest start stays.
            double best = -1e30;
            for (size_t c = low; c <= high; ++c) {
                double sum = 0;
                for (size_t i = 0; i < hop; ++i) sum += double(in[c + i]) * in[natural + i];
                if (sum > best) {
                    best = sum;
                    from = c;
                }
            }
        }
        for (size_t i = 0; i < window; ++i) out[k * hop + i] += in[from + i] * shape[i];
        previous = from;
    }
    // Hann windows at half overlap add up to one, except at the two ends.
    out.resize((frames - 1) * hop + window);
    return out;
}

}  // namespace voicepack
