/*
 * Turns raw 16-bit sound into float samples, measures and evens out their loudness, picks a cut
 * point and writes unsigned 8-bit bytes. Samples keep the 16-bit scale after reading, so levels
 * and floors are in that scale until the gain in toUnsigned8 brings them down.
 */
#include "tools/difones/audio_convert.h"

#include <algorithm>
#include <cmath>

// Bytes are taken low first, so 00 80 gives -32768; an odd last byte is dropped.
std::vector<float> samplesFromS16(const std::string& bytes) {
    std::vector<float> x(bytes.size() / 2);
    for (size_t i = 0; i < x.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        x[i] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
    }
    return x;
}

// Walks back at most `reach` samples to a rise from negative to non-negative and ends just before
// the non-negative one. For {-1, -2, 3, 4} with end 4 and reach 2 the result is 2. With no such
// rise the clamped end stands.
size_t endAtZeroCrossing(const std::vector<float>& x, size_t begin, size_t end, size_t reach) {
    end = std::min(end, x.size());
    for (size_t e = end; e > begin + 1 && end - e <= reach; --e)
        if (x[e - 2] < 0 && x[e - 1] >= 0) return e - 1;
    return end;
}

std::string toUnsigned8(const std::vector<float>& x, float gain, size_t fadeIn, size_t fadeOut) {
    std::string bytes(x.size(), static_cast<char>(128));
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        double v = x[i] * gain;
        if (fadeIn && i < fadeIn) v *= static_cast<double>(i) / fadeIn;
        // The last sample gets factor 0, so the sound ends exactly on 128.
        if (fadeOut && n - i <= fadeOut) v *= static_cast<double>(n - i - 1) / fadeOut;
        const long s = std::lround(128.0 + v);
        bytes[i] = static_cast<char>(std::clamp(s, 0L, 255L));
    }
    return bytes;
}

std::vector<float> frameLevels(const std::vector<float>& x, size_t frame) {
    std::vector<float> levels;
    // A zero frame gives no levels instead of an endless loop, and a partial last frame is left
    // out.
    for (size_t start = 0; frame && start + frame <= x.size(); start += frame) {
        double sum = 0;
        for (size_t i = start; i < start + frame; ++i) sum += static_cast<double>(x[i]) * x[i];
        levels.push_back(static_cast<float>(std::sqrt(sum / frame)));
    }
    return levels;
}

std::vector<float> liftSoftParts(const std::vector<float>& x, float reference, float maxGain,
                                 float quietFloor, size_t frame) {
    if (x.empty() || frame == 0 || reference <= 0) return x;
    // Gain at the centre of each frame (a last partial frame counts as a frame).
    std::vector<double> gains;
    for (size_t start = 0; start < x.size(); start += frame) {
        const size_t end = std::min(x.size(), start + frame);
        double sum = 0;
        for (size_t i = start; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
        const double level = std::sqrt(sum / static_cast<double>(end - start));
        // Half the level difference in decibels: soft parts come up, loud ones stay.
        const double gain = level > quietFloor ? std::sqrt(reference / level) : 1.0;
        // maxGain must be at least 1, or the bounds of the clamp are reversed. With reference
        // 4000, a level of 1000 gives gain 2.
        gains.push_back(std::clamp(gain, 1.0, static_cast<double>(maxGain)));
    }
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        // Position in frames, counted from the centre of the first: with a frame of 100, sample
        // 100 gives 0.5, halfway between the first two gains. Blending avoids steps at frame
        // edges; before the first centre and after the last the gain is held.
        const double position = (static_cast<double>(i) - frame / 2.0) / frame;
        const size_t k = position <= 0 ? 0 : static_cast<size_t>(position);
        const double t = position <= 0 ? 0 : position - static_cast<double>(k);
        const double g =
            k + 1 < gains.size() ? gains[k] * (1 - t) + gains[k + 1] * t : gains.back();
        y[i] = static_cast<float>(x[i] * g);
    }
    return y;
}
