// Saves interrupted where they can fail: the work file and the settings file
// are written by a child (save_fault_child) that strace kills, or fails with
// ENOSPC, EIO or EROFS, at each call of every system call the save makes; a
// real full filesystem and a real read-only folder (in a private mount
// namespace) finish the set. After each, the file holds the old text or the
// new one, whole, and a save that failed said so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lib/skip_or_fail.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string child = std::string(KIRANO_BIN_DIR) + "/save_fault_child";

// Runs a program with its arguments, output to `log`; the exit status, or
// 128 + the signal that ended it.
int run(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool haveProgram(const char* name) {
    return run({"sh", "-c", std::string("command -v ") + name}) == 0;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

struct Kind {
    const char* mode;  // the child's mode
    const char* name;  // the file's name
    std::string text;  // what it holds before the save
};

const Kind kinds[] = {
    {"work", "quadrim.tmp",
     "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...\r\n"},
    {"ini", "Kirano.ini",
     "[QUADRIM]\r\nNIVEL=facil\r\nARQTRAB=/tmp/x\r\n\r\n[VIDEO]\r\nLENTO=N\r\n"},
};

class SaveUnderFault : public ::testing::Test {
  protected:
    void SetUp() override {
        // Under strace, LeakSanitizer cannot stop the child's threads at its
        // exit and would end it with its own status: the leak check is the
        // sanitizer run's other tests' job, not this one's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        char name[] = "/tmp/save-fault-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        files = dir / "files";
        fs::create_directories(files);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Everything in the folder but the file itself (left-over temporaries).
    void removeAllBut(const std::string& keep) {
        for (const auto& e : fs::directory_iterator(files))
            if (e.path().filename() != keep) fs::remove_all(e.path());
    }

    // The text a save without faults leaves.
    std::string savedText(const Kind& k) {
        const fs::path file = files / k.name;
        writeAll(file, k.text);
        removeAllBut(k.name);
        EXPECT_EQ(run({child, k.mode, file.string()}), 0);
        const std::string text = readAll(file);
        EXPECT_NE(text, k.text) << "the save must change the file";
        return text;
    }

    // Calls of `call` the child makes, loader's included.
    int callsOf(const Kind& k, const std::string& call) {
        const fs::path file = files / k.name, log = dir / "calls.log";
        writeAll(file, k.text);
        run({"strace", "-f", "-qq", "-o", log.string(), "-e", "trace=" + call, child, k.mode,
             file.string()});
        std::ifstream in(log);
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find(call + "(") != std::string::npos) ++n;
        return n;
    }

    // The numbers (from 1) of the calls of `call` the child makes on anything
    // but a pipe: a sanitizer's runtime probes memory through a pipe of its
    // own, and a fault there is the runtime's, not the save's.
    std::vector<int> callsOutsidePipes(const Kind& k, const std::string& call) {
        const fs::path file = files / k.name, log = dir / "calls.log";
        writeAll(file, k.text);
        run({"strace", "-f", "-qq", "-y", "-o", log.string(), "-e", "trace=" + call, child, k.mode,
             file.string()});
        std::ifstream in(log);
        std::vector<int> numbers;
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.find(call + "(") == std::string::npos) continue;
            ++n;
            if (line.find("<pipe:") == std::string::npos) numbers.push_back(n);
        }
        return numbers;
    }

    fs::path dir;
    fs::path files;  // the saved file alone: logs and mounts are beside it
};

const char* const calls[] = {"openat", "write", "fchmod", "fsync", "close", "rename"};

TEST_F(SaveUnderFault, KilledAtEveryCallTheFileIsOldOrNewNeverCut) {
    if (!haveProgram("strace")) {
        if (std::getenv("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    for (const Kind& k : kinds) {
        const std::string fresh = savedText(k);
        const fs::path file = files / k.name;
        int killedMidway = 0;
        for (const std::string call : calls) {
            const int count = callsOf(k, call);
            for (int n = 1; n <= count; ++n) {
                writeAll(file, k.text);
                const int status =
                    run({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                         "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n), child,
                         k.mode, file.string()});
                const std::string now = readAll(file);
                EXPECT_TRUE(now == k.text || now == fresh)
                    << k.mode << ": killed at " << call << " #" << n << " left \"" << now << "\"";
                if (status == 128 + SIGKILL && now == k.text) ++killedMidway;
                removeAllBut(k.name);
            }
        }
        // The sweep reached the save itself, not only the program's loading.
        EXPECT_GT(killedMidway, 5) << k.mode;
    }
}

TEST_F(SaveUnderFault, FailedCallsLeaveTheOldFileAndSaySo) {
    if (!haveProgram("strace")) {
        if (std::getenv("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    const struct {
        const char* call;
        const char* error;
    } faults[] = {
        {"write", "ENOSPC"}, {"write", "EIO"},    {"fsync", "EIO"},    {"fsync", "ENOSPC"},
        {"close", "EIO"},    {"rename", "EROFS"}, {"rename", "EXDEV"}, {"fchmod", "EPERM"},
    };
    for (const Kind& k : kinds) {
        const std::string fresh = savedText(k);
        const fs::path file = files / k.name;
        for (const auto& f : faults) {
            bool reported = false;
            for (const int n : callsOutsidePipes(k, f.call)) {
                writeAll(file, k.text);
                const std::string what = std::string(k.mode) + ": " + f.call + " #" +
                                         std::to_string(n) + " failing with " + f.error;
                const int status = run({"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                        std::string("trace=") + f.call, "-e",
                                        std::string("inject=") + f.call + ":error=" + f.error +
                                            ":when=" + std::to_string(n),
                                        child, k.mode, file.string()});
                const std::string now = readAll(file);
                if (status == 0)
                    EXPECT_EQ(now, fresh) << what << ": success reported";
                else
                    EXPECT_EQ(now, k.text) << what << ": failure, yet the file changed";
                reported = reported || status == 3;
                // Nothing is left beside the file after a failure the save saw.
                if (status == 3) {
                    for (const auto& e : fs::directory_iterator(files))
                        EXPECT_EQ(e.path().filename(), k.name) << what << " left " << e.path();
                }
                removeAllBut(k.name);
            }
            EXPECT_TRUE(reported) << k.mode << ": no " << f.call << " failing with " << f.error
                                  << " was reported as a failed save";
        }
    }
}

// A real full filesystem and a real read-only folder, in a private mount
// namespace. Where the system refuses one (no user namespaces), these are
// skipped with what unshare said, or fail under CI=true. KIRANO_TEST_UNSHARE
// names the program run as unshare, so a refusal can be played.
class SaveOnRealFilesystems : public SaveUnderFault {
  protected:
    void SetUp() override {
        SaveUnderFault::SetUp();
        if (HasFatalFailure()) return;
        const std::string refusal = namespaceRefusal();
        if (!refusal.empty()) KIRANO_SKIP_OR_FAIL(refusal);
    }

    static std::string unshareProgram() {
        const char* program = std::getenv("KIRANO_TEST_UNSHARE");
        return program != nullptr && *program != '\0' ? program : "unshare";
    }

    // Empty when a private namespace can mount a tmpfs and make a folder of it
    // read-only, as the tests do; else why not.
    std::string namespaceRefusal() {
        const fs::path probe = dir / "probe", log = dir / "probe.log";
        fs::create_directories(probe);
        const int status =
            run({unshareProgram(), "-rm", "sh", "-c",
                 "mount -t tmpfs -o size=16k tmpfs \"$1\" && mount --bind \"$1\" \"$1\" && "
                 "mount -o remount,bind,ro \"$1\"",
                 "sh", probe.string()},
                log.string());
        if (status == 0) return "";
        std::string said = readAll(log);
        said = said.substr(0, said.find('\n'));
        return "no private mount namespace here (" + unshareProgram() + " -rm ended with " +
               std::to_string(status) + (said.empty() ? "" : ": " + said) + ")";
    }

    // Runs the child on `file` inside a small tmpfs mounted on the test's
    // folder; `setup` is shell run there first. The file's text after the save
    // is copied out to `out`. Exit status of the child; 99 when the namespace,
    // the mount or the setup failed.
    int runMounted(const Kind& k, const std::string& setup, const fs::path& out) {
        const fs::path mnt = dir / "mnt";
        fs::create_directories(mnt);
        const fs::path original = dir / "original";
        writeAll(original, k.text);
        const std::string script =
            "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 99\n"
            "cp \"$2\" \"$1/$3\" || exit 99\n"
            "cd \"$1\" || exit 99\n" +
            setup +
            "\n\"$4\" \"$5\" \"$1/$3\"\n"
            "status=$?\n"
            "cat \"$1/$3\" > \"$6\"\n"
            "exit $status\n";
        const int status = run({unshareProgram(), "-rm", "sh", "-c", script, "sh", mnt.string(),
                                original.string(), k.name, child, k.mode, out.string()});
        return status < 0 ? 99 : status;
    }
};

TEST_F(SaveOnRealFilesystems, AFullDiskLeavesTheOldFile) {
    for (const Kind& k : kinds) {
        const fs::path out = dir / "after";
        // Fill every free block, then the save needs one more.
        const int status =
            runMounted(k, "dd if=/dev/zero of=filler bs=1k count=64 2>/dev/null; true", out);
        ASSERT_NE(status, 99) << k.mode << ": the namespace or its mount failed";
        EXPECT_EQ(status, 3) << k.mode << ": the failed save is reported";
        EXPECT_EQ(readAll(out), k.text) << k.mode;
    }
}

TEST_F(SaveOnRealFilesystems, AReadOnlyFolderLeavesTheOldFile) {
    for (const Kind& k : kinds) {
        const fs::path out = dir / "after";
        const int status = runMounted(
            k, "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 99", out);
        ASSERT_NE(status, 99) << k.mode << ": the namespace or its mount failed";
        EXPECT_EQ(status, 3) << k.mode << ": the failed save is reported";
        EXPECT_EQ(readAll(out), k.text) << k.mode;
    }
}

}  // namespace
