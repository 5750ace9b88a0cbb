// A real process that goes by a given name (a copy of sleep), for the process
// lookup and the braille relay's tests. It is a child of the test, or, as a
// stand-in for a program somebody else runs on the machine, a child of a
// holder process the test starts. Each is stopped by its own pid.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class NamedProcess {
  public:
    enum class Parent { test, other };

    // Runs `folder`/`name`: its executable, its short name and its first
    // argument all carry the name.
    NamedProcess(const std::filesystem::path& folder, const std::string& name,
                 Parent parent = Parent::test) {
        std::filesystem::create_directories(folder);
        path_ = folder / name;
        std::filesystem::copy_file("/bin/sleep", path_,
                                   std::filesystem::copy_options::overwrite_existing);
        // Only calls safe after fork in a program with threads, up to exec.
        if (parent == Parent::test) {
            pid_ = child_ = startSleeper();
        } else {
            int pids[2];
            if (pipe2(pids, O_CLOEXEC) != 0) return;
            child_ = fork();
            if (child_ == 0) {
                const pid_t sleeper = startSleeper();
                if (write(pids[1], &sleeper, sizeof sleeper) != sizeof sleeper) _exit(1);
                waitpid(sleeper, nullptr, 0);
                _exit(0);
            }
            close(pids[1]);
            if (child_ < 0 || read(pids[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
            close(pids[0]);
        }
        // Running once /proc shows the new program rather than the forked test.
        for (int i = 0; pid_ > 0 && i < 200; ++i) {
            std::error_code e;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", e) == path_)
                break;
            usleep(5000);
        }
    }
    ~NamedProcess() {
        if (pid_ > 0) kill(pid_, SIGTERM);
        // The holder, if any, ends once the sleeper has ended.
        if (child_ > 0) waitpid(child_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The process it is a child of: the test, or the holder.
    pid_t parent() const { return child_ == pid_ ? getpid() : child_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    pid_t startSleeper() const {
        const pid_t pid = fork();
        if (pid == 0) {
            execl(path_.c_str(), path_.c_str(), "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    std::filesystem::path path_;
    pid_t pid_ = -1;    // the named process
    pid_t child_ = -1;  // the test's own child: the named process or its holder
};
