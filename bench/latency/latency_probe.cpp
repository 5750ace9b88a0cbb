// Latency and speed of the speech path, measured on the real SDL audio path
// (run with SDL_AUDIODRIVER=disk or pulseaudio; SDL_VIDEODRIVER=dummy is fine),
// for the built-in path and for each engine back end (types 3, 4 and 5):
//   key -> first sound: a key event, then the answer to it (the key's clip on the
//        built-in path, a short word spoken by an engine); on SDL's disk driver
//        also to the first AUDIBLE sample at the device (at least -40 dB of full
//        scale, read back from the driver's file), which is what the player hears
//   key during speech -> silence: a key pressed while a long text is sounding
// In the audio callback for everything that plays through the program's own
// output. When PULSE_SERVER is set, also at the sound server's null sink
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

// When the audio callback had written each frame: the device's frame count,
// looked at every half millisecond while the disk driver plays.
class FrameClock {
  public:
    void start() {
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) {
                const uint64_t frames = platform::sdlAudioFigures().framesWritten;
                {
                    std::lock_guard<std::mutex> g(lock_);
                    if (marks_.empty() || marks_.back().second != frames)
                        marks_.push_back({now(), frames});
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // The first time the count was seen past `frame`, 0 if never.
    uint64_t timeOf(uint64_t frame) {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::upper_bound(marks_.begin(), marks_.end(), frame,
                                   [](uint64_t f, const auto& m) { return f < m.second; });
        return it == marks_.end() ? 0 : it->first;
    }

  private:
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::pair<uint64_t, uint64_t>> marks_;  // time, frames written
};

FrameClock frameClock;
const char* diskFile = nullptr;  // the disk driver's file, when it is one to read back

// A key -> sound round whose audible answer is looked for in the disk file once
// the device has closed it.
struct AudibleRound {
    std::string what;
    uint64_t keyUs;
    uint64_t keyFrame;  // frames written when the key went in
};
std::vector<AudibleRound> audibleRounds;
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
    std::printf("%-62s median %6.1f ms   95%% %6.1f ms   (%zu runs)\n", what.c_str(),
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

// A key event, then `answer` speaks the answer to it.
Figures keyToSound(const std::string& what, void (*answer)(uint8_t key), bool throughCallback) {
    Figures f;
    for (int r = 0; r < rounds; ++r) {
        settle();
        platform::sdlAudioProbeArm();
        const uint64_t keyFrame = platform::sdlAudioFigures().framesWritten;
        uint64_t t0 = now();
        if (throughCallback && diskFile) audibleRounds.push_back({what, t0, keyFrame});
        platform::sdlInjectKey('a');
        answer(console::readKey());
        if (throughCallback)
            if (uint64_t t1 = waitFor(platform::sdlAudioProbeFirstSampleUs))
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

void reportBoth(const std::string& what, const Figures& f) {
    report(what + " (callback)", f.callback);
    report(what + " (sink)", f.sink);
}

// Key -> first audible sample at the device, from what the disk driver wrote:
// the first frame of at least -40 dB after the key's frame, at the time the
// callback had written it. The file holds every frame since the device opened,
// which is frame 0 of the count as long as the probe opened one device.
void reportAudible() {
    std::FILE* in = std::fopen(diskFile, "rb");
    if (!in) return;
    std::vector<int16_t> samples;
    int16_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 2, 4096, in)) > 0;)
        samples.insert(samples.end(), buffer, buffer + n);
    std::fclose(in);
    const uint64_t written = platform::sdlAudioFigures().framesWritten;
    if (samples.size() + 4096 < written || samples.size() > written + 4096) {
        std::printf("the disk file holds %zu frames, the device wrote %llu: no audible figures\n",
                    samples.size(), static_cast<unsigned long long>(written));
        return;
    }
    std::vector<std::string> order;
    std::vector<std::vector<double>> figures;
    for (const AudibleRound& r : audibleRounds) {
        size_t at = std::find(order.begin(), order.end(), r.what) - order.begin();
        if (at == order.size()) order.push_back(r.what), figures.emplace_back();
        for (size_t i = r.keyFrame; i < samples.size(); ++i)
            if (std::abs(samples[i]) >= audibleLevel) {
                if (uint64_t t = frameClock.timeOf(i); t > r.keyUs)
                    figures[at].push_back(ms(r.keyUs, t));
                break;
            }
    }
    for (size_t k = 0; k < order.size(); ++k) report(order[k] + " (device, audible)", figures[k]);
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
        std::printf("%-62s did not start\n", name);
        return;
    }
    if (!throughCallback && !monitoring) {
        std::printf("%-62s needs the sound server (PULSE_SERVER)\n", name);
        return;
    }
    std::string label = std::string(name) + ": ";
    reportBoth(label + "key -> first sound of a word",
               keyToSound(
                   label + "key -> first sound of a word",
                   [](uint8_t) { speech::speakText("sete"); }, throughCallback));
    reportBoth(label + "key during speech -> silence",
               keyToSilence([] { speech::speakText(longSentence); }, throughCallback));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) rounds = std::max(3, std::atoi(argv[1]));
    platform::useBackend(platform::sdlBackend());
    console::setProgramExit([](int) {});
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    sinkIsOurs = driver && std::string(driver) == "pulseaudio";
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    if (driver && std::string(driver) == "disk" && file && std::string(file) != "/dev/null") {
        diskFile = file;
        frameClock.start();
    }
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

    reportBoth("built-in: key -> first sample of its clip",
               keyToSound(
                   "built-in: key -> its clip", [](uint8_t key) { speech::speakChar(key); }, true));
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
    if (diskFile) {
        sound::resetSound();  // the device closes, and with it the driver's file
        frameClock.stop();
        reportAudible();
    }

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
    double before = cpuSeconds();
    speech::speakText(text);
    double cpu = cpuSeconds() - before;
    // The sink keeps only the newest blocks of a long run; its totals count them all.
    uint64_t bytes = platform::headless::playedTotals().bytes;
    double audio = static_cast<double>(bytes) / 11025.0;
    std::printf("%-62s %.1f s of audio in %.3f s of CPU: %.0f x real time\n",
                "unit voice synthesis speed", audio, cpu, cpu > 0 ? audio / cpu : 0.0);
    return 0;
}
