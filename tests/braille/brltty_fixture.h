// A real BRLTTY for the tests: its virtual driver ("vr") needs no hardware and
// takes the display's part over a socket in the test's own folder; the test is
// that display. BrlAPI listens on a free loopback port (host 127.0.0.1:N, no
// key file). Every BRLTTY is stopped by its own pid.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "text/cp1252.h"

namespace brltty_fixture {

bool portFree(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

bool portAccepts(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// A BrlAPI display number whose port (4101 + N) nothing holds.
int freeDisplayNumber() {
    for (int n = 40 + getpid() % 50; n < 200; ++n)
        if (portFree(static_cast<uint16_t>(4101 + n))) return n;
    return -1;
}

// The text of a quoted string of the virtual driver's protocol.
std::string unquote(const std::string& line) {
    size_t open = line.find('"');
    std::string out;
    for (size_t i = open + 1; open != std::string::npos && i < line.size(); ++i) {
        if (line[i] == '"') break;
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        char next = line[++i];
        if ((next == 'X' || next == 'x') && i + 2 < line.size()) {
            out += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

// A BRLTTY with the virtual driver, and the test as its display of `cells` cells.
class Brltty {
  public:
    Brltty(const std::string& folder, int cells) : folder_(folder) {
        display_ = freeDisplayNumber();
        const std::string socketPath = folder + "/vr.sock";
        const std::string api = "auth=none,host=127.0.0.1:" + std::to_string(display_);
        std::vector<std::string> args = {"brltty", "-n",        "-q", "-e",
                                         "-l",     "warning",   "-f", "/dev/null",
                                         "-F",     "/dev/null", "-W", folder,
                                         "-U",     folder,      "-P", folder + "/brltty.pid",
                                         "-s",     "no",        "-x", "no",
                                         "-p",     "none",      "-m", "none",
                                         "-b",     "vr",        "-d", "server:" + socketPath,
                                         "-A",     api};
        pid_ = fork();
        if (pid_ == 0) {
            int log = open((folder + "/brltty.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 1);
            dup2(log, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("brltty", argv.data());
            _exit(127);
        }
        // The display connects to the driver and tells its size.
        for (int i = 0; i < 2000 && fd_ < 0; ++i) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                fd_ = fd;
            } else {
                close(fd);
                usleep(10000);
            }
        }
        if (fd_ < 0) return;
        send("cells " + std::to_string(cells));
        reader_ = std::thread([this] { read(); });
        for (int i = 0; i < 2000 && !portAccepts(static_cast<uint16_t>(4101 + display_)); ++i)
            usleep(10000);
        ready_ = portAccepts(static_cast<uint16_t>(4101 + display_));
    }

    ~Brltty() {
        stop();
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
    }

    // Ends this BRLTTY by its pid.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    bool ready() const { return ready_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(display_); }
    std::string log() const {
        std::ifstream in(folder_ + "/brltty.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A command of the display: a key ("FWinRt", "Route 7" ...).
    // BRLTTY's virtual driver takes one command a read: commands sent in one
    // burst would be lost but the first, so each waits a moment after the last.
    void send(const std::string& line) {
        std::this_thread::sleep_until(lastSend_ + std::chrono::milliseconds(60));
        lastSend_ = std::chrono::steady_clock::now();
        std::string l = line + "\n";
        ssize_t ignored = ::send(fd_, l.data(), l.size(), MSG_NOSIGNAL);
        (void)ignored;
    }

    // What the display shows: its text, and its cells as dot numbers.
    std::string visual() {
        std::lock_guard<std::mutex> lock(mutex_);
        return visual_;
    }
    std::vector<std::string> dots() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> cells;
        std::string all = unquote(dots_) + "|";
        for (size_t at = 0, bar; (bar = all.find('|', at)) != std::string::npos; at = bar + 1)
            cells.push_back(all.substr(at, bar - at));
        return cells;
    }
    // Waits until the display's text meets `ok`.
    bool waitUntil(const std::function<bool(const std::string&)>& ok, int ms = 15000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return ok(visual_); });
    }
    // Waits until the display shows `text` (the beginning of its cells).
    bool waitForVisual(const std::string& text, int ms = 15000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return visual_.compare(0, text.size(), text) == 0; });
    }

  private:
    void read() {
        std::string pending, pendingVisual;
        char buffer[4096];
        for (;;) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                // The text comes first, then its cells: both count from the cells on.
                if (line.rfind("Visual ", 0) == 0)
                    pendingVisual = text::utf8ToCp1252(unquote(line));
                if (line.rfind("Braille ", 0) != 0) continue;
                std::lock_guard<std::mutex> lock(mutex_);
                visual_ = pendingVisual;
                dots_ = line;
                changed_.notify_all();
            }
        }
    }

    std::string folder_;
    int display_ = -1;
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ready_ = false;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string visual_, dots_;
    std::chrono::steady_clock::time_point lastSend_{};
};

}  // namespace brltty_fixture
