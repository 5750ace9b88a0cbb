#include "console/largeprint.h"
#include "speech_fixture.h"

namespace {

// A back end that records what the dispatcher asks of it.
struct Recorder {
    int starts = 0, voice = -1, rate = -1, pitch = -1;
    std::vector<std::string> spoken;
    int busyPolls = 0;
};
Recorder recorder;

const speech::EngineAdapter recordingEngine = {
    "recorder",
    [](int voice, int rate, int pitch) {
        ++recorder.starts;
        recorder.voice = voice;
        recorder.rate = rate;
        recorder.pitch = pitch;
        return true;
    },
    [](const std::string& text) { recorder.spoken.push_back(text); },
    [](int) {
        ++recorder.busyPolls;
        return false;
    },
    [] {},
    [] {},
};

class Engines : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        recorder = Recorder{};
    }
};

TEST_F(Engines, ChoiceOfTheBackEnd) {
    const struct {
        const char* ini;
        int registeredType;
        bool active;
        int type, rate;
    } cases[] = {
        {"", 5, false, 5, -1},
        {"[TRADUTOR]\nSAPI=Sim\n", 5, true, 0, 0},
        {"[TRADUTOR]\nSAPI=N\n[SERVFALA]\nTIPOSAPI=5\nVOZ=2\n", 5, false, 5, -1},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\nVELOCIDADE=12\n", 3, true, 3, 0},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\nVELOCIDADE=150\n", 4, true, 4, 150},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=54\nVELOCIDADE=7\n", 5, false, 54, -1},
    };
    for (const auto& c : cases) {
        speech::resetEngines();
        speech::registerEngine(c.registeredType, &recordingEngine);
        recorder = Recorder{};
        settings(c.ini);
        speech::speechInit(0, root);
        EXPECT_EQ(speech::speechSettings().engineActive, c.active) << c.ini;
        EXPECT_EQ(recorder.rate, c.rate) << c.ini;
        if (c.active) {
            EXPECT_EQ(speech::engineType(), c.type) << c.ini;
        }
        speech::speechDone();
        speech::registerEngine(c.registeredType, nullptr);
    }
}

TEST_F(Engines, WithoutAnyBackEndSpeechStaysBuiltIn) {
    settings("[TRADUTOR]\nSAPI=Sim\n");
    start();
    EXPECT_FALSE(speech::speechSettings().engineActive);
    speech::speakText("chuva");
    EXPECT_FALSE(eventsOf({"units"}).empty());
}

TEST_F(Engines, ActiveEngineGetsTheWholeText) {
    speech::registerEngine(5, &recordingEngine);
    settings("[TRADUTOR]\nSAPI=Sim\n");
    start();
    speech::speakText("Linha 3, coluna 5.");
    EXPECT_EQ(recorder.spoken, std::vector<std::string>{"Linha 3, coluna 5."});
    EXPECT_TRUE(eventsOf({"units", "numwords", "char"}).empty());
    press("k");
    speech::speakText("perdido");
    EXPECT_EQ(recorder.spoken.size(), 1u) << "a waiting key drops the text";
    speech::registerEngine(5, nullptr);
}

TEST_F(Engines, SpeedSettings) {
    const struct {
        const char* ini;
        int speed;
        int period, comma, colon;
        bool fast, boost;
    } cases[] = {
        {"", 3, 250, 150, 200, false, false},
        {"[SINTETIZADOR]\nPAUSAPONTO2=abc\nPAUSAVIRG2=90\n", 2, 250, 90, 200, false, false},
        {"[SINTETIZADOR]\nCORTAFALA5=Sim\nRAPIDINHO5=x\nPAUSADOISPONTOS5=10\n", 5, 250, 150, 10,
         true, true},
        {"[SINTETIZADOR]\nCORTAFALA4=Nao\nRAPIDINHO4=\n", 4, 250, 150, 200, false, false},
    };
    for (const auto& c : cases) {
        settings(c.ini);
        speech::applySpeedSettings(c.speed);
        const auto& k = speech::speechSettings();
        EXPECT_EQ(k.currentSpeed, c.speed) << c.ini;
        EXPECT_EQ(k.pausePeriodMs, c.period) << c.ini;
        EXPECT_EQ(k.pauseCommaMs, c.comma) << c.ini;
        EXPECT_EQ(k.pauseColonMs, c.colon) << c.ini;
        EXPECT_EQ(sound::wavOptions().fastMode, c.fast) << c.ini;
        EXPECT_EQ(sound::wavOptions().rateBoost, c.boost) << c.ini;
    }
}

TEST_F(Engines, SpeedFromTheSettingsWhenGivenZero) {
    const struct {
        const char* ini;
        int given, expected;
    } cases[] = {{"", 0, 3},
                 {"[TRADUTOR]\nVELOCIDADE=5\n", 0, 5},
                 {"[TRADUTOR]\nVELOCIDADE=9\n", 0, 3},
                 {"[TRADUTOR]\nVELOCIDADE=x\n", 0, 3},
                 {"[TRADUTOR]\nVELOCIDADE=5\n", 2, 2},
                 {"", 7, 3}};
    for (const auto& c : cases) {
        settings(c.ini);
        speech::speechInit(c.given, root);
        EXPECT_EQ(speech::speechSettings().currentSpeed, c.expected) << c.ini << " " << c.given;
        speech::speechDone();
    }
}

TEST_F(Engines, LowVisionSettings) {
    const struct {
        const char* ini;
        bool on;
    } cases[] = {
        {"", false},
        {"[BAIXAVISAO]\nAMPLIACAO=0\n", false},
        {"[BAIXAVISAO]\nAMPLIACAO=12\n", true},
        {"[BAIXAVISAO]\nAMPLIACAO=x\n", true},
        {"[BAIXAVISAO]\nAMPLIACAO=2\nCORLETRA=16\n", true},
    };
    for (const auto& c : cases) {
        console::resetLargePrint();
        settings(c.ini);
        speech::applyLowVisionSettings();
        EXPECT_EQ(console::largePrintOn(), c.on) << c.ini;
    }
    // AMPLIACAO=12 gives 3: 26 characters of 80 columns are visible.
    settings("[BAIXAVISAO]\nAMPLIACAO=12\nCORLETRA=16\n");
    speech::applyLowVisionSettings();
    platform::headless::clearDrawLog();
    console::showLargeText(std::string(40, 'a'), 1);
    ASSERT_FALSE(platform::headless::drawnText().empty());
    const auto& drawn = platform::headless::drawnText().back();
    EXPECT_EQ(drawn.text.size(), 26u);
    EXPECT_EQ(drawn.fg.r, 255) << "colour 16 is out of range: yellow (14)";
    EXPECT_EQ(drawn.fg.b, 0);
}

TEST_F(Engines, UnitVoiceThatCannotStartEndsTheProgram) {
    std::filesystem::remove(difones + "/DIFONES2.IND");
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("Enter\n", script, error));
    platform::headless::setScript(script);
    try {
        speech::speechInit(0, root);
        FAIL() << "the program must end";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 1);
    }
    // The window is gone; the final screen is in the transcript.
    auto all = events();
    auto at = std::find(all.begin(), all.end(), "screen");
    ASSERT_NE(at, all.end());
    EXPECT_EQ(at[1].substr(0, 26), "Erro de inicializa\xc3\xa7\xc3\xa3o: 1");
    EXPECT_EQ(at[2].substr(0, 31), "Banco de dados de voz: DIFONES2");
}

}  // namespace
