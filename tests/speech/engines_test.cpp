// The engine dispatcher: which back end a type chooses, the null engine, the
// busy modes and the stop rule.
#include "speech_fixture.h"

namespace {

// A back end that records what the dispatcher asks of it.
struct Recorder {
    // Voice, rate and pitch begin at -1, so a test can tell a back end that was not started from
    // one started with 0.
    int starts = 0, voice = -1, rate = -1, pitch = -1;
    std::vector<std::string> spoken;
    std::vector<speech::BusyMode> busyAsked;
    int queuedPolls = 0;  // answer "queued" to this many queuedOnly polls
    bool playing = false;
    int stops = 0, dones = 0;
};
// The adapter functions take no context argument, so they all write to this one shared object; a
// test that counts calls must begin with a fresh Recorder.
Recorder recorder;

// Always reports success, so the dispatcher treats the recorder as a running engine.
bool recordStart(int voice, int rate, int pitch) {
    ++recorder.starts;
    recorder.voice = voice;
    recorder.rate = rate;
    recorder.pitch = pitch;
    return true;
}
void recordSpeak(const std::string& text) {
    recorder.spoken.push_back(text);
}
bool recordBusy(speech::BusyMode mode) {
    recorder.busyAsked.push_back(mode);
    // The count drops after the comparison: with queuedPolls at 3, three polls answer true and the
    // fourth answers false. From the initial 0 the first poll is already false, and later ones
    // stay so as the count goes negative.
    if (mode == speech::BusyMode::queuedOnly) return recorder.queuedPolls-- > 0;
    return recorder.playing;
}

// The fields are positional: name, start, speak, busy, stop, done, and last stopWhenIdle, the one
// value in which the two adapters differ.
const speech::EngineAdapter recordingEngine = {
    "recorder",
    recordStart,
    recordSpeak,
    recordBusy,
    [] { ++recorder.stops; },
    [] { ++recorder.dones; },
    false,
};
// The same, asking to be stopped even when idle.
const speech::EngineAdapter stopAlwaysEngine = {
    "recorder",
    recordStart,
    recordSpeak,
    recordBusy,
    [] { ++recorder.stops; },
    [] { ++recorder.dones; },
    true,
};

using speech::EngineKind;

// Only `adapter` serves its kind; every other kind falls to the null engine, so
// the engines compiled into the program take no part.
void onlyEngine(EngineKind kind, const speech::EngineAdapter& adapter) {
    speech::resetEngines();
    // Every kind is overwritten, including the one asked for, so the adapter has to be registered
    // after this loop.
    for (int k = 0; k < speech::engineKindCount; ++k)
        speech::registerEngine(static_cast<EngineKind>(k), speech::nullEngine);
    speech::registerEngine(kind, adapter);
}

class Engines : public SpeechTest {
  protected:
    void SetUp() override {
        // The base SetUp calls resetEngines itself, so the null engines registered below must come
        // after it or they would be dropped.
        SpeechTest::SetUp();
        recorder = Recorder{};
        // Passing the null engine as the adapter leaves all kinds without a working back end; each
        // test then registers what it needs.
        onlyEngine(EngineKind::speechService, speech::nullEngine);
    }
    void TearDown() override {
        // The base TearDown does not reset the engines, so the recording adapters are taken out
        // here.
        speech::resetEngines();
        SpeechTest::TearDown();
    }
};

TEST_F(Engines, ChoiceOfTheBackEnd) {
    // A rate of -1 means start was not called. TIPOSAPI picks the kind: 3 is mbrolaFrontEnd, 4
    // espeak, 54 speechServiceNatural, and the unreadable x falls to speechService. A VELOCIDADE
    // of 12 reaches type 3 as 0, while type 4 gets its 150 and type 54 its 7. A kind with no back
    // end is not replaced by another kind that has one, as the TIPOSAPI=54 row with speechService
    // registered shows.
    const struct {
        const char* ini;
        EngineKind registered;
        bool active;
        int rate;
    } cases[] = {
        {"", EngineKind::speechService, false, -1},
        {"[TRADUTOR]\nSAPI=Sim\n", EngineKind::speechService, true, 0},
        {"[TRADUTOR]\nSAPI=N\n[SERVFALA]\nTIPOSAPI=5\nVOZ=2\n", EngineKind::speechService, false,
         -1},
        {"[TRADUTOR]\nSAPI=nao\n[SERVFALA]\nTIPOSAPI=5\n", EngineKind::speechService, false, -1},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\nVELOCIDADE=12\n", EngineKind::mbrolaFrontEnd,
         true, 0},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\nVELOCIDADE=150\n", EngineKind::espeak, true,
         150},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=54\nVELOCIDADE=7\n",
         EngineKind::speechServiceNatural, true, 7},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=54\n", EngineKind::speechService, false, -1},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=x\nVELOCIDADE=-3\n", EngineKind::speechService,
         true, -3},
        // Registered for another kind: the chosen one is the null engine.
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\n", EngineKind::mbrolaFrontEnd, false, -1},
        {"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n", EngineKind::speechService, false, -1},
    };
    for (const auto& c : cases) {
        onlyEngine(c.registered, recordingEngine);
        // Cleared for each case, so that starts and dones can be compared with exactly 1 or 0.
        recorder = Recorder{};
        settings(c.ini);
        speech::speechInit(0, root);
        EXPECT_EQ(speech::speechSettings().engineActive, c.active) << c.ini;
        EXPECT_EQ(recorder.starts, c.active ? 1 : 0) << c.ini;
        EXPECT_EQ(recorder.rate, c.rate) << c.ini;
        speech::speechDone();
        // The recorder hears of the shutdown only if it was started; an inactive case must leave
        // dones at 0.
        EXPECT_EQ(recorder.dones, c.active ? 1 : 0) << c.ini;
    }
}

TEST_F(Engines, VoiceRateAndPitchReachTheBackEnd) {
    speech::registerEngine(EngineKind::espeak, recordingEngine);
    // The spaces around the 7 of TOM are deliberate: the value must still be read as a number.
    settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=4\nVOZ=2\nVELOCIDADE=180\nTOM= 7 \n");
    start();
    EXPECT_EQ(recorder.voice, 2);
    EXPECT_EQ(recorder.rate, 180);
    EXPECT_EQ(recorder.pitch, 7);
}

TEST_F(Engines, NullEngineNeverStartsAndDoesNothing) {
    EXPECT_STREQ(speech::nullEngine.name, "none");
    EXPECT_FALSE(speech::nullEngine.start(1, 2, 3));
    EXPECT_FALSE(speech::nullEngine.busy(speech::BusyMode::queuedOrPlaying));
    // With nothing started, the dispatcher's calls land on the null engine.
    speech::engineSpeak("nada");
    speech::engineStop();
    speech::engineSilence();
    speech::engineDone();
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOnly));
}

// The settings ask for an engine, but SetUp left only null engines, whose start returns false. The
// text must then come out as units of the built-in voice.
TEST_F(Engines, WithoutAnyBackEndSpeechStaysBuiltIn) {
    settings("[TRADUTOR]\nSAPI=Sim\n");
    start();
    EXPECT_FALSE(speech::speechSettings().engineActive);
    speech::speakText("chuva");
    EXPECT_FALSE(eventsOf({"units"}).empty());
}

TEST_F(Engines, ActiveEngineGetsTheWholeText) {
    speech::registerEngine(EngineKind::speechService, recordingEngine);
    settings("[TRADUTOR]\nSAPI=Sim\n");
    start();
    speech::speakText("Linha 3, coluna 5.");
    EXPECT_EQ(recorder.spoken, std::vector<std::string>{"Linha 3, coluna 5."});
    // No unit, number or character events: the digits 3 and 5 are left to the engine too, within
    // the one string it receives.
    EXPECT_TRUE(eventsOf({"units", "numwords", "char"}).empty());
    // The key stays unread, so the next speakText returns without passing its text on and the list
    // keeps its single entry.
    press("k");
    speech::speakText("perdido");
    EXPECT_EQ(recorder.spoken.size(), 1u) << "a waiting key drops the text";
}

// An engine reads digits in the masculine: a feminine count reaches it as words.
TEST_F(Engines, FeminineCountReachesTheEngineAsWords) {
    speech::registerEngine(EngineKind::speechService, recordingEngine);
    settings("[TRADUTOR]\nSAPI=Sim\n");
    start();
    // 46 has no feminine form, yet it also goes out as words, so the choice between words and
    // digits does not depend on the number.
    for (long long n : {2LL, 21LL, 46LL}) speech::writeAndSpeakFeminineNumber(n);
    EXPECT_EQ(recorder.spoken,
              (std::vector<std::string>{"duas", "vinte e uma", "quarenta e seis"}));
    EXPECT_TRUE(eventsOf({"numwords"}).empty());
}

TEST_F(Engines, StartWaitsForTheQueueAndSpeakingAsksForSoundToo) {
    speech::registerEngine(EngineKind::speechService, recordingEngine);
    recorder.queuedPolls = 3;
    const uint64_t before = platform::nowMs();
    ASSERT_TRUE(speech::engineStart(0, 0, 0, 5));
    // Each true answer costs one wait of 50 ms, so 3 x 50 = 150. The fourth poll answers false and
    // ends the loop without a wait, which is why four polls are expected below.
    EXPECT_EQ(platform::nowMs() - before, 150u) << "three polls of 50 ms";
    EXPECT_EQ(recorder.busyAsked, std::vector<speech::BusyMode>(4, speech::BusyMode::queuedOnly));
    speech::engineDone();

    settings("[TRADUTOR]\nSAPI=Sim\n");
    start();
    // Starting polls the engine with queuedOnly, as the first half shows; without this clear those
    // polls would stand before the two that isSpeaking makes.
    recorder.busyAsked.clear();
    recorder.playing = true;
    EXPECT_TRUE(speech::isSpeaking());
    recorder.playing = false;
    EXPECT_FALSE(speech::isSpeaking());
    EXPECT_EQ(recorder.busyAsked,
              std::vector<speech::BusyMode>(2, speech::BusyMode::queuedOrPlaying));
}

TEST_F(Engines, StopSpeechStopsABusyEngineOrOneThatAsksToBe) {
    // The last row matters as much as the idle ones: an engine that is playing and also asks to be
    // stopped when idle gets one stop, not two.
    const struct {
        const speech::EngineAdapter* adapter;
        bool playing;
        int stops;
    } cases[] = {
        {&recordingEngine, false, 0},
        {&recordingEngine, true, 1},
        {&stopAlwaysEngine, false, 1},
        {&stopAlwaysEngine, true, 1},
    };
    settings("[TRADUTOR]\nSAPI=Sim\n");
    for (const auto& c : cases) {
        onlyEngine(EngineKind::speechService, *c.adapter);
        start();
        // Reset after start(), so only what stopSpeech does is counted. The playing flag is set
        // afterwards because the reset clears it.
        recorder = Recorder{};
        recorder.playing = c.playing;
        speech::stopSpeech();
        EXPECT_EQ(recorder.stops, c.stops) << c.adapter->stopWhenIdle << " " << c.playing;
        // The engine reports idle again before the shutdown; the stop count has already been
        // checked.
        recorder.playing = false;
        speech::speechDone();
    }
}

TEST_F(Engines, ResetLeavesOnlyTheCompiledInBackEnds) {
    // Registered only to be dropped by the reset: recorder.starts staying 0 at the end proves that
    // the registration is gone.
    speech::registerEngine(EngineKind::speechService, recordingEngine);
    speech::resetEngines();
    // No desktop speech service to reach, and none may be started: its back ends fail.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + base + "/nobody.sock").c_str(), 1);
    setenv("SPEECHD_CMD", "/bin/false", 1);
    for (int type : {0, 3, 5, 54}) EXPECT_FALSE(speech::engineStart(0, 0, 0, type)) << type;
    // The environment belongs to the whole process, so both variables are removed before other
    // tests run.
    unsetenv("SPEECHD_ADDRESS");
    unsetenv("SPEECHD_CMD");
    EXPECT_EQ(recorder.starts, 0);
#ifdef KIRANO_HAVE_ESPEAK_NG
    EXPECT_TRUE(speech::engineStart(0, 0, 0, 4));
    speech::engineDone();
#endif
}

TEST_F(Engines, UnitVoiceThatCannotStartEndsTheProgram) {
    // SetUp has just built this index. With no engine active, speechInit needs the unit voice and
    // cannot open it.
    std::filesystem::remove(difones + "/DIFONES2.IND");
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("Enter\n", script, error));
    // The keys have to be in place before speechInit, which does not return here but leaves by
    // throwing ProgramEnded.
    platform::headless::setScript(script);
    try {
        speech::speechInit(0, root);
        FAIL() << "the program must end";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 1);
    }
    // The window is gone; the final screen is in the transcript.
    auto all = events();
    // The 25 entries after "screen" are the rows of the screen, so at[1] is the top row and at[2]
    // the one below it.
    auto at = std::find(all.begin(), all.end(), "screen");
    ASSERT_NE(at, all.end());
    // The lengths count bytes, not letters: the two accented letters take two bytes each in UTF-8,
    // so 24 visible characters make 26.
    EXPECT_EQ(at[1].substr(0, 26), "Erro de inicializa\xc3\xa7\xc3\xa3o: 1");
    EXPECT_EQ(at[2].substr(0, 31), "Banco de dados de voz: DIFONES2");
}

// A folder setting that names no folder: the data root's own folder is used,
// two beeps and a written line tell it, and the program goes on.
TEST_F(Engines, AFolderSettingThatNamesNoFolderFallsBackToTheDataRoots) {
    const struct {
        const char* ini;
        std::string letterFolder, unitFolder;
        const char* told;
    } cases[] = {
        {"[TRADUTOR]\nDIRDIFONES=/nowhere/difones\n", letters + "/", difones + "/",
         "DIRDIFONES: no folder /nowhere/difones"},
        {"[TRADUTOR]\nDIRLETRAS=/nowhere/letras\n", letters + "/", difones + "/",
         "DIRLETRAS: no folder /nowhere/letras"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // Both calls drop what the previous case loaded, so that the folders are worked out again
        // from the new settings.
        speech::closeDiphoneSynth();
        speech::resetSpeech();
        settings(c.ini);
        clearTranscript();
        testing::internal::CaptureStderr();
        try {
            speech::speechInit(0, root);
        } catch (const ProgramEnded&) {
            // The capture must be ended on this path too, since the test framework allows only one
            // stderr capture at a time.
            testing::internal::GetCapturedStderr();
            FAIL() << "the program ended";
        }
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(speech::letterClipFolder(), c.letterFolder);
        EXPECT_EQ(speech::diphoneFolder(), c.unitFolder);
        const auto all = events();
        EXPECT_EQ(std::count(all.begin(), all.end(), "beep"), 2);
    }
}

}  // namespace
