#include "settings/settings.h"

#include <chrono>
#include <functional>
#include <thread>

#include "settings/ini.h"
#include "temp_home.h"

using settings::readIniValue;
using settings::readSetting;
using settings::readSettingOr;
using settings::settingsFolder;
using settings::writeSetting;

namespace {

// The test program lies in the build's bin folder: that is the program folder.
const std::string programDir = KIRANO_BIN_DIR;

// Expected values hold marks instead of real paths, because the temporary home is known only when
// a test runs.
class SettingsTest : public TempHome {
  protected:
    // Replaces {prog} and {folder} in an expected value.
    std::string fill(std::string text) const {
        // {prog} is replaced first and {folder} second, so a program path that held "{folder}"
        // would be changed as well.
        for (auto [mark, value] : {std::pair<std::string, std::string>{"{prog}", programDir},
                                   {"{folder}", userFolder}}) {
            // The search starts from the front after each replacement, which handles a mark that
            // occurs twice, as in "{prog}/a{prog}/b/c". It ends only as long as the path put in
            // does not contain the mark itself.
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), value);
        }
        return text;
    }
};

TEST_F(SettingsTest, FolderIsLookedUpAtEveryCall) {
    struct Case {
        const char* label;
        bool userFile, installedFile;
        bool expectUser;
    };
    const std::vector<Case> cases = {
        {"no file anywhere", false, false, true},
        {"only the installation's file", false, true, false},
        {"only the user file", true, false, true},
        {"both", true, true, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(userFolder);
        std::filesystem::remove(installedIni);
        if (c.userFile) writeFile(userIni, "[KIRANO]\n");
        if (c.installedFile) writeFile(installedIni, "[KIRANO]\n");
        EXPECT_EQ(settings::settingsFolder(), c.expectUser ? userFolder : root) << c.label;
    }
    // A user folder without the file does not count.
    std::filesystem::remove(userIni);
    EXPECT_EQ(settings::settingsFolder(), root);
}

// The fields file, section and key describe one lookup; the family folder comes from the PGMKIRANO
// key of the same text, where there is one.
struct MacroCase {
    const char* label;
    const char* file;  // the user settings file
    const char* section;
    const char* key;
    const char* expected;  // {prog}: program folder, {folder}: settings folder
};

TEST_F(SettingsTest, ExpandsPathMacros) {
    // Before a separator, "@@" stands for the settings folder and a single "@" for the family
    // folder. If that is absent, empty, "@" or "@karumi", the program folder takes its place. Of
    // three "@" the last two form the macro, so "@@@/a" gives "@{folder}/a". Backslashes turn into
    // slashes when a macro is expanded, but "a\b@c" has no macro and stays as it is.
    const std::vector<MacroCase> cases = {
        {"program folder", "[X]\nDIR=@\n", "X", "DIR", "{prog}"},
        {"family folder", "[KIRANO]\nPGMKIRANO=/opt/karumi\n[X]\nDIR=@\\som\\letras\n", "X", "DIR",
         "/opt/karumi/som/letras"},
        {"family folder, slash form", "[KIRANO]\nPGMKIRANO=/opt/karumi\n[X]\nDIR=@/som/letras\n",
         "X", "DIR", "/opt/karumi/som/letras"},
        {"family folder written the Windows way",
         "[KIRANO]\nPGMKIRANO=c:\\karumi\n[X]\nDIR=@\\som\\letras\n", "X", "DIR",
         "c:/karumi/som/letras"},
        {"family folder empty", "[KIRANO]\nPGMKIRANO=\n[X]\nDIR=@\\som\\letras\n", "X", "DIR",
         "{prog}/som/letras"},
        {"family folder absent", "[X]\nDIR=@\\som\\letras\n", "X", "DIR", "{prog}/som/letras"},
        {"family folder is @", "[KIRANO]\nPGMKIRANO=@\n[X]\nDIR=@\\som\\letras\n", "X", "DIR",
         "{prog}/som/letras"},
        {"family folder begins with @", "[KIRANO]\nPGMKIRANO=@karumi\n[X]\nDIR=@/som\n", "X", "DIR",
         "{prog}/som"},
        {"family folder names its names in any case", "[kirano]\npgmkirano=/k\n[X]\nDIR=@/s\n", "X",
         "DIR", "/k/s"},
        {"settings folder", "[X]\nDIR=@@\\dados\n", "X", "DIR", "{folder}/dados"},
        {"settings folder, slash form", "[X]\nDIR=@@/dados\n", "X", "DIR", "{folder}/dados"},
        {"macro in the middle", "[KIRANO]\nPGMKIRANO=/k\n[X]\nDIR=x;@/a\n", "X", "DIR", "x;/k/a"},
        {"two macros", "[KIRANO]\nPGMKIRANO=/k\n[X]\nDIR=@@\\a;@\\b\n", "X", "DIR",
         "{folder}/a;/k/b"},
        {"three @ before a separator", "[X]\nDIR=@@@/a\n", "X", "DIR", "@{folder}/a"},
        {"no macro keeps backslashes", "[X]\nCHARS=a\\b@c\n", "X", "CHARS", "a\\b@c"},
        {"@ without separator", "[X]\nMAIL=user@host @@\n", "X", "MAIL", "user@host @@"},
        {"family folder using the settings folder", "[KIRANO]\nPGMKIRANO=@@/pgm\n[X]\nDIR=@/s\n",
         "X", "DIR", "{folder}/pgm/s"},
        {"absent key", "[X]\n", "X", "DIR", ""},
    };
    for (const MacroCase& c : cases) {
        // Writing userIni also makes its folder the settings folder, which is what {folder} stands
        // for in the table.
        writeFile(userIni, c.file);
        EXPECT_EQ(settings::readSetting(c.section, c.key), fill(c.expected)) << c.label;
    }
}

// The family folder may use "@\" itself: its own "@" is the program folder,
// once, instead of itself again.
TEST_F(SettingsTest, SelfReferringFamilyFolderTerminates) {
    // In "self twice", DIR=@/c first takes in PGMKIRANO=@/a@/b. Both "@" in there become the
    // program folder, giving "{prog}/a{prog}/b", and then "/c" follows. Asking for PGMKIRANO
    // directly must obey the same rule, in any letter case.
    const std::vector<MacroCase> cases = {
        {"self at the start", "[KIRANO]\nPGMKIRANO=@\\karumi\n[X]\nDIR=@\\som\n", "KIRANO",
         "PGMKIRANO", "{prog}/karumi"},
        {"used by another value", "[KIRANO]\nPGMKIRANO=@\\karumi\n[X]\nDIR=@\\som\n", "X", "DIR",
         "{prog}/karumi/som"},
        {"self in the middle", "[KIRANO]\nPGMKIRANO=/x@/y\n", "KIRANO", "PGMKIRANO", "/x{prog}/y"},
        {"self twice", "[KIRANO]\nPGMKIRANO=@/a@/b\n[X]\nDIR=@/c\n", "X", "DIR",
         "{prog}/a{prog}/b/c"},
        {"self in any case", "[Kirano]\nPgmKirano=@/k\n", "kirano", "pgmkirano", "{prog}/k"},
    };
    for (const MacroCase& c : cases) {
        writeFile(userIni, c.file);
        // Endless expansion would show up as a hanging or crashing test here, not as a wrong
        // value.
        EXPECT_EQ(settings::readSetting(c.section, c.key), fill(c.expected)) << c.label;
    }
}

// Folders put in by a macro are not scanned again: a folder whose name holds
// "@/" must neither change nor make the expansion loop.
TEST_F(SettingsTest, InsertedFoldersAreNotExpandedAgain) {
    // With "/Kirano" added, the path contains "conf@/Kirano", so the inserted text itself holds
    // "@/", which looks like a macro.
    const std::string odd = base + "/conf@";
    // The folder is looked up at every call, so the new value takes effect without a restart or
    // reset.
    setenv("XDG_CONFIG_HOME", odd.c_str(), 1);
    const std::string folder = odd + "/Kirano";
    writeFile(folder + "/Kirano.ini", "[KIRANO]\nPGMKIRANO=@@/pgm\n[X]\nDADOS=@@/dados\nDIR=@/s\n");
    // The test must stop if another folder was chosen: without the odd name in the path, the
    // checks below would show nothing.
    ASSERT_EQ(settings::settingsFolder(), folder);
    EXPECT_EQ(settings::readSetting("X", "DADOS"), folder + "/dados");
    // This goes through two levels: "@" brings in "@@/pgm", and that brings in the folder. A
    // second scan at either level would find the "@/" of the folder name.
    EXPECT_EQ(settings::readSetting("X", "DIR"), folder + "/pgm/s");
}

TEST_F(SettingsTest, ReadSettingOrWritesTheDefaultBack) {
    writeFile(userIni, "; user settings\r\n[KIRANO]\r\nVOZ=2\r\n");
    EXPECT_EQ(settings::readSettingOr("KIRANO", "FALANDO", "Sim"), "Sim");
    // The new line goes into the existing section and takes over the file's CR LF ends.
    EXPECT_EQ(readFile(userIni), "; user settings\r\n[KIRANO]\r\nVOZ=2\r\nFALANDO=Sim\r\n");
    // Present now: read, not written again.
    EXPECT_EQ(settings::readSettingOr("KIRANO", "FALANDO", "N\xe3o"), "Sim");

    // The default is returned and written as given: not expanded, not trimmed.
    EXPECT_EQ(settings::readSettingOr("QUADRIM", "DIR", " @\\som "), " @\\som ");
    // The raw text is read here. The blanks around the value are gone because the INI reader trims
    // them, while the macro is still unexpanded.
    EXPECT_EQ(settings::readIniValue("QUADRIM", "DIR", "", userIni), "@\\som");
    // A later read does expand the stored default. The first call therefore returned " @\som ",
    // but the next one gives a real path; with no PGMKIRANO in the file, that is the program
    // folder.
    EXPECT_EQ(settings::readSetting("QUADRIM", "DIR"), programDir + "/som");

    // An empty value counts as missing.
    writeFile(userIni, "[KIRANO]\nFALANDO=\n");
    EXPECT_EQ(settings::readSettingOr("KIRANO", "FALANDO", "Sim"), "Sim");
    // The empty line is filled in place, and no second FALANDO line is added.
    EXPECT_EQ(readFile(userIni), "[KIRANO]\nFALANDO=Sim\n");
}

TEST_F(SettingsTest, TrimmedOnlyByReadSettingOr) {
    // The quotes protect the blanks from the INI reader, which strips just the quotes, so the
    // blanks reach the settings layer.
    writeFile(userIni, "[QUADRIM]\nTITULO=\"  Quadrim \"\nVAZIO=\"   \"\n");
    EXPECT_EQ(settings::readSetting("QUADRIM", "TITULO"), "  Quadrim ");
    EXPECT_EQ(settings::readSettingOr("QUADRIM", "TITULO", "x"), "Quadrim");
    // Only blanks is empty: the default is written over it.
    EXPECT_EQ(settings::readSettingOr("QUADRIM", "VAZIO", "cheio"), "cheio");
    // The default replaced the quoted blanks in the file, so the plain read now sees it too.
    EXPECT_EQ(settings::readSetting("QUADRIM", "VAZIO"), "cheio");
}

TEST_F(SettingsTest, WriteCreatesTheUserFolder) {
    // No settings file anywhere and not even the config home.
    std::filesystem::remove_all(config);
    // writeIniValue refuses to write into a missing folder, so this layer has to create the config
    // home and the user folder before it calls it.
    EXPECT_EQ(settings::readSettingOr("KIRANO", "FALANDO", "Sim"), "Sim");
    EXPECT_EQ(readFile(userIni), "[KIRANO]\nFALANDO=Sim\n");
    EXPECT_EQ(settings::settingsFolder(), userFolder);
}

TEST_F(SettingsTest, WriteFailsSilently) {
    // A file where the user folder should be: nothing can be written.
    writeFile(userFolder, "not a folder");
    // The caller still gets the default although it could not be stored.
    EXPECT_EQ(settings::readSettingOr("KIRANO", "FALANDO", "Sim"), "Sim");
    settings::writeSetting("KIRANO", "FALANDO", "Sim");
    EXPECT_EQ(readFile(userFolder), "not a folder");
    // The value that failed to reach the disk is not kept in memory either: a later read finds
    // nothing.
    EXPECT_EQ(settings::readSetting("KIRANO", "FALANDO"), "");
}

// The installation's file (the data root's) holds the defaults; the player's
// file need only hold what the player changed.
TEST_F(SettingsTest, TheInstallationsFileSuppliesWhatThePlayersLacks) {
    struct Case {
        const char* label;
        const char* user;  // nullptr: no file of the player's
        const char* installed;
        const char* section;
        const char* key;
        const char* expected;  // {prog}: program folder
    };
    const std::vector<Case> cases = {
        {"only the installation has it", "[TRADUTOR]\nVELOCIDADE=5\n",
         "[TRADUTOR]\nVELOCIDADE=3\n[SINTETIZADOR]\nINTERPAL1=1500\n", "SINTETIZADOR", "INTERPAL1",
         "1500"},
        {"the player's value wins", "[TRADUTOR]\nVELOCIDADE=5\n", "[TRADUTOR]\nVELOCIDADE=3\n",
         "TRADUTOR", "VELOCIDADE", "5"},
        {"an empty value counts as absent", "[TRADUTOR]\nVELOCIDADE=\n",
         "[TRADUTOR]\nVELOCIDADE=3\n", "TRADUTOR", "VELOCIDADE", "3"},
        {"the player's section, not key", "[X]\nA=1\n", "[X]\nB=2\n", "X", "B", "2"},
        {"no file of the player's", nullptr, "[X]\nB=2\n", "X", "B", "2"},
        {"expanded like the player's own", "[X]\n", "[X]\nDIR=@/../share/som\n", "X", "DIR",
         "{prog}/../share/som"},
        {"the installation's family folder serves the player's macro", "[X]\nDIR=@\\som\n",
         "[KIRANO]\nPGMKIRANO=/instalado\n", "X", "DIR", "/instalado/som"},
        {"a later twin section of the installation is not merged", "[X]\n",
         "[X]\nA=1\n[X]\nLATE=x\n", "X", "LATE", ""},
        {"neither has it", "[X]\nA=1\n", "[X]\nB=2\n", "X", "C", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(userFolder);
        if (c.user) writeFile(userIni, c.user);
        writeFile(installedIni, c.installed);
        EXPECT_EQ(readSetting(c.section, c.key), fill(c.expected)) << c.label;
        EXPECT_EQ(readFile(installedIni), c.installed) << c.label;
    }
}

// Writes go to the player's file only, created when it is missing; the
// installation's file is read, never written, even when it may be.
TEST_F(SettingsTest, WritesGoToThePlayersFileOnly) {
    const std::string installed = "[KIRANO]\r\nVOZ=1\r\n[QUADRIM]\r\nDIRFACIL=@/facil\r\n";
    writeFile(installedIni, installed);
    ASSERT_EQ(settingsFolder(), root);
    writeSetting("KIRANO", "VOZ", "2");
    EXPECT_EQ(readFile(installedIni), installed);
    EXPECT_EQ(readFile(userIni), "[KIRANO]\nVOZ=2\n");
    EXPECT_EQ(readSetting("KIRANO", "VOZ"), "2");
    EXPECT_EQ(readSetting("QUADRIM", "DIRFACIL"), programDir + "/facil");
    writeSetting("QUADRIM", "VERBOSIDADE", "3");
    EXPECT_EQ(readFile(userIni), "[KIRANO]\nVOZ=2\n\n[QUADRIM]\nVERBOSIDADE=3\n");
    EXPECT_EQ(readFile(installedIni), installed);
    // The player's folder holds the file and nothing left over from writing it.
    EXPECT_EQ(entriesIn(userFolder), 1);

    // With no installation's file either, none is made.
    std::filesystem::remove(installedIni);
    writeSetting("KIRANO", "NOVO", "1");
    EXPECT_FALSE(std::filesystem::exists(installedIni));
    EXPECT_EQ(readSetting("KIRANO", "NOVO"), "1");
}

// A default read with readSettingOr is written, to the player's file, only
// when neither file has the key: a key the installation has (even empty)
// keeps following the installation, so a new version's defaults reach every
// player.
TEST_F(SettingsTest, ReadSettingOrWritesItsDefaultOnlyWhenNeitherFileHasTheKey) {
    struct Case {
        const char* label;
        const char* user;  // nullptr: no file of the player's
        const char* installed;
        const char* key;
        const char* expected;
        const char* userAfter;  // nullptr: still no file of the player's
    };
    const std::vector<Case> cases = {
        {"in the installation's file", nullptr, "[KIRANO]\nFALANDO=Nao\n", "FALANDO", "Nao",
         nullptr},
        {"empty in the installation's file", nullptr, "[KIRANO]\nCARACTERESNAOFALAR=\n",
         "CARACTERESNAOFALAR", "dflt", nullptr},
        {"in the installation's, the player's file has others", "[KIRANO]\nVOZ=2\n",
         "[KIRANO]\nFALANDO=Nao\n", "FALANDO", "Nao", "[KIRANO]\nVOZ=2\n"},
        {"in neither, no file of the player's", nullptr, "[KIRANO]\nVOZ=1\n", "FALANDO", "dflt",
         "[KIRANO]\nFALANDO=dflt\n"},
        {"in neither", "[QUADRIM]\nVERBOSIDADE=2\n", "[KIRANO]\nVOZ=1\n", "FALANDO", "dflt",
         "[QUADRIM]\nVERBOSIDADE=2\n\n[KIRANO]\nFALANDO=dflt\n"},
        {"empty in the player's, absent from the installation's", "[KIRANO]\nFALANDO=\n",
         "[KIRANO]\nVOZ=1\n", "FALANDO", "dflt", "[KIRANO]\nFALANDO=dflt\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(userFolder);
        if (c.user) writeFile(userIni, c.user);
        writeFile(installedIni, c.installed);
        EXPECT_EQ(readSettingOr("KIRANO", c.key, "dflt"), c.expected) << c.label;
        EXPECT_EQ(readFile(installedIni), c.installed) << c.label;
        if (c.userAfter)
            EXPECT_EQ(readFile(userIni), c.userAfter) << c.label;
        else
            EXPECT_FALSE(std::filesystem::exists(userIni)) << c.label;
    }
}

TEST_F(SettingsTest, MalformedFilesReadCleanly) {
    // In "only keys", FALANDO stands before any header and so belongs to no section, which is why
    // it reads as absent. "[KIRANO" lacks its bracket and is not a header.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"empty", ""},
        {"zero bytes", std::string(64, '\0')},
        {"no line ends", "[KIRANO"},
        {"garbage", "\x01\xff[\x80]=\r\r\n=\n;;;[\n]]]=[[\n\xfe\xfe"},
        {"only keys", "FALANDO=N\xe3o\nVOZ\n"},
    };
    for (const auto& [label, text] : files) {
        writeFile(userIni, text);
        EXPECT_EQ(settings::readSetting("KIRANO", "FALANDO"), "") << label;
        EXPECT_EQ(settings::readSettingOr("KIRANO", "FALANDO", "Sim"), "Sim") << label;
        EXPECT_EQ(settings::readSetting("KIRANO", "FALANDO"), "Sim") << label;
        // The odd text must survive in front: the write adds a proper section behind it and leaves
        // the old bytes alone.
        EXPECT_EQ(readFile(userIni).compare(0, text.size(), text), 0) << label;
    }
}

TEST(TypedReads, WholeNumbers) {
    // An empty optional means that the text is no whole number. It keeps a refusal apart from a
    // valid 0.
    const struct {
        const char* value;
        std::optional<int> parsed;
    } cases[] = {
        {"5", 5},
        {"0", 0},
        {" 12 ", 12},
        {"\t7\t", 7},
        {"-5", -5},
        {"0005", 5},
        {"123456789", 123456789},
        {"-123456789", -123456789},
        {"1234567890", std::nullopt},  // more than nine digits
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {"--5", std::nullopt},
        {"5x", std::nullopt},
        {"x5", std::nullopt},
        {"5 5", std::nullopt},
        {"3.5", std::nullopt},
        {"\xb2", std::nullopt},  // a superscript two is no digit
    };
    for (const auto& c : cases) {
        // Blanks and tabs around the number are accepted, but a plus sign is not. Nine digits
        // reach at most 999999999, which fits in an int; "1234567890" would fit too but is refused
        // by the digit count.
        EXPECT_EQ(settings::parseWholeNumber(c.value), c.parsed) << '"' << c.value << '"';
        // No row parses to 42, so getting 42 shows that the fallback was used.
        EXPECT_EQ(settings::wholeNumberOr(c.value, 42), c.parsed.value_or(42))
            << '"' << c.value << '"';
    }
}

TEST(TypedReads, RangeGivesTheFallback) {
    // Both ends of the range belong to it. A value outside is not moved to the nearest end: 6 in
    // 1..5 gives the fallback 3, not 5.
    const struct {
        const char* value;
        int lowest, highest, expected;
    } cases[] = {
        {"1", 1, 5, 1},   {"5", 1, 5, 5},   {"0", 1, 5, 3},  {"6", 1, 5, 3},
        {"-1", 0, 15, 3}, {"16", 0, 15, 3}, {"x", 0, 15, 3}, {"", 0, 15, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::wholeNumberOr(c.value, 3, c.lowest, c.highest), c.expected)
            << c.value << " in " << c.lowest << ".." << c.highest;
}

TEST(TypedReads, Switches) {
    // The two readings differ for text that is neither yes nor no. "x" and "1" switch on, because
    // they are not empty and do not begin with N, but they do not say yes. " S" is not a yes
    // either: the leading blank is not skipped.
    const struct {
        const char* value;
        bool on, yes;
    } cases[] = {
        {"Sim", true, true},   {"s", true, true},     {"N", false, false}, {"nao", false, false},
        {"NAO", false, false}, {"", false, false},    {"1", true, false},  {"x", true, false},
        {" S", true, false},   {"\xe9", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::switchOn(c.value), c.on) << c.value;
        EXPECT_EQ(settings::saysYes(c.value), c.yes) << c.value;
    }
}

TEST_F(SettingsTest, TypedReadsOfTheSettingsFile) {
    // The quotes let N keep its blanks through the INI reader, so the number parser has to cope
    // with them.
    writeFile(userIni, "[X]\nN=\" 12 \"\nBAD=12a\nON=sim\nOFF=Nao\n");
    EXPECT_EQ(settings::readNumber("X", "N", 0), 12);
    EXPECT_EQ(settings::readNumber("X", "BAD", 7), 7);
    EXPECT_EQ(settings::readNumber("X", "ABSENT", 7), 7);
    // The stored 12 lies outside 1..5, so the fallback is returned as if the text were unreadable.
    EXPECT_EQ(settings::readNumber("X", "N", 3, 1, 5), 3);
    EXPECT_TRUE(settings::readSwitch("X", "ON"));
    EXPECT_FALSE(settings::readSwitch("X", "OFF"));
    EXPECT_FALSE(settings::readSwitch("X", "ABSENT"));
    // The text is taken after the plain reads and before readYesOr, the one call here that may
    // write.
    const std::string before = readFile(userIni);
    // The default says no while the file says "sim", so a true result can only come from the file.
    EXPECT_TRUE(settings::readYesOr("X", "ON", "N"));
    EXPECT_EQ(readFile(userIni), before) << "a value present is not written";
    // Unlike readSwitch, which left ABSENT alone, this stores its default when the key is missing,
    // in the spelling given.
    EXPECT_FALSE(settings::readYesOr("X", "NOVO", "NAO"));
    EXPECT_EQ(settings::readIniValue("X", "NOVO", "", userIni), "NAO") << "written back";
}

// The settings file is read from disk once while it stays as it was, and again
// as soon as it changes.
class SettingsFileReads : public SettingsTest {
  protected:
    // A file counts as settled when it has not changed for a second.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }
    // The counter is compared before and after, so loads made earlier do not matter. Anything that
    // reads an INI file inside the callback is counted, so it must hold nothing but the reads in
    // question.
    static std::size_t loadsDuring(const std::function<void()>& reads) {
        const std::size_t before = settings::iniFileLoads();
        reads();
        return settings::iniFileLoads() - before;
    }
};

TEST_F(SettingsFileReads, ASettledFileIsReadOnceAndAgainWhenItChanges) {
    writeFile(userIni, "[KIRANO]\nPGMKIRANO=/k\n[X]\nA=1\nDIR=@/a\n");
    // Just written: its time may not move when it is written again at once.
    EXPECT_EQ(loadsDuring([] {
                  // The file is too fresh to be kept, so each of the two reads has to load it.
                  settings::readSetting("X", "A");
                  settings::readSetting("X", "A");
              }),
              2u);
    // From here on the file counts as settled, and the first read may keep what it loads.
    settle();
    const auto written = std::filesystem::last_write_time(userIni);
    EXPECT_EQ(loadsDuring([] {
                  EXPECT_EQ(settings::readSetting("X", "A"), "1");
                  // Expanding "@" also looks up PGMKIRANO in the same file, so the three reads
                  // make four lookups, all served by one load.
                  EXPECT_EQ(settings::readSetting("X", "DIR"), "/k/a");
                  EXPECT_EQ(settings::readNumber("X", "A", 0), 1);
              }),
              1u);

    // Same size, even the same modification time: read again.
    writeFile(userIni, "[KIRANO]\nPGMKIRANO=/k\n[X]\nA=2\nDIR=@/a\n");
    // Size and modification time now match those of the text already loaded, so a check of these
    // two alone would still return "1".
    std::filesystem::last_write_time(userIni, written);
    EXPECT_EQ(settings::readSetting("X", "A"), "2");

    // Written by this module.
    settings::writeSetting("X", "A", "3");
    // A write by the layer itself must not leave the old text in use, even though the file has
    // only just changed.
    EXPECT_EQ(settings::readSetting("X", "A"), "3");

    // Removed: nothing read, nothing opened.
    std::filesystem::remove(userIni);
    // The text loaded before must not be used for a file that is gone, and finding it gone must
    // not count as a load.
    EXPECT_EQ(loadsDuring([] { EXPECT_EQ(settings::readSetting("X", "A"), ""); }), 0u);
}

// A value of thousands of macros looks each folder up once and stays within
// the value buffer.
TEST_F(SettingsFileReads, AValueOfManyMacrosReadsTheFileOnceAndStaysBounded) {
    std::string letters;
    for (int i = 0; i < 15000; ++i) letters += "@\\a";
    writeFile(userIni,
              "[KIRANO]\nPGMKIRANO=/k\n[TRADUTOR]\nDIRLETRAS=" + letters + "\nDIRSHORT=@\\a@@/b\n");
    std::string value;
    testing::internal::CaptureStderr();
    // Just written, so every lookup reads the file again: one read per macro
    // would be tens of thousands.
    EXPECT_LE(loadsDuring([&] { value = settings::readSetting("TRADUTOR", "DIRLETRAS"); }), 4u);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(value.size(), settings::iniValueBufferSize - 1);
    EXPECT_EQ(value.substr(0, 12), "/k/a/k/a/k/a");
    EXPECT_NE(told.find("cortado"), std::string::npos) << told;
    EXPECT_EQ(settings::readSetting("TRADUTOR", "DIRSHORT"),
              "/k/a" + std::string(settings::settingsFolder()) + "/b");
}

TEST(LastCharPos, FindsTheLastOne) {
    struct Case {
        char c;
        const char* text;
        std::size_t expected;
    };
    // Positions count from 1, so 0 is free to mean "not found": 'a' in "a" gives 1. In the first
    // text, "Software" takes 8 places, the first backslash is 9, "Microsoft" ends at 18, and the
    // last backslash is 19.
    const std::vector<Case> cases = {
        {'\\', "Software\\Microsoft\\AppData", 19},
        {'\\', "noslash", 0},
        {'\\', "", 0},
        {'a', "a", 1},
        {'x', "abcx", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(settings::lastCharPos(c.c, c.text), c.expected) << c.text;
}

}  // namespace
