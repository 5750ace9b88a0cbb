// Latency and speed of the speech path, measured on the real SDL audio path
// (run with SDL_AUDIODRIVER=disk or pulseaudio; SDL_VIDEODRIVER=dummy is fine),
// for the built-in path and for each engine back end (types 3, 4 and 5):
//   key -> first sound: a key event, then the answer to it (the key's clip on the
//        built-in path, a short word spoken by an engine), timed to the first
//        AUDIBLE sample (at least -40 dB of full scale), not the first one
//        handed over, which may be the faint start of a fade or a pause
//   the same after an idle minute, once the device has closed for the silence
//        and the answer opens it again
//   key during speech -> silence: a key pressed while a long text is sounding
// In the audio callback for everything that plays through the program's own
// output: on SDL's disk driver that is the device's output, as the driver
// writes each period to its file when the callback returns. When PULSE_SERVER
// is set, also at the sound server's null sink
// (recorded from its monitor, PROBE_MONITOR names the source): the only place
// where Speech Dispatcher's sound (type 5) can be seen, as it does not pass
// through the program. Prints median and 95th percentile of each; on the
// headless platform, also the unit voice's synthesis speed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "console/window.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/clips.h"
#include "speech/engines.h"
#include "speech/speech.h"

extern char** environ;

namespace {

int rounds = 20;
constexpr int monitorRate = 48000;
constexpr int loudLevel = 200;        // of 32767: sound, not the sink's silence
constexpr int audibleLevel = 328;     // -40 dB of full scale: heard, not a faint lead-in
constexpr uint64_t quietUs = 300000;  // this long without sound counts as silence

uint64_t now() {
    return platform::sdlMonotonicMicros();
}

// What reaches the null sink, read from its monitor with parec, each sample
// with the time it arrived (the arrival time of its piece, less the samples after it).
class Monitor {
  public:
    bool start(const std::string& source) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string rate = "--rate=" + std::to_string(monitorRate);
        std::vector<std::string> args = {
            "parec",          "-d", source,         "--raw",
            "--format=s16le", rate, "--channels=1", "--latency-msec=2"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            return false;
        }
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
        // parec needs a moment to connect: wait for its first samples.
        for (int i = 0; i < 300 && latest() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return latest() != 0;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    // Time of the newest sample received.
    uint64_t latest() {
        std::lock_guard<std::mutex> g(lock_);
        return arrivals_.empty() ? 0 : arrivals_.back().second;
    }

    // Time of the first sound after t0, 0 if none within `limitUs`.
    uint64_t firstSoundAfter(uint64_t t0, uint64_t limitUs) {
        waitUntil(t0 + limitUs);
        std::lock_guard<std::mutex> g(lock_);
        for (size_t i = firstIndexAfter(t0); i < samples_.size(); ++i)
            if (std::abs(samples_[i]) >= audibleLevel) return timeOf(i);
        return 0;
    }

    // Time after t0 from which the sink stays silent for `quietUs`: just after
    // the last sound before the first such stretch; 0 if none within `limitUs`.
    uint64_t silenceAfter(uint64_t t0, uint64_t limitUs) {
        waitUntil(t0 + limitUs + quietUs);
        std::lock_guard<std::mutex> g(lock_);
        size_t i = firstIndexAfter(t0);
        uint64_t silentSince = i < samples_.size() ? timeOf(i) : 0;
        for (; i < samples_.size(); ++i) {
            uint64_t t = timeOf(i);
            if (std::abs(samples_[i]) > loudLevel)
                silentSince = t + 1000000 / monitorRate;
            else if (t - silentSince >= quietUs)
                return silentSince;
        }
        return 0;
    }

  private:
    void read() {
        std::vector<char> buffer(4096);
        size_t carry = 0;
        for (;;) {
            ssize_t n = ::read(fd_, buffer.data() + carry, buffer.size() - carry);
            if (n <= 0) return;
            uint64_t t = now();
            size_t bytes = carry + static_cast<size_t>(n);
            std::lock_guard<std::mutex> g(lock_);
            for (size_t i = 0; i + 1 < bytes; i += 2)
                samples_.push_back(static_cast<int16_t>(static_cast<uint8_t>(buffer[i]) |
                                                        static_cast<uint8_t>(buffer[i + 1]) << 8));
            carry = bytes % 2;
            if (carry) buffer[0] = buffer[bytes - 1];
            arrivals_.push_back({samples_.size(), t});
        }
    }

    void waitUntil(uint64_t t) {
        for (int i = 0; i < 500 && latest() < t; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    uint64_t timeOf(size_t i) const {
        auto it = std::upper_bound(arrivals_.begin(), arrivals_.end(), i,
                                   [](size_t v, const auto& a) { return v < a.first; });
        if (it == arrivals_.end()) return arrivals_.back().second;
        return it->second - (it->first - 1 - i) * 1000000 / monitorRate;
    }

    size_t firstIndexAfter(uint64_t t0) const {
        size_t lo = 0, hi = samples_.size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (timeOf(mid) < t0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::vector<int16_t> samples_;
    std::vector<std::pair<size_t, uint64_t>> arrivals_;  // samples received so far, time
};

Monitor monitor;
bool monitoring = false;

bool sinkIsOurs = false;  // the program's own output goes to the null sink too

struct Figures {
    std::vector<double> callback, sink;  // milliseconds
};

void settle() {
    speech::waitForSpeechEnd();
    for (int i = 0; i < 5; ++i) console::delayMs(20);
}

// Waits (pumping events) until `probe` reports a time, at most two seconds.
uint64_t waitFor(uint64_t (*probe)()) {
    for (int i = 0; i < 200 && probe() == 0; ++i) console::delayMs(10);
    return probe();
}

void report(const std::string& what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    size_t p95 = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(ms.size()))) - 1;
    std::printf("%-78s median %6.1f ms   95%% %6.1f ms   (%zu runs)\n", what.c_str(),
                ms[ms.size() / 2], ms[p95], ms.size());
}

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double ms(uint64_t from, uint64_t to) {
    return static_cast<double>(to - from) / 1000.0;
}

int idleRounds = 0;    // rounds after an idle stretch, per sound path
int idleSeconds = 60;  // how long each idle stretch lasts
int idleRoundsRun = 0;
int closedBeforeKey = 0;  // idle rounds in which the device had closed before the key

// A key event, then `answer` speaks the answer to it. With `idleMs`, each
// round first waits that long with nothing to play (pumping events, as the
// play loop's wait for a key does).
Figures keyToSound(void (*answer)(uint8_t key), bool throughCallback, int count = rounds,
                   int idleMs = 0) {
    Figures f;
    for (int r = 0; r < count; ++r) {
        settle();
        if (idleMs > 0) {
            for (int waited = 0; waited < idleMs; waited += 100) console::delayMs(100);
            ++idleRoundsRun;
            if (platform::sdlAudioFigures().rate == 0) ++closedBeforeKey;
        }
        platform::sdlAudioProbeArm();
        uint64_t t0 = now();
        platform::sdlInjectKey('a');
        answer(console::readKey());
        if (throughCallback)
            if (uint64_t t1 = waitFor(platform::sdlAudioProbeAudibleUs))
                f.callback.push_back(ms(t0, t1));
        if (monitoring && (sinkIsOurs || !throughCallback))
            if (uint64_t t1 = monitor.firstSoundAfter(t0, 2000000)) f.sink.push_back(ms(t0, t1));
        speech::waitForSpeechEnd();
    }
    return f;
}

// A key press while `start` has speech sounding. `start` may return at once
// or only when the key has stopped it: the key comes from another thread, as
// from the window system, once the speech has sounded for a while.
Figures keyToSilence(void (*start)(), bool throughCallback) {
    Figures f;
    for (int r = 0; r < rounds; ++r) {
        settle();
        std::atomic<uint64_t> t0{0};
        std::thread presser([&] {
            uint64_t begin = now();
            if (throughCallback) {
                platform::sdlAudioProbeArm();
                for (int i = 0; i < 300 && platform::sdlAudioProbeFirstSampleUs() == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else if (monitoring) {
                monitor.firstSoundAfter(begin, 3000000);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            platform::sdlAudioProbeArm();
            t0 = now();
            platform::sdlInjectKey('x');
        });
        start();
        while (t0 == 0 || speech::isSpeaking()) console::waitAndPump(5);
        presser.join();
        if (throughCallback)
            if (uint64_t t1 = waitFor(platform::sdlAudioProbeSilenceUs))
                f.callback.push_back(ms(t0, t1));
        if (monitoring && (sinkIsOurs || !throughCallback))
            if (uint64_t t1 = monitor.silenceAfter(t0, 1000000)) f.sink.push_back(ms(t0, t1));
        speech::flushKeys();
    }
    return f;
}

const char* callbackPlace = "callback";  // "device" on the disk driver

void reportBoth(const std::string& what, const Figures& f, bool audible = false) {
    const std::string tail = audible ? ", audible)" : ")";
    report(what + " (" + callbackPlace + tail, f.callback);
    report(what + " (sink" + tail, f.sink);
}

const char* longSentence =
    "Linha tres coluna cinco grelha dois completa sem erros agora sim e depois mais uma frase "
    "longa para que a voz ainda fale quando a tecla chegar";

void useEngine(const char* type) {
    speech::speechDone();
    if (type) {
        settings::writeSetting("TRADUTOR", "SAPI", "Sim");
        settings::writeSetting("SERVFALA", "TIPOSAPI", type);
    } else {
        settings::writeSetting("TRADUTOR", "SAPI", "N");
    }
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
}

void engineRounds(const char* type, const char* name, bool throughCallback) {
    useEngine(type);
    if (!speech::speechSettings().engineActive) {
        std::printf("%-78s did not start\n", name);
        return;
    }
    if (!throughCallback && !monitoring) {
        std::printf("%-78s needs the sound server (PULSE_SERVER)\n", name);
        return;
    }
    std::string label = std::string(name) + ": ";
    auto word = [](uint8_t) { speech::speakText("sete"); };
    reportBoth(label + "key -> first sound of a word", keyToSound(word, throughCallback), true);
    reportBoth(label + "key during speech -> silence",
               keyToSilence([] { speech::speakText(longSentence); }, throughCallback));
    // Speech Dispatcher plays through the sound server, not the program's
    // device: an idle program changes nothing on its path.
    if (idleRounds > 0 && throughCallback)
        reportBoth(label + "key after an idle stretch -> first sound of a word",
                   keyToSound(word, throughCallback, idleRounds, idleSeconds * 1000), true);
}

}  // namespace

// probe [ROUNDS [IDLE_ROUNDS [IDLE_SECONDS]]]
int main(int argc, char** argv) {
    if (argc > 1) rounds = std::max(3, std::atoi(argv[1]));
    if (argc > 2) idleRounds = std::max(0, std::atoi(argv[2]));
    if (argc > 3) idleSeconds = std::max(1, std::atoi(argv[3]));
    platform::useBackend(platform::sdlBackend());
    console::setProgramExit([](int) {});
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    sinkIsOurs = driver && std::string(driver) == "pulseaudio";
    if (driver && std::string(driver) == "disk") callbackPlace = "device";
    if (std::getenv("PULSE_SERVER")) {
        const char* source = std::getenv("PROBE_MONITOR");
        monitoring = monitor.start(source ? source : "probe_null.monitor");
        if (!monitoring) std::printf("the null sink's monitor could not be recorded\n");
    }
    // The event queue starts, as with the console window's first output, and
    // the device opens beside the rest of the start-up.
    uint64_t started = now();
    console::pumpAllMessages();
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    for (int i = 0; i < 500 && platform::sdlAudioFigures().rate == 0; ++i) console::delayMs(2);
    platform::AudioDeviceFigures device = platform::sdlAudioFigures();
    std::printf("device open %.1f ms after the start: %d Hz, period %d frames (%.1f ms)\n",
                ms(started, now()), device.rate, device.periodFrames,
                device.rate ? 1000.0 * device.periodFrames / device.rate : 0.0);

    auto clip = [](uint8_t key) { speech::speakChar(key); };
    reportBoth("built-in: key -> its clip", keyToSound(clip, true), true);
    if (idleRounds > 0)
        reportBoth("built-in: key after an idle stretch -> its clip",
                   keyToSound(clip, true, idleRounds, idleSeconds * 1000), true);
    reportBoth("built-in: key during a long clip -> silence",
               keyToSilence(
                   [] {
                       sound::WavOverride queued;
                       queued.noWait(true);
                       speech::spellText("abcdefghijklmnopqrstuvwxyz");
                   },
                   true));
    reportBoth("built-in: key during a long text -> silence",
               keyToSilence([] { speech::speakText(longSentence); }, true));
    engineRounds("3", "type 3 (Velna + MBROLA)", true);
    engineRounds("4", "type 4 (espeak-ng)", true);
    engineRounds("5", "type 5 (Speech Dispatcher)", false);
    useEngine(nullptr);
    speech::speechDone();
    if (monitoring) monitor.stop();
    if (idleRounds > 0)
        std::printf("idle stretches of %d s: the device had closed before the key in %d of %d\n",
                    idleSeconds, closedBeforeKey, idleRoundsRun);

    // Synthesis speed: the unit voice on the headless platform, where playing takes no real time.
    platform::useBackend(platform::headlessBackend());
    platform::headless::reset();
    // A key far in the future keeps the headless program from closing at its first idle moment.
    std::vector<platform::ScriptEntry> keepAlive(1);
    keepAlive[0].key = 'X';
    keepAlive[0].delayMs = 999999999;
    platform::headless::setScript(keepAlive);
    sound::resetSound();
    speech::resetSpeech();
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    platform::headless::clearPlayedBlocks();
    std::string text;
    for (int i = 0; i < 20; ++i) text += std::string(longSentence) + ". ";
    const uint64_t startMs = platform::backend().nowMs();
    double before = cpuSeconds();
    speech::speakText(text);
    double cpu = cpuSeconds() - before;
    // How long it lasts as played: the virtual clock at the end of its last
    // block (the sink keeps only the newest blocks, each with its own format).
    const auto& played = platform::headless::playedBlocks();
    const uint64_t endMs = played.empty() ? startMs : played.back().endMs;
    double audio = static_cast<double>(endMs - startMs) / 1000.0;
    std::printf("%-78s %.1f s of audio in %.3f s of CPU: %.0f x real time\n",
                "unit voice synthesis speed", audio, cpu, cpu > 0 ? audio / cpu : 0.0);
    return 0;
}
