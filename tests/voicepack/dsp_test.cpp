#include "tools/voicepack/dsp.h"

#include <gtest/gtest.h>

#include "tests/lib/test_signals.h"

#include <cmath>

using namespace voicepack;

using test_signals::amplitudeAt;
using test_signals::kPi;
using test_signals::tone;

TEST(TrimSilence, CutsBothEndsAndKeepsMargins) {
    const int rate = 16000;
    std::vector<float> s(rate / 5, 0.0f);  // 200 ms of silence
    const std::vector<float> t = tone(500, rate, 0.3);
    s.insert(s.end(), t.begin(), t.end());
    s.push_back(0.004f);                // a faint tick, below the threshold: still silence
    s.insert(s.end(), rate / 4, 0.0f);  // 250 ms
    TrimSettings settings;
    const std::vector<float> out = trimSilence(s, rate, settings);
    const size_t lead = settings.leadMs * rate / 1000, tail = settings.tailMs * rate / 1000;
    // The tone's first and last samples near zero are below the threshold too.
    EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(t.size() + lead + tail), 8);
    // The tone starts one lead margin into the result.
    size_t firstLoud = 0;
    while (std::fabs(out[firstLoud]) < 0.005f) ++firstLoud;
    EXPECT_NEAR(static_cast<double>(firstLoud), static_cast<double>(lead), 3);
}

TEST(TrimSilence, KeepsASoftEnding) {
    // A loud vowel followed by a faint "s"-like tail at 3% of the peak.
    const int rate = 16000;
    std::vector<float> s = tone(200, rate, 0.2, 0.8f);
    const std::vector<float> hiss = tone(4000, rate, 0.1, 0.025f);
    s.insert(s.end(), hiss.begin(), hiss.end());
    s.insert(s.end(), rate / 10, 0.0f);
    const std::vector<float> out = trimSilence(s, rate);
    EXPECT_GE(out.size(), static_cast<size_t>(0.3 * rate) - 2);
}

TEST(TrimSilence, NothingAudibleGivesNothing) {
    EXPECT_TRUE(trimSilence(std::vector<float>(1000, 0.0f), 16000).empty());
    EXPECT_TRUE(trimSilence({}, 16000).empty());
}

TEST(ToUnsigned8, MapsAndClips) {
    struct Case {
        float in;
        uint8_t out;
    };
    for (const Case& c : {Case{0.0f, 128}, Case{1.0f, 255}, Case{-1.0f, 1}, Case{1.5f, 255},
                          Case{-7.0f, 1}, Case{0.5f, 192}, Case{NAN, 128}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(toUnsigned8({c.in})[0], c.out);
    }
}

// A 200 Hz tone of `seconds` at `amplitude` after as long a pause, at a rate
// whose 20 ms frames hold whole periods and meet the burst's edges.
std::vector<float> burst(float amplitude, double seconds, int rate = 11000) {
    const size_t n = size_t(std::lround(seconds * rate));
    std::vector<float> s(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        s.push_back(amplitude * float(std::sin(2 * 3.14159265358979 * 200.0 * double(i) / rate)));
    return s;
}

TEST(Level, ActiveLevelIgnoresPausesAndSoftEdges) {
    // A sine of amplitude 0.5 is at -9 dB; the pause before it must not lower it.
    EXPECT_NEAR(activeLevelDb(burst(0.5f, 0.3), 11000), -9.03, 0.1);
    EXPECT_NEAR(activeLevelDb(burst(0.5f, 0.1), 11000), -9.03, 0.1);
    std::vector<float> tail = burst(0.5f, 0.3);
    tail.resize(tail.size() + 11000, 0.001f);  // a faint hiss after the word
    EXPECT_NEAR(activeLevelDb(tail, 11000), -9.03, 0.1);
    EXPECT_EQ(activeLevelDb(std::vector<float>(500, 0.0f), 11000), -120.0);
    EXPECT_EQ(activeLevelDb({}, 11000), -120.0);
}

TEST(Level, NormalizeLevelMeetsTheTargetUnlessThePeakWouldClip) {
    struct Case {
        float amplitude;
        double targetDb;
        double levelDb;  // what comes out
        float peak;
    };
    // Quiet and loud inputs come out at the target; a target that would lift a
    // sine above the limit stops at the limit.
    for (const Case c : {Case{0.05f, -17.0, -17.0, 0.1995f}, Case{0.9f, -17.0, -17.0, 0.1995f},
                         Case{0.1f, -3.0, -3.93, 0.9f}}) {
        SCOPED_TRACE(c.amplitude);
        std::vector<float> s = burst(c.amplitude, 0.2);
        normalizeLevel(s, 11000, c.targetDb, 0.9f);
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(activeLevelDb(s, 11000), c.levelDb, 0.1);
        EXPECT_NEAR(peak, c.peak, 0.01f);
    }
    std::vector<float> silent(100, 0.0f);
    EXPECT_EQ(normalizeLevel(silent, 11000, -17.0, 0.9f), 1.0);
    EXPECT_EQ(silent, std::vector<float>(100, 0.0f));
}

TEST(Level, NormalizeAndFade) {
    std::vector<float> s(1000, 0.25f);
    s[500] = -0.5f;
    normalizePeak(s, 0.9f);
    EXPECT_FLOAT_EQ(s[500], -0.9f);
    EXPECT_FLOAT_EQ(s[100], 0.45f);
    fadeEdges(s, 1000, 10, 20);  // 10 and 20 samples at 1000 Hz
    EXPECT_LT(std::fabs(s[0]), 0.01f);
    EXPECT_LT(std::fabs(s[999]), 0.01f);
    EXPECT_FLOAT_EQ(s[10], 0.45f);
    EXPECT_FLOAT_EQ(s[979], 0.45f);
    EXPECT_LT(s[985], 0.45f);

    std::vector<float> silent(10, 0.0f);
    normalizePeak(silent, 0.9f);
    EXPECT_EQ(silent, std::vector<float>(10, 0.0f));
    std::vector<float> tiny = {0.5f};
    fadeEdges(tiny, 11025, 5, 5);  // a fade longer than the clip must not run past it
    EXPECT_EQ(tiny.size(), 1u);
}

TEST(Dtmf, EachKeyHoldsItsTwoFrequencies) {
    struct Case {
        char key;
        int low, high;
    };
    const Case cases[] = {{'1', 697, 1209}, {'2', 697, 1336}, {'3', 697, 1477}, {'4', 770, 1209},
                          {'5', 770, 1336}, {'6', 770, 1477}, {'7', 852, 1209}, {'8', 852, 1336},
                          {'9', 852, 1477}, {'*', 941, 1209}, {'X', 941, 1209}, {'0', 941, 1336},
                          {'#', 941, 1477}};
    const int all[] = {697, 770, 852, 941, 1209, 1336, 1477};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<float> s = dtmfTone(c.key, kPackRate, 150);
        ASSERT_EQ(s.size(), static_cast<size_t>(kPackRate * 150 / 1000));
        for (int hz : all) {
            const double a = amplitudeAt(s, kPackRate, hz);
            if (hz == c.low || hz == c.high)
                EXPECT_GT(a, 0.1) << hz;
            else
                EXPECT_LT(a, 0.02) << hz;
        }
        // As loud as the clips' speech, not 10 dB above it.
        EXPECT_NEAR(activeLevelDb(s, kPackRate), kSpeechLevelDb, 1.5);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.9f);
        EXPECT_LT(std::fabs(s.front()), 0.01f);  // faded in and out: no click
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
}

TEST(Dtmf, KeysWithoutATone) {
    int low = 0, high = 0;
    for (char k : {'A', 'D', ' ', '\0', '+'}) {
        EXPECT_FALSE(dtmfFrequencies(k, low, high)) << k;
        EXPECT_TRUE(dtmfTone(k, kPackRate, 150).empty()) << k;
    }
    EXPECT_TRUE(dtmfTone('5', kPackRate, 0).empty());
}

namespace {

// A voiced vowel stand-in: 200 Hz with two overtones, steady level.
std::vector<float> vowel(int rate, double seconds) {
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        s[i] = float(0.5 * std::sin(2 * M_PI * 200 * t) + 0.2 * std::sin(2 * M_PI * 400 * t) +
                     0.1 * std::sin(2 * M_PI * 600 * t));
    }
    return s;
}

// Mean distance between upward zero crossings, in samples.
double periodOf(const std::vector<float>& s, size_t from, size_t to) {
    std::vector<size_t> ups;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ups.push_back(i);
    return ups.size() < 2 ? 0 : double(ups.back() - ups.front()) / double(ups.size() - 1);
}

}  // namespace

// The fast clips: shorter by the factor, the same pitch, no step where two
// windows meet, and ends that start and stop at silence.
TEST(TimeCompress, ShortensAtTheSamePitchWithCleanJoins) {
    constexpr int rate = kPackRate;
    const std::vector<float> in = vowel(rate, 0.6);
    float inStep = 0, inPeak = 0;
    for (size_t i = 1; i < in.size(); ++i) {
        inStep = std::max(inStep, std::abs(in[i] - in[i - 1]));
        inPeak = std::max(inPeak, std::abs(in[i]));
    }
    for (double factor : {1.35, 1.5, 2.0}) {
        const std::vector<float> out = timeCompress(in, rate, factor);
        const double window = rate * 0.030;
        EXPECT_NEAR(double(out.size()), in.size() / factor, window) << factor;
        const size_t a = static_cast<size_t>(window), b = out.size() - a;
        EXPECT_NEAR(periodOf(out, a, b), rate / 200.0, 0.02 * rate / 200.0) << factor;
        float step = 0, low = 1e9f, high = 0;
        for (size_t i = a; i < b; i += static_cast<size_t>(rate / 200)) {
            // The peak of each period stays at the input's: no dip at a join.
            float peak = 0;
            for (size_t j = i; j < i + rate / 200 && j < b; ++j)
                peak = std::max(peak, std::abs(out[j]));
            low = std::min(low, peak);
            high = std::max(high, peak);
        }
        for (size_t i = a; i < b; ++i) step = std::max(step, std::abs(out[i] - out[i - 1]));
        EXPECT_LE(step, inStep * 1.15f) << factor;
        EXPECT_GT(low, inPeak * 0.9f) << factor;
        EXPECT_LT(high, inPeak * 1.1f) << factor;
        EXPECT_LT(std::abs(out.front()), 0.01f) << factor;
        EXPECT_LT(std::abs(out.back()), 0.05f) << factor;
    }
}

TEST(TimeCompress, LeavesWhatItCannotShorten) {
    const std::vector<float> in = vowel(kPackRate, 0.6);
    EXPECT_EQ(timeCompress(in, kPackRate, 1.0), in);
    EXPECT_EQ(timeCompress(in, kPackRate, 0.5), in);
    const std::vector<float> shortOne(in.begin(), in.begin() + kPackRate * 50 / 1000);
    EXPECT_EQ(timeCompress(shortOne, kPackRate, 2.0), shortOne);
}
