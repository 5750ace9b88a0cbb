// The speaker bench's figures on signals whose answers are known: pitch, level,
// speech time, syllables, a sentence's melody and changes of speaker.
#include "bench/speakers/speaker_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using speakers::Piece;

// `seconds` of a voice-like sound whose pitch at time t (0..1 of the stretch) is
// `hz(t)`: the fundamental and its harmonics with the given weights.
void voice(std::vector<float>& out, int rate, double seconds,
           const std::function<double(double)>& hz, std::vector<double> harmonics = {1.0},
           double amplitude = 0.3) {
    const size_t n = size_t(seconds * rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        phase += 2 * std::numbers::pi * hz(double(i) / double(n)) / rate;
        double v = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(double(h + 1) * phase);
        out.push_back(float(amplitude * v));
    }
}
void silence(std::vector<float>& out, int rate, double seconds) {
    out.insert(out.end(), size_t(seconds * rate), 0.0f);
}
double medianPitch(const std::vector<float>& s, int rate) {
    return speakers::percentile(speakers::voiced(speakers::pitchTrack(s, rate)), 0.5);
}

TEST(SpeakerAnalysis, PitchOfKnownSounds) {
    struct Case {
        const char* what;
        int rate;
        double hz;
        std::vector<double> harmonics;
    } cases[] = {
        {"a pure tone at the device's rate", 48000, 220, {1.0}},
        {"a low voice whose second harmonic is the stronger", 48000, 110, {0.5, 1.0, 0.4}},
        {"a high voice at the clips' rate", 11025, 330, {1.0, 0.3}},
        {"a voice at the references' rate", 16000, 180, {1.0, 0.6, 0.3}},
    };
    for (const Case& c : cases) {
        std::vector<float> s;
        silence(s, c.rate, 0.2);
        voice(
            s, c.rate, 0.8, [&](double) { return c.hz; }, c.harmonics);
        silence(s, c.rate, 0.2);
        const std::vector<double> track = speakers::pitchTrack(s, c.rate);
        EXPECT_NEAR(medianPitch(s, c.rate), c.hz, c.hz * 0.01) << c.what;
        // Voiced frames only where the sound is, not in the silence around it.
        const size_t voicedFrames = speakers::voiced(track).size();
        EXPECT_GE(voicedFrames, 70u) << c.what;
        EXPECT_LE(voicedFrames, 84u) << c.what;
    }
}

TEST(SpeakerAnalysis, NoiseHasNoPitch) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> s(48000);
    for (float& x : s) x = noise(random);
    EXPECT_LT(speakers::voiced(speakers::pitchTrack(s, 48000)).size(), 5u);
}

TEST(SpeakerAnalysis, ActiveLevelAndSpeechTime) {
    const int rate = 48000;
    std::vector<float> s;
    silence(s, rate, 0.5);
    voice(
        s, rate, 1.0, [](double) { return 200.0; }, {1.0}, 0.5);  // RMS 0.5/sqrt(2): -9.03 dBFS
    silence(s, rate, 0.05);  // a gap between syllables is speech time
    voice(
        s, rate, 0.5, [](double) { return 200.0; }, {1.0}, 0.5);
    silence(s, rate, 0.3);  // a pause is not
    voice(
        s, rate, 0.5, [](double) { return 200.0; }, {1.0}, 0.5);
    silence(s, rate, 0.5);
    const std::vector<double> levels = speakers::frameLevels(s, rate);
    EXPECT_NEAR(speakers::activeLevelDbfs(levels), -9.03, 0.1);
    EXPECT_NEAR(speakers::activeSeconds(levels), 2.05, 0.021);
    EXPECT_EQ(speakers::activeLevelDbfs(std::vector<double>(50, -120.0)), -120.0);
}

TEST(SpeakerAnalysis, SyllablesOfPortugueseWords) {
    struct Case {
        const char* text;  // cp1252
        std::vector<int> byWord;
    } cases[] = {
        {"Quer abandonar o jogo", {1, 4, 1, 2}},
        {"Quadrim guardado", {2, 3}},  // the u of "qu" and "gu" glides
        {"instru\xe7\xf5"
         "es m\xe3"
         "e",
         {3, 1}},                     // nasal diphthongs
        {"dia muito ao", {2, 2, 1}},  // a hiatus, a falling diphthong, "ao"
        {"v\xedrgula sa\xfa"
         "de pa\xeds",
         {3, 3, 2}},  // an accent breaks the diphthong
        {"C\xc9LULAS VAZIAS", {3, 3}},
        {"Linha 3, coluna 5.", {2, 3}},  // digits and signs are not words
    };
    for (const Case& c : cases) {
        EXPECT_EQ(speakers::wordSyllables(c.text), c.byWord) << c.text;
        int total = 0;
        for (int n : c.byWord) total += n;
        EXPECT_EQ(speakers::syllablesOf(c.text), total) << c.text;
    }
}

// A sentence of `words` two-syllable words at 200 Hz whose last stretch
// (`tail` of its length) glides by `glide` semitones.
std::vector<double> sentenceTrack(int words, double tail, double glide) {
    const int rate = 16000;
    std::vector<float> s;
    silence(s, rate, 0.1);
    voice(s, rate, 0.3 * words, [&](double t) {
        const double into = t < 1 - tail ? 0.0 : (t - (1 - tail)) / tail;
        return 200.0 * std::pow(2.0, glide * into / 12.0);
    });
    silence(s, rate, 0.1);
    return speakers::pitchTrack(s, rate);
}

TEST(SpeakerAnalysis, QuestionRiseOnTheLastStressedSyllable) {
    const std::vector<int> fourWords = {2, 2, 2, 2};
    // Rising over the last word: its stressed syllable and the one after it
    // rise, the latter's median about 3/4 of the way up.
    EXPECT_NEAR(speakers::questionRise(sentenceTrack(4, 0.25, 8.0), fourWords), 6.0, 0.8);
    // A flat question does not rise; a falling one rises less than nothing.
    EXPECT_NEAR(speakers::questionRise(sentenceTrack(4, 0.25, 0.0), fourWords), 0.0, 0.2);
    EXPECT_LT(speakers::questionRise(sentenceTrack(4, 0.25, -6.0), fourWords), -1.0);
    // A rise that ends before the last word is not the question's.
    EXPECT_NEAR(speakers::questionRise(sentenceTrack(4, 0.0, 0.0), fourWords), 0.0, 0.2);
}

TEST(SpeakerAnalysis, StatementFallOfTheLastWord) {
    const std::vector<int> threeWords = {2, 2, 2};
    // The last word glides 6 semitones down: its median is 3 below the others.
    EXPECT_NEAR(speakers::statementFall(sentenceTrack(3, 1.0 / 3, -6.0), threeWords), 3.0, 0.6);
    EXPECT_NEAR(speakers::statementFall(sentenceTrack(3, 1.0 / 3, 0.0), threeWords), 0.0, 0.2);
    EXPECT_LT(speakers::statementFall(sentenceTrack(3, 1.0 / 3, 6.0), threeWords), -2.0);
    EXPECT_EQ(speakers::statementFall(sentenceTrack(1, 0.5, -6.0), {2}),
              0.0);  // one word: no others
}

TEST(SpeakerAnalysis, SpeakerChangesInsideASentence) {
    const double a = 200.0, fifth = 200.0 * std::pow(2.0, 7.0 / 12),
                 tone = 200.0 * std::pow(2.0, 2.0 / 12);
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        int changes;
    } cases[] = {
        {"two pieces a fifth apart", {{0, a, false}, {0, fifth, false}}, 1},
        {"a fifth down counts as well", {{0, fifth, false}, {0, a, false}}, 1},
        {"a whole tone is one speaker's melody", {{0, a, false}, {0, tone, false}}, 0},
        {"there and back", {{0, a, false}, {0, fifth, false}, {0, a, false}}, 2},
        {"a fifth apart in two sentences", {{0, a, false}, {1, fifth, false}}, 0},
        {"a cell's digit in its own voice", {{0, a, false}, {0, fifth, true}}, 0},
        {"after the digit the sentence goes on",
         {{0, a, false}, {0, fifth, true}, {0, fifth, false}},
         1},
        {"an unvoiced piece has no pitch to compare",
         {{0, a, false}, {0, 0.0, false}, {0, a, false}},
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(speakers::speakerChanges(c.pieces), c.changes) << c.what;
}

TEST(SpeakerAnalysis, PiecesPlacedInTheDeviceOutput) {
    using speakers::QueuedBlock;
    const int device = 48000;
    // Pieces begin at transcript offsets 100, 200 and 300.
    const std::vector<uint64_t> starts = {100, 200, 300};
    struct Case {
        const char* what;
        std::vector<QueuedBlock> blocks;
        std::vector<std::pair<uint64_t, uint64_t>> spans;
    } cases[] = {
        {"a block before any piece belongs to none, two blocks make one piece",
         {{50, 0, 1000, device}, {150, 1000, 11025, 11025}, {150, 1000, 11025, 11025}},
         {{1000, 97000}, {UINT64_MAX, 0}, {UINT64_MAX, 0}}},
        {"queued while the one before plays, a piece follows it",
         {{150, 0, 4800, device}, {250, 10, 4800, device}},
         {{0, 4800}, {4800, 9600}, {UINT64_MAX, 0}}},
        {"queued on an idle device, a piece starts at once",
         {{150, 0, 4800, device}, {250, 20000, 4800, device}},
         {{0, 4800}, {20000, 24800}, {UINT64_MAX, 0}}},
        {"a stop ends what was queued, and what follows starts after it",
         {{150, 0, 48000, device},
          {150, 0, 48000, device},
          {160, 30000, 0, 0, true},
          {350, 30010, 480, device}},
         {{0, 30000}, {UINT64_MAX, 0}, {30010, 30490}}},
        {"a stop before a piece plays leaves it nothing",
         {{250, 1000, 48000, device}, {260, 1000, 0, 0, true}},
         {{UINT64_MAX, 0}, {1000, 1000}, {UINT64_MAX, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<speakers::Span> got = speakers::placePieces(starts, c.blocks, device);
        ASSERT_EQ(got.size(), c.spans.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].begin, c.spans[k].first) << c.what << ", piece " << k;
            EXPECT_EQ(got[k].end, c.spans[k].second) << c.what << ", piece " << k;
        }
    }
}

TEST(SpeakerAnalysis, PercentilesAndSemitones) {
    EXPECT_DOUBLE_EQ(speakers::percentile({5, 1, 3, 2, 4}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(speakers::percentile({1, 2, 3, 4, 5}, 0.1), 1.4);
    EXPECT_DOUBLE_EQ(speakers::percentile({}, 0.5), 0.0);
    EXPECT_NEAR(speakers::semitones(440.0, 220.0), 12.0, 1e-9);
    EXPECT_NEAR(speakers::semitones(200.0 * std::pow(2.0, 7.0 / 12), 200.0), 7.0, 1e-9);
}

}  // namespace
