// What the speech service reads from the settings file: the speed and
// low-vision appliers, the unit voice's folders, and when the file is read.
#include <chrono>
#include <thread>

#include "console/largeprint.h"
#include "settings/ini.h"
#include "settings/settings.h"
#include "speech_fixture.h"

namespace {

// Adds one helper to the shared fixture: a raw reader, so that a test can tell whether a start of
// speech changed the settings file by even one byte.
class SpeechSettingsRead : public SpeechTest {
  protected:
    // Binary mode keeps line ends as they are on disk, so the result can be compared with the text
    // the test wrote. A file that cannot be opened gives an empty string, not an error.
    static std::string readText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The digit at the end of a key is the speed it belongs to, so each row sets keys for the speed it
// then selects. A value that is no number falls back to the default: PAUSAPONTO2=abc leaves 250,
// while PAUSAVIRG2=90 in the same section is taken. For the two flags any odd text such as x
// counts as yes; Nao and an empty value leave them off.
TEST_F(SpeechSettingsRead, SpeedSettings) {
    const struct {
        const char* ini;
        int speed;
        int period, comma, colon;
        bool fast, boost;
    } cases[] = {
        {"", 3, 250, 150, 200, false, false},
        {"[SINTETIZADOR]\nPAUSAPONTO2=abc\nPAUSAVIRG2=90\n", 2, 250, 90, 200, false, false},
        {"[SINTETIZADOR]\nCORTAFALA5=Sim\nRAPIDINHO5=x\nPAUSADOISPONTOS5=10\n", 5, 250, 150, 10,
         true, true},
        {"[SINTETIZADOR]\nCORTAFALA4=Nao\nRAPIDINHO4=\n", 4, 250, 150, 200, false, false},
    };
    for (const auto& c : cases) {
        settings(c.ini);
        // The speed is set after the new text is in place, since the pauses and flags checked
        // below have to come from this row's keys. The flags end up in the sound module's options,
        // not in the speech settings.
        speech::setSpeed(c.speed);
        const auto& k = speech::speechSettings();
        EXPECT_EQ(k.currentSpeed, c.speed) << c.ini;
        EXPECT_EQ(k.pausePeriodMs, c.period) << c.ini;
        EXPECT_EQ(k.pauseCommaMs, c.comma) << c.ini;
        EXPECT_EQ(k.pauseColonMs, c.colon) << c.ini;
        EXPECT_EQ(sound::wavOptions().fastMode, c.fast) << c.ini;
        EXPECT_EQ(sound::wavOptions().rateBoost, c.boost) << c.ini;
    }
}

// A speed given by the caller wins over VELOCIDADE: 2 stays 2 although the file says 5. Zero asks
// for the file's value, and a file value out of range (9) or unreadable (x) becomes 3. A given
// speed out of range (7) becomes 3 too.
TEST_F(SpeechSettingsRead, SpeedFromTheSettingsWhenGivenZero) {
    const struct {
        const char* ini;
        int given, expected;
    } cases[] = {{"", 0, 3},
                 {"[TRADUTOR]\nVELOCIDADE=5\n", 0, 5},
                 {"[TRADUTOR]\nVELOCIDADE=9\n", 0, 3},
                 {"[TRADUTOR]\nVELOCIDADE=x\n", 0, 3},
                 {"[TRADUTOR]\nVELOCIDADE=5\n", 2, 2},
                 {"", 7, 3}};
    for (const auto& c : cases) {
        settings(c.ini);
        speech::speechInit(c.given, root);
        EXPECT_EQ(speech::speechSettings().currentSpeed, c.expected) << c.ini << " " << c.given;
        // Each start is closed before the next row, so that every speechInit here begins from a
        // stopped service.
        speech::speechDone();
    }
}

// Zero or a missing AMPLIACAO leaves large print off; a number above zero turns it on, and so does
// text that is no number. The second half checks the size and colour really used for drawing.
TEST_F(SpeechSettingsRead, LowVisionSettings) {
    const struct {
        const char* ini;
        bool on;
    } cases[] = {
        {"", false},
        {"[BAIXAVISAO]\nAMPLIACAO=0\n", false},
        {"[BAIXAVISAO]\nAMPLIACAO=12\n", true},
        {"[BAIXAVISAO]\nAMPLIACAO=x\n", true},
        {"[BAIXAVISAO]\nAMPLIACAO=2\nCORLETRA=16\n", true},
    };
    for (const auto& c : cases) {
        // Large print is state held by the console, not by the settings, so it is put back first;
        // otherwise a row expecting "off" could be judged on what an earlier call left.
        console::resetLargePrint();
        settings(c.ini);
        speech::applyLowVisionSettings();
        EXPECT_EQ(console::largePrintOn(), c.on) << c.ini;
    }
    // AMPLIACAO=12 gives 3: 26 characters of 80 columns are visible.
    settings("[BAIXAVISAO]\nAMPLIACAO=12\nCORLETRA=16\n");
    speech::applyLowVisionSettings();
    // Emptied just before the call, so that the last entry of the log belongs to showLargeText.
    platform::headless::clearDrawLog();
    // Forty letters are more than the 26 that fit, so the size check below passes only if the text
    // is cut to the visible width. A text of 26 letters or fewer could not show this.
    console::showLargeText(std::string(40, 'a'), 1);
    // Fatal, because back() on an empty log is undefined.
    ASSERT_FALSE(platform::headless::drawnText().empty());
    const auto& drawn = platform::headless::drawnText().back();
    EXPECT_EQ(drawn.text.size(), 26u);
    EXPECT_EQ(drawn.fg.r, 255) << "colour 16 is out of range: yellow (14)";
    // Red alone would also fit white; no blue rules that out.
    EXPECT_EQ(drawn.fg.b, 0);
}

// Folders are read with the "@" macros, as the default Kirano.ini writes them.
TEST_F(SpeechSettingsRead, UnitVoiceFoldersTakeTheMacros) {
    // The folder has to exist although nothing is put in it: the paths below go through it and
    // back out with "..", and the file system resolves that only through a real directory.
    std::filesystem::create_directories(base + "/bin");
    // "@" stands for the PGMKIRANO folder, so "@/../root/som/letras" becomes
    // base/bin/../root/som/letras, which is base/root/som/letras. "@@" stands for the settings
    // file's own folder, base/config/Kirano, hence the two steps up in that row and no PGMKIRANO.
    const std::string family = "[KIRANO]\nPGMKIRANO=" + base + "/bin\n";
    const struct {
        const char* label;
        std::string ini;
    } cases[] = {
        {"as the default file writes them", family + "[TRADUTOR]\nDIRLETRAS=@/../root/som/letras\n"
                                                     "DIRDIFONES=@/../root/som/difones\n"},
        {"Windows separators", family + "[TRADUTOR]\nDIRLETRAS=@\\..\\root\\som\\letras\n"
                                        "DIRDIFONES=@\\..\\root\\som\\difones\\\n"},
        {"beside the settings file",
         "[TRADUTOR]\nDIRLETRAS=@@/../../root/som/letras\n"
         "DIRDIFONES=@@/../../root/som/difones\n"},
        {"old key spelling", family + "[TRADUTOR]\ndirLetras=@/../root/som/letras\n"
                                      "dirdifones=@/../root/som/difones\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        settings(c.ini);
        speech::speechInit(0, root + "/som/quadrim");
        // Compared as directories on disk, not as strings, because the folder returned may still
        // hold ".." or end in a separator.
        EXPECT_TRUE(std::filesystem::equivalent(speech::letterClipFolder(), letters));
        EXPECT_TRUE(std::filesystem::equivalent(speech::diphoneFolder(), difones));
        // Drops what the start itself logged, so the units found below come from the spoken word.
        clearTranscript();
        speech::speakText("chuva");
        EXPECT_FALSE(eventsOf({"units"}).empty()) << "the unit voice speaks";
        speech::speechDone();
    }
}

// Kirano.ini is read when speech starts; speaking does not open it again, and
// only a missing value read with a default is written back, once. (A file just
// written is read at every look, so the start-up that writes reads it more.)
TEST_F(SpeechSettingsRead, SpeakingDoesNotReadTheSettingsFile) {
    // The same file that settings() fills; the row with every value present checks that by
    // comparing its bytes with the row's text.
    const std::string ini = base + "/config/Kirano/Kirano.ini";
    const struct {
        const char* label;
        std::string text;
        bool written;
    } cases[] = {
        {"every value present",
         "[KIRANO]\nFALANDO=Sim\nECOAROPCAO=Sim\nFALARTUDO=Sim\nBIPSCLECSCURTOS=NAO\n"
         "CARACTERESNAOFALAR=#\n[TRADUTOR]\nDIRLETRAS=" +
             letters + "\n",
         false},
        {"defaults missing", "[TRADUTOR]\nVELOCIDADE=2\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        settings(c.text);
        // Both modules keep what they have read, so both are reset; otherwise the start could run
        // on values left by the previous row and the load count would say nothing.
        settings::resetSettings();
        speech::resetSpeech();
        // Left alone for a second, as a user's file is.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        // The counter runs on through the whole program, so only differences between two readings
        // of it mean anything.
        const std::size_t before = settings::iniFileLoads();
        speech::speechInit(0, root + "/som/quadrim");
        if (!c.written) {
            EXPECT_LE(settings::iniFileLoads() - before, 2u) << "start-up";
        }
        const std::string afterStart = readText(ini);
        // One check for both directions: the complete file must come through the start unchanged,
        // and the one lacking defaults must not.
        EXPECT_EQ(afterStart != c.text, c.written);

        // Taken after the start, so its loads are not counted against speaking.
        const std::size_t started = settings::iniFileLoads();
        clearTranscript();
        // The two texts mix numbers, punctuation with pauses, a character that may be filtered, a
        // hyphenated word and an accented letter, so that several settings come into play while
        // speaking.
        speech::speakText("Linha 3, coluna 5. #casa");
        speech::speakText("guarda-chuva, ol\xe1!");
        EXPECT_EQ(settings::iniFileLoads(), started) << "speaking";
        EXPECT_EQ(readText(ini), afterStart) << "nothing written while speaking";
        speech::speechDone();
    }
}

// The filter is fixed at the start. With "#" loaded and the file then changed to "*", "#1*" is
// still said as " 1*": the dropped character turns into a blank and the star stays. After a
// restart the same text gives "#1 ".
TEST_F(SpeechSettingsRead, CharactersNotToSpeakAreReadWhenSpeechStarts) {
    settings("[KIRANO]\nCARACTERESNAOFALAR=#\n");
    start();
    settings("[KIRANO]\nCARACTERESNAOFALAR=*\n");
    speech::speakText("#1*");
    EXPECT_EQ(eventsOf({"say"}), std::vector<std::string>{"say  1*"});
    // The service is stopped before the second start, which is what makes it take up the changed
    // file.
    speech::speechDone();
    start();
    clearTranscript();
    speech::speakText("#1*");
    EXPECT_EQ(eventsOf({"say"}), std::vector<std::string>{"say #1 "}) << "read again by speechInit";
}

}  // namespace
