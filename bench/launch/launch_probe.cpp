// Launch to first audible sound: starts a program with SDL's disk audio
// driver writing into a FIFO, reads the FIFO as the driver writes it, and
// times from just before the program starts to the moment the first sample of
// at least -40 dBFS was played: the driver's writes reach the FIFO a buffer of
// 4096 bytes at a time, so each sample is timed back from the end of what was
// read by the samples that follow it. The first sample that is not the
// device's opening silence is timed the same way, to show how far apart the
// two are, and so is the arrival of the bytes holding it (what this probe
// used to report). The stream is read as the program opens its
// device: signed 16-bit little-endian mono (--rate gives the rate, 48000 by
// default, what the program asks for when the device states no preference).
//
// Each --case LABEL=FOLDER runs the program with XDG_CONFIG_HOME=FOLDER (so
// FOLDER/Kirano/Kirano.ini chooses its voice); the cases take turns, one run
// each per round, so all of them see the same load. Without a case, the
// program runs with the environment it is given. The program is killed by
// its own process id once it has sounded and played on for a while; its peak
// resident memory is reported too.
// With --memory the program runs to its own end (a key-scripted headless game,
// say) and only its peak resident memory is printed.
//
//   launch_probe [--runs N] [--hold MS] [--rate HZ] [--case LABEL=FOLDER]... PROGRAM [ARGS...]
//   launch_probe --memory PROGRAM [ARGS...]
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAudible = 328;  // -40 dB of full scale, in 16-bit steps

struct Run {
    bool sounded = false;  // a sample of at least -40 dBFS came
    double firstMs = 0;    // the first sample that is not silence
    double audibleMs = 0;  // the first sample of at least -40 dBFS
    double readMs = 0;     // when the bytes holding the first sample that is not silence came
    long peakKb = 0;
};

struct Case {
    std::string label, configHome;  // configHome empty: the inherited environment
    std::vector<double> first, audible, read;
    int silent = 0;
};

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Ends the child and answers its peak resident memory in KiB.
long stopChild(pid_t pid) {
    rusage usage{};
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (wait4(pid, nullptr, WNOHANG, &usage) == pid) return usage.ru_maxrss;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    wait4(pid, nullptr, 0, &usage);
    return usage.ru_maxrss;
}

// Reads and drops what the driver writes for `ms`, so the program plays on.
void drain(int fd, double ms) {
    const Clock::time_point t0 = Clock::now();
    std::vector<unsigned char> buf(65536);
    while (msSince(t0) < ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(fd, buf.data(), buf.size()) == 0) usleep(1000);
    }
}

// Follows the 16-bit stream across reads (a read may end inside a sample).
struct SampleReader {
    bool haveLow = false;
    unsigned char low = 0;
    // Calls `each(sample, byteIndexOfItsLastByte)` for every whole sample of the read.
    template <typename F>
    void feed(const unsigned char* bytes, size_t n, F each) {
        for (size_t i = 0; i < n; ++i) {
            if (!haveLow) {
                low = bytes[i];
                haveLow = true;
                continue;
            }
            haveLow = false;
            const auto sample = static_cast<int16_t>(static_cast<uint16_t>(low | bytes[i] << 8));
            if (each(sample, i)) return;
        }
    }
};

Run timeOne(const std::string& fifo, const std::string& configHome, char** argv, int rate,
            double timeoutMs, double holdMs) {
    Run run;
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
        if (!configHome.empty()) setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(argv[0], argv);
        _exit(127);
    }
    // Non-blocking open, so a program that never opens its device cannot
    // hold the probe; the reads below wait with poll.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        stopChild(pid);
        return run;
    }
    bool writerSeen = false, moved = false;
    SampleReader reader;
    std::vector<unsigned char> buf(65536);
    while (!run.sounded) {
        const double left = timeoutMs - msSince(t0);
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min(left, 50.0)) + 1);
        if (ready <= 0) {
            rusage usage{};
            if (wait4(pid, nullptr, WNOHANG, &usage) == pid) {
                close(fd);
                run.peakKb = usage.ru_maxrss;
                return run;
            }
            continue;
        }
        const ssize_t n = read(fd, buf.data(), buf.size());
        const double readMs = msSince(t0);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) {
            // No writer yet (or it closed): poll reports hang-up until one opens.
            if (writerSeen) break;
            usleep(1000);
            continue;
        }
        writerSeen = true;
        // A sample's time at the device: the driver plays a period at a time
        // at the device's pace, but its file is buffered, so what it played
        // arrives here in blocks of 4096 bytes, flushed when the block's last
        // sample is played. A sample sounded as many samples before the end
        // of what was read as come after it.
        auto at = [&](size_t byte) {
            return readMs - 1000.0 * double((static_cast<size_t>(n) - 1 - byte) / 2) / rate;
        };
        reader.feed(buf.data(), static_cast<size_t>(n), [&](int16_t s, size_t byte) {
            if (!moved && s != 0) {
                moved = true;
                run.firstMs = at(byte);
                run.readMs = readMs;
            }
            if (s >= kAudible || s <= -kAudible) {
                run.sounded = true;
                run.audibleMs = at(byte);
                return true;
            }
            return false;
        });
    }
    if (run.sounded) drain(fd, holdMs);
    close(fd);
    run.peakKb = stopChild(pid);
    return run;
}

// Runs the program to its end; its peak resident memory in KiB, or -1.
long peakOfWholeRun(char** argv) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(argv[0], argv);
        _exit(127);
    }
    rusage usage{};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15, rate = 48000;
    double holdMs = 2000;
    std::vector<Case> cases;
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--memory") == 0) {
        if (at + 1 >= argc) return 2;
        const long kb = peakOfWholeRun(argv + at + 1);
        if (kb < 0) {
            std::fprintf(stderr, "launch_probe: the program did not end well\n");
            return 1;
        }
        std::printf("peak memory   %6.1f MB\n", static_cast<double>(kb) / 1024.0);
        return 0;
    }
    for (;;) {
        if (at + 1 >= argc) break;
        const std::string option = argv[at], value = argv[at + 1];
        if (option == "--runs") {
            runs = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--hold") {
            holdMs = std::max(0, std::atoi(value.c_str()));
        } else if (option == "--rate") {
            rate = std::max(8000, std::atoi(value.c_str()));
        } else if (option == "--case") {
            const size_t eq = value.rfind('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "launch_probe: --case wants LABEL=FOLDER\n");
                return 2;
            }
            cases.push_back({value.substr(0, eq), value.substr(eq + 1), {}, {}, {}, 0});
        } else {
            break;
        }
        at += 2;
    }
    if (at >= argc) {
        std::fprintf(stderr,
                     "usage: launch_probe [--runs N] [--hold MS] [--rate HZ] "
                     "[--case LABEL=FOLDER]... PROGRAM [ARGS...]\n"
                     "       launch_probe --memory PROGRAM [ARGS...]\n");
        return 2;
    }
    if (cases.empty()) cases.push_back({"the program", "", {}, {}, {}, 0});
    char dir[] = "/tmp/launch_probe.XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string fifo = std::string(dir) + "/audio.fifo";
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        std::perror("mkfifo");
        rmdir(dir);
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    long peakKb = 0;
    for (int i = 0; i < runs; ++i)
        for (Case& c : cases) {
            const Run run = timeOne(fifo, c.configHome, argv + at, rate, 10000.0, holdMs);
            peakKb = std::max(peakKb, run.peakKb);
            if (run.sounded) {
                c.first.push_back(run.firstMs);
                c.audible.push_back(run.audibleMs);
                c.read.push_back(run.readMs);
            } else {
                ++c.silent;
            }
        }
    unlink(fifo.c_str());
    rmdir(dir);
    bool allSounded = true;
    std::printf("%-24s %-24s %-14s %s\n", "", "first audible sample", "first sample",
                "its bytes read");
    std::printf("%-24s %-24s %-14s %s\n", "launch -> (ms)", "median    p95   best", "not silence",
                "(median)");
    for (const Case& c : cases) {
        if (c.audible.empty()) {
            std::printf("%-24s no run made a sound\n", c.label.c_str());
            allSounded = false;
            continue;
        }
        std::printf("%-24s %6.1f %6.1f %6.1f    %6.1f         %6.1f   (%zu runs", c.label.c_str(),
                    percentile(c.audible, 0.5), percentile(c.audible, 0.95),
                    percentile(c.audible, 0.0), percentile(c.first, 0.5), percentile(c.read, 0.5),
                    c.audible.size());
        if (c.silent) std::printf(", %d silent", c.silent);
        std::printf(")\n");
        allSounded = allSounded && c.silent == 0;
    }
    std::printf("peak memory, playing %.1f s after the first sound   %6.1f MB\n", holdMs / 1000.0,
                static_cast<double>(peakKb) / 1024.0);
    return allSounded ? 0 : 1;
}
