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
#include "tests/braille/brltty_fixture.h"
#include "tests/speech/speech_fixture.h"
#include "text/cp1252.h"

namespace {

using brltty_fixture::Brltty;
using brltty_fixture::freeDisplayNumber;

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
