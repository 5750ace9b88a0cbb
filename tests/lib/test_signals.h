// Test signals shared by the sound and voice-pack suites: a pure tone, and the
// amplitude of one frequency in a signal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace test_signals {

constexpr double kPi = 3.14159265358979323846;

inline std::vector<float> tone(double hz, int rate, double seconds, float amplitude = 0.5f) {
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2 * kPi * hz * i / rate));
    return s;
}

// Amplitude of the component at `hz` (Goertzel), over the middle of the signal
// so that filter edges and fades do not count.
inline double amplitudeAt(const std::vector<float>& s, int rate, double hz) {
    const size_t from = s.size() / 8, to = s.size() - s.size() / 8;
    const double w = 2 * kPi * hz / rate;
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        double s0 = s[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(to - from);
}

}  // namespace test_signals
