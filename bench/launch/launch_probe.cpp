// Launch to first sound: starts a program with SDL's disk audio driver
// writing into a FIFO, reads the FIFO as the driver writes it, and times from
// just before the program starts to the first byte that differs from the
// device's opening silence. Repeats, then prints the median and the 95th
// percentile. The program is killed by its own process id once it has sounded.
//
//   launch_probe [--runs N] PROGRAM [ARGS...]
#include <fcntl.h>
#include <poll.h>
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
};

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void stopChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Silence opens the stream: a run of one repeated byte (0x80 for unsigned
// 8-bit, 0x00 for signed or float formats). The first byte that differs is
// the first sound; a stream that starts with sound counts from its first byte.
Run timeOne(const std::string& fifo, char** argv, double timeoutMs) {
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
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                close(fd);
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
    close(fd);
    stopChild(pid);
    return run;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    int at = 1;
    if (at + 1 < argc && std::strcmp(argv[at], "--runs") == 0) {
        runs = std::max(1, std::atoi(argv[at + 1]));
        at += 2;
    }
    if (at >= argc) {
        std::fprintf(stderr, "usage: launch_probe [--runs N] PROGRAM [ARGS...]\n");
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
    for (int i = 0; i < runs; ++i) {
        const Run run = timeOne(fifo, argv + at, 10000.0);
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
    std::printf(")\n");
    return silent ? 1 : 0;
}
