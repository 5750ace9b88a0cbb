/*
 * Measures unsigned 8-bit clips, in which 128 is silence, and converts 16-bit samples to that
 * form. voicedPitches cuts a clip into overlapping frames, skips the soft ones and hands the rest
 * to framePitch, which looks for the lag at which a frame best repeats itself and returns 0 when
 * none is convincing. The functions share no state. Syllables are counted from the phonetic
 * string, not from the sound.
 */
#include "tools/vozcheck/sound_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int worstJoinStep(const std::vector<uint8_t>& samples, const std::vector<size_t>& joins) {
    if (samples.empty()) return 0;
    // The two ends of the clip count as joins with silence: a first sample of 140 is a step of 12.
    int worst = std::max(std::abs(samples.front() - 128), std::abs(samples.back() - 128));
    for (const size_t at : joins)
        if (at > 0 && at < samples.size())
            worst = std::max(worst, std::abs(samples[at] - samples[at - 1]));
    return worst;
}

double framePitch(const std::vector<float>& frame, int rate, double minHz, double maxHz) {
    const size_t n = frame.size();
    // The highest pitch gives the shortest lag. At 16000 Hz with limits of 60 and 500 Hz the lags
    // run from 32 to 267, but never beyond half the frame, so the compared parts overlap by at
    // least half.
    const auto shortest = static_cast<size_t>(rate / maxHz);
    const auto longest = std::min(n / 2, static_cast<size_t>(rate / minHz) + 1);
    double energy = 0;
    for (const float v : frame) energy += static_cast<double>(v) * v;
    if (energy <= 0 || shortest < 1 || longest <= shortest) return 0;
    // One lag more is computed on either side of the range, because the peak test and the parabola
    // read both neighbours.
    std::vector<double> r(longest + 2, 0.0);
    for (size_t lag = shortest - 1; lag <= longest + 1 && lag < n; ++lag) {
        double sum = 0, e1 = 0, e2 = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            sum += static_cast<double>(frame[i]) * frame[i + lag];
            e1 += static_cast<double>(frame[i]) * frame[i];
            e2 += static_cast<double>(frame[i + lag]) * frame[i + lag];
        }
        // Dividing by the energy of both overlapping parts keeps the value within -1 to 1, so
        // loudness and the shorter overlap at long lags do not skew the 0.6 limit.
        r[lag] = e1 > 0 && e2 > 0 ? sum / std::sqrt(e1 * e2) : 0;
    }
    size_t best = 0;
    for (size_t lag = shortest; lag <= longest; ++lag)
        if (best == 0 || r[lag] > r[best]) best = lag;
    if (best == 0 || r[best] < 0.6) return 0;
    // The shortest lag nearly as strong as the best, so an octave below is not taken.
    for (size_t lag = shortest; lag < best; ++lag)
        if (r[lag] >= 0.9 * r[best] && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            best = lag;
            break;
        }
    // A parabola through the peak places it between samples.
    double shift = 0;
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    // Neighbours 0.8 and 0.9 around a peak of 1.0 give -0.05 / -0.3, a shift of about 0.17 towards
    // the stronger one. The test for a downward curve also rules out a division by zero.
    if (a - 2 * b + c < 0) shift = 0.5 * (a - c) / (a - 2 * b + c);
    return rate / (static_cast<double>(best) + shift);
}

std::vector<double> voicedPitches(const std::vector<uint8_t>& samples, int rate) {
    // Frames of 40 ms, one starting every 10 ms; 40 ms holds two periods of the lowest pitch asked
    // for, 60 Hz.
    const auto frameLength = static_cast<size_t>(rate / 25);
    const auto hop = static_cast<size_t>(rate / 100);
    std::vector<double> pitches;
    std::vector<float> frame(frameLength);
    for (size_t start = 0; start + frameLength <= samples.size(); start += hop) {
        double sum = 0;
        for (size_t i = 0; i < frameLength; ++i) {
            frame[i] = static_cast<float>(samples[start + i]) - 128.0f;
            sum += static_cast<double>(frame[i]) * frame[i];
        }
        if (std::sqrt(sum / static_cast<double>(frameLength)) < 4) continue;  // too soft to judge
        const double f = framePitch(frame, rate, 60, 500);
        if (f > 0) pitches.push_back(f);
    }
    return pitches;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    // With an even count this is the upper of the two middle values: 1 2 3 4 gives 3. nth_element
    // reorders the values, so the function works on its own copy.
    const auto mid = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

double speakingSeconds(const std::vector<uint8_t>& samples, int rate) {
    constexpr int kQuiet = 3;
    // Starting values that cross: when no sample of a non-empty clip is above the limit, first
    // stays greater than last and the result is 0. Pauses between the first and last loud sample
    // are included.
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i] - 128) > kQuiet) {
            first = std::min(first, i);
            last = i;
        }
    return first > last ? 0 : static_cast<double>(last + 1 - first) / rate;
}

std::vector<uint8_t> eightBitFrom16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size());
    // 32767 / 256 rounds to 128 and would give 256, which the clamp brings down to 255; -32768
    // gives exactly 0.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<uint8_t>(
            std::clamp(128 + static_cast<int>(std::lround(samples[i] / 256.0)), 0, 255));
    return out;
}

int syllablesOf(std::string_view phonetic) {
    int count = 0;
    for (size_t i = 0; i < phonetic.size(); ++i) {
        const char c = phonetic[i];
        // An underscore and the character after it form one unit: "_b" counts as a syllable, "_,"
        // as none. Skipping the second character keeps the vowel in "_a" from being counted twice.
        if (c == '_' && i + 1 < phonetic.size()) {
            if (std::string_view(",.:;").find(phonetic[i + 1]) == std::string_view::npos) ++count;
            ++i;
        } else if (std::string_view("aeiouAEIOU").find(c) != std::string_view::npos) {
            ++count;
        }
    }
    return count;
}
