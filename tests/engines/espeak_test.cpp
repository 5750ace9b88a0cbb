// Engine type 4: the real espeak-ng library speaking through the sound output
// into the headless audio sink.
#include <espeak-ng/speak_lib.h>

#include <cmath>

#include "speech/engine_espeak.h"
#include "tests/speech/speech_fixture.h"

namespace {

// The \xea is the single byte for ê in code page 1252, not UTF-8. The sentence must still be
// sounding when the key comes 500 ms in, or the cut test would have nothing left to drop.
const char* longText =
    "Quadrim, um jogo de Sudoku falado. Contando devagar: um, dois, tr\xeas, quatro, cinco, "
    "seis, sete, oito, nove, dez, onze, doze, treze, quatorze, quinze, dezesseis.";

// Voice numbers count from 1 and table indexes from 0, so 2 gives 1. Zero and negative numbers
// fall to the first voice, and numbers past the count stop at the last.
TEST(EspeakChoice, VoiceNumbers) {
    const struct {
        int voice, index;
    } cases[] = {{0, 0},
                 {1, 0},
                 {-3, 0},
                 {2, 1},
                 {speech::espeakVoiceCount, speech::espeakVoiceCount - 1},
                 {speech::espeakVoiceCount + 5, speech::espeakVoiceCount - 1}};
    for (const auto& c : cases) EXPECT_EQ(speech::espeakVoiceIndex(c.voice), c.index) << c.voice;
    EXPECT_STREQ(speech::espeakVoices[0].name, "pt-br");
}

// Around 175 words a minute, a step up adds 12 and a step down takes 10: 5 gives 235, -5 gives
// 125. At -10 the sum is 75, which the floor lifts to 80. Above 10 the number is itself words a
// minute, held to 80..450, so 11 gives 80 and 150 stays 150.
TEST(EspeakChoice, RateAndPitchMapping) {
    const struct {
        int rate, wordsPerMinute;
    } rates[] = {{1, 187},   {-1, 165}, {10, 295},  {-10, 80}, {5, 235}, {-5, 125},
                 {150, 150}, {11, 80},  {500, 450}, {-40, 80}, {0, 175}};
    for (const auto& c : rates) EXPECT_EQ(speech::espeakRate(c.rate), c.wordsPerMinute) << c.rate;
    // The scale rises at every step, from espeak-ng's floor to the pace of a
    // screen reader (mb-br4 says about 0.038 syllables a second per word a minute).
    for (int rate = -9; rate <= 10; ++rate)
        EXPECT_GT(speech::espeakRate(rate), speech::espeakRate(rate - 1)) << rate;
    EXPECT_GE(speech::espeakRate(10) * 0.038, 10.0);
    EXPECT_LE(speech::espeakRate(-10) * 0.038, 4.0);
    // Pitch is 50 plus 5 a step, held to 0..100: 7 gives 85, -4 gives 30, and 30 stops at 100.
    const struct {
        int pitch, value;
    } pitches[] = {{7, 85}, {-4, 30}, {10, 100}, {-10, 0}, {30, 100}, {-30, 0}};
    for (const auto& c : pitches) EXPECT_EQ(speech::espeakPitch(c.pitch), c.value) << c.pitch;
}

// Outer spaces go, and a digit standing alone gains a full stop. "12" and "a" gain none, and "7."
// does not get a second.
TEST(EspeakChoice, TextAsHandedOver) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"7", "7."}, {"  7 ", "7."},           {"0", "0."}, {"12", "12"}, {"7.", "7."},
        {"a", "a"},  {" bom dia ", "bom dia"}, {"", ""},    {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(speech::espeakText(c.in), c.out) << '"' << c.in << '"';
}

// Each test writes its settings and starts speech through startEngine, speaks, then reads the
// blocks the sink recorded. The two helpers measure that record, which grows until it is cleared.
class Espeak : public SpeechTest {
  protected:
    // This runs even when an ASSERT leaves a test early, so the engine is let go before the base
    // fixture is taken down.
    void TearDown() override {
        speech::engineDone();
        SpeechTest::TearDown();
    }

    // The extra lines land in the SERVFALA section because it is opened last. Clearing the blocks
    // afterwards keeps start-up sound out of the counts.
    void startEngine(const std::string& servfala) {
        settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=4\n" + servfala);
        start();
        platform::headless::clearPlayedBlocks();
    }

    // Every block the sink got, and the loudness of the 16-bit ones.
    static double rms16() {
        double sum = 0;
        size_t n = 0;
        for (const auto& b : platform::headless::playedBlocks()) {
            if (b.format.bits != 16) continue;
            // Testing i + 1 leaves out an odd last byte and copes with an empty block.
            for (size_t i = 0; i + 1 < b.data.size(); i += 2) {
                // Samples are low byte first, and the shift binds tighter than the or: 0x18, 0xfc
                // makes 0xfc18, which is -1000.
                int16_t v = static_cast<int16_t>(b.data[i] | b.data[i + 1] << 8);
                sum += static_cast<double>(v) * v;
                ++n;
            }
        }
        // With no 16-bit samples the answer is 0, so silence fails the loudness checks instead of
        // dividing by zero.
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
    static size_t blocksAt(int rate) {
        size_t n = 0;
        for (const auto& b : platform::headless::playedBlocks()) n += b.format.rate == rate;
        return n;
    }
};

TEST_F(Espeak, SpeaksASentenceThroughTheSoundOutput) {
    startEngine("VOZ=1\n");
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText("Bom dia, vamos jogar Quadrim.");
    speech::waitForSpeechEnd();
    EXPECT_GT(blocksAt(22050), 2u);
    EXPECT_GT(rms16(), 500.0);
    EXPECT_FALSE(speech::isSpeaking());
    // Words went to the engine, not to the unit voice.
    EXPECT_TRUE(eventsOf({"units"}).empty());
}

TEST_F(Espeak, BusyFollowsTheSoundUntilItHasPlayed) {
    startEngine("");
    speech::engineSpeak("Bom dia.");
    // Synthesis is over when speak returns; its sound is still on the device.
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOnly));
    EXPECT_TRUE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
    speech::waitForSpeechEnd();
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
}

TEST_F(Espeak, AKeyCutsTheVoiceAndStaysForTheProgram) {
    startEngine("");
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 500\na\n", script, error)) << error;
    platform::headless::setScript(script);
    uint64_t begin = platform::nowMs();
    speech::speakText(longText);
    speech::waitForSpeechEnd();
    // The key that cut the speech is only noticed, not read, so the program can still take it.
    EXPECT_TRUE(console::keyPressed());
    // Every block due to start after the key was dropped before it played.
    size_t dropped = 0;
    for (const auto& b : platform::headless::playedBlocks())
        if (b.startMs > begin + 500) {
            EXPECT_TRUE(b.cut) << b.startMs;
            ++dropped;
        }
    // Without this the loop above would pass even if no block was due after the key.
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(platform::nowMs(), begin + 1000);
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
}

// Here the key is waiting before the text is handed over, so no block may reach the sink at all.
TEST_F(Espeak, AKeyWaitingSendsNothing) {
    startEngine("");
    press("a");
    speech::engineSpeak("Bom dia.");
    EXPECT_TRUE(platform::headless::playedBlocks().empty());
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
}

TEST_F(Espeak, EmptyTextSaysNothing) {
    startEngine("");
    speech::engineSpeak("   ");
    EXPECT_TRUE(platform::headless::playedBlocks().empty());
}

// The expected numbers follow the mappings tested above: speed 5 is 235, tone -4 is 30, speed 200
// is taken as words a minute, and voice 99 becomes the last one.
TEST_F(Espeak, VoiceRateAndPitchReachTheEngine) {
    const struct {
        const char* servfala;
        const char* identifier;
        int rate, pitch;
    } cases[] = {
        {"", "roa/pt-BR", espeakRATE_NORMAL, 50},
        {"VOZ=1\nVELOCIDADE=0\nTOM=0\n", "roa/pt-BR", espeakRATE_NORMAL, 50},
        {"VOZ=2\nVELOCIDADE=5\nTOM=-4\n", "roa/pt-BR+f3", 235, 30},
        {"VOZ=4\nVELOCIDADE=200\n", "roa/pt", 200, 50},
        {"VOZ=99\n", "gmw/en-US", espeakRATE_NORMAL, 50},
    };
    for (const auto& c : cases) {
        startEngine(c.servfala);
        ASSERT_TRUE(speech::speechSettings().engineActive) << c.servfala;
        EXPECT_STREQ(espeak_GetCurrentVoice()->identifier, c.identifier) << c.servfala;
        // The second argument 1 asks espeak-ng for the value now set; 0 would return its default.
        EXPECT_EQ(espeak_GetParameter(espeakRATE, 1), c.rate) << c.servfala;
        EXPECT_EQ(espeak_GetParameter(espeakPITCH, 1), c.pitch) << c.servfala;
        // Speech is shut down before the next round so that each case starts the engine from its
        // own settings.
        speech::speechDone();
    }
}

// This voice produces 16000 Hz sound, so the blocks must carry that rate; any at 22050 would play
// at the wrong speed and pitch.
TEST_F(Espeak, MbrolaVoiceSpeaksAtItsOwnRate) {
    startEngine("VOZ=3\n");
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText("Bom dia.");
    speech::waitForSpeechEnd();
    EXPECT_GT(blocksAt(16000), 0u);
    EXPECT_EQ(blocksAt(22050), 0u);
    EXPECT_GT(rms16(), 300.0);
}

TEST_F(Espeak, ASpeedChangeStartsTheEngineAgain) {
    startEngine("");
    speech::speechDone();
    speech::speechInit(2, root + "/som/quadrim");
    ASSERT_TRUE(speech::speechSettings().engineActive);
    // Dropping the earlier blocks means the loudness below can come only from the engine's second
    // start.
    platform::headless::clearPlayedBlocks();
    speech::speakText("dois");
    speech::waitForSpeechEnd();
    EXPECT_GT(rms16(), 300.0);
}

}  // namespace
