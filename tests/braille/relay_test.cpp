// The relay client and its socket operations, against a real TCP server on an
// ephemeral port and a real process of the braille server's name; the relay
// looks for it among the test's children only.
#include <dirent.h>
#include <poll.h>

#include <chrono>

#include "braille/net.h"
#include "braille/relay.h"
#include "console/rowoutput.h"
#include "platform/paths.h"
#include "tests/braille/relay_fixture.h"
#include "tests/console/console_fixture.h"
#include "text/cp1252.h"

namespace {

// The count includes "." and ".." and the descriptor that opendir itself holds, so it is a fixed
// amount too high; only the difference between two calls means anything.
int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

// Gives a row as the relay sends it, filled to 80 columns: "um" gets 78 spaces. The text must not
// be longer than 80, because the unsigned subtraction would wrap to a huge length and the string
// constructor would throw.
std::string padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

// The accepted form is wider than an IPv4 address: more than four groups pass, and so do leading
// zeros. Length is the other limit: "1.2.3.4.5.6.7.8" has 15 characters and passes, one digit more
// is refused although each group is in range.
TEST(DottedQuad, Table) {
    const struct {
        const char* text;
        bool quad;
    } cases[] = {
        {"10.0.0.1", true},          {"127.0.0.1", true},   {"255.255.255.255", true},
        {"1.2.3.4", true},           {"1.2.3.4.5", true},   {"001.002.003.004", true},
        {"10.0.0", false},           {"300.1.1.1", false},  {"256.0.0.1", false},
        {".1.2.3.4", false},         {"1..2.3.4", false},   {"1.2.3.4.", false},
        {"1.2.3.", false},           {"1234.1.1.1", false}, {"1.2.3.a", false},
        {"localhost", false},        {"", false},           {"1.2.3.4.5.6.7.8", true},
        {"1.2.3.4.5.6.7.89", false},  // 16 characters
    };
    for (const auto& c : cases) EXPECT_EQ(braille::isDottedQuad(c.text), c.quad) << c.text;
}

TEST(ResolveHost, NumbersNamesAndFailures) {
    EXPECT_EQ(braille::resolveHost("127.0.0.1"), htonl(0x7f000001));
    EXPECT_EQ(braille::resolveHost("10.1.2.3"), htonl(0x0a010203));
    EXPECT_EQ(braille::resolveHost("localhost"), htonl(0x7f000001));
    EXPECT_EQ(braille::resolveHost(""), 0u);
    EXPECT_EQ(braille::resolveHost("300.1.1.1"), 0u);  // not a quad, and no such name
    EXPECT_EQ(braille::resolveHost(std::string(129, 'a')), 0u);
}

TEST(TcpConnect, NothingListeningLeavesNoSocket) {
    // Declared outside the block because the number must outlive the server: leaving the block
    // joins its thread and closes the listener, so the later connect is refused.
    uint16_t port;
    {
        LineServer closed;  // a port that was free a moment ago and is closed again
        port = closed.port();
        int fd = braille::tcpConnect("127.0.0.1", port);  // wakes the server's accept
        ASSERT_NE(fd, braille::invalidSocket);
        close(fd);
    }
    // Counted only after the server has gone, so that a socket left behind by one of the two
    // failures, a refused connection and a name that does not resolve, is all that can raise the
    // number.
    int before = openDescriptors();
    EXPECT_EQ(braille::tcpConnect("127.0.0.1", port), braille::invalidSocket);
    EXPECT_EQ(braille::tcpConnect("no.such.host.invalid", port), braille::invalidSocket);
    EXPECT_EQ(openDescriptors(), before);
}

// A loopback listener that never accepts, its queue filled until a further
// connection cannot complete: what a stopped or stuck server program looks like.
class FullBacklog {
  public:
    FullBacklog() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        listen(listener_, 0);
        for (int i = 0; i < 8 && !full_; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            clients_.push_back(fd);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
            pollfd p{fd, POLLOUT, 0};
            full_ = poll(&p, 1, 300) == 0;  // this one waits: the queue is full
        }
    }
    ~FullBacklog() {
        for (int fd : clients_) close(fd);
        close(listener_);
    }
    bool full() const { return full_; }
    uint16_t port() const { return port_; }

  private:
    int listener_ = -1;
    uint16_t port_ = 0;
    bool full_ = false;
    std::vector<int> clients_;
};

TEST(TcpConnect, LoopbackListenerThatNeverAcceptsGivesUpWithinTheLoopbackBound) {
    FullBacklog stuck;
    ASSERT_TRUE(stuck.full());
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(braille::tcpConnect(host, stuck.port()), braille::invalidSocket) << host;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Bounded by the loopback limit, far below the 20 s of the network setting.
        EXPECT_LT(waited.count(), 4 * braille::loopbackTimeoutMs) << host;
        EXPECT_GE(waited.count(), braille::loopbackTimeoutMs / 2) << host;
    }
}

TEST(TcpSendLine, EmptyTextIsCrLfAndTextIsFollowedByIt) {
    LineServer server;
    int fd = braille::tcpConnect("localhost", server.port());
    ASSERT_NE(fd, braille::invalidSocket);
    EXPECT_TRUE(braille::tcpSendLine(fd, ""));
    ASSERT_TRUE(server.waitForBytes(2));
    EXPECT_EQ(server.bytes(), "\r\n");
    EXPECT_TRUE(braille::tcpSendLine(fd, "linha"));
    // The wait counts from the start of the connection: 2 bytes of the empty line, then 5 letters
    // and CR LF make 9.
    ASSERT_TRUE(server.waitForBytes(9));
    EXPECT_EQ(server.bytes(), "\r\nlinha\r\n");
    close(fd);
}

TEST(TcpSendLine, ServerGoneCostsTheLineAndNoSignal) {
    int fd;
    {
        // Closes after one line, so "um" is enough to make the server hang up while fd stays open
        // on this side.
        LineServer server(1);
        fd = braille::tcpConnect("localhost", server.port());
        ASSERT_NE(fd, braille::invalidSocket);
        braille::tcpSendLine(fd, "um");
        ASSERT_TRUE(server.waitForClose());
    }
    bool anyFailed = false;
    // A send right after the peer has closed can still succeed, since the kernel only queues the
    // bytes; the reset that comes back makes a later one fail. That is why one failure among the
    // 20 is enough.
    for (int i = 0; i < 20; ++i) anyFailed |= !braille::tcpSendLine(fd, "perdida");
    EXPECT_TRUE(anyFailed);  // and the test program is still here: no SIGPIPE
    close(fd);
}

class Relay : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console::addRowOutput(&braille::relayOutput);
        relayAmongOwnChildren();
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        braille::brailleDisconnect();
        unsetenv(braille::relayParentVariable);
    }
    void port(uint16_t p) { settings("[BRAILLE]\r\nPORTA=" + std::to_string(p) + "\r\n"); }
    // The program has drawn and waits: the rows it changed go out.
    static void drawn() { console::delayMs(0); }
    // Runs a table's steps: "@r" moves the cursor to column 1 of row r, "|" is
    // the program waiting, "#" clears the screen, anything else is written.
    static void play(const std::vector<std::string>& steps) {
        for (const std::string& step : steps)
            if (step[0] == '@')
                console::gotoXY(1, step[1] - '0');
            else if (step == "|")
                drawn();
            else if (step == "#")
                console::clearScreen();
            else
                write(step);
    }
    std::filesystem::path programs() const { return std::filesystem::path(base) / "programs"; }
    static std::string caption() { return platform::headless::windowTitle(); }
};

TEST_F(Relay, PortSetting) {
    // 80 is the fallback for a value that is absent, empty, not a number, zero or above 65535. Cut
    // to 16 bits, 70000 would give 4464, so getting 80 shows that the range is checked.
    const struct {
        const char* value;
        uint16_t port;
    } cases[] = {{nullptr, 80}, {"", 80},       {"abc", 80},     {"0", 80},
                 {"70000", 80}, {"8080", 8080}, {"65535", 65535}};
    for (const auto& c : cases) {
        settings(c.value ? std::string("[BRAILLE]\r\nPORTA=") + c.value + "\r\n" : "");
        EXPECT_EQ(braille::relayPort(), c.port) << (c.value ? c.value : "absent");
    }
}

TEST_F(Relay, ScopeFromTheEnvironment) {
    const struct {
        const char* value;
        int parent;
    } cases[] = {{nullptr, 0}, {"", 0},    {"1234", 1234},           {"12a", 0},
                 {"-5", 0},    {" 12", 0}, {"999999999", 999999999}, {"1234567890", 0}};
    for (const auto& c : cases) {
        if (c.value)
            setenv(braille::relayParentVariable, c.value, 1);
        else
            unsetenv(braille::relayParentVariable);
        EXPECT_EQ(braille::relayScope().parent, c.parent) << (c.value ? c.value : "unset");
    }
}

// A server program some other user or test runs is not this test's.
TEST_F(Relay, WithoutTheServerProgramNothingIsSentAndTheCaptionStays) {
    LineServer server;
    port(server.port());
    NamedProcess elsewhere(programs() / "elsewhere", "dotrelay.exe", NamedProcess::Parent::other);
    ASSERT_TRUE(platform::processRunning("dotrelay.exe"));  // seen by a look at every process
    write("abc");
    console::gotoXY(1, 5);
    EXPECT_FALSE(braille::brailleActive());
    EXPECT_FALSE(console::rowOutputsActive());
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(caption(), text::utf8ToCp1252(platform::executablePath()).substr(0, 79));
}

TEST_F(Relay, ServerProgramWithoutAListenerLeavesTheClientOff) {
    uint16_t free;
    {
        // Lends its port number and goes; the connection opened and closed below ends its accept.
        // The process started afterwards passes the name check, which leaves the refused
        // connection as the reason for staying off.
        LineServer gone;
        free = gone.port();
        close(braille::tcpConnect("127.0.0.1", free));
    }
    NamedProcess relay(programs(), "dotrelay.exe");
    port(free);
    write("abc");
    EXPECT_FALSE(braille::brailleActive());
}

TEST_F(Relay, ThreeLettersOnAnEmptyRowAreOneLineAndTheCaption) {
    LineServer server;
    port(server.port());
    NamedProcess relay(programs(), "dotrelay.exe");
    write("abc");
    drawn();
    ASSERT_TRUE(braille::brailleActive());
    ASSERT_TRUE(server.waitForBytes(82));
    EXPECT_EQ(server.bytes(), "abc" + std::string(77, ' ') + "\r\n");
    EXPECT_EQ(caption(), "abc");
}

TEST_F(Relay, GotoXyFromAnotherRowToAnUnchangedRowSendsItAgain) {
    LineServer server;
    port(server.port());
    NamedProcess relay(programs(), "dotrelay.exe");
    write("  abc  ");
    drawn();
    console::gotoXY(40, 1);  // the cursor stays on its row: nothing new to show
    drawn();
    console::gotoXY(1, 3);
    drawn();
    console::gotoXY(5, 1);
    drawn();
    ASSERT_TRUE(server.waitForBytes(3 * 82));
    EXPECT_EQ(server.lines(),
              (std::vector<std::string>{padded("  abc"), padded(""), padded("  abc")}));
    EXPECT_EQ(caption(), "abc");
}

// A row goes out once the program has drawn and waits, when its text differs
// from what the relay last got for it or the cursor came to it from another
// row: the states a drawing passes through, and redraws that change nothing,
// are not sent.
TEST_F(Relay, RedrawsThatChangeNothingAreNotSent) {
    const struct {
        const char* label;
        std::vector<std::string> steps;  // as play() takes them
        std::vector<std::string> lines;
    } cases[] = {
        {"the same text written over itself",
         {"abc", "|", "\rabc", "|", "\rabc", "|", "\rab", "|", "\rabd"},
         {padded("abc"), padded("abd")}},
        // (the window opens with the first write: the first move is not announced)
        {"a row drawn cell by cell, each cell once",
         {"@1", "1", "|", "@1", "1 2", "|", "@1", "1 2 3"},
         {padded("1"), padded("1 2"), padded("1 2 3")}},
        {"a screen drawn twice: the second time only the rows the cursor comes to",
         {"@1", "um", "|", "@2", "dois", "|", "@1", "um", "|", "@2", "dois"},
         {padded("um"), padded("dois"), padded("um"), padded("dois")}},
        {"a row drawn cell by cell with no wait between: only what stands",
         {"@1", "1", "@1", "1 2", "@1", "1 2 3"},
         {padded("1 2 3")}},
        {"a screen cleared and drawn again as it was, the cursor where it was",
         {"@1", "um", "@2", "dois", "|", "#", "@1", "um", "@2", "dois"},
         {padded("um"), padded("dois")}},
        {"a row through other texts and back",
         {"abc", "|", "\rxyz", "\rab", "\rabc"},
         {padded("abc")}},
        {"the cursor away and back between two waits",
         {"@1", "um", "|", "@3", "@1"},
         {padded("um")}},
        {"a row the clear left blank, once the cursor is on it",
         {"@1", "um", "|", "#", "@1"},
         {padded("um"), padded("")}},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        console::addRowOutput(&braille::relayOutput);
        braille::brailleDisconnect();
        LineServer server;
        port(server.port());
        NamedProcess relay(programs(), "dotrelay.exe");
        play(c.steps);
        drawn();
        write("\r\n.");  // a last line, so the wait knows every line is in
        drawn();
        std::vector<std::string> wanted = c.lines;
        wanted.push_back(padded("."));
        size_t expected = wanted.size() * 82;
        server.waitForBytes(expected);
        std::vector<std::string> got = server.lines();
        EXPECT_EQ(got, wanted) << c.label;
    }
}

// Only a wait settles the screen: the message pump of every write statement
// does not, and a key read, a delay, a wait for events and the console's close do.
TEST_F(Relay, RowsGoOutWhenTheProgramWaits) {
    const struct {
        const char* label;
        void (*wait)();
    } cases[] = {
        {"a delay", [] { console::delayMs(0); }},
        {"a wait for events",
         [] {
             platform::Event wake;
             wake.type = platform::EventType::wakeUp;
             platform::headless::injectEvent(wake);
             console::waitAndPump(0);
         }},
        {"a key read, the key already there",
         [] {
             console::pushKey('k');
             console::readKey();
         }},
        {"the console's close", [] { EXPECT_THROW(console::closeConsole(0), ProgramEnded); }},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        console::addRowOutput(&braille::relayOutput);
        braille::brailleDisconnect();
        LineServer server;
        port(server.port());
        NamedProcess relay(programs(), "dotrelay.exe");
        write("primeiro");
        console::keyPressed();  // as the output stream does after each statement
        console::gotoXY(1, 2);
        write("segundo");
        console::pumpAllMessages();
        write("\rSEGUNDO");
        c.wait();
        server.waitForBytes(2 * 82);
        EXPECT_EQ(server.lines(), (std::vector<std::string>{padded("primeiro"), padded("SEGUNDO")}))
            << c.label;
    }
}

TEST_F(Relay, WrapAndLineFeedSendTheRowLeftThenTheRowWritten) {
    const struct {
        const char* label;
        std::string output;
        std::vector<std::string> lines;
    } cases[] = {
        {"line feed", "um\r\ndois", {padded("um"), padded("dois")}},
        {"line feed last: the new row waits for its text", "um\r\n", {padded("um")}},
        {"wrap after 80", std::string(80, 'x') + "y", {std::string(80, 'x'), padded("y")}},
        {"exactly 80: no wrap yet", std::string(80, 'x'), {std::string(80, 'x')}},
        {"one write, one row, one line", "abc\rxy", {padded("xyc")}},
        {"an empty row passed over is not drawn, so not sent",
         "a\n\nb",
         {padded("a"), padded("b")}},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        console::addRowOutput(&braille::relayOutput);
        braille::brailleDisconnect();
        LineServer server;
        port(server.port());
        NamedProcess relay(programs(), "dotrelay.exe");
        write(c.output);
        drawn();
        size_t expected = 0;
        for (const auto& l : c.lines) expected += l.size() + 2;
        server.waitForBytes(expected);
        EXPECT_EQ(server.lines(), c.lines) << c.label;
        EXPECT_EQ(server.bytes().size(), expected) << c.label;
    }
}

TEST_F(Relay, ScrollingAtTheLastRowSendsTheRowsInOrder) {
    LineServer server;
    port(server.port());
    NamedProcess relay(programs(), "dotrelay.exe");
    console::gotoXY(1, 25);  // before the window: nothing to announce yet
    write("fundo\nnovo");
    drawn();
    server.waitForBytes(2 * 82);
    EXPECT_EQ(server.lines(), (std::vector<std::string>{padded("fundo"), padded("novo")}));
    EXPECT_EQ(trimmedRow(24), "fundo");
    EXPECT_EQ(trimmedRow(25), "novo");
}

// A scroll moves what the relay got for each row with the row's text: the same
// text on the new last row is a new line, and the row it moved to is not new.
TEST_F(Relay, ScrolledRowsCarryWhatTheRelayGot) {
    LineServer server;
    port(server.port());
    NamedProcess relay(programs(), "dotrelay.exe");
    console::gotoXY(1, 25);
    write("um\num\num");
    drawn();
    console::gotoXY(1, 24);
    write("um");  // the cursor came to it: sent again
    drawn();
    write("\rum");  // neither changed nor moved to
    drawn();
    console::gotoXY(1, 25);
    write("fim");
    drawn();
    server.waitForBytes(5 * 82);
    EXPECT_EQ(server.lines(), (std::vector<std::string>{padded("um"), padded("um"), padded("um"),
                                                        padded("um"), padded("fim")}));
    EXPECT_EQ(trimmedRow(23), "um");
}

TEST_F(Relay, ServerThatClosesCostsOnlyTheLostLines) {
    LineServer server(2);
    port(server.port());
    NamedProcess relay(programs(), "dotrelay.exe");
    write("um\r\ndois\r\n");
    drawn();
    ASSERT_TRUE(server.waitForClose());
    // The program goes on writing (no SIGPIPE ends it) and the caption still follows.
    for (int i = 0; i < 200; ++i) {
        write("linha " + std::to_string(i) + "\r\n");
        console::gotoXY(1, 1 + i % 25);
        drawn();
    }
    write("fim");
    EXPECT_EQ(caption(), "fim");
    EXPECT_EQ(server.lines(), (std::vector<std::string>{padded("um"), padded("dois")}));
}

TEST_F(Relay, ClosingTheConsoleClosesTheConnection) {
    LineServer server;
    port(server.port());
    NamedProcess relay(programs(), "dotrelay.exe");
    write("abc");
    ASSERT_TRUE(braille::brailleActive());
    EXPECT_THROW(console::closeConsole(0), ProgramEnded);
    EXPECT_FALSE(braille::brailleActive());
    EXPECT_TRUE(server.waitForClose());
    EXPECT_EQ(server.lines(), std::vector<std::string>{padded("abc")}) << "drawn before the close";
}

}  // namespace
