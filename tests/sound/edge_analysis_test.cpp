// The session measure's own figures on signals whose answers are known: pieces
// between silences with their edges, and the fade a stop leaves.
#include "bench/clicks/edge_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;

// `ms` of a 500 Hz tone at `amplitude`, its gain at each sample from `gain`.
template <typename Gain>
void tone(std::vector<int16_t>& out, double ms, double amplitude, Gain gain) {
    const size_t n = static_cast<size_t>(ms * kRate / 1000);
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<int16_t>(
            std::lround(amplitude * gain(double(i) / double(n)) *
                        std::sin(2 * std::numbers::pi * 500.0 * double(out.size()) / kRate))));
}
void silence(std::vector<int16_t>& out, double ms) {
    out.insert(out.end(), static_cast<size_t>(ms * kRate / 1000), 0);
}

TEST(EdgeAnalysis, PiecesAndTheirEdges) {
    std::vector<int16_t> s;
    silence(s, 20);
    tone(s, 100, 16000, [](double) { return 1.0; });  // hard edges
    silence(s, 20);
    // Swells in and dies away over 10 ms by equal steps in dB.
    tone(s, 100, 16000, [](double x) {
        const double t = 100 * std::min(x, 1 - x);  // ms from the nearer end
        return t < 10 ? std::pow(10.0, -2.4 * (1 - t / 10)) : 1.0;
    });
    silence(s, 3);  // too short a gap to split a piece
    tone(s, 10, 16000, [](double) { return 1.0; });
    silence(s, 20);
    const std::vector<edges::Piece> p = edges::findPieces(s, kRate);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_GT(p[0].startDb(), -1.0);
    EXPECT_GT(p[0].endDb(), -1.0);
    EXPECT_LT(p[1].startDb(), -30.0);
    EXPECT_GT(p[1].endDb(), -1.0) << "the short tone after 3 ms belongs to the second piece";
    EXPECT_NEAR(double(p[0].begin) / kRate, 0.020, 0.0005);
}

TEST(EdgeAnalysis, TheFadeAStopLeaves) {
    const struct {
        double fadeMs;      // 0: a step
        double quietAfter;  // ms of silence before the next sound
        double lowMs, highMs;
    } cases[] = {
        {0, 20, 0, 0},
        {4, 20, 3, 4},
        {4, 1, 3, 4.5},  // the next sound starts within the fade, faded in itself
    };
    for (const auto& c : cases) {
        std::vector<int16_t> s;
        tone(s, 50, 16000, [](double) { return 1.0; });
        const size_t stop = s.size();
        if (c.fadeMs > 0)
            tone(s, c.fadeMs, 16000,
                 [](double x) { return 0.5 + 0.5 * std::cos(std::numbers::pi * x); });
        silence(s, c.quietAfter);
        tone(s, 50, 16000, [](double x) {
            const double t = 50 * x;
            return t < 6 ? std::pow(10.0, -2.4 * (1 - t / 6)) : 1.0;
        });
        const double ms = edges::cutFadeMs(s, kRate, stop);
        EXPECT_GE(ms, c.lowMs) << c.fadeMs << " " << c.quietAfter;
        EXPECT_LE(ms, c.highMs) << c.fadeMs << " " << c.quietAfter;
    }
    // A stop in silence cut nothing.
    std::vector<int16_t> quiet(4800, 0);
    EXPECT_LT(edges::cutFadeMs(quiet, kRate, 2400), 0);
}

}  // namespace
