// Engine type 3 inside the speech service, with the real mbrola and br4 on the
// headless platform: where its files are looked for, the rate and pitch it
// is given, its sound at the sink, a key cutting it, and the built-in voice
// taking over when it cannot start.
#include <cmath>
#include <cstdlib>

#include "speech/clips.h"
#include "speech/engine_velna.h"
#include "tests/speech/speech_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kBuildFolder = std::string(KIRANO_BUILD_DATA_ROOT) + "/velnatts";

const char* const kTypeThree = "[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=3\n";

class Velna : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        speech::resetVelnaEngine();
        // The engine's folder is the data root's velnatts: the build's files.
        fs::create_directory_symlink(kBuildFolder, root + "/velnatts");
    }
    void TearDown() override {
        speech::resetEngines();
        speech::resetVelnaEngine();
        SpeechTest::TearDown();
    }

    // The headless sink's 16-bit samples, every block of the log.
    static std::vector<int16_t> playedSamples() {
        std::vector<int16_t> out;
        for (const auto& b : platform::headless::playedBlocks()) {
            EXPECT_EQ(b.format.rate, 16000);
            EXPECT_EQ(b.format.bits, 16);
            EXPECT_EQ(b.format.channels, 1);
            const size_t n = b.data.size() / 2;
            const size_t at = out.size();
            out.resize(at + n);
            std::memcpy(out.data() + at, b.data.data(), n * 2);
        }
        return out;
    }

    // Bytes of the "sound" events, each checked to be 16 kHz 16-bit mono.
    std::vector<size_t> soundEvents() {
        std::vector<size_t> bytes;
        for (const auto& e : eventsOf({"sound"})) {
            std::istringstream in(e.substr(6));
            size_t n = 0;
            std::string format;
            in >> n;
            std::getline(in, format);
            EXPECT_EQ(format, " 16000 16 1") << e;
            bytes.push_back(n);
        }
        return bytes;
    }
};

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST_F(Velna, ConfigFindsTheFilesAndWritesTheVoiceNameBack) {
    const std::string engine = root + "/velnatts";
    // A folder of our own with the files under another base name.
    const std::string own = base + "/vozes\xc3\xa9";  // "vozesé" on disk
    fs::create_directories(own);
    std::ofstream(own + "/minha.nrl") << "";
    const struct {
        std::string ini;
        std::string stem;      // the five paths are stem + .nrl, .exc, .abr, .pro, .dfn
        std::string database;  // MBROLA_DB as read
    } cases[] = {
        {"", engine + "/portug", "br4"},
        {"[VELNATTS]\nDIR=\nBASE=\nMBROLA_DB=br3\n", engine + "/portug", "br3"},
        // A folder without the rules file: its velnatts subfolder.
        {"[VELNATTS]\nDIR=" + base + "\n", base + "/velnatts/portug", "br4"},
        {"[VELNATTS]\nDIR=" + base + "/vozes\xe9\nBASE=minha\n", own + "/minha", "br4"},
        {"[VELNATTS]\nDIR=" + base + "/vozes\xe9/\nBASE=minha\n", own + "/minha", "br4"},
        // Another base name in the engine's folder: not there, so its velnatts.
        {"[VELNATTS]\nBASE=minha\n", engine + "/velnatts/minha", "br4"},
    };
    for (const auto& c : cases) {
        settings(c.ini);
        const speech::VelnaConfig config = speech::loadVelnaConfig();
        EXPECT_EQ(config.database, c.database) << c.ini;
        const tts::EngineFiles& f = config.files;
        EXPECT_EQ(std::vector<std::string>(
                      {f.rules, f.exceptions, f.abbreviations, f.prosody, f.definitions}),
                  std::vector<std::string>({c.stem + ".nrl", c.stem + ".exc", c.stem + ".abr",
                                            c.stem + ".pro", c.stem + ".dfn"}))
            << c.ini;
    }
    // The missing voice name was written to the settings file.
    settings("[TRADUTOR]\nSAPI=Sim\n");
    speech::loadVelnaConfig();
    std::ifstream in(base + "/config/Kirano/Kirano.ini");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[VELNATTS]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("MBROLA_DB=br4"), std::string::npos) << text.str();
}

TEST_F(Velna, FilesOnlyInTheVelnattsSubfolderAreFound) {
    // The data root's velnatts holds a velnatts folder with the real files.
    fs::remove(root + "/velnatts");
    fs::create_directories(root + "/velnatts");
    fs::create_directory_symlink(kBuildFolder, root + "/velnatts/velnatts");
    settings(kTypeThree);
    start();
    EXPECT_TRUE(speech::speechSettings().engineActive);
    speech::speakText("casa");
    EXPECT_EQ(eventsOf({"engine"}), std::vector<std::string>{"engine 3 casa"});
}

// The rate and pitch of SERVFALA become the front end's duration and pitch
// factors: 0.8 at rate 0, shorter or longer by an even share of speed a step,
// and (pitch + 11) / 11; a rate above 10 is 0, a pitch below -10 is -10.
TEST_F(Velna, RateAndPitchBecomeTheProsodyFactors) {
    const std::string sentence = "Vamos jogar mais uma partida?";
    const struct {
        int rate, pitch;
        double duration, pitchFactor;
    } cases[] = {
        {12, 0, 0.8, 1.0},
        {0, 0, 0.8, 1.0},
        {3, 11, 0.8 / 1.099, 2.0},
        {-3, -5, 0.8 / 0.832, 6.0 / 11},
        {10, 0, 0.8 / 1.33, 1.0},
        {-10, 0, 0.8 / 0.44, 1.0},
        // Below -10 the pitch factor would reach 0 and silence MBROLA.
        {0, -30, 0.8, 1.0 / 11},
    };
    for (const auto& c : cases) {
        settings(std::string(kTypeThree) + "VELOCIDADE=" + std::to_string(c.rate) +
                 "\nTOM=" + std::to_string(c.pitch) + "\n");
        speech::speechInit(0, root);
        ASSERT_TRUE(speech::speechSettings().engineActive) << c.rate;
        const std::vector<std::string> configured = tts::velnaPhonemeLines(sentence);
        tts::velnaEngineFactors(c.duration, c.pitchFactor);
        EXPECT_EQ(configured, tts::velnaPhonemeLines(sentence)) << c.rate << " " << c.pitch;
        // The factors do change the lines, so the comparison means something.
        tts::velnaEngineFactors(1.0, 1.0);
        EXPECT_NE(configured, tts::velnaPhonemeLines(sentence)) << c.rate << " " << c.pitch;
        speech::speechDone();
    }
}

// The front end says about 8.7 syllables a second at rate 0 and its pace goes
// as the inverse of the duration factor: -10 must stay under 4, 10 reach 10,
// and each half of the scale climbs by equal steps.
TEST(VelnaRate, DurationFactorScale) {
    auto pace = [](int rate) { return 8.7 * 0.8 / speech::velnaDurationFactor(rate); };
    EXPECT_DOUBLE_EQ(speech::velnaDurationFactor(0), 0.8);
    EXPECT_LE(pace(-10), 4.0);
    EXPECT_GE(pace(10), 10.0);
    for (int rate = -9; rate <= 10; ++rate) EXPECT_GT(pace(rate), pace(rate - 1)) << rate;
    for (int rate : {-9, -4, 2, 7})
        EXPECT_NEAR(pace(rate + 1) - pace(rate), pace(rate) - pace(rate - 1), 1e-9) << rate;
    // Beyond the scale the ends hold.
    EXPECT_DOUBLE_EQ(speech::velnaDurationFactor(-40), speech::velnaDurationFactor(-10));
}

TEST_F(Velna, SentenceIsSpokenByTheEngineAtTheSink) {
    settings(kTypeThree);
    start();
    ASSERT_TRUE(speech::speechSettings().engineActive);
    const uint64_t before = platform::nowMs();
    speech::speakText("Linha 3, coluna 5: bom dia!");
    speech::waitForSpeechEnd();
    // The whole text went to the engine, numbers and punctuation included.
    EXPECT_EQ(events(), std::vector<std::string>({"say Linha 3, coluna 5: bom dia!",
                                                  "engine 3 Linha 3, coluna 5: bom dia!"}));
    const std::vector<size_t> pieces = soundEvents();
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front(), 4096u) << "the first piece is MBROLA's first block";
    const std::vector<int16_t> samples = playedSamples();
    size_t total = 0;
    for (size_t n : pieces) total += n;
    EXPECT_EQ(samples.size() * 2, total);
    EXPECT_GT(samples.size(), 16000u) << "over a second of speech";
    EXPECT_GT(rms(samples), 500.0) << "not silence";
    // The wait lasted as long as the sound.
    EXPECT_NEAR(double(platform::nowMs() - before), samples.size() / 16.0, 100.0);
    // A character after it is still a clip, played once the engine is done.
    clearTranscript();
    speech::speakChar('x');
    EXPECT_EQ(events(), std::vector<std::string>{"char 120"});
}

TEST_F(Velna, LongTextPlaysWhileItIsSynthesized) {
    settings(kTypeThree);
    start();
    speech::speakText(
        "Quadrim \xe9 um sudoku falado. Cada linha, cada coluna e cada quadrado tem os "
        "n\xfameros de um a nove, sem repetir nenhum. Use as setas para andar pelo tabuleiro "
        "e digite o número da casa; a tecla de ajuda diz o que falta.");
    speech::waitForSpeechEnd();
    // Pieces reached the sound output over the whole playback, not all at once.
    std::vector<long> soundTimes;
    std::ifstream in(transcriptPath);
    for (std::string line; std::getline(in, line);)
        if (line.find(" sound ") != std::string::npos)
            soundTimes.push_back(std::atol(line.c_str()));
    ASSERT_GE(soundTimes.size(), 3u);
    EXPECT_GT(soundTimes.back() - soundTimes.front(), 2000)
        << "the last piece was handed over while the first ones played";
    EXPECT_GT(rms(playedSamples()), 500.0);
}

TEST_F(Velna, SpeedModesOfTheBuiltInVoiceLeaveTheEngineAlone) {
    settings(std::string(kTypeThree) + "[SINTETIZADOR]\nCORTAFALA3=Sim\nRAPIDINHO3=Sim\n");
    start(3);
    speech::speakText("casa amarela");
    speech::waitForSpeechEnd();
    soundEvents();
    EXPECT_FALSE(platform::headless::playedBlocks().empty());
    for (const auto& b : platform::headless::playedBlocks()) {
        EXPECT_EQ(b.format.rate, 16000) << "no rate boost";
        EXPECT_EQ(b.format.bits, 16) << "not cut to 8 bits";
    }
    EXPECT_TRUE(sound::wavOptions().fastMode);
    EXPECT_TRUE(sound::wavOptions().rateBoost);
}

TEST_F(Velna, KeyCutsTheSpeechAndStaysForTheProgram) {
    settings(kTypeThree);
    start();
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 1000\nq\n", script, error));
    platform::headless::setScript(script);
    const std::string text =
        "Esta frase longa seria falada por muitos segundos se ningu\xe9m a cortasse, porque "
        "fala de linhas, colunas, quadrados e de todos os n\xfameros que cabem neles, um por um, "
        "at\xe9 o fim do tabuleiro inteiro, sem pressa nenhuma.";
    size_t whole = 0;
    ASSERT_TRUE(
        tts::velnaEngineSpeak(text, [&](const int16_t*, size_t n) { return whole += n, true; }));
    const uint64_t before = platform::nowMs();
    speech::speakText(text);
    speech::waitForSpeechEnd();
    EXPECT_FALSE(speech::isSpeaking());
    const uint64_t stoppedAfter = platform::nowMs() - before;
    EXPECT_GE(stoppedAfter, 1000u);
    EXPECT_LT(stoppedAfter, 1100u);
    EXPECT_EQ(eventsOf({"stop"}), std::vector<std::string>{"stop"});
    // Synthesis stopped too: far less than the whole text reached the sink.
    size_t handed = 0;
    for (size_t n : soundEvents()) handed += n;
    EXPECT_LT(handed, whole * 2 * 2 / 3) << "of " << whole * 2;
    ASSERT_TRUE(console::keyPressed());
    EXPECT_EQ(console::readKey(), 'q');
    // The engine speaks again afterwards.
    clearTranscript();
    platform::headless::clearPlayedBlocks();
    speech::speakText("casa");
    speech::waitForSpeechEnd();
    EXPECT_GT(rms(playedSamples()), 500.0);
}

TEST_F(Velna, DoneLetsTheSoundFinishThenClosesTheEngine) {
    settings(kTypeThree);
    start();
    speech::speakText("Bom dia, vamos jogar.");
    const uint64_t before = platform::nowMs();
    speech::engineDone();
    const std::vector<int16_t> samples = playedSamples();
    ASSERT_FALSE(samples.empty());
    // Waited in steps of half a second past the end of the sound, nothing cut.
    const uint64_t waited = platform::nowMs() - before;
    EXPECT_GE(waited + 50, uint64_t(samples.size() / 16));
    EXPECT_EQ(waited % 500, 0u);
    EXPECT_TRUE(eventsOf({"stop"}).empty());
    EXPECT_FALSE(tts::mbrolaIsOpen());
    speech::resetSpeech();
}

// No mbrola program or no data: the start fails without a word, and the
// built-in voice speaks.
TEST_F(Velna, EngineThatCannotStartLeavesTheBuiltInVoice) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const struct {
        const char* what;
        std::string ini;
        std::string pathValue;
    } cases[] = {
        {"no mbrola program", kTypeThree, base + "/empty-bin"},
        {"no data files", std::string(kTypeThree) + "[VELNATTS]\nDIR=" + base + "/nada\n", path},
    };
    for (const auto& c : cases) {
        speech::resetVelnaEngine();
        setenv("PATH", c.pathValue.c_str(), 1);
        settings(c.ini);
        speech::speechInit(0, root);
        setenv("PATH", path.c_str(), 1);
        clearTranscript();
        EXPECT_FALSE(speech::speechSettings().engineActive) << c.what;
        speech::speakText("chuva");
        EXPECT_TRUE(eventsOf({"engine"}).empty()) << c.what;
        EXPECT_EQ(eventsOf({"units"}).size(), 1u) << c.what;
        speech::speechDone();
    }
}

// A line of the exception list that is no entry is told by file and line, and
// the engine starts and speaks with the rest.
TEST_F(Velna, SkippedLineOfAListIsToldAndTheEngineStarts) {
    const std::string own = base + "/minhavoz";
    fs::create_directories(own);
    for (const char* ext : {".nrl", ".abr", ".pro", ".dfn"})
        fs::copy_file(kBuildFolder + "/portug" + ext, own + "/portug" + ext);
    std::ofstream(own + "/portug.exc") << "CASA=KAZA\nsem igual\n;FIM\n";
    settings(std::string(kTypeThree) + "[VELNATTS]\nDIR=" + own + "\n");
    speech::speechInit(0, root + "/som/quadrim");
    EXPECT_TRUE(speech::speechSettings().engineActive);
    const std::vector<std::string> errors = eventsOf({"error"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("error " + own + "/portug.exc:2: expected WORD=", 0), 0u)
        << errors[0];
    clearTranscript();
    speech::speakText("chuva");
    speech::waitForSpeechEnd();
    EXPECT_EQ(eventsOf({"engine"}).size(), 1u);
    EXPECT_GT(rms(playedSamples()), 500.0);
}

}  // namespace
