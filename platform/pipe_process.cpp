/*
 * Runs helper programs with their standard streams on pipes and moves the bytes in poll loops.
 * startPiped fills a PipedChild; exchangePiped then feeds it one whole input, or talkPiped and
 * drainPiped carry on a longer conversation; finishPiped closes the pipes and reaps the child.
 * runPiped is that sequence for a single run. The PipedChild is the state they share: a descriptor
 * of -1 means a closed pipe, and the loops end when the output's becomes -1. A started child needs
 * finishPiped, as nothing else here waits for it.
 */
#include "platform/pipe_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

bool startPiped(const std::vector<std::string>& argv, PipedChild& child, std::string& error) {
    // Overwrites the old descriptors without closing them, so a child still in use must go through
    // finishPiped first.
    child = PipedChild{};
    if (argv.empty()) {
        error = "no program to run";
        return false;
    }
    // A child that stops reading must not end us with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[3][2];
    int made = 0;
    // Close-on-exec keeps our ends out of the children: one that held the writing end of its own
    // input would never see that input end.
    for (; made < 3; ++made)
        if (pipe2(fds[made], O_CLOEXEC) != 0) break;
    if (made < 3) {
        // The message is built before the closes below, which could change errno.
        error = std::string("pipe: ") + std::strerror(errno);
        for (int i = 0; i < made; ++i) close(fds[i][0]), close(fds[i][1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies dup2 makes do not inherit close-on-exec, so 0, 1 and 2 stay open in the child.
    posix_spawn_file_actions_adddup2(&actions, fds[0][0], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1][1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[2][1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Whatever a library opened without close-on-exec stays ours too.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed whether or not it started. While we held a writing end, reading
    // the output would never report its end.
    close(fds[0][0]), close(fds[1][1]), close(fds[2][1]);
    if (spawned != 0) {
        error = argv[0] + ": cannot start: " + std::strerror(spawned);
        close(fds[0][1]), close(fds[1][0]), close(fds[2][0]);
        return false;
    }
    child = PipedChild{pid, fds[0][1], fds[1][0], fds[2][0]};
    // A write larger than the free space in the pipe now sends a part and returns, instead of
    // blocking while the child waits for us to read its output.
    fcntl(child.in, F_SETFL, O_NONBLOCK);
    return true;
}

bool exchangePiped(PipedChild& child, std::string_view input,
                   const std::function<bool(const char*, size_t)>& onOutput, std::string& errText) {
    size_t written = 0;
    // Without input no write would lead to the close below, so the child gets its end of input
    // here.
    if (input.empty()) closeFd(child.in);
    while (child.out >= 0) {
        pollfd fds[3];
        int n = 0;
        if (child.in >= 0) fds[n++] = {child.in, POLLOUT, 0};
        fds[n++] = {child.out, POLLIN, 0};
        if (child.err >= 0) fds[n++] = {child.err, POLLIN, 0};
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (int i = 0; i < n; ++i) {
            // revents can also hold a hang-up or an error that was not asked for; the read or
            // write that follows then shows which it is.
            if (!fds[i].revents) continue;
            if (fds[i].fd == child.in) {
                const ssize_t w = write(child.in, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                    closeFd(child.in);  // all sent, or the child stopped reading
                continue;
            }
            char block[32768];
            const ssize_t r = read(fds[i].fd, block, sizeof block);
            if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (fds[i].fd == child.err) {
                if (r > 0)
                    errText.append(block, static_cast<size_t>(r));
                else
                    closeFd(child.err);
                continue;
            }
            if (r <= 0) {
                closeFd(child.out);
                // The closed output ends the outer loop too; standard error not read in this round
                // is collected below.
                break;
            }
            if (!onOutput(block, static_cast<size_t>(r))) return false;
        }
    }
    // The output has ended: collect the rest of what it said on standard error.
    while (child.err >= 0) {
        char block[4096];
        // Blocks until the child, and whatever inherited its standard error, has closed it.
        const ssize_t r = read(child.err, block, sizeof block);
        if (r > 0)
            errText.append(block, static_cast<size_t>(r));
        else if (r == 0 || errno != EINTR)
            closeFd(child.err);
    }
    return true;
}

PipeTalk talkPiped(PipedChild& child, std::string_view& input,
                   const std::function<bool(const char*, size_t)>& onOutput,
                   const std::function<bool(const char*, size_t)>& onError, int quietMs) {
    char block[32768];
    while (child.out >= 0) {
        pollfd fds[3];
        int n = 0;
        // An idle input pipe is left out: it is usually writable, so poll would return at once and
        // the quiet time would never pass.
        if (child.in >= 0 && !input.empty()) fds[n++] = {child.in, POLLOUT, 0};
        fds[n++] = {child.out, POLLIN, 0};
        if (child.err >= 0) fds[n++] = {child.err, POLLIN, 0};
        const int ready = poll(fds, static_cast<nfds_t>(n), quietMs);
        // The bound is on silence, not on the whole talk, since each poll starts it afresh. The
        // pipes stay open, so the talk can be resumed.
        if (ready == 0) return PipeTalk::Quiet;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == child.in) {
                const ssize_t w = write(child.in, input.data(), input.size());
                // After Quiet or Stopped the caller's view holds what is still unsent: 100000
                // bytes with 65536 taken leaves 34464.
                if (w > 0) input.remove_prefix(static_cast<size_t>(w));
                if (w < 0 && errno != EAGAIN && errno != EINTR) closeFd(child.in);  // it has ended
                continue;
            }
            const ssize_t r = read(fds[i].fd, block, sizeof block);
            if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (fds[i].fd == child.err) {
                if (r <= 0)
                    closeFd(child.err);
                else if (!onError(block, static_cast<size_t>(r)))
                    return PipeTalk::Stopped;
                continue;
            }
            if (r <= 0) {
                closeFd(child.out);
                break;
            }
            if (!onOutput(block, static_cast<size_t>(r))) return PipeTalk::Stopped;
        }
    }
    // The output has ended: the rest of what the child said on standard error.
    // A bounded talk does not wait long on a child that keeps it open.
    constexpr int kTailMs = 1000;
    while (child.err >= 0) {
        if (quietMs >= 0) {
            pollfd fd{child.err, POLLIN, 0};
            const int ready = poll(&fd, 1, kTailMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) {
                closeFd(child.err);
                break;
            }
        }
        const ssize_t r = read(child.err, block, sizeof block);
        // The callback's answer is not used here, so a false does not turn Ended into Stopped.
        if (r > 0)
            onError(block, static_cast<size_t>(r));
        else if (r == 0 || errno != EINTR)
            closeFd(child.err);
    }
    return PipeTalk::Ended;
}

bool drainPiped(PipedChild& child, const std::function<bool(const char*, size_t)>& onOutput) {
    char block[32768];
    while (child.out >= 0) {
        pollfd fd{child.out, POLLIN, 0};
        // A timeout of 0 only looks, so an empty pipe returns true at once.
        const int ready = poll(&fd, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return true;
        const ssize_t r = read(child.out, block, sizeof block);
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (r <= 0) {
            closeFd(child.out);
            return false;
        }
        // Here child.out stays open, whereas at the end of the output it is -1; that tells the two
        // false results apart.
        if (!onOutput(block, static_cast<size_t>(r))) return false;
    }
    return false;
}

int finishPiped(PipedChild& child, bool kill, int graceMs, bool* forced) {
    if (forced) *forced = false;
    // The check on pid matters: kill with -1 would signal every process we may signal, and 0 our
    // own group.
    if (child.pid > 0 && kill) ::kill(child.pid, SIGKILL);
    // Closed before the wait, so a child reading its input sees the end, and one stuck on a full
    // output pipe gets an error instead of blocking for ever.
    closeFd(child.in), closeFd(child.out), closeFd(child.err);
    int status = 0;
    if (child.pid > 0 && !kill && graceMs >= 0) {
        // Looked at every few milliseconds; past the grace it is killed and reaped below.
        constexpr int kStepMs = 5;
        // Time is counted in sleeps, not by a clock: a graceMs of 12 looks at 0, 5, 10 and 15,
        // then kills. With 0 it looks once and kills.
        for (int waited = 0;; waited += kStepMs) {
            const pid_t done = waitpid(child.pid, &status, WNOHANG);
            if (done == child.pid || (done < 0 && errno != EINTR)) {
                // Already reaped, so the blocking wait below is skipped.
                child.pid = -1;
                break;
            }
            if (waited >= graceMs) {
                ::kill(child.pid, SIGKILL);
                if (forced) *forced = true;
                break;
            }
            usleep(kStepMs * 1000);
        }
    }
    if (child.pid > 0)
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
    child.pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool runPiped(const std::vector<std::string>& argv, std::string_view input, PipedRun& result,
              std::string& error) {
    result = PipedRun{};
    PipedChild child;
    if (!startPiped(argv, child, error)) return false;
    const auto collect = [&](const char* bytes, size_t n) {
        result.out.append(bytes, n);
        return true;
    };
    // collect never refuses, so a false here means that poll failed and errno still holds its
    // reason.
    const bool exchanged = exchangePiped(child, input, collect, result.err);
    if (!exchanged) error = argv[0] + ": poll: " + std::strerror(errno);
    // A child whose pipes failed may wait on them for ever: it is ended.
    result.exitStatus = finishPiped(child, !exchanged);
    return exchanged;
}

}  // namespace platform
