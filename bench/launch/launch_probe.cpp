// Launch to first sound: starts a program with SDL's disk audio driver
// writing into a FIFO, reads the FIFO as the driver writes it, and times from
// just before the program starts to the first byte that differs from the
// device's opening silence. Repeats, then prints the median and the 95th
// percentile. The program is killed by its own process id once it has sounded
// and played on for a while; its peak resident memory is reported too.
// With --memory the program runs to its own end (a key-scripted headless game,
// say) and only its peak resident memory is printed.
//
//   launch_probe [--runs N] [--hold MS] PROGRAM [ARGS...]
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    bool sounded = false;
    double ms = 0;
    long peakKb = 0;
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

// Silence opens the stream: a run of one repeated byte (0x80 for unsigned
// 8-bit, 0x00 for signed or float formats). The first byte that differs is
// the first sound; a stream that starts with sound counts from its first byte.
Run timeOne(const std::string& fifo, char** argv, double timeoutMs, double holdMs) {
    Run run;
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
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
    bool haveFirst = false, writerSeen = false;
    unsigned char first = 0;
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
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) {
            // No writer yet (or it closed): poll reports hang-up until one opens.
            if (writerSeen) break;
            usleep(1000);
            continue;
        }
        writerSeen = true;
        for (ssize_t i = 0; i < n; ++i) {
            if (!haveFirst) {
                haveFirst = true;
                first = buf[i];
                if (first != 0x80 && first != 0x00) {
                    run.sounded = true;
                    break;
                }
            } else if (buf[i] != first) {
                run.sounded = true;
                break;
            }
        }
        if (run.sounded) run.ms = msSince(t0);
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
    int runs = 15;
    double holdMs = 2000;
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
        if (at + 1 < argc && std::strcmp(argv[at], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[at + 1]));
            at += 2;
        } else if (at + 1 < argc && std::strcmp(argv[at], "--hold") == 0) {
            holdMs = std::max(0, std::atoi(argv[at + 1]));
            at += 2;
        } else {
            break;
        }
    }
    if (at >= argc) {
        std::fprintf(stderr,
                     "usage: launch_probe [--runs N] [--hold MS] PROGRAM [ARGS...]\n"
                     "       launch_probe --memory PROGRAM [ARGS...]\n");
        return 2;
    }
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
    std::vector<double> times;
    int silent = 0;
    long peakKb = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = timeOne(fifo, argv + at, 10000.0, holdMs);
        peakKb = std::max(peakKb, run.peakKb);
        if (run.sounded)
            times.push_back(run.ms);
        else
            ++silent;
    }
    unlink(fifo.c_str());
    rmdir(dir);
    if (times.empty()) {
        std::fprintf(stderr, "launch_probe: no run made a sound\n");
        return 1;
    }
    std::printf(
        "launch -> first sound   median %7.1f ms   p95 %7.1f ms   best %7.1f ms   (%zu runs",
        percentile(times, 0.5), percentile(times, 0.95), percentile(times, 0.0), times.size());
    if (silent) std::printf(", %d silent", silent);
    std::printf(")\npeak memory, playing %.1f s after the first sound   %6.1f MB\n",
                holdMs / 1000.0, static_cast<double>(peakKb) / 1024.0);
    return silent ? 1 : 0;
}
