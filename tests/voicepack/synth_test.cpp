#include "tools/voicepack/synth.h"

#include <gtest/gtest.h>

using namespace voicepack;

TEST(RepairForBr4, RewritesOnlyWhatBr4Lacks) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"s,e*@-k'ilj&", "s,e*k'ilj&"},      // cerquilha: coda r before k
        {"t'e*@-s&f'eI*&", "t'e*s&f'eI*&"},  // terça-feira; the r between vowels stays
        {"d,ezlig'adU", "d,eslig'adU"},      // desligado: z before l
        {"d,ez'lig", "d,es'lig"},            // a stress mark between z and l
        {"d,ez'oItU", "d,ez'oItU"},          // dezoito: z before a vowel stays
        {"dZ,ezes'EtSy", "dZ,ezes'EtSy"},    // no consonant after either z
        {"k'asa z", "k'asa z"},              // z at the end
        {"k'&~mpw ,apag'adU", "k'&~mpw ,apag'adU"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(repairForBr4(c.in), c.out) << c.in;
}

TEST(HasMissingDiphones, OnlyUnknownDiphonesCount) {
    EXPECT_TRUE(hasMissingDiphones("mbrola: Warning: r-k unknown, replaced with _-_\n"));
    EXPECT_FALSE(hasMissingDiphones("mbrola: Saturation on d-o\n"));
    EXPECT_FALSE(hasMissingDiphones(""));
}

// One test, since espeak-ng starts only once in a process. The sample rate must
// come from the voice: MBROLA gives 16000 Hz while the library keeps reporting
// its own 22050 Hz.
TEST(Synth, VoicesSpeakAtTheirOwnRateAndErrorsAreReported) {
    std::string error;
    Audio a;
    EXPECT_FALSE(synthSpeak("a", a, error));  // not started
    ASSERT_TRUE(synthOpen(error)) << error;
    EXPECT_FALSE(synthSpeak("a", a, error));  // no voice yet
    EXPECT_FALSE(synthSelectVoice("no-such-voice", error));
    EXPECT_FALSE(synthSetRate(10, error));
    EXPECT_FALSE(synthSetRate(1000, error));
    EXPECT_FALSE(mbrolaVoiceInstalled("../etc"));
    EXPECT_FALSE(mbrolaVoiceInstalled(""));

    struct Case {
        const char* voice;
        int rate;
    };
    std::vector<Case> cases = {{"pt-br", 22050}};
    if (mbrolaVoiceInstalled("br4")) cases.insert(cases.begin(), {"mb-br4", 16000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        ASSERT_TRUE(synthSelectVoice(c.voice, error)) << error;
        ASSERT_TRUE(synthSpeak("dois", a, error)) << error;
        EXPECT_EQ(a.rate, c.rate);
        // "dois" lasts a few tenths of a second at any of these rates.
        EXPECT_GT(a.samples.size(), static_cast<size_t>(a.rate) / 10);
        EXPECT_LT(a.samples.size(), static_cast<size_t>(a.rate) * 2);
        std::string phonemes;
        EXPECT_TRUE(synthPhonemes("dois", phonemes));
        EXPECT_EQ(phonemes, "d'oIs");
        EXPECT_FALSE(synthPhonemes("um, dois", phonemes));  // two clauses
    }
    // Back to the first voice: its rate must come back with it.
    ASSERT_TRUE(synthSelectVoice(cases.front().voice, error)) << error;
    ASSERT_TRUE(synthSpeak("um", a, error)) << error;
    EXPECT_EQ(a.rate, cases.front().rate);
    // Phoneme input, as the br4 repair uses it.
    ASSERT_TRUE(synthSpeak("[[d'oIs]]", a, error)) << error;
    EXPECT_GT(a.samples.size(), static_cast<size_t>(a.rate) / 10);

    synthClose();
    synthClose();
    EXPECT_FALSE(synthOpen(error));
    EXPECT_NE(error.find("twice"), std::string::npos);
}
