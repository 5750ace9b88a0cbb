// Programs the game starts (MBROLA, a document's opener) must not inherit the
// game's open files: a child holding the transcript or a data file keeps it
// open, and busy, for as long as it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pipe_process.h"
#include "platform/process.h"
#include "platform/transcript.h"

namespace {

namespace fs = std::filesystem;

// The descriptors a process holds, by number.
std::vector<int> openDescriptors(pid_t pid) {
    std::vector<int> fds;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        fds.push_back(std::stoi(entry.path().filename().string()));
    std::sort(fds.begin(), fds.end());
    return fds;
}

// The child's descriptors once it runs its program (not while it is still
// our copy between fork and exec).
std::vector<int> descriptorsOfProgram(pid_t pid, const std::string& program) {
    for (int i = 0; i < 300; ++i) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == program) return openDescriptors(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {-1};
}

class ChildrenOpenFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("kirano-fds-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        std::ofstream(base / "DIFONES2.DIF") << "amostras";
        ASSERT_TRUE(platform::transcriptOpen((base / "transcript.txt").string()));
        // As a library might open one, with no close-on-exec.
        foreign = ::open((base / "DIFONES2.DIF").c_str(), O_RDONLY);
        ASSERT_GE(foreign, 0);
    }
    void TearDown() override {
        platform::transcriptClose();
        ::close(foreign);
        fs::remove_all(base);
    }
    fs::path base;
    int foreign = -1;
};

TEST_F(ChildrenOpenFiles, AStartedProgramHoldsOnlyItsStandardStreams) {
    // A detached child gets the standard streams we have (none under a test
    // runner without input); a piped one gets its three pipes.
    std::vector<int> ours;
    for (int fd = 0; fd < 3; ++fd)
        if (::fcntl(fd, F_GETFD) >= 0) ours.push_back(fd);
    const std::vector<int> standard{0, 1, 2};
    const struct {
        const char* how;
        bool piped;
    } cases[] = {{"piped, as MBROLA is", true}, {"detached, as an opener is", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.piped) {
            platform::PipedChild child;
            std::string error;
            ASSERT_TRUE(platform::startPiped({"sleep", "30"}, child, error)) << error;
            EXPECT_EQ(descriptorsOfProgram(child.pid, "sleep"), standard);
            EXPECT_EQ(platform::finishPiped(child, true), 128 + SIGKILL);
        } else {
            // A marker in our process group tells the detached child apart.
            const std::string marker = (base / "sleeper").string();
            fs::copy_file("/bin/sleep", marker);
            ASSERT_TRUE(platform::startDetached({marker, "30"}));
            pid_t pid = -1;
            for (int i = 0; i < 300 && pid < 0; ++i) {
                for (const auto& entry : fs::directory_iterator("/proc")) {
                    const std::string name = entry.path().filename().string();
                    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                    std::error_code ec;
                    if (fs::read_symlink(entry.path() / "exe", ec) == marker) pid = std::stoi(name);
                }
                if (pid < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_GT(pid, 0);
            EXPECT_EQ(descriptorsOfProgram(pid, "sleeper"), ours);
            ::kill(pid, SIGKILL);
            for (int i = 0; i < 100; ++i) {
                platform::reapStartedPrograms();
                if (::kill(pid, 0) != 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
}

}  // namespace
