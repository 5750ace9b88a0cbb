// A private desktop speech service for tests: a PulseAudio server whose only
// sink is a null sink, and a Speech Dispatcher daemon with its own settings
// that speaks into it, both in a runtime folder of their own. Each process is
// started here and stopped by its own process id; nothing of the user's
// session is touched. `record` captures what reached the sink from its monitor.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace service {

inline bool onPath(const std::string& program) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts a program with an argument vector and our environment; standard
// error goes to `log`, standard output too unless `out` names a file. Returns its pid, or -1.
inline pid_t spawn(const std::vector<std::string>& args, const std::string& log,
                   const std::string& out = "") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out.empty())
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

inline void stop(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0) return;
    kill(pid, signal);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

inline bool waitForFile(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class SpeechService {
  public:
    // modules: output modules to load ("espeak-ng", "rhvoice"); the first is the
    // default. settings: more lines of the daemon's own settings (the user's
    // choices); at log level 5 the daemon logs every command and the voice
    // parameters each text is spoken with.
    bool start(const std::vector<std::string>& modules, std::string& why,
               const std::string& settings = "", int logLevel = 3) {
        if (!onPath("pulseaudio") || !onPath("speech-dispatcher") || !onPath("parec")) {
            why = "pulseaudio, parec or speech-dispatcher is not installed";
            return false;
        }
        char pattern[] = "/tmp/kirano-speechd-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        dir = pattern;
        runtime = dir + "/run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(dir + "/conf/modules");
        std::filesystem::create_directories(dir + "/log");
        socket = runtime + "/speechd.sock";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + runtime + "/pulse/native").c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (runtime + "/pulse").c_str(), 1);
        setenv("PULSE_STATE_PATH", (dir + "/pulse-state").c_str(), 1);
        setenv("PULSE_COOKIE", (dir + "/pulse-cookie").c_str(), 1);
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);
        // Never let libspeechd start a daemon of the user's session in a test.
        setenv("SPEECHD_CMD", "/bin/false", 1);

        pulse = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                       "--disable-shm=yes", "--use-pid-file=no", "--system=no", "-L",
                       "module-null-sink sink_name=quadrim_null rate=22050 channels=1", "-L",
                       "module-native-protocol-unix auth-anonymous=1"},
                      dir + "/log/pulseaudio.log");
        if (pulse < 0 || !waitForFile(runtime + "/pulse/native", 10000)) {
            why = "PulseAudio did not start";
            return false;
        }
        std::ofstream conf(dir + "/conf/speechd.conf");
        conf << "LogLevel " << logLevel << "\nLogDir \"" << dir
             << "/log\"\nAudioOutputMethod \"pulse\"\n"
             << settings;
        for (const auto& m : modules) {
            conf << "AddModule \"" << m << "\" \"sd_" << m << "\" \"" << m << ".conf\"\n";
            std::ofstream(dir + "/conf/modules/" + m + ".conf") << "\n";
        }
        conf << "DefaultModule " << modules.front() << "\n";
        conf.close();
        daemon = spawn({"speech-dispatcher", "-s", "-t", "0", "-C", dir + "/conf", "-c",
                        "unix_socket", "-S", socket, "-P", dir + "/speechd.pid"},
                       dir + "/log/speechd.out");
        if (daemon < 0 || !waitForFile(socket, 20000)) {
            why = "Speech Dispatcher did not start";
            return false;
        }
        return true;
    }

    void killDaemon() { stop(daemon, SIGKILL); }

    void stopAll() {
        stopRecording();
        stop(daemon);
        stop(pulse);
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
        dir.clear();
    }

    // Records 16-bit mono samples at 22050 Hz from the null sink's monitor.
    bool startRecording() {
        recording = dir + "/monitor.raw";
        recorder = spawn({"parec", "-d", "quadrim_null.monitor", "--raw", "--format=s16le",
                          "--rate=22050", "--channels=1", "--latency-msec=20"},
                         dir + "/log/parec.log", recording);
        // Time to connect before the sound to be caught starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return recorder > 0;
    }

    // Root mean square of what was recorded, 0..32767.
    double stopRecording() {
        if (recorder <= 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop(recorder, SIGINT);
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        samples.clear();
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                   static_cast<uint8_t>(bytes[i + 1]) << 8));
        recordedSamples = samples.size();
        return rms(0, samples.size());
    }

    // Root mean square of recorded samples [from, to).
    double rms(size_t from, size_t to) const {
        to = std::min(to, samples.size());
        if (from >= to) return 0;
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    }

    std::string dir, runtime, socket, recording;
    pid_t pulse = -1, daemon = -1, recorder = -1;
    size_t recordedSamples = 0;
    std::vector<int16_t> samples;
};

}  // namespace service
