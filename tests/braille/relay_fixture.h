// What the relay tests share: a real TCP server on an ephemeral loopback port
// that collects every line it receives, real processes that go by the braille
// server's name (tests/platform/process_fixture.h), and a relay that looks for
// its server among the test's own children, so a server program that runs
// elsewhere on the machine is not the test's.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "braille/relay.h"
#include "tests/platform/process_fixture.h"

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

// From now on the relay, in this process and in the programs it starts, looks
// for its server program among this test process's children only.
inline void relayAmongOwnChildren() {
    setenv(braille::relayParentVariable, std::to_string(getpid()).c_str(), 1);
}
