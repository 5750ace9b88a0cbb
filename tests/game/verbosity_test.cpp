// How much the game says: a cell's place by the level, the level read from
// and written to Kirano.ini, and R before anything was said.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/suvars.h"
#include "game/suverb.h"
#include "settings/settings.h"
#include "tests/speech/speech_fixture.h"
#include "text/cp1252.h"

namespace {

// Cells are passed counting from 0 and spoken counting from 1, so row 3 is heard as "linha 4".
class Verbosity : public SpeechTest {
  protected:
    std::vector<std::string> phrases() override {
        return {"linha",
                "coluna",
                "nada para repetir",
                "verbosidade curta",
                "verbosidade completa",
                "verbosidade m\xednima"};
    }
    void SetUp() override {
        // The base fixture is set up first and torn down last, so both resets run while it is in
        // place.
        SpeechTest::SetUp();
        suvars::reset();
        suverb::resetVerbosity();
    }
    void TearDown() override {
        suverb::resetVerbosity();
        suvars::reset();
        SpeechTest::TearDown();
    }

    // The reset comes after the new settings, so a level held from an earlier case is dropped and
    // the next use reads the value just written.
    void level(const std::string& value) {
        settings("[QUADRIM]\r\nVERBOSIDADE=" + value + "\r\n");
        suverb::resetVerbosity();
    }

    // Binary reading keeps the bytes as written. With no file the result is empty, and a search in
    // it finds nothing.
    std::string userSettings() const {
        std::ifstream in(base + "/config/Kirano/Kirano.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Verbosity, ACellsPlaceByTheLevel) {
    const std::vector<std::string> row = {"say linha ", "say 4"},
                                   column = {"say  coluna ", "say 6"};
    // The row is spoken before the column, so the full announcement is the two lists joined in
    // that order.
    std::vector<std::string> both = row;
    both.insert(both.end(), column.begin(), column.end());
    const struct {
        const char* level;
        int column, row;  // the cell named; the player knows column 6, row 1
        std::vector<std::string> heard;
    } cases[] = {
        {"1", 5, 0, {"say linha ", "say 1", "say  coluna ", "say 6"}},
        {"1", 5, 3, both},
        {"2", 5, 3, row},  // same column
        {"2", 5, 0, {}},   // the place the player knows
        {"2", 0, 3, {"say linha ", "say 4", "say  coluna ", "say 1"}},
        {"2", 8, 0, {"say  coluna ", "say 9"}},
        {"3", 5, 3, {}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.column) + "," +
                     std::to_string(c.row));
        // The level and the player's place are set before commandBegins, so each command starts
        // from column 5, row 0. At level 2, cell 8,0 then differs only in its column and gives
        // "coluna 9"; at level 3 even the new row 3 is silent.
        level(c.level);
        suvars::setBoardColumn(5);
        suvars::setBoardRow(0);
        suverb::commandBegins();
        clearTranscript();
        suverb::sayCellPlace(c.column, c.row);
        EXPECT_EQ(eventsOf({"say", "clip"}), c.heard);
    }
}

TEST_F(Verbosity, BriefSaysAPlaceOnceWithinACommand) {
    start();
    level("2");
    suverb::commandBegins();  // the cursor at the top left
    // This call moves the known place from the top left to 4,4. The same cell is then silent, and
    // 4,6 says only its row, 7.
    suverb::sayCellPlace(4, 4);
    clearTranscript();
    suverb::sayCellPlace(4, 4);
    suverb::sayCellPlace(4, 6);
    EXPECT_EQ(eventsOf({"say", "clip"}), (std::vector<std::string>{"say linha ", "say 7"}));
}

TEST_F(Verbosity, LevelReadFromTheSettings) {
    // Blanks around the number are dropped; 0, 4 and a word all fall back to full.
    const std::pair<const char*, suverb::Level> cases[] = {
        {"1", suverb::Level::full}, {"2", suverb::Level::brief}, {" 3 ", suverb::Level::minimal},
        {"0", suverb::Level::full}, {"4", suverb::Level::full},  {"curta", suverb::Level::full},
    };
    for (const auto& [value, expected] : cases) {
        level(value);
        EXPECT_EQ(suverb::level(), expected) << value;
    }
    suverb::resetVerbosity();
    settings("");
    EXPECT_EQ(suverb::level(), suverb::Level::full) << "absent";
}

TEST_F(Verbosity, VCyclesAnnouncesAndWritesTheLevel) {
    start();
    // No level is given, so the cycle starts at full: the first step writes 2 and the third comes
    // back to 1. The unrelated key shows that writing the level leaves other settings alone.
    settings("[QUADRIM]\r\nARQTRAB=x\r\n");
    const std::pair<const char*, const char*> steps[] = {
        {"Verbosidade curta", "VERBOSIDADE=2"},
        {"Verbosidade m\xednima", "VERBOSIDADE=3"},
        {"Verbosidade completa", "VERBOSIDADE=1"},
    };
    for (const auto& [said, written] : steps) {
        clearTranscript();
        suverb::cycleLevel();
        EXPECT_EQ(eventsOf({"say"}), std::vector<std::string>{"say " + text::cp1252ToUtf8(said)});
        EXPECT_NE(userSettings().find(written), std::string::npos) << userSettings();
        EXPECT_NE(userSettings().find("ARQTRAB=x"), std::string::npos) << "the rest is kept";
    }
}

TEST_F(Verbosity, RepeatBeforeAnythingWasSaid) {
    start();
    suverb::repeatLastSaid();
    EXPECT_EQ(eventsOf({"say"}), std::vector<std::string>{"say Nada para repetir"});
    // That answer is not what a second R repeats: it says the same again.
    clearTranscript();
    suverb::commandBegins();
    suverb::repeatLastSaid();
    EXPECT_EQ(eventsOf({"say"}), std::vector<std::string>{"say Nada para repetir"});
}

}  // namespace
