// A braille relay that accepts the game's connection and then never reads:
// once the socket's buffers are full every further line is dropped, and the
// game goes on answering keys instead of waiting on the relay. A game that
// waited on each line would not answer 1,500 moves within the test's time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/braille/relay_fixture.h"
#include "tests/quadrim/scenario.h"

namespace {

// Listens on an ephemeral loopback port with the smallest receive buffer,
// accepts and holds connections, and reads nothing.
class StalledServer {
  public:
    StalledServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int smallest = 1;
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        listen(listener_, 4);
    }
    ~StalledServer() { close(listener_); }
    uint16_t port() const { return port_; }
    // Bytes waiting unread on the accepted connection (accepting it now); -1
    // when no connection came within `ms`.
    int unread(int ms = 5000) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, ms) != 1) return -1;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return -1;
        char buffer[1 << 16];
        int total = 0;
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) total += int(n);
        close(fd);
        return total;
    }

  private:
    int listener_ = -1;
    uint16_t port_ = 0;
};

class RelayStall : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        relayAmongOwnChildren();
    }
    void TearDown() override {
        unsetenv(braille::relayParentVariable);
        QuadrimScenario::TearDown();
    }
};

TEST_F(RelayStall, ARelayThatStopsReadingCostsOnlyItsLines) {
    StalledServer server;
    settings("[BRAILLE]\r\nPORTA=" + std::to_string(server.port()) + "\r\n");
    NamedProcess relay(base / "programs", "dotrelay.exe");
    puzzle("facil", "exemplo.sud", easyPuzzle);
    // Each move sends rows of 82 bytes to a relay that takes none of them.
    std::string keys = newEasyGame();
    constexpr int moves = 1500;
    for (int i = 0; i < moves; ++i) keys += i % 16 < 8 ? "Down\n" : "Up\n";
    keys += "Esc\nS\n";
    const Transcript t = run(keys);
    EXPECT_EQ(t.status, 0);
    int keysRead = 0;
    for (const auto& e : t.events) keysRead += e.kind == "key";
    EXPECT_GE(keysRead, moves) << "every move was read and answered";
    EXPECT_EQ(count(heard(t), say("SUFIM")), 1);
    // The relay did get the start of the game. How much more waits for it is
    // the kernel's business: the game's send buffer grows by itself (up to
    // megabytes on a loaded machine), so no upper bound is the game's.
    const int unread = server.unread();
    ASSERT_NE(unread, -1) << "the game never connected to the relay";
    EXPECT_GT(unread, 0);
}

}  // namespace
