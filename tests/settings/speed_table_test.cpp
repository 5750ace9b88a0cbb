// A player's Kirano.ini that holds only the keys the player changed still
// speaks with the installation's speed table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "settings/ini.h"
#include "settings/settings.h"
#include "speech/settings_appliers.h"
#include "temp_home.h"

namespace {

// Copies the source tree's ini template into the temporary data root and keeps its text for a
// later comparison. The test adds a two-line player's file, asks for the settings of speeds 1 and
// 5, and checks each figure against the value read straight from the installed file. A loop then
// covers the word gap at all five speeds.
class SpeedTable : public TempHome {
  protected:
    void SetUp() override {
        // Must run first: it fills in installedIni and creates the folder the copy goes to.
        TempHome::SetUp();
        std::ifstream shipped(KIRANO_SOURCE_DIR "/data/Kirano.ini.in", std::ios::binary);
        std::stringstream text;
        text << shipped.rdbuf();
        installed = text.str();
        writeFile(installedIni, installed);
    }
    std::string installed;
};

TEST_F(SpeedTable, AFewKeysOfThePlayersOwnKeepTheInstallationsOthers) {
    // As the key guide's snippets invite a player to write it.
    writeFile(userIni, "[TRADUTOR]\nVELOCIDADE=5\n");
    EXPECT_EQ(settings::readNumber("TRADUTOR", "VELOCIDADE", 3, 1, 5), 5);
    const speech::SpeedSettings slow = speech::readSpeedSettings(1);
    const speech::SpeedSettings fast = speech::readSpeedSettings(5);
    for (const auto& [key, slowValue, fastValue] :
         {std::tuple{"CORTEFON", slow.unitCut, fast.unitCut},
          std::tuple{"SOBRAFON", slow.unitKept, fast.unitKept},
          std::tuple{"INTERPAL", slow.wordGap, fast.wordGap},
          std::tuple{"PAUSAPONTO", slow.pausePeriodMs, fast.pausePeriodMs},
          std::tuple{"PAUSAVIRG", slow.pauseCommaMs, fast.pauseCommaMs},
          std::tuple{"PAUSADOISPONTOS", slow.pauseColonMs, fast.pauseColonMs}}) {
        SCOPED_TRACE(key);
        const std::string k = key;
        // Table keys end in the speed digit, so CORTEFON at speed 1 is CORTEFON1. The comparison
        // is of text: a value written with a leading zero would fail.
        EXPECT_EQ(std::to_string(slowValue),
                  settings::readIniValue("SINTETIZADOR", k + "1", "", installedIni));
        EXPECT_EQ(std::to_string(fastValue),
                  settings::readIniValue("SINTETIZADOR", k + "5", "", installedIni));
        // Were both columns equal, a reader that ignored its speed argument would pass the two
        // checks above.
        EXPECT_NE(slowValue, fastValue) << "speeds 1 and 5 must differ";
    }
    // Words keep their gap at every speed.
    for (int speed = 1; speed <= 5; ++speed) EXPECT_GT(speech::readSpeedSettings(speed).wordGap, 0);
    // Reading settings must leave the installed file unchanged, byte for byte.
    EXPECT_EQ(readFile(installedIni), installed);
}

}  // namespace
