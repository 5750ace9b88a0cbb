// What the relay tests share: a real TCP server on an ephemeral loopback port
// that collects every line it receives, and a real process that goes by the
// braille server's name (a copy of sleep), stopped by its own pid.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Accepts one connection and keeps what arrives; closes it after closeAfter
// lines when that is not 0.
class LineServer {
  public:
    explicit LineServer(size_t closeAfter = 0) : closeAfter_(closeAfter) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        listen(listener_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~LineServer() {
        shutdown(listener_, SHUT_RDWR);
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    uint16_t port() const { return port_; }
    int connections() const { return connections_; }
    // Every byte received so far.
    std::string bytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    // The lines received so far, CR LF removed.
    std::vector<std::string> lines() {
        std::string all = bytes();
        std::vector<std::string> out;
        for (size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(all.substr(at, end - at));
        return out;
    }
    // Waits until at least n bytes arrived or the connection ended.
    bool waitForBytes(size_t n, int ms = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return bytes_.size() >= n || closed_;
        }) && bytes_.size() >= n;
    }
    // Waits until the client's side is closed (the client ended or closed).
    bool waitForClose(int ms = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return closed_; });
    }

  private:
    void serve() {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        ++connections_;
        char buffer[4096];
        size_t lineCount = 0;
        for (;;) {
            timeval tv{0, 100000};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !stop_) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            if (n <= 0) break;
            bytes_.append(buffer, static_cast<size_t>(n));
            for (ssize_t i = 0; i < n; ++i) lineCount += buffer[i] == '\n';
            changed_.notify_all();
            if (closeAfter_ && lineCount >= closeAfter_) break;
        }
        close(fd);
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    size_t closeAfter_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string bytes_;
    bool closed_ = false;
    std::thread thread_;
};

// A running program named `name` in `folder`: a copy of sleep, so its
// executable, its short name and its first argument all carry the name.
class NamedProcess {
  public:
    NamedProcess(const std::filesystem::path& folder, const std::string& name) {
        std::filesystem::create_directories(folder);
        path_ = folder / name;
        std::filesystem::copy_file("/bin/sleep", path_,
                                   std::filesystem::copy_options::overwrite_existing);
        pid_ = fork();
        if (pid_ == 0) {
            execl(path_.c_str(), path_.c_str(), "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Running once /proc shows the new program rather than the forked test.
        for (int i = 0; i < 200; ++i) {
            std::error_code e;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", e) == path_)
                break;
            usleep(5000);
        }
    }
    ~NamedProcess() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

  private:
    std::filesystem::path path_;
    pid_t pid_ = -1;
};
