// BRLTTY through BrlAPI, with a real BRLTTY started by the test: its virtual
// driver ("vr") needs no hardware and takes the display's part over a socket
// in the test's own folder; the test is that display. BrlAPI listens on a free
// loopback port (host 127.0.0.1:N, no key file). Every BRLTTY is stopped by
// its own pid.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "braille/brltty.h"
#include "console/rowoutput.h"
#include "platform/paths.h"
#include "speech/review.h"
#include "tests/speech/speech_fixture.h"
#include "text/cp1252.h"

namespace {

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
    void send(const std::string& line) {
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
};

std::string padded(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}

class BrlttyDisplay : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        speech::resetScreenReview();
        console::addRowOutput(&braille::brlttyOutput);
    }
    void TearDown() override {
        speech::resetScreenReview();
        braille::brlttyDisconnect();
        unsetenv("BRLAPI_HOST");
        unsetenv("BRLAPI_AUTH");
        SpeechTest::TearDown();
    }

    // Starts a BRLTTY whose display has `cells` cells and points BrlAPI at it.
    std::unique_ptr<Brltty> startBrltty(int cells) {
        auto b = std::make_unique<Brltty>(base, cells);
        EXPECT_TRUE(b->ready()) << b->log();
        setenv("BRLAPI_HOST", b->host().c_str(), 1);
        setenv("BRLAPI_AUTH", "none", 1);
        return b;
    }

    // Pumps the console's messages until the display's keys have been read.
    static bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            braille::brlttyInputWaiting(10);
            console::pumpAllMessages();
        }
        return done();
    }

    static void put(int column, int row, const std::string& text) {
        console::gotoXY(column, row);
        write(text);
    }

    std::string heardInReview(const std::string& keys) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        EXPECT_TRUE(platform::parseKeyScript(keys, entries, error)) << error;
        platform::headless::setScript(entries);
        clearTranscript();
        speech::screenReview();
        std::string out;
        for (const auto& e : eventsOf({"char", "click", "beep", "say", "spell"}))
            out += (out.empty() ? "" : "; ") + e;
        return out;
    }
};

TEST_F(BrlttyDisplay, NoBrlttyMeansNothingSilentlyAndAtOnce) {
    int n = freeDisplayNumber();
    setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(n)).c_str(), 1);
    auto start = std::chrono::steady_clock::now();
    write("sem linha braille");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(braille::brlttyActive());
    EXPECT_FALSE(console::rowOutputsActive());
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
}

TEST_F(BrlttyDisplay, RowUnderTheCursorReachesTheDisplayWithTheCursor) {
    auto brltty = startBrltty(40);
    ASSERT_TRUE(brltty->ready());
    put(1, 3, "Posi\xe7\xe3o do cursor");
    ASSERT_TRUE(braille::brlttyActive()) << brltty->log();
    EXPECT_TRUE(brltty->waitForVisual(padded("Posi\xe7\xe3o do cursor", 40)))
        << brltty->visual() << "\n"
        << brltty->log();
    // The cursor, after the last letter (cell 18), carries dots 7 and 8.
    auto cells = brltty->dots();
    ASSERT_GE(cells.size(), 40u);
    EXPECT_NE(cells[17].find("78"), std::string::npos) << cells[17];
    EXPECT_EQ(cells[16].find('7'), std::string::npos) << cells[16];
    // The caption stays the program's: only the relay drives it.
    EXPECT_EQ(platform::headless::windowTitle(),
              text::utf8ToCp1252(platform::executablePath()).substr(0, 79));
    // Re-sent as the relay's lines are: gotoXY shows the row it goes to.
    put(1, 7, "outra linha");
    console::gotoXY(5, 3);
    EXPECT_TRUE(brltty->waitForVisual(padded("Posi\xe7\xe3o do cursor", 40)));
    console::gotoXY(3, 7);
    EXPECT_TRUE(brltty->waitForVisual(padded("outra linha", 40)));
}

TEST_F(BrlttyDisplay, PanningMovesAlongTheRowAndToTheNextAndPreviousRows) {
    auto brltty = startBrltty(40);
    ASSERT_TRUE(brltty->ready());
    put(1, 2, "linha de cima");
    put(1, 3, std::string(40, 'a') + "segunda metade");
    // The cursor is in the second half: the display shows that half.
    ASSERT_TRUE(brltty->waitForVisual(padded("segunda metade", 40))) << brltty->visual();
    const struct {
        const char* key;
        int row, column;
        std::string shows;
    } steps[] = {
        {"FWinLt", 2, 0, std::string(40, 'a')},        {"FWinLt", 1, 40, std::string(40, ' ')},
        {"FWinLt", 1, 0, padded("linha de cima", 40)}, {"FWinRt", 1, 40, std::string(40, ' ')},
        {"FWinRt", 2, 0, std::string(40, 'a')},        {"LnDn", 3, 0, std::string(40, ' ')},
        {"LnUp", 2, 0, std::string(40, 'a')},
    };
    for (const auto& s : steps) {
        brltty->send(s.key);
        EXPECT_TRUE(pumpUntil([&] {
            return braille::brlttyViewRow() == s.row && braille::brlttyViewColumn() == s.column;
        })) << s.key;
        EXPECT_TRUE(brltty->waitForVisual(s.shows)) << s.key << ": " << brltty->visual();
    }
    // Output brings the view back to the cursor.
    write("!");
    EXPECT_TRUE(brltty->waitForVisual(padded("segunda metade!", 40)));
}

TEST_F(BrlttyDisplay, RoutingKeyMovesTheReviewCursorToThatCell) {
    auto brltty = startBrltty(40);
    ASSERT_TRUE(brltty->ready());
    put(1, 5, "Nome: Maria");
    console::gotoXY(1, 5);
    ASSERT_TRUE(brltty->waitForVisual(padded("Nome: Maria", 40)));
    // The display's routing key over the "M" of Maria (cell 7).
    brltty->send("Route 6");
    ASSERT_TRUE(braille::brlttyInputWaiting(5000));
    EXPECT_EQ(heardInReview("Ctrl+K\nEsc"), "beep; char 77; say 5 7; beep; beep");
    EXPECT_EQ(console::whereX(), 1);  // the console cursor goes back after the review
}

TEST_F(BrlttyDisplay, RoutingOutsideAReviewDoesNothing) {
    auto brltty = startBrltty(40);
    ASSERT_TRUE(brltty->ready());
    put(1, 5, "Nome: Maria");
    ASSERT_TRUE(brltty->waitForVisual(padded("Nome: Maria", 40)));
    brltty->send("Route 6");
    ASSERT_TRUE(braille::brlttyInputWaiting(5000));
    console::pumpAllMessages();
    EXPECT_EQ(console::keyCount(), 0);
    EXPECT_FALSE(speech::routeReviewCursor(7, 5));
}

TEST_F(BrlttyDisplay, BrlttyThatGoesAwayCostsNothingButTheDisplay) {
    auto brltty = startBrltty(40);
    ASSERT_TRUE(brltty->ready());
    put(1, 1, "antes");
    ASSERT_TRUE(brltty->waitForVisual(padded("antes", 40)));
    brltty->stop();
    for (int i = 0; i < 50; ++i) {
        put(1, 1 + i % 25, "depois " + std::to_string(i));
        console::pumpAllMessages();
    }
    EXPECT_FALSE(braille::brlttyActive());
    EXPECT_EQ(trimmedRow(25), "depois 49");
}

}  // namespace
