// The sound device disappearing mid-game: SDL's real output on a PulseAudio
// server of the test's own (a null sink, in a private runtime folder, started
// and killed by its own process id). The server is killed while the built-in
// voice speaks: the speaking call returns within a second, later sounds are
// dropped at once, and once a server is back a sound reaches its sink again.
// A server stopped (SIGSTOP) rather than killed is given up the same way.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/window.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "sound/wavplay.h"
#include "speech/speech.h"
#include "tests/engines/speech_service.h"

namespace {

using Clock = std::chrono::steady_clock;

long msBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// Words only: a comma or a full stop is a pause the voice keeps in real time,
// sound or no sound, which is not what is measured here.
const char* longText =
    "Quadrim um jogo de Sudoku falado contando devagar um dois tr\xeas quatro cinco seis sete "
    "oito nove dez onze doze treze quatorze quinze dezesseis dezessete dezoito dezenove vinte";

class AudioDeviceLoss : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!service::onPath("pulseaudio") || !service::onPath("parec")) {
            if (std::getenv("CI")) FAIL() << "pulseaudio or parec is not installed";
            GTEST_SKIP() << "pulseaudio or parec is not installed";
        }
        char pattern[] = "/tmp/kirano-audioloss-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        runtime = dir + "/run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(dir + "/config/Kirano");
        std::filesystem::copy_file(KIRANO_SOURCE_DIR "/data/Kirano.ini.in",
                                   dir + "/config/Kirano/Kirano.ini");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + runtime + "/pulse/native").c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (runtime + "/pulse").c_str(), 1);
        setenv("PULSE_STATE_PATH", (dir + "/pulse-state").c_str(), 1);
        setenv("PULSE_COOKIE", (dir + "/pulse-cookie").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("KIRANO_DATA_ROOT", KIRANO_BUILD_DATA_ROOT, 1);
        ASSERT_TRUE(startServer());
        platform::useBackend(platform::sdlBackend());
        console::setProgramExit([](int) {});
    }

    void TearDown() override {
        service::stop(recorder, SIGINT);
        service::stop(server);
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }

    bool startServer() {
        // A killed server leaves its socket behind: a new one is waited for.
        std::filesystem::remove(runtime + "/pulse/native");
        server = service::spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                 "--disable-shm=yes", "--use-pid-file=no", "--system=no", "-L",
                                 "module-null-sink sink_name=quadrim_null rate=22050 channels=1",
                                 "-L", "module-native-protocol-unix auth-anonymous=1"},
                                dir + "/pulseaudio.log");
        return server > 0 && service::waitForFile(runtime + "/pulse/native", 10000);
    }

    // Root mean square of what reached the sink while `play` ran, 0..32767.
    template <class Play>
    double heardWhile(Play play) {
        const std::string raw = dir + "/monitor.raw";
        recorder = service::spawn({"parec", "-d", "quadrim_null.monitor", "--raw", "--format=s16le",
                                   "--rate=22050", "--channels=1", "--latency-msec=20"},
                                  dir + "/parec.log", raw);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        play();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        service::stop(recorder, SIGINT);
        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        double sum = 0;
        size_t n = bytes.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            double v = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                            static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
            sum += v * v;
        }
        return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
    }

    // Starts the built-in voice and waits for the default device to open;
    // after an earlier test lost its device, a sound opens one again.
    void startSpeechOnTheDevice() {
        console::pumpAllMessages();
        speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
        for (int i = 0; i < 1000 && platform::sdlAudioFigures().rate == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 30 && platform::sdlAudioFigures().rate == 0; ++i) {
            speech::speakText("Quadrim");
            speech::waitForSpeechEnd();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // With nowhere for sound to go, each sound is dropped at once: the long
    // text costs only the work of making its sound (returned, in ms), and
    // each short word returns within half a second.
    long spokenToNowhere(std::initializer_list<const char*> words) {
        const Clock::time_point t = Clock::now();
        speech::speakText(longText);
        speech::waitForSpeechEnd();
        const long unheard = msBetween(t, Clock::now());
        for (const char* word : words) {
            const Clock::time_point w = Clock::now();
            speech::speakText(word);
            speech::waitForSpeechEnd();
            EXPECT_LT(msBetween(w, Clock::now()), 500) << word;
        }
        return unheard;
    }

    // Speaks the long text and, a second into it, runs `act` on another thread.
    struct Interrupted {
        Clock::time_point begin, actedAt, returned;
    };
    template <class Act>
    Interrupted speakActingAfterASecond(Act act) {
        Interrupted r;
        std::thread actor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            r.actedAt = Clock::now();
            act();
        });
        r.begin = Clock::now();
        speech::speakText(longText);
        r.returned = Clock::now();
        actor.join();
        return r;
    }

    // Root mean square of what reached the sink while a greeting was spoken.
    double greetingHeard() {
        return heardWhile([] {
            speech::speakText("Bom dia. Vamos jogar uma partida de Quadrim.");
            speech::waitForSpeechEnd();
        });
    }

    std::string dir, runtime;
    pid_t server = -1, recorder = -1;
};

TEST_F(AudioDeviceLoss, TheGameGoesOnAndSoundComesBackWithTheServer) {
    startSpeechOnTheDevice();
    ASSERT_GT(platform::sdlAudioFigures().rate, 0) << "the device did not open";

    // The server killed while a long text is spoken.
    const auto [begin, killedAt, returned] =
        speakActingAfterASecond([this] { service::stop(server, SIGKILL); });
    ASSERT_LT(killedAt, returned) << "the text ended before the kill";
    EXPECT_FALSE(sound::wavPlaying());
    EXPECT_EQ(platform::sdlAudioFigures().rate, 0) << "the lost device is still open";

    // With no server, each sound is dropped at once, not played to nowhere.
    const long unheard = spokenToNowhere({"chuva", "um, dois, tr\xeas", "Quadrim"});
    // After the kill, the text went on no longer than a second beyond that
    // work (with a sanitizer build and a busy machine, the work itself can
    // take most of a second).
    EXPECT_LT(msBetween(killedAt, returned), 1000 + unheard)
        << "spoken for " << msBetween(begin, returned) << " ms; " << unheard
        << " ms with no device";
    EXPECT_LT(unheard, 2000);

    // A server again: after the pause between tries, the next sound opens the
    // default device and is heard on the new server's sink.
    ASSERT_TRUE(startServer());
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const double rms = greetingHeard();
    EXPECT_GT(platform::sdlAudioFigures().rate, 0) << "the device was not opened again";
    EXPECT_GT(rms, 300.0) << "nothing reached the new server";
    speech::speechDone();
}

// The server stopped (SIGSTOP) rather than gone: SDL reports nothing, and the
// callback is simply no longer called. A second later the waiting sound
// counts as played, later sounds are dropped at once, the device is given up
// without waiting on it, and sound comes back once the server goes on.
TEST_F(AudioDeviceLoss, AStoppedServerCostsASecondAndSoundComesBackWhenItGoesOn) {
    startSpeechOnTheDevice();
    ASSERT_GT(platform::sdlAudioFigures().rate, 0) << "the device did not open";
    // The server holds a new stream back for a while after its first period;
    // the stall watch starts once the device has played a second.
    for (int i = 0; i < 1000 && platform::sdlAudioFigures().framesWritten <
                                    static_cast<uint64_t>(platform::sdlAudioFigures().rate) * 6 / 5;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const auto [begin, stoppedAt, returned] =
        speakActingAfterASecond([this] { kill(server, SIGSTOP); });
    ASSERT_LT(stoppedAt, returned) << "the text ended before the stop";
    EXPECT_FALSE(sound::wavPlaying());

    // While the server stays stopped, each sound is dropped at once.
    const long unheard = spokenToNowhere({"chuva", "um, dois, tr\xeas"});
    // A second of waiting on the silent callback, a period or two the server
    // had taken, and the work of the rest of the text.
    EXPECT_LT(msBetween(stoppedAt, returned), 1500 + unheard)
        << "spoken for " << msBetween(begin, returned) << " ms; " << unheard
        << " ms with the server stopped";

    // The server goes on: its device writes again and is heard.
    kill(server, SIGCONT);
    EXPECT_GT(greetingHeard(), 300.0) << "nothing reached the sink once the server went on";

    // Stopped again: closing the stalled device does not wait on it, the next
    // sound opens a new one, heard once the server goes on, and the stalled
    // one is closed once it writes again.
    kill(server, SIGSTOP);
    speech::speakText("Quadrim");
    speech::waitForSpeechEnd();
    const Clock::time_point closing = Clock::now();
    platform::backend().audioClose();
    EXPECT_LT(msBetween(closing, Clock::now()), 500) << "closing waited on the stopped server";
    EXPECT_EQ(platform::sdlAudioFigures().givenUpDevices, 1);
    kill(server, SIGCONT);
    const double rms = greetingHeard();
    EXPECT_GT(platform::sdlAudioFigures().rate, 0) << "no device was opened after the close";
    EXPECT_GT(rms, 300.0) << "nothing reached the sink from the new device";
    // The device given up writes again now, so it is closed.
    for (int i = 0; i < 200 && platform::sdlAudioFigures().givenUpDevices > 0; ++i) {
        console::pumpAllMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(platform::sdlAudioFigures().givenUpDevices, 0) << "the device given up stays open";
    speech::speechDone();
}

}  // namespace
