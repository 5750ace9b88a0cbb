// Engine types 5 and 54 with a real Speech Dispatcher speaking into a null sink.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "speech/engine_speechd.h"
#include "speech_service.h"
#include "tests/speech/speech_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

const char* longText =
    "Quadrim, um jogo de Sudoku falado. Contando devagar: um, dois, tr\xeas, quatro, cinco, "
    "seis, sete, oito, nove, dez, onze, doze, treze, quatorze, quinze, dezesseis.";

TEST(ServiceVoiceOrder, BrazilianPortugueseFirstThenPortugueseThenTheRest) {
    std::vector<speech::ServiceVoice> listed = {
        {"English", "en", "none"},    {"Portugal", "pt", "none"},  {"Brasil", "pt-BR", "none"},
        {"Deutsch", "de", "none"},    {"Leticia", "pt", "none"},   {"Brasil+m1", "pt-BR", "m1"},
        {"Brasil2", "pt_br", "none"}, {"Europe", "pt-PT", "none"},
    };
    std::vector<std::string> names;
    for (const auto& v : speech::orderServiceVoices(listed)) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Brasil", "Brasil+m1", "Brasil2", "Portugal",
                                               "Leticia", "Europe", "English", "Deutsch"}));
}

TEST(ServiceVoiceChoice, InvalidNumbersTakeTheFirstVoiceAtTheServiceRate) {
    constexpr int unset = speech::engineUnset, keep = -1;  // keep: nothing sent
    const struct {
        int voice, rate, count, index, serviceRate;
        const char* label;
    } cases[] = {
        {0, 5, 3, 0, 0, "VOZ 0: first voice, rate back to 0"},
        {4, 5, 3, 0, 0, "past the list: first voice, rate back to 0"},
        {-2, 5, 3, 0, 0, "negative: first voice, rate back to 0"},
        {0, unset, 3, 0, 0, "VOZ 0 without a rate: first voice, rate 0"},
        {1, 5, 3, 0, 50, "first voice"},
        {2, 5, 3, 1, 50, "second of three at rate 5"},
        {3, -10, 3, 2, -100, "slowest"},
        {1, 10, 1, 0, 100, "fastest"},
        {1, 0, 1, 0, 0, "rate 0 is the service's own"},
        {1, -25, 1, 0, -100, "below the scale is held at its end"},
        {unset, unset, 3, keep, keep, "neither given: the desktop's voice and rate"},
        {unset, 5, 3, keep, 50, "only the rate given"},
        {unset, 25, 3, keep, 100, "only the rate given, held at the scale's end"},
        {2, unset, 3, 1, keep, "only the voice given"},
    };
    for (const auto& c : cases) {
        speech::ServiceVoiceChoice got = speech::chooseServiceVoice(c.voice, c.rate, c.count);
        EXPECT_EQ(got.index.value_or(keep), c.index) << c.label;
        EXPECT_EQ(got.index.has_value(), c.index != keep) << c.label;
        EXPECT_EQ(got.rate.value_or(keep), c.serviceRate) << c.label;
        EXPECT_EQ(got.rate.has_value(), c.serviceRate != keep) << c.label;
    }
}

// A service started once for the suite (starting Speech Dispatcher takes seconds).
class ServiceTest : public SpeechTest {
  protected:
    static void startService(service::SpeechService& svc, std::vector<std::string> modules,
                             bool& up, std::string& why) {
        up = svc.start(modules, why);
    }

    void SetUpWith(bool up, const std::string& why) {
        SpeechTest::SetUp();
        if (!up) {
            if (std::getenv("CI")) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    void TearDown() override {
        speech::engineDone();
        SpeechTest::TearDown();
    }

    // voice engineUnset: no VOZ, so the service's voice list is not read.
    void startEngine(int type, int voice = 1) {
        const std::string voiceLine =
            voice == speech::engineUnset ? "" : "VOZ=" + std::to_string(voice) + "\n";
        settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=" + std::to_string(type) + "\n" +
                 voiceLine + "VELOCIDADE=3\n");
        start();
    }

    // Waits in real time (the test's own clock) until the engine has begun to speak.
    static void letItSpeak(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

service::SpeechService fullService;
bool fullUp = false;
std::string fullWhy;

class RealSpeechDispatcher : public ServiceTest {
  protected:
    static void SetUpTestSuite() {
        startService(fullService, {"espeak-ng", "rhvoice"}, fullUp, fullWhy);
    }
    static void TearDownTestSuite() { fullService.stopAll(); }
    void SetUp() override { SetUpWith(fullUp, fullWhy); }
};

TEST_F(RealSpeechDispatcher, SpeaksUntilTheEndNotificationWithoutPolling) {
    // No voice number: reading the voice list would cost processor time here.
    startEngine(5, speech::engineUnset);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    ASSERT_TRUE(fullService.startRecording());
    auto begin = Clock::now();
    std::clock_t cpuBefore = std::clock();
    speech::speakText("Bom dia. Vamos jogar uma partida de Quadrim.");
    EXPECT_TRUE(speech::isSpeaking());
    speech::waitForSpeechEnd();
    long elapsed = msSince(begin);
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_FALSE(speech::isSpeaking());
    // The wait followed the voice (the sentence lasts well over a second) ...
    EXPECT_GT(elapsed, 1000);
    // ... asleep between notifications, not turning in a loop.
    EXPECT_LT(cpuMs, 0.25 * static_cast<double>(elapsed)) << elapsed << " ms";
    double rms = fullService.stopRecording();
    EXPECT_GT(rms, 300.0) << fullService.recordedSamples << " samples recorded";
}

TEST_F(RealSpeechDispatcher, EmptyTextIsSpokenAsOneBlankAndEnds) {
    // Without a voice number the text does not wait for the voice list.
    startEngine(5, speech::engineUnset);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    auto begin = Clock::now();
    speech::engineSpeak("");
    speech::waitForSpeechEnd();
    EXPECT_LT(msSince(begin), 3000);
    EXPECT_FALSE(speech::isSpeaking());
}

TEST_F(RealSpeechDispatcher, StopEndsALongTextAtOnce) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText(longText);
    letItSpeak(800);
    ASSERT_TRUE(speech::isSpeaking());
    auto begin = Clock::now();
    speech::stopSpeech();
    EXPECT_LT(msSince(begin), 300);
    EXPECT_FALSE(speech::isSpeaking());
    ASSERT_TRUE(fullService.startRecording());
    letItSpeak(700);
    fullService.stopRecording();
    // The monitor hands over what its buffer still held; after that, silence.
    const size_t settled = 22050 * 3 / 10;
    ASSERT_GT(fullService.samples.size(), settled + 22050 / 5);
    EXPECT_LT(fullService.rms(settled, fullService.samples.size()), 20.0)
        << "sound went on after the stop";
}

TEST_F(RealSpeechDispatcher, AKeyStopsTheVoiceAndStaysForTheProgram) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText(longText);
    letItSpeak(600);
    press("a");
    auto begin = Clock::now();
    speech::waitForSpeechEnd();
    EXPECT_LT(msSince(begin), 300);
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
    EXPECT_TRUE(console::keyPressed());
}

TEST_F(RealSpeechDispatcher, AKeyWaitingDropsTheText) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    press("a");
    speech::speakText(longText);
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
    EXPECT_TRUE(console::keyPressed());
}

TEST_F(RealSpeechDispatcher, DoneWaitsForTheEndInStepsThatAKeyDoesNotShorten) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::engineSpeak("Um, dois, tr\xeas, quatro, cinco.");
    press("a");
    auto begin = Clock::now();
    speech::engineDone();
    long elapsed = msSince(begin);
    EXPECT_GE(elapsed, 600);
    EXPECT_LT(elapsed, 8000);
    EXPECT_FALSE(speech::engineBusy(speech::BusyMode::queuedOrPlaying));
}

TEST_F(RealSpeechDispatcher, Type54SpeaksWithTheNaturalVoices) {
    startEngine(54);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    ASSERT_TRUE(fullService.startRecording());
    speech::speakText(
        "Ol\xe1, eu sou a Let\xed"
        "cia.");
    speech::waitForSpeechEnd();
    EXPECT_GT(fullService.stopRecording(), 300.0);
}

TEST_F(RealSpeechDispatcher, ASpeedChangeStartsTheEngineAgain) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speechDone();
    speech::speechInit(2, root + "/som/quadrim");
    EXPECT_TRUE(speech::speechSettings().engineActive);
    speech::speakText("dois");
    EXPECT_TRUE(speech::isSpeaking());
    speech::waitForSpeechEnd();
}

service::SpeechService userService;
bool userUp = false;
std::string userWhy;

// A daemon whose user chose a rate and a language of their own (as for a
// screen reader), logging every command and the voice each text is spoken with.
class UserVoiceSpeechDispatcher : public ServiceTest {
  protected:
    static void SetUpTestSuite() {
        userUp = userService.start({"espeak-ng"}, userWhy,
                                   "DefaultRate 40\nDefaultLanguage \"de\"\n", 5);
    }
    static void TearDownTestSuite() { userService.stopAll(); }
    void SetUp() override { SetUpWith(userUp, userWhy); }

    // What the daemon's log says about `text`: the voice parameters the
    // output module spoke it with, and the voice commands of the connection
    // that sent it.
    struct Spoken {
        std::string rate, language, commands;
    };
    static Spoken spokenWith(const std::string& text) {
        std::ifstream in(userService.dir + "/log/speech-dispatcher.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        Spoken found;
        size_t at = 0;
        while (at < lines.size() && lines[at].find(":DATA:|" + text) == std::string::npos) ++at;
        if (at == lines.size()) return found;
        // "    17:DATA:|text": the connection's number comes before ":DATA:".
        const std::string& sent = lines[at];
        const size_t colon = sent.find(":DATA:|");
        const size_t start = sent.find_last_of(' ', colon) + 1;
        const std::string client = sent.substr(start, colon - start) + ":DATA:|SET SELF ";
        // The connection's number is used again by later connections: its
        // commands begin where it gave its name.
        size_t opened = at;
        while (opened > 0 && lines[opened].find(client + "CLIENT_NAME") == std::string::npos)
            --opened;
        for (size_t i = opened; i < at; ++i)
            for (const char* what : {"RATE", "LANGUAGE", "SYNTHESIS_VOICE", "VOICE_TYPE"})
                if (lines[i].find(client + what) != std::string::npos)
                    found.commands +=
                        lines[i].substr(lines[i].find(client) + client.size() - 9) + "; ";
        for (size_t i = at; i < lines.size(); ++i) {
            if (found.rate.empty() && lines[i].rfind("rate=", 0) == 0)
                found.rate = lines[i].substr(5);
            if (found.language.empty() && lines[i].rfind("language=", 0) == 0)
                found.language = lines[i].substr(9);
        }
        return found;
    }
};

// The player's own voice and rate stay unless the settings ask for others.
TEST_F(UserVoiceSpeechDispatcher, OnlyTheVoiceAndRateTheSettingsGiveAreSent) {
    const struct {
        const char* servfala;  // lines of [SERVFALA] besides TIPOSAPI
        const char* rate;      // what the output module was given
        bool userLanguage;     // the user's language, "de"
        bool sendsCommands;    // the game set voice or rate on its connection
        const char* label;
    } cases[] = {
        {"", "40", true, false, "neither VOZ nor VELOCIDADE: the user's voice and rate"},
        {"VOZ=\nVELOCIDADE=\n", "40", true, false, "empty values count as left out"},
        {"VELOCIDADE=5\n", "50", true, true, "only the rate"},
        {"VOZ=1\n", "40", false, true, "only the voice: the first Portuguese one"},
        {"VOZ=1\nVELOCIDADE=3\n", "30", false, true, "both"},
        {"VOZ=0\nVELOCIDADE=5\n", "0", false, true, "VOZ 0: the first voice, at rate 0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        settings(std::string("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=5\n") + c.servfala);
        start();
        ASSERT_TRUE(speech::speechSettings().engineActive);
        const std::string text = "Teste numero " + std::to_string(++n) + " da voz";
        speech::speakText(text);
        speech::waitForSpeechEnd();
        speech::speechDone();
        const Spoken spoken = spokenWith(text);
        EXPECT_EQ(spoken.rate, c.rate);
        if (c.userLanguage)
            EXPECT_EQ(spoken.language, "de");
        else
            EXPECT_EQ(spoken.language.rfind("pt", 0), 0u) << spoken.language;
        EXPECT_EQ(!spoken.commands.empty(), c.sendsCommands) << spoken.commands;
    }
}

service::SpeechService shortService;
bool shortUp = false;
std::string shortWhy;

// A service of its own, which these tests end or never had.
class FailingSpeechDispatcher : public ServiceTest {
  protected:
    static void SetUpTestSuite() { startService(shortService, {"espeak-ng"}, shortUp, shortWhy); }
    static void TearDownTestSuite() { shortService.stopAll(); }
    void SetUp() override { SetUpWith(shortUp, shortWhy); }
};

TEST_F(FailingSpeechDispatcher, Type54WithoutItsModuleDoesNotStart) {
    startEngine(54);
    EXPECT_FALSE(speech::speechSettings().engineActive);
    speech::speakText("chuva");
    EXPECT_FALSE(eventsOf({"units"}).empty());
}

TEST_F(FailingSpeechDispatcher, NoDaemonLeavesTheBuiltInPath) {
    std::string address = std::getenv("SPEECHD_ADDRESS");
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + shortService.dir + "/nobody.sock").c_str(), 1);
    auto begin = Clock::now();
    startEngine(5);
    setenv("SPEECHD_ADDRESS", address.c_str(), 1);
    EXPECT_LT(msSince(begin), 3000);
    EXPECT_FALSE(speech::speechSettings().engineActive);
    speech::speakText("chuva");
    EXPECT_FALSE(eventsOf({"units"}).empty());
}

// A daemon that stops answering but keeps its socket open (stopped with
// SIGSTOP): done gives it up instead of waiting for ever.
// Should done wait for ever, a watchdog lets the
// daemon go on after a minute, the text ends, and the test fails instead of hanging.
TEST_F(FailingSpeechDispatcher, DoneGivesUpADaemonThatHangs) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText(longText);
    letItSpeak(500);
    ASSERT_TRUE(speech::isSpeaking());
    ASSERT_EQ(kill(shortService.daemon, SIGSTOP), 0);
    std::atomic<bool> returned{false}, resumed{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned) {
            resumed = true;
            kill(shortService.daemon, SIGCONT);
        }
    });
    auto begin = Clock::now();
    speech::engineDone();
    const long elapsed = msSince(begin);
    returned = true;
    watchdog.join();
    kill(shortService.daemon, SIGCONT);
    EXPECT_FALSE(resumed) << "done waited until the daemon answered again";
    // Its question unanswered, the daemon is given up in about a second, not
    // after done's whole wait.
    EXPECT_LT(elapsed, 1500);
    EXPECT_FALSE(platform::outsideSoundBusy()) << "the clock would still follow the service";
    // Nothing is left to wait for; a later speed change tries the service again.
    speech::speechDone();
    speech::speechInit(2, root + "/som/quadrim");
    EXPECT_TRUE(speech::speechSettings().engineActive);
}

// The daemon stopped (SIGSTOP) in the middle of a text: the next text waits
// for the end of the first, which never comes; the question put to the
// service goes unanswered, so within about a second the daemon is given up and
// the text is spoken by the built-in path. A stop is bounded the same way.
TEST_F(FailingSpeechDispatcher, ADaemonThatStopsAnsweringMidTextIsGivenUp) {
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stop, then speak" : "speak");
        startEngine(5);
        ASSERT_TRUE(speech::speechSettings().engineActive);
        speech::speakText(longText);
        letItSpeak(500);
        ASSERT_TRUE(speech::isSpeaking());
        ASSERT_EQ(kill(shortService.daemon, SIGSTOP), 0);
        clearTranscript();
        auto begin = Clock::now();
        if (stopFirst) {
            speech::stopSpeech();
            EXPECT_LT(msSince(begin), 1000) << "the cancel waited for the daemon";
            begin = Clock::now();
        }
        speech::speakText("chuva");
        const long elapsed = msSince(begin);
        const bool givenUp = speech::engineLost();
        speech::engineDone();
        kill(shortService.daemon, SIGCONT);
        EXPECT_LT(elapsed, 1500);
        EXPECT_TRUE(givenUp);
        EXPECT_FALSE(eventsOf({"units"}).empty()) << "not spoken by the built-in path";
        EXPECT_FALSE(platform::outsideSoundBusy());
        speech::speechDone();
    }
}

// Last in the suite: it kills the daemon.
TEST_F(FailingSpeechDispatcher, ADaemonDyingMidTextLeavesTheBuiltInPath) {
    startEngine(5);
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText(longText);
    letItSpeak(500);
    ASSERT_TRUE(speech::isSpeaking());
    shortService.killDaemon();
    auto begin = Clock::now();
    speech::waitForSpeechEnd();
    EXPECT_LT(msSince(begin), 2000);
    EXPECT_FALSE(speech::isSpeaking());
    clearTranscript();
    speech::speakText("chuva");
    EXPECT_FALSE(eventsOf({"units"}).empty());
    speech::speechDone();
}

// A peer at the service's address: the real libspeechd against it, with no
// daemon needed. Each connection is handed to `talk` on a thread of its own,
// or, without one, accepted and never read nor answered.
class FakePeer {
  public:
    using Talk = void (*)(int connection);
    explicit FakePeer(const std::string& path, Talk talk = nullptr) : path_(path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ok_ = listener_ >= 0 &&
              bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener_, 8) == 0;
        if (ok_)
            acceptor_ = std::thread([this, talk] {
                for (;;) {
                    int c = accept(listener_, nullptr, nullptr);
                    if (c < 0) return;
                    held_.push_back(c);
                    if (talk) talkers_.emplace_back([c, talk] { talk(c); });
                }
            });
    }
    ~FakePeer() {
        shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        for (int c : held_) shutdown(c, SHUT_RDWR);
        for (std::thread& t : talkers_) t.join();
        for (int c : held_) close(c);
        if (listener_ >= 0) close(listener_);
        unlink(path_.c_str());
    }
    bool ok() const { return ok_; }

  private:
    std::string path_;
    int listener_ = -1;
    bool ok_ = false;
    std::thread acceptor_;
    std::vector<int> held_;  // written by the acceptor, read once it has ended
    std::vector<std::thread> talkers_;
};

class StalledSpeechService : public SpeechTest {
  protected:
    void TearDown() override {
        speech::engineDone();
        if (saved_)
            setenv("SPEECHD_ADDRESS", saved_->c_str(), 1);
        else
            unsetenv("SPEECHD_ADDRESS");
        SpeechTest::TearDown();
    }
    void pointAt(const std::string& socketPath) {
        if (const char* was = std::getenv("SPEECHD_ADDRESS")) saved_ = std::string(was);
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + socketPath).c_str(), 1);
        setenv("SPEECHD_CMD", "/bin/false", 1);  // never a daemon of the user's session
    }
    std::optional<std::string> saved_;
};

// Connecting to a service that accepts and never answers: the start is given
// up within about a second, and speech stays on the built-in path.
TEST_F(StalledSpeechService, AServiceThatNeverAnswersIsGivenUpAtStart) {
    const std::string path = base + "/stalled.sock";
    auto peer = std::make_unique<FakePeer>(path);
    ASSERT_TRUE(peer->ok());
    pointAt(path);
    for (int type : {5, 54}) {
        SCOPED_TRACE(type);
        settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=" + std::to_string(type) + "\n");
        auto begin = Clock::now();
        start();
        const long elapsed = msSince(begin);
        EXPECT_LT(elapsed, 1200);
        EXPECT_FALSE(speech::speechSettings().engineActive);
        speech::speakText("chuva");
        EXPECT_FALSE(eventsOf({"units"}).empty()) << "not spoken by the built-in path";
        begin = Clock::now();
        speech::speechDone();
        EXPECT_LT(msSince(begin), 1000);
    }
    peer.reset();
}

// What the service peer below does beyond answering, and what it heard; set
// before the peer starts, read once the engine is done with it.
struct PeerScript {
    std::chrono::milliseconds listDelay{0};  // before the voice list's answer
    int moreVoices = 0;                      // voices listed after the three named ones
    bool noVoices = false;                   // an empty voice list
    std::mutex lock;
    std::vector<std::string> commands;  // upper-cased, texts left out
    std::vector<std::string> heard() {
        std::lock_guard<std::mutex> guard(lock);
        return commands;
    }
} peerScript;

// Talks as a service does: answers every command and queues every text, but
// never sounds one: no begin, no end notice (a daemon whose audio output failed
// to open).
void talkAsMuteService(int c) {
    std::string pending;
    bool inText = false;
    int queued = 0;
    char block[4096];
    for (;;) {
        const ssize_t r = read(c, block, sizeof block);
        if (r <= 0) return;
        pending.append(block, static_cast<size_t>(r));
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            if (!inText)  // commands come in either case
                for (char& ch : line)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (!inText) {
                std::lock_guard<std::mutex> guard(peerScript.lock);
                peerScript.commands.push_back(line);
            }
            std::string reply;
            if (inText) {
                if (line != ".") continue;
                inText = false;
                reply = "225-" + std::to_string(++queued) + "\r\n225 OK MESSAGE QUEUED\r\n";
            } else if (line == "SPEAK") {
                inText = true;
                reply = "230 OK RECEIVING DATA\r\n";
            } else if (line.rfind("LIST SYNTHESIS_VOICES", 0) == 0) {
                std::this_thread::sleep_for(peerScript.listDelay);
                if (!peerScript.noVoices)
                    reply =
                        "249-ingles\ten\tnone\r\n249-muda\tpt-BR\tnone\r\n"
                        "249-calada\tpt-BR\tnone\r\n";
                for (int v = 0; v < peerScript.moreVoices; ++v)
                    reply += "249-outra" + std::to_string(v) + "\tde\tnone\r\n";
                reply += "249 OK VOICE LIST SENT\r\n";
            } else if (line == "HISTORY GET CLIENT_ID") {
                reply = "245-1\r\n245 OK CLIENT ID SENT\r\n";
            } else {
                reply = "200 OK\r\n";
            }
            if (write(c, reply.data(), reply.size()) < 0) return;
        }
    }
}

// A service that takes texts and never sounds them: the wait for the end is
// bounded, the service is given up for the run and the built-in path speaks.
TEST_F(StalledSpeechService, AServiceThatTakesTextsAndNeverSoundsThemIsGivenUp) {
    const std::string path = base + "/mute.sock";
    auto peer = std::make_unique<FakePeer>(path, talkAsMuteService);
    ASSERT_TRUE(peer->ok());
    pointAt(path);
    settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=5\n");
    start();
    ASSERT_TRUE(speech::speechSettings().engineActive);
    speech::speakText("chuva");
    EXPECT_TRUE(eventsOf({"units"}).empty()) << "handed to the service first";
    std::atomic<bool> returned{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned) {
            std::fprintf(stderr, "still waiting for the end of a text after 30 s\n");
            std::_Exit(1);
        }
    });
    const auto begin = Clock::now();
    speech::waitForSpeechEnd();
    const long elapsed = msSince(begin);
    returned = true;
    watchdog.join();
    EXPECT_LT(elapsed, 6000);
    EXPECT_GT(elapsed, 2000) << "given up before a few seconds had passed";
    EXPECT_TRUE(speech::engineLost());
    EXPECT_FALSE(platform::outsideSoundBusy());
    clearTranscript();
    speech::speakText("chuva");
    EXPECT_FALSE(eventsOf({"units"}).empty()) << "not spoken by the built-in path";
    speech::speechDone();
    peer.reset();
}

// A service whose voice list takes long to come (libspeechd reads it a byte
// at a time; a desktop can have thousands of voices): the start does not
// wait for it, so the gong and the window come at once. Only a voice number
// (VOZ) needs the list; then the first text waits for it and goes out in the
// voice the number names, "calada" being the second Brazilian one. The list
// is read once from the same service: a later start takes the one it gave.
TEST_F(StalledSpeechService, TheVoiceListIsReadOnlyForAVoiceNumberAndAfterTheStart) {
    const struct {
        const char* servfala;
        const char* voiceCommand;  // expected before the text; nullptr: no voice sent
        int lists;                 // voice lists asked for
        const char* label;
    } cases[] = {
        {"VELOCIDADE=3\n", nullptr, 0, "no voice number"},
        {"VOZ=2\nVELOCIDADE=3\n", "SET SELF SYNTHESIS_VOICE CALADA", 1, "a voice number"},
        {"VOZ=5000\nVELOCIDADE=3\n", "SET SELF SYNTHESIS_VOICE MUDA", 0,
         "past the list: the first voice, from the list read before"},
    };
    const std::string path = base + "/slow-list.sock";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            std::lock_guard<std::mutex> guard(peerScript.lock);
            peerScript.commands.clear();
        }
        peerScript.listDelay = std::chrono::milliseconds(1500);
        peerScript.moreVoices = 2000;
        auto peer = std::make_unique<FakePeer>(path, talkAsMuteService);
        ASSERT_TRUE(peer->ok());
        pointAt(path);
        settings(std::string("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=5\n") + c.servfala);
        auto begin = Clock::now();
        start();
        EXPECT_LT(msSince(begin), 700) << "the start waited for the voice list";
        ASSERT_TRUE(speech::speechSettings().engineActive);
        speech::speakText("chuva");
        speech::stopSpeech();
        EXPECT_TRUE(eventsOf({"units"}).empty()) << "not handed to the service";
        speech::speechDone();
        peer.reset();
        const std::vector<std::string> heard = peerScript.heard();
        auto at = [&](const std::string& command) {
            return std::find(heard.begin(), heard.end(), command) - heard.begin();
        };
        const auto spoken = at("SPEAK"), count = static_cast<long>(heard.size());
        ASSERT_LT(spoken, count) << "the text never reached the service";
        const auto listed = std::count_if(heard.begin(), heard.end(), [](const std::string& l) {
            return l.rfind("LIST SYNTHESIS_VOICES", 0) == 0;
        });
        EXPECT_EQ(listed, c.lists);
        if (!c.voiceCommand) {
            EXPECT_LT(at("SET SELF RATE 30"), spoken);
            continue;
        }
        // The language first, then the voice and the rate, all before the text.
        EXPECT_LT(at("SET SELF LANGUAGE PT-BR"), at(c.voiceCommand));
        EXPECT_LT(at(c.voiceCommand), spoken);
        EXPECT_LT(at(std::string(c.servfala).rfind("VOZ=5000", 0) == 0 ? "SET SELF RATE 0"
                                                                       : "SET SELF RATE 30"),
                  spoken);
    }
}

// A key that comes while the voice list is still being read ends the text's
// wait for it at once: the text is dropped, as with a key that came first,
// and the service stays for the next text, which goes out in the chosen voice.
TEST_F(StalledSpeechService, AKeyCutsTheWaitForTheVoiceList) {
    {
        std::lock_guard<std::mutex> guard(peerScript.lock);
        peerScript.commands.clear();
    }
    peerScript.listDelay = std::chrono::milliseconds(2000);
    peerScript.moreVoices = 0;
    const std::string path = base + "/key-cut.sock";
    auto peer = std::make_unique<FakePeer>(path, talkAsMuteService);
    ASSERT_TRUE(peer->ok());
    pointAt(path);
    settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=5\nVOZ=2\n");
    start();
    ASSERT_TRUE(speech::speechSettings().engineActive);
    press("a");
    auto begin = Clock::now();
    speech::engineSpeak("chuva");
    EXPECT_LT(msSince(begin), 500) << "the key waited for the voice list";
    EXPECT_FALSE(speech::engineLost());
    EXPECT_TRUE(console::keyPressed()) << "the key is the next command";
    while (console::keyPressed()) console::readKey();
    speech::engineSpeak("chuva");
    speech::stopSpeech();
    speech::speechDone();
    peer.reset();
    const std::vector<std::string> heard = peerScript.heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SPEAK"), 1);
    const auto voice = std::find(heard.begin(), heard.end(), "SET SELF SYNTHESIS_VOICE CALADA");
    EXPECT_LT(voice, std::find(heard.begin(), heard.end(), "SPEAK"));
}

// A service that lists no voice cannot take a voice number: the first text
// finds the service given up and is spoken by the built-in path.
TEST_F(StalledSpeechService, AVoiceNumberWithoutVoicesLeavesTheBuiltInPath) {
    peerScript.listDelay = std::chrono::milliseconds(0);
    peerScript.moreVoices = 0;
    peerScript.noVoices = true;
    const std::string path = base + "/no-voices.sock";
    auto peer = std::make_unique<FakePeer>(path, talkAsMuteService);
    ASSERT_TRUE(peer->ok());
    pointAt(path);
    settings("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nTIPOSAPI=5\nVOZ=1\n");
    start();
    speech::speakText("chuva");
    EXPECT_TRUE(!speech::speechSettings().engineActive || speech::engineLost());
    EXPECT_FALSE(eventsOf({"units"}).empty()) << "not spoken by the built-in path";
    speech::speechDone();
    peer.reset();
    peerScript.noVoices = false;
}

}  // namespace
