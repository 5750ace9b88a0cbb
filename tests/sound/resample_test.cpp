#include "sound/resample.h"

#include <gtest/gtest.h>

#include "tests/lib/test_signals.h"

#include <algorithm>
#include <cmath>

using test_signals::amplitudeAt;
using test_signals::kPi;
using test_signals::tone;

TEST(Resample, KeepsFrequencyAndLength) {
    struct Case {
        int inRate, outRate;
        double hz;
    };
    const Case cases[] = {
        {16000, 11025, 1000},  // MBROLA's rate to the pack's
        {22050, 11025, 3000},  // espeak-ng's own rate
        {16000, 11025, 4500},  // near the top of the pass band
        {8000, 11025, 440},    // upsampling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inRate) + "->" + std::to_string(c.outRate) + " " +
                     std::to_string(c.hz));
        const std::vector<float> in = tone(c.hz, c.inRate, 0.5);
        const std::vector<float> out = resample::convert(in, c.inRate, c.outRate);
        EXPECT_EQ(out.size(),
                  static_cast<size_t>(std::llround(in.size() * double(c.outRate) / c.inRate)));
        EXPECT_NEAR(amplitudeAt(out, c.outRate, c.hz), 0.5, 0.05);
        // A tone played at the wrong speed would sit elsewhere.
        EXPECT_LT(amplitudeAt(out, c.outRate, c.hz * 1.1), 0.05);
        EXPECT_LT(amplitudeAt(out, c.outRate, c.hz / 1.1), 0.05);
    }
}

TEST(Resample, RemovesWhatWouldAlias) {
    // 7000 Hz cannot exist at 11025 Hz; without a low-pass it folds down to 4025 Hz.
    const std::vector<float> out = resample::convert(tone(7000, 16000, 0.5), 16000, 11025);
    EXPECT_LT(amplitudeAt(out, 11025, 4025), 0.01);
}

TEST(Resample, EdgeInputs) {
    EXPECT_TRUE(resample::convert({}, 16000, 11025).empty());
    EXPECT_TRUE(resample::convert({0.5f}, 0, 11025).empty());
    EXPECT_TRUE(resample::convert({0.5f}, 16000, -1).empty());
    EXPECT_EQ(resample::convert({0.1f, 0.2f}, 11025, 11025), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(resample::convert({0.3f}, 16000, 11025).size(), 1u);
}

TEST(Resample, VoiceBandOfTheUnitDatabase) {
    // MBROLA's 16 kHz to the units' 11025 Hz: a speech-band tone keeps its level.
    const std::vector<float> low = resample::convert(tone(1000, 16000, 1.0), 16000, 11025);
    EXPECT_EQ(low.size(), 11025u);
    EXPECT_NEAR(amplitudeAt(low, 11025, 1000), 0.5, 0.01);
    float peak = 0;
    for (float v : low) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.52f) << "no overshoot beyond the input's peak";
}
