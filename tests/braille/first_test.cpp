// Braille-first play: the line composed for the display, the answers the
// speech service keeps as text, the voice switched off (measured at the
// headless audio output), and a real BRLTTY's display with its keys.
#include <memory>

#include "braille/brltty.h"
#include "braille/first.h"
#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/rowoutput.h"
#include "speech/answers.h"
#include "speech/clips.h"
#include "tests/braille/brltty_fixture.h"
#include "tests/speech/speech_fixture.h"

namespace {

using braille::BoardRow;
using braille::composeFirstLine;

// Row 4 of a game: clues 5 and 3, the player's 7 and 1, the rest empty.
BoardRow sampleRow(int cursorColumn) {
    BoardRow r;
    r.row = 3;
    r.column = cursorColumn;
    const uint8_t digits[9] = {5, 3, 0, 0, 7, 0, 0, 1, 0};
    const bool entries[9] = {false, false, false, false, true, false, false, true, false};
    std::copy(digits, digits + 9, r.digits);
    std::copy(entries, entries + 9, r.entries);
    return r;
}

TEST(FirstLine, BoardRowForEachWidth) {
    const struct {
        int cells, cursorColumn;
        std::string answer, text;
        int cursor;     // cell of the cursor
        int firstCell;  // cell of board column 1
    } cases[] = {
        // Room for the place: it comes first; the answer follows the row.
        {40, 0, "5", "L4C1 53-|-7-|-1- 5", 5, 5},
        {80, 4, "7", "L4C5'53-|-7-|-1- 7", 10, 5},  // the cursor on the player's 7
        {20, 8, "", "L4C9 53-|-7-|-1-", 15, 5},
        // A narrow display keeps the row alone at its start.
        {12, 3, "Nada", "53-|-7-|-1- Nada", 4, 0},
        {19, 7, "", "53-|-7-|-1-", 9, 0},
    };
    for (const auto& c : cases) {
        const BoardRow row = sampleRow(c.cursorColumn);
        const auto line = composeFirstLine(c.cells, &row, c.answer);
        SCOPED_TRACE(std::to_string(c.cells) + " cells");
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.cursor, c.cursor);
        ASSERT_EQ(line.dots.size(), line.text.size());
        ASSERT_EQ(line.columnAt.size(), line.text.size());
        // Each board column at its cell, a box border between boxes, none elsewhere.
        const int box = c.firstCell;
        const int expectedColumns[11] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8};
        for (int i = 0; i < 11; ++i) EXPECT_EQ(line.columnAt[size_t(box + i)], expectedColumns[i]);
        EXPECT_EQ(std::count_if(line.columnAt.begin(), line.columnAt.end(),
                                [](int col) { return col >= 0; }),
                  9);
        // Dot 8 on the player's digits only.
        for (size_t i = 0; i < line.text.size(); ++i)
            EXPECT_EQ(line.dots[i], i == size_t(box + 5) || i == size_t(box + 9) ? 0x80 : 0)
                << "cell " << i << " '" << line.text[i] << "'";
    }
}

TEST(FirstLine, WithoutABoardOnlyTheAnswer) {
    const auto line = composeFirstLine(40, nullptr, "Qual o n\xedvel?\r\nf");
    EXPECT_EQ(line.text, "Qual o n\xedvel?  f");
    EXPECT_EQ(line.cursor, -1);
    EXPECT_EQ(braille::panSteps(line, 40), 1);
    EXPECT_EQ(braille::panSteps(composeFirstLine(40, nullptr, std::string(81, 'a')), 40), 3);
    EXPECT_EQ(braille::panSteps(composeFirstLine(40, nullptr, ""), 40), 1);
}

// What the speech service keeps as text, key by key.
class SpokenAnswers : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        start();
        speech::resetAnswers();
    }
    void TearDown() override {
        speech::resetAnswers();
        SpeechTest::TearDown();
    }
    // A key the program reads, as a command's key is read.
    static void keyTaken(uint8_t key) {
        console::pushKey(key);
        console::readKey();
    }
    static std::string clipText(const std::string& key) { return key == "SUNADA" ? "Nada" : "?"; }
};

TEST_F(SpokenAnswers, WhatOneKeyBringsIsOneAnswerAndTheEarlierOnesAreKept) {
    speech::setClipTextLookup(clipText);
    keyTaken('L');
    speech::speakText("Falta");
    speech::speakChar('4');
    speech::playClick();  // a sound without words shows nothing
    speech::playClip("SUNADA");
    EXPECT_EQ(speech::currentAnswer(), "Falta 4 Nada");
    EXPECT_TRUE(speech::answerIsFresh());
    keyTaken(' ');
    EXPECT_FALSE(speech::answerIsFresh());  // this key has said nothing yet
    speech::spellText("12");
    keyTaken(' ');
    speech::speakText("coluna ");
    EXPECT_EQ(speech::currentAnswer(), "coluna ");
    ASSERT_EQ(speech::previousAnswerCount(), 2u);
    EXPECT_EQ(speech::previousAnswer(1), "12");
    EXPECT_EQ(speech::previousAnswer(2), "Falta 4 Nada");
    EXPECT_EQ(speech::previousAnswer(3), "");
    // Dropped keys begin the next answer too.
    console::pushKey('x');
    console::discardKeys();
    speech::speakText("depois");
    EXPECT_EQ(speech::previousAnswer(1), "coluna ");
}

TEST_F(SpokenAnswers, OnlyTheNewestAnswersAreKeptAndAnAnswerStopsGrowing) {
    speech::setSpeechMuted(true);  // texts only: no time passes
    for (size_t i = 0; i < speech::keptAnswers + 5; ++i) {
        keyTaken(' ');
        speech::speakText("resposta " + std::to_string(i));
    }
    EXPECT_EQ(speech::previousAnswerCount(), speech::keptAnswers);
    EXPECT_EQ(speech::previousAnswer(1), "resposta " + std::to_string(speech::keptAnswers + 3));
    keyTaken(' ');
    for (int i = 0; i < 400; ++i) speech::speakText("*** Fogos ***");
    EXPECT_EQ(speech::currentAnswer().size(), speech::longestAnswer);
}

// With the voice off nothing reaches the sound output, the transcript still
// tells what was said, and the answers still hold it.
TEST_F(SpokenAnswers, SpeechOffPlaysNothingButKeepsTheText) {
    const struct {
        bool muted;
        bool sound;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.muted ? "voice off" : "voice on");
        speech::setSpeechMuted(c.muted);
        platform::headless::clearPlayedBlocks();
        clearTranscript();
        keyTaken(' ');
        speech::speakText("casa");
        speech::speakChar('7');
        speech::playClip("SUNADA");
        speech::waitForSpeechEnd();
        EXPECT_EQ(platform::headless::playedTotals().bytes > 0, c.sound);
        EXPECT_EQ(eventsOf({"say", "char", "clip"}),
                  (std::vector<std::string>{"say casa", "char 55", "clip SUNADA"}));
        EXPECT_EQ(speech::currentAnswer(), "casa 7 SUNADA");
    }
}

// Braille-first play on a real BRLTTY's display: what it shows and what its keys do.
class FirstDisplay : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        speech::resetAnswers();
        braille::resetBrailleFirst();
        console::addRowOutput(&braille::brlttyOutput);
    }
    void TearDown() override {
        braille::brlttyDisconnect();
        braille::resetBrailleFirst();
        speech::resetAnswers();
        unsetenv("BRLAPI_HOST");
        unsetenv("BRLAPI_AUTH");
        SpeechTest::TearDown();
    }

    // A display of `cells` cells, braille-first play on and a game's row shown.
    std::unique_ptr<brltty_fixture::Brltty> start(int cells) {
        auto b = std::make_unique<brltty_fixture::Brltty>(base, cells);
        EXPECT_TRUE(b->ready()) << b->log();
        setenv("BRLAPI_HOST", b->host().c_str(), 1);
        setenv("BRLAPI_AUTH", "none", 1);
        braille::setBrailleFirst(true);
        write("tela");  // opens the console, which connects the display
        EXPECT_TRUE(braille::brlttyActive()) << b->log();
        braille::showBoardRow(sampleRow(0));
        return b;
    }

    // The key bytes the display's key left for the program.
    static std::string keysAfter(brltty_fixture::Brltty& b, const std::string& command) {
        b.send(command);
        std::string keys;
        for (int i = 0; i < 300 && console::keyCount() == 0; ++i) {
            braille::brlttyInputWaiting(10);
            console::pumpAllMessages();
        }
        while (console::keyCount() > 0) keys += char(console::readKey());
        return keys;
    }
};

TEST_F(FirstDisplay, TheBoardRowAndTheAnswerWithTheirDots) {
    auto b = start(40);
    ASSERT_TRUE(b->ready());
    console::pushKey(' ');
    console::readKey();
    speech::speakText("Conflitos linha");
    ASSERT_TRUE(b->waitForVisual("L4C1 53-|-7-|-1- Conflitos linha")) << b->visual();
    const auto dots = b->dots();
    ASSERT_GE(dots.size(), 40u);
    EXPECT_NE(dots[5].find("78"), std::string::npos) << dots[5];   // the cursor, on a clue
    EXPECT_EQ(dots[6].find('8'), std::string::npos) << dots[6];    // a clue
    EXPECT_NE(dots[10].find('8'), std::string::npos) << dots[10];  // the player's 7
    EXPECT_EQ(dots[10].find('7'), std::string::npos) << dots[10];
    // The screen's rows no longer move the display.
    console::gotoXY(1, 20);
    write("outra linha");
    console::pumpAllMessages();
    EXPECT_TRUE(b->waitForVisual("L4C1 53-|-7-|-1- Conflitos linha"));
    // Off again: the display follows the screen, the row of its cursor.
    braille::setBrailleFirst(false);
    EXPECT_TRUE(b->waitForVisual("outra linha")) << b->visual();
}

TEST_F(FirstDisplay, DisplayKeysBecomeTheGamesKeys) {
    auto b = start(40);
    ASSERT_TRUE(b->ready());
    ASSERT_TRUE(b->waitForVisual("L4C1 53-|-7-|-1-")) << b->visual();
    const std::string right = {'\0', char(console::key::right)},
                      left = {'\0', char(console::key::left)};
    const struct {
        const char* command;
        std::string keys;
    } cases[] = {
        {"Route 10", right + right + right + right},  // over the 7, column 5
        {"Route 5", ""},                              // the cursor's own cell
        {"Route 8", ""},                              // a box border
        {"Route 30", ""},                             // past the board
        {"LnDn", {'\0', char(console::key::down)}},
        {"LnUp", {'\0', char(console::key::up)}},
        {"PassChar 55", "7"},
        {"PassChar 0xe7", "\xe7"},  // ç, in the program's code page
        {"PassChar 27", "\x1b"},
        {"KEY_ENTER", "\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(keysAfter(*b, c.command), c.keys) << c.command;
    // From column 9 back to column 1.
    braille::showBoardRow(sampleRow(8));
    ASSERT_TRUE(b->waitForVisual("L4C9")) << b->visual();
    EXPECT_EQ(keysAfter(*b, "Route 5"), left + left + left + left + left + left + left + left);
}

TEST_F(FirstDisplay, PanningReadsALongAnswerAndTheLineKeysGoBackThroughAnswers) {
    auto b = start(40);
    ASSERT_TRUE(b->ready());
    for (const char* said : {"primeira", "segunda"}) {
        console::pushKey(' ');
        console::readKey();
        speech::speakText(said);
    }
    console::pushKey(' ');
    console::readKey();
    const std::string longAnswer =
        "Jogo iniciado e uma resposta longa que passa da linha toda ate o fim";
    speech::speakText(longAnswer);
    const std::string line = "L4C1 53-|-7-|-1- " + longAnswer;
    ASSERT_TRUE(b->waitForVisual(line.substr(0, 40))) << b->visual();
    const auto pumpUntilShown = [&](const std::string& command, const std::string& shows) {
        b->send(command);
        for (int i = 0; i < 300 && b->visual().compare(0, shows.size(), shows) != 0; ++i) {
            braille::brlttyInputWaiting(10);
            console::pumpAllMessages();
        }
        return b->visual().compare(0, shows.size(), shows) == 0;
    };
    const struct {
        const char* command;
        std::string shows;
    } steps[] = {
        {"FWinRt", line.substr(40, 40)},
        {"FWinRt", line.substr(80)},
        {"FWinRt", line.substr(80)},  // the end stays
        {"FWinLt", line.substr(40, 40)},
        {"PrDifLn", "L4C1 53-|-7-|-1- (-1) segunda"},
        {"PrDifLn", "L4C1 53-|-7-|-1- (-2) primeira"},
        {"PrDifLn", "L4C1 53-|-7-|-1- (-2) primeira"},  // the oldest stays
        {"NxDifLn", "L4C1 53-|-7-|-1- (-1) segunda"},
        {"NxDifLn", line.substr(0, 40)},
    };
    for (const auto& s : steps)
        EXPECT_TRUE(pumpUntilShown(s.command, s.shows)) << s.command << ": " << b->visual();
    // A new answer is shown from its start.
    pumpUntilShown("FWinRt", line.substr(40, 40));
    console::pushKey(' ');
    console::readKey();
    speech::speakText("nova");
    EXPECT_TRUE(b->waitForVisual("L4C1 53-|-7-|-1- nova")) << b->visual();
}

}  // namespace

namespace {

// Braille-first play off: what is said leaves the display where the player
// panned it, as before there was any braille-first play.
TEST_F(FirstDisplay, OffTheSpokenAnswersLeaveThePlayersView) {
    auto b = std::make_unique<brltty_fixture::Brltty>(base, 40);
    ASSERT_TRUE(b->ready()) << b->log();
    setenv("BRLAPI_HOST", b->host().c_str(), 1);
    setenv("BRLAPI_AUTH", "none", 1);
    console::gotoXY(1, 2);
    write("linha de cima");
    console::gotoXY(1, 3);
    write("linha do cursor");
    ASSERT_TRUE(b->waitForVisual("linha do cursor")) << b->visual();
    b->send("LnUp");
    for (int i = 0; i < 300 && braille::brlttyViewRow() != 1; ++i) {
        braille::brlttyInputWaiting(10);
        console::pumpAllMessages();
    }
    ASSERT_TRUE(b->waitForVisual("linha de cima")) << b->visual();
    console::pushKey(' ');
    console::readKey();
    speech::speakText("uma resposta");
    console::pumpAllMessages();
    EXPECT_EQ(braille::brlttyViewRow(), 1);
    EXPECT_FALSE(b->waitForVisual("linha do cursor", 500)) << b->visual();
}

}  // namespace
