/*
 * Connects a program to three pipes, feeds and drains them in one poll loop until the child has
 * closed both its outputs, then reaps it and reduces its wait status to one number. The parent's
 * three pipe ends are held in variables that turn -1 once closed, and that value decides what is
 * polled next and when the loop stops. The child's ends must be closed here after the spawn, or
 * end of file would not arrive.
 */
#include "tools/difones/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace {

// Marking the descriptor -1 makes a second call harmless and takes it out of the next poll.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

bool runChild(const std::vector<std::string>& argv, const std::string& input, ChildResult& result,
              std::string& error) {
    result = ChildResult{};
    if (argv.empty()) {
        error = "no program to run";
        return false;
    }
    // A child that exits before reading all its input must not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    // In each pair, [0] is the read end and [1] the write end. O_CLOEXEC keeps these out of the
    // new program, while the dup2 copies on 0, 1 and 2 survive; otherwise the child would hold its
    // own stdin's write end and wait forever for end of file.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(in[0]), close(in[1]);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, and looks a name without a
    // slash up in PATH.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]), close(out[1]), close(err[1]);
    if (spawned != 0) {
        error = argv[0] + ": cannot start: " + std::strerror(spawned);
        close(in[1]), close(out[0]), close(err[0]);
        return false;
    }
    int toChild = in[1], fromOut = out[0], fromErr = err[0];
    // POLLOUT promises only some room, so a blocking write of a long input could stall while the
    // child waits for its output to be read.
    fcntl(toChild, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    if (input.empty()) closeFd(toChild);
    bool failed = false;
    // Write and read together, so that neither side blocks on a full pipe.
    while (fromOut >= 0 || fromErr >= 0) {
        pollfd fds[3];
        int n = 0;
        if (toChild >= 0) fds[n++] = {toChild, POLLOUT, 0};
        if (fromOut >= 0) fds[n++] = {fromOut, POLLIN, 0};
        if (fromErr >= 0) fds[n++] = {fromErr, POLLIN, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            failed = true;
            error = std::string("poll: ") + std::strerror(errno);
            break;
        }
        for (int i = 0; i < n; ++i) {
            // Hang-ups and errors are reported here unasked; the read or write below then turns
            // them into end of file or errno.
            if (!fds[i].revents) continue;
            if (fds[i].fd == toChild) {
                const ssize_t w = write(toChild, input.data() + written, input.size() - written);
                // A write may be partial: of 100000 bytes the pipe may take 65536, and the next
                // round offers the remaining 34464.
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 && errno != EAGAIN && errno != EINTR)
                    closeFd(toChild);  // child stopped reading
                if (written == input.size()) closeFd(toChild);
                continue;
            }
            char block[65536];
            const ssize_t r = read(fds[i].fd, block, sizeof block);
            if (r > 0) {
                (fds[i].fd == fromOut ? result.out : result.err)
                    .append(block, static_cast<size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (fds[i].fd == fromOut)
                    closeFd(fromOut);
                else
                    closeFd(fromErr);
            }
        }
    }
    // Closing before waitpid matters after a failed poll: a child still writing gets a broken pipe
    // instead of blocking while we wait for it.
    closeFd(toChild), closeFd(fromOut), closeFd(fromErr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 11 is reported as 139.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitStatus = 128 + WTERMSIG(status);
    return !failed;
}
