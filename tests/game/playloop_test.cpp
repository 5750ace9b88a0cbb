// The play loop and commands in the program's own process: the cases a key
// script of the whole program cannot reach (a work file changed during play,
// the first second of a game, a board with no empty cell, midnight).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/window.h"
#include "game/suarq.h"
#include "game/sujoga.h"
#include "game/sumsg.h"
#include "game/suvars.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "tests/speech/speech_fixture.h"
#include "text/cp1252.h"

namespace {

constexpr const char* solution =
    "643972581891645237527831649784253916256198374319467852432786195968514723175329468";

suvars::TBoard boardOf(const std::string& cells) {
    suvars::TBoard board;
    EXPECT_EQ(suarq::parseBoardText(cells, board), suarq::FileStatus::ok);
    return board;
}

class PlayLoop : public SpeechTest {
  protected:
    std::vector<std::string> phrases() override { return {"jogo iniciado", "nada"}; }

    void SetUp() override {
        SpeechTest::SetUp();
        suvars::reset();
        workFile = base + "/quadrim.tmp";
        suvars::setWorkFileName(workFile);
        start();
    }
    void TearDown() override {
        suvars::reset();
        SpeechTest::TearDown();
    }

    static void script(const std::string& keys) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(keys, entries, error)) << error;
        platform::headless::setScript(entries);
    }

    // Runs the loop until it ends, or until the script is used up and the
    // window closes.
    static bool playToTheEnd() {
        try {
            sujoga::playLoop();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    static std::string said(const std::string& key) {
        return "say " + text::cp1252ToUtf8(sumsg::messageText(key));
    }

    std::vector<std::string> heard() { return eventsOf({"say", "spell", "click", "beep", "key"}); }

    std::string workFile;
};

TEST_F(PlayLoop, RestoringAFullBoardCompletesTheGame) {
    std::string almost = solution;
    almost[0] = '0';
    suvars::setBoard(boardOf(almost));
    std::ofstream(workFile, std::ios::binary) << solution << "\r\n";
    script("F3\nwait 20000\nEnter\n");
    EXPECT_TRUE(playToTheEnd());
    const std::vector<std::string> h = heard();
    // F3 is an extended key: the restored clue is announced before the celebration.
    const std::vector<std::string> expected = {
        said("SUJOGINI"), "click",           "key 0 61",       "click",         "click",
        "click",          "say 6",           said("SUPARABE"), said("SUFOGOS"), "key 13",
        said("SUARQFIN"), "say quadrim.tmp", said("SUSALVO")};
    // The fireworks repeat until the key; the rest comes once, in this order.
    std::vector<std::string> once;
    for (const auto& e : h)
        if (e != said("SUFOGOS") || once.empty() || once.back() != said("SUFOGOS"))
            once.push_back(e);
    // The time spent may be said or not, depending on how long the loading took.
    std::vector<std::string> withoutTime;
    for (size_t i = 0; i < once.size(); ++i) {
        if (once[i] == said("SUTEMPO")) {
            ++i;
            continue;
        }
        withoutTime.push_back(once[i]);
    }
    EXPECT_EQ(withoutTime, expected);
    EXPECT_TRUE(suvars::gameOver());
}

TEST_F(PlayLoop, RestoringFromAMissingWorkFileKeepsTheBoard) {
    suvars::setBoard(boardOf(std::string(80, '0') + "9"));
    script("4\nF3\nEsc\nS\n");
    EXPECT_TRUE(playToTheEnd());
    EXPECT_EQ(heard(), (std::vector<std::string>{said("SUJOGINI"), "click", "key 52", "spell 4",
                                                 "key 0 61", "beep", said("SUARQNAO"), "spell 4",
                                                 "key 27", said("SUABAND"), "key 83"}));
    EXPECT_EQ(suvars::cellValue(0, 0), 4);
    EXPECT_FALSE(std::filesystem::exists(workFile));
}

TEST_F(PlayLoop, TimeIsSilentInTheFirstSecondAndCountsAcrossMidnight) {
    platform::headless::setWallClock(2025, 12, 31, 23, 59, 50, 0);
    suvars::startClock(platform::nowMs());
    console::delayMs(900);
    sujoga::sayElapsedTime();
    EXPECT_EQ(heard(), std::vector<std::string>{});
    // Twenty seconds later it is the next day.
    console::delayMs(19200);
    sujoga::sayElapsedTime();
    EXPECT_EQ(heard(), (std::vector<std::string>{said("SUTEMPO"), "say 20"}));
}

TEST_F(PlayLoop, EasiestCellOnAFullBoardIsTheTopLeftCell) {
    suvars::setBoard(boardOf(solution));
    suvars::setBoardColumn(5);
    suvars::setBoardRow(5);
    console::gotoXY(50, 5);
    sujoga::gotoEasiestCell();
    EXPECT_EQ(suvars::boardColumn(), 0);
    EXPECT_EQ(suvars::boardRow(), 0);
    EXPECT_EQ(heard(), (std::vector<std::string>{said("SUPOSICI"), said("SULIN"), "say 1",
                                                 said("SUCOL"), "say 1", "beep", "beep", "say 6"}));
    EXPECT_EQ(trimmedRow(7).substr(49), "linha 1 coluna 1");
}

}  // namespace
