/*
 * Checks the reading and writing of INI files against real files in a temporary home. Most tests
 * are tables: a case's text goes to disk, a value is read or written through the settings
 * functions, and the result is compared with the case's label as the failure message. Callers pass
 * and receive cp1252 text whatever the file's encoding, so reads compare decoded values while
 * writes compare the whole file byte for byte. The remaining tests watch what a value alone can't
 * show: the parse counter, standard error, file modes, links and leftover files. One of them
 * lowers a process-wide limit and has to put it back before it checks its results.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <optional>
#include <random>

#include "settings/ini.h"
#include "temp_home.h"

using settings::readIniValue;
using settings::writeIniValue;

namespace {

// Shared by the two table tests of reading. The file text is a std::string because one case has a
// zero byte inside it, which a plain C string would end at.
struct ReadCase {
    const char* label;
    std::string file;
    const char* section;
    const char* key;
    const char* expected;  // the default is "dflt"
};

// Adds nothing to TempHome; the name groups these tests. Googletest builds a new fixture object
// for each test, and the paths used below (base, root, config) come from it.
class IniTest : public TempHome {};

TEST_F(IniTest, ReadsByTheProfileRules) {
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold only "ab". All 5 bytes reach the file, and the read must return the first 2.
    const std::string nul("ab\0cd", 5);
    // Only the first section of a name is searched, and names match without regard to ASCII case.
    // In "first section wins" the search for K enters [A], finds only X, and must give the default
    // although [a] further down has K=2. Accented letters match only byte for byte, so \xc7 and
    // \xe7 are different names.
    const std::vector<ReadCase> cases = {
        {"plain", "[QUADRIM]\nNIVEL=2\n", "QUADRIM", "NIVEL", "2"},
        {"section case", "[quadrim]\nNIVEL=2\n", "QuAdRiM", "NIVEL", "2"},
        {"key case", "[QUADRIM]\nnivel=2\n", "QUADRIM", "Nivel", "2"},
        {"blanks trimmed", "  [  QUADRIM \t]  \n \t NIVEL \t=  dois  tr\xeas \t\n", " QUADRIM ",
         "NIVEL ", "dois  tr\xeas"},
        {"first key wins", "[A]\nK=1\nK=2\n", "A", "K", "1"},
        {"first section wins", "[A]\nX=1\n[B]\nK=b\n[a]\nK=2\n", "A", "K", "dflt"},
        {"later section not merged", "[A]\nK=1\n[A]\nK=2\nL=3\n", "A", "L", "dflt"},
        {"comment skipped", "[A]\n;K=1\n  ; K=2\nK=3\n", "A", "K", "3"},
        {"empty value is not absent", "[A]\nK=\n", "A", "K", ""},
        {"missing key", "[A]\nL=1\n", "A", "K", "dflt"},
        {"missing section", "[A]\nK=1\n", "B", "K", "dflt"},
        {"key of another section", "[A]\n[B]\nK=1\n", "A", "K", "dflt"},
        {"key before any section", "K=1\n[A]\n", "A", "K", "dflt"},
        {"CR LF line ends", "[A]\r\nK=1\r\nL=2\r\n", "A", "K", "1"},
        {"no final line end", "[A]\nK=last", "A", "K", "last"},
        {"double quotes removed", "[A]\nK=\"  spaced  \"\n", "A", "K", "  spaced  "},
        {"single quotes removed", "[A]\nK='x'\n", "A", "K", "x"},
        {"unpaired quotes kept", "[A]\nK=\"x'\n", "A", "K", "\"x'"},
        {"lone quote kept", "[A]\nK=\"\n", "A", "K", "\""},
        {"equals in value", "[A]\nK=a=b\n", "A", "K", "a=b"},
        {"text after header", "[A] ; note\nK=1\n", "A", "K", "1"},
        {"accents compared exactly", "[A\xc7\xc3O]\nK=1\n", "a\xe7\xe3o", "K", "dflt"},
        {"accented name", "[A\xc7\xc3O]\nK=1\n", "a\xc7\xc3o", "K", "1"},
        {"value ends at a zero byte", "[A]\nK=" + nul + "\n", "A", "K", "ab"},
        {"line without equals", "[A]\nthis is no key\nK=1\n", "A", "K", "1"},
        {"header without bracket", "[A]\nK=1\n[B\nL=2\n", "A", "L", "2"},
        {"header without bracket is no section", "[A]\n[B\nL=2\n", "B", "L", "dflt"},
        {"empty file", "", "A", "K", "dflt"},
        {"empty key name", "[A]\n=1\n", "A", "", "dflt"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "1"},
    };
    // The cases rewrite one path in quick succession, so a reader that kept the text of the
    // previous case would fail here as well.
    const std::string file = base + "/t.ini";
    for (const ReadCase& c : cases) {
        writeFile(file, c.file);
        EXPECT_EQ(settings::readIniValue(c.section, c.key, "dflt", file), c.expected) << c.label;
    }
}

// The program's text is cp1252, but a player's editor writes UTF-8: a value
// that is valid UTF-8 with letters beyond ASCII is read as UTF-8, any other
// value as the cp1252 bytes it is.
TEST_F(IniTest, ValuesWrittenInUtf8ReadAsTheProgramsText) {
    // Worked bytes: \xc3\x81 is U+00C1, which is \xc1 in cp1252; \xe2\x82\xac is U+20AC, which is
    // \x80; \xc5\x91 is U+0151, which cp1252 lacks, so it reads as "?". Sequences that break the
    // UTF-8 rules come back unchanged. The decision is made per value: in "each value on its own"
    // the comment and A hold cp1252 bytes, yet B is still decoded.
    const std::vector<ReadCase> cases = {
        {"UTF-8 path", "[Q]\nARQTRAB=/home/ana/\xc3\x81rea de Trabalho/quadrim.tmp\n", "Q",
         "ARQTRAB", "/home/ana/\xc1rea de Trabalho/quadrim.tmp"},
        {"cp1252 path", "[Q]\nARQTRAB=/home/ana/\xc1rea de Trabalho/quadrim.tmp\n", "Q", "ARQTRAB",
         "/home/ana/\xc1rea de Trabalho/quadrim.tmp"},
        {"UTF-8 three-byte sign", "[Q]\nK=5 \xe2\x82\xac\n", "Q", "K", "5 \x80"},
        {"UTF-8 quoted", "[Q]\nK=\"  n\xc3\xa3o \"\n", "Q", "K", "  n\xe3o "},
        {"UTF-8 letter cp1252 lacks", "[Q]\nK=\xc5\x91\n", "Q", "K", "?"},
        {"cp1252 letters that would start a UTF-8 sequence", "[Q]\nK=N\xc3O \xc7\xc3O\n", "Q", "K",
         "N\xc3O \xc7\xc3O"},
        {"overlong form is not UTF-8", "[Q]\nK=\xc0\xaf\n", "Q", "K", "\xc0\xaf"},
        {"encoded surrogate is not UTF-8", "[Q]\nK=\xed\xa0\x80\n", "Q", "K", "\xed\xa0\x80"},
        {"beyond U+10FFFF is not UTF-8", "[Q]\nK=\xf4\x90\x80\x80\n", "Q", "K", "\xf4\x90\x80\x80"},
        {"cut sequence is not UTF-8", "[Q]\nK=a\xc3\n", "Q", "K", "a\xc3"},
        {"each value on its own", "; configura\xe7\xe3o\n[Q]\nA=\xe9\nB=\xc3\xa9\n", "Q", "B",
         "\xe9"},
        {"UTF-8 names", "[A\xc3\x87\xc3\x83O]\nN\xc3\x8dVEL=1\n", "a\xc7\xc3o", "n\xcdvel", "1"},
        {"after a byte-order mark", "\xEF\xBB\xBF[Q]\nK=S\xc3\xa3o Paulo\n", "Q", "K",
         "S\xe3o Paulo"},
    };
    const std::string file = base + "/u.ini";
    for (const ReadCase& c : cases) {
        writeFile(file, c.file);
        EXPECT_EQ(settings::readIniValue(c.section, c.key, "dflt", file), c.expected) << c.label;
    }
}

// An empty optional means there is no such key, section or file, while an optional holding ""
// means the key is there with nothing after its equals sign. readIniValue can't show this
// difference to a caller whose default is itself empty.
TEST_F(IniTest, FindTellsAnEmptyValueFromAnAbsentKey) {
    const std::string file = base + "/f.ini";
    writeFile(file, "[A]\nEMPTY=\nFULL=1\n");
    EXPECT_EQ(settings::findIniValue("A", "EMPTY", file), std::optional<std::string>(""));
    EXPECT_EQ(settings::findIniValue("A", "FULL", file), std::optional<std::string>("1"));
    EXPECT_EQ(settings::findIniValue("A", "NONE", file), std::nullopt);
    EXPECT_EQ(settings::findIniValue("B", "FULL", file), std::nullopt);
    EXPECT_EQ(settings::findIniValue("A", "FULL", base + "/none.ini"), std::nullopt);
}

TEST_F(IniTest, MissingFileReadsAsEmpty) {
    EXPECT_EQ(settings::readIniValue("A", "K", "dflt", base + "/none.ini"), "dflt");
    EXPECT_EQ(settings::readIniValue("A", "K", "dflt", base + "/no/such/folder/x.ini"), "dflt");
    // A folder where the file should be reads as empty too.
    EXPECT_EQ(settings::readIniValue("A", "K", "dflt", base), "dflt");
}

TEST_F(IniTest, OnlyRegularFilesAreRead) {
    // A FIFO nobody writes to, or an endless device, must not hang the reader.
    const std::string fifo = base + "/fifo.ini";
    // Asserted because without the FIFO the path would merely be missing, and the read below would
    // give the default without testing anything.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a FIFO for reading waits until somebody opens it for writing, which
    // nobody does here. A regression therefore shows as a hanging test and not as a failed
    // comparison.
    EXPECT_EQ(settings::readIniValue("A", "K", "dflt", fifo), "dflt");
    EXPECT_FALSE(settings::writeIniValue("A", "K", "1", fifo));
    // Reading this device never reaches an end of file, so a loop that reads until the end would
    // not return.
    EXPECT_EQ(settings::readIniValue("A", "K", "dflt", "/dev/zero"), "dflt");
}

TEST_F(IniTest, BareNameIsInTheDataRoot) {
    // The file is put in root and then named without any folder, so the read and the write must
    // both resolve the bare name to the same place.
    writeFile(root + "/Bare.ini", "[A]\nK=root\n");
    EXPECT_EQ(settings::readIniValue("A", "K", "", "Bare.ini"), "root");
    ASSERT_TRUE(settings::writeIniValue("A", "L", "new", "Bare.ini"));
    EXPECT_EQ(readFile(root + "/Bare.ini"), "[A]\nK=root\nL=new\n");
}

TEST_F(IniTest, ValueIsCutToTheBuffer) {
    const std::string file = base + "/big.ini";
    // The longest value a read returns is one byte shorter than the buffer size.
    const std::size_t keep = settings::iniValueBufferSize - 1;
    std::string big;
    // The letters run through the alphabet, so a value that starts at the wrong offset differs
    // from the expected one even when its length is right.
    for (std::size_t i = 0; i < 60000; ++i) big += static_cast<char>('a' + i % 26);
    // BIG is too long, FIT has exactly the longest length that survives, and AFTER shows that the
    // cut part of BIG is skipped and not taken for further lines.
    writeFile(file, "[A]\nBIG=" + big + "\nFIT=" + big.substr(0, keep) + "\nAFTER=ok\n");
    EXPECT_EQ(settings::readIniValue("A", "BIG", "", file), big.substr(0, keep));
    EXPECT_EQ(settings::readIniValue("A", "FIT", "", file), big.substr(0, keep));
    EXPECT_EQ(settings::readIniValue("A", "AFTER", "", file), "ok");
    // The default goes through the same cut as a value from the file.
    EXPECT_EQ(settings::readIniValue("A", "NONE", big, file), big.substr(0, keep));
    // A long value is written whole; only reading cuts it.
    ASSERT_TRUE(settings::writeIniValue("A", "AFTER", big, file));
    // The line end is part of the searched text, so a value written short, or with something after
    // it, is not found.
    EXPECT_NE(readFile(file).find("AFTER=" + big + "\n"), std::string::npos);
}

// A file longer than the read limit: read up to its last whole line within
// the limit, told once on standard error, and never written back cut.
TEST_F(IniTest, AFileBeyondTheReadLimitIsReadUpToItAndNotWritten) {
    const std::string file = base + "/huge.ini";
    // Taken from the module so that the layout below follows the limit if it is changed.
    const std::size_t limit = settings::iniFileReadLimit;
    std::string text = "[A]\nFIRST=1\n";
    // One filler line is 2 + 60 + 1 = 63 bytes. The loop stops while the text is still at least 64
    // bytes short of the limit, which leaves room for the line that sets the exact position.
    const std::string filler = "; " + std::string(60, 'x') + "\n";
    while (text.size() + 2 * filler.size() < limit) text += filler;
    // Brings the text to exactly limit - 10 bytes: the semicolon and the line end are the 2 taken
    // off the count of z, which can't drop below zero after the loop above. The next line then has
    // just "ACROSS=yyy" inside the limit, so a reader that accepted the cut line would return
    // "yyy" and not the default.
    text += ";" + std::string(limit - 10 - text.size() - 2, 'z') + "\n";
    // "ACROSS=..." starts within the limit and ends beyond it.
    text += "ACROSS=" + std::string(20, 'y') + "\nLAST=9\n";
    // A single comment line four times as long as the limit puts section B far outside what is
    // read.
    text += std::string(4 * limit, ';') + "\n[B]\nK=far\n";
    writeFile(file, text);

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"A", "FIRST", "1"}, {"A", "ACROSS", "dflt"}, {"A", "LAST", "dflt"}, {"B", "K", "dflt"}};
    // Capturing starts before the first read, since that is where the message is expected, and
    // runs on over the write, which must not repeat it.
    testing::internal::CaptureStderr();
    for (const Case& c : cases)
        EXPECT_EQ(readIniValue(c.section, c.key, "dflt", file), c.expected) << c.key;
    EXPECT_FALSE(writeIniValue("A", "FIRST", "2", file)) << "the rest would be lost";
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("huge.ini"), std::string::npos) << told;
    // The first and the last occurrence being the same means there is just one. The check above is
    // needed too, because with no occurrence at all both searches return npos and compare equal.
    EXPECT_EQ(told.find("huge.ini"), told.rfind("huge.ini")) << "told once: " << told;
    EXPECT_EQ(readFile(file), text);

    // Brought back under the limit, it is read and written whole again.
    writeFile(file, "[A]\nFIRST=1\n[B]\nK=near\n");
    // This section was out of reach a moment ago, so the reader must not hold on to its earlier
    // finding that the file is too long.
    EXPECT_EQ(readIniValue("B", "K", "dflt", file), "near");
    EXPECT_TRUE(writeIniValue("A", "FIRST", "2", file));
    EXPECT_EQ(readFile(file), "[A]\nFIRST=2\n[B]\nK=near\n");
}

// Reads parse the file once per change of its bytes, even while it is too
// fresh to be kept without reading it again.
TEST_F(IniTest, AFileIsParsedOncePerChange) {
    const std::string file = base + "/once.ini";
    std::string text = "[A]\nK=1\n";
    for (int i = 0; i < 2000; ++i)
        text += "KEY" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    writeFile(file, text);
    // The counter keeps running across reads, so the test compares differences from this point and
    // not absolute numbers.
    const std::size_t before = settings::iniFileParses();
    for (int i = 0; i < 50; ++i) {
        // The three reads cover the first key, the last key and a key that isn't there. A failed
        // lookup must not cause a new parse either: 150 reads, one parse.
        EXPECT_EQ(readIniValue("A", "K", "", file), "1");
        EXPECT_EQ(readIniValue("A", "KEY1999", "", file), "1999");
        EXPECT_EQ(readIniValue("A", "ABSENT", "none", file), "none");
    }
    EXPECT_EQ(settings::iniFileParses() - before, 1u);
    // Changed by the writer: the new value, parsed once more.
    ASSERT_TRUE(writeIniValue("A", "K", "2", file));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(readIniValue("A", "K", "", file), "2");
    // One parse is from the first loop. The changed text needs one more, and the write may add one
    // of its own, which gives at most 3.
    EXPECT_LE(settings::iniFileParses() - before, 3u) << "the write's own read may count";
    const std::size_t afterWrite = settings::iniFileParses();
    // KEY7 has not been asked for before, so an unchanged count shows that a parse serves all the
    // keys of the file and not just those already looked up.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(readIniValue("A", "KEY7", "", file), "7");
    EXPECT_EQ(settings::iniFileParses(), afterWrite);
}

// Shared by the two table tests of writing. The before and after fields are the complete file, so
// any byte changed outside the intended line fails the case.
struct WriteCase {
    const char* label;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(IniTest, WriteChangesOnlyWhatItMust) {
    // A new key goes directly after the last key line of its section, ahead of trailing comments
    // and blank lines: N=4 lands after L=2 and before "; tail". A new section is set off by one
    // blank line, which is not doubled if the file already ends in one. Replacing keeps the blanks
    // after the equals sign but drops those after the old value. Added lines take the line end the
    // file uses.
    const std::vector<WriteCase> cases = {
        {"replace keeps the rest byte for byte",
         "; Kirano\n[KIRANO]\nFALANDO=Nao\n  ; comment  \nVOZ = 3\n\n[QUADRIM]\nNIVEL=1\n",
         "KIRANO", "FALANDO", "Sim",
         "; Kirano\n[KIRANO]\nFALANDO=Sim\n  ; comment  \nVOZ = 3\n\n[QUADRIM]\nNIVEL=1\n"},
        {"replace keeps the written name and blanks", "[A]\n  nivel =  1   \nX=y\n", "a", "NIVEL",
         "5", "[A]\n  nivel =  5\nX=y\n"},
        {"replace only the first of twins", "[A]\nK=1\nK=2\n", "A", "K", "9", "[A]\nK=9\nK=2\n"},
        {"replace in the first of twin sections", "[A]\nK=1\n[A]\nK=2\n", "A", "K", "9",
         "[A]\nK=9\n[A]\nK=2\n"},
        {"replace an empty value", "[A]\nK=\n", "A", "K", "v", "[A]\nK=v\n"},
        {"new key after the last key line", "[A]\nK=1\nL=2\n; tail\n\n[B]\nM=3\n", "A", "N", "4",
         "[A]\nK=1\nL=2\nN=4\n; tail\n\n[B]\nM=3\n"},
        {"new key under a bare header", "[A]\n; only a comment\n[B]\n", "A", "K", "1",
         "[A]\nK=1\n; only a comment\n[B]\n"},
        {"new key at the end without line end", "[A]\nK=1", "A", "L", "2", "[A]\nK=1\nL=2\n"},
        {"new section at the end", "[A]\nK=1\n", "B", "L", "2", "[A]\nK=1\n\n[B]\nL=2\n"},
        {"new section after a blank line", "[A]\nK=1\n\n", "B", "L", "2", "[A]\nK=1\n\n[B]\nL=2\n"},
        {"new section without final line end", "[A]\nK=1", "B", "L", "2", "[A]\nK=1\n\n[B]\nL=2\n"},
        {"empty file", "", "A", "K", "1", "[A]\nK=1\n"},
        {"CR LF kept when replacing", "[A]\r\nK=1\r\nL=2\r\n", "A", "K", "9",
         "[A]\r\nK=9\r\nL=2\r\n"},
        {"CR LF used for a new key", "[A]\r\nK=1\r\n[B]\r\n", "A", "L", "2",
         "[A]\r\nK=1\r\nL=2\r\n[B]\r\n"},
        {"CR LF used for a new section", "[A]\r\nK=1\r\n", "B", "L", "2",
         "[A]\r\nK=1\r\n\r\n[B]\r\nL=2\r\n"},
        {"names trimmed when written", "", " A ", " K ", " v", "[A]\nK= v\n"},
        {"cp1252 value", "[A]\nK=1\n", "A", "K", "N\xe3o", "[A]\nK=N\xe3o\n"},
        {"broken header kept", "[A]\n[B\nK=1\n", "A", "K", "2", "[A]\n[B\nK=2\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "2", "\xEF\xBB\xBF[A]\nK=2\n"},
    };
    const std::string file = base + "/w.ini";
    for (const WriteCase& c : cases) {
        writeFile(file, c.before);
        EXPECT_TRUE(settings::writeIniValue(c.section, c.key, c.value, file)) << c.label;
        EXPECT_EQ(readFile(file), c.after) << c.label;
        // Read back as written, less the blanks reading trims.
        std::string value = c.value;
        // For " v" the first other character is at 1, so one blank goes; for "Sim" it is at 0 and
        // nothing does. Only leading blanks are removed, as no case has a value with trailing
        // ones.
        value.erase(0, value.find_first_not_of(' '));
        EXPECT_EQ(settings::readIniValue(c.section, c.key, "dflt", file), value) << c.label;
    }
}

// A file in UTF-8 stays UTF-8 when a value is written to it; a cp1252 file
// stays cp1252, and so does a file of ASCII alone, as the family writes.
TEST_F(IniTest, WriteKeepsTheFilesEncoding) {
    // Values are given in cp1252 and converted only if the file is UTF-8: \xe3 becomes \xc3\xa3.
    // In "same value again" the replaced value holds the file's only non-ASCII letters, so the
    // encoding must be judged before the old value is taken out; the rest alone would pass for
    // ASCII and get cp1252 bytes. A byte-order mark decides for UTF-8 even when all else is ASCII.
    const std::vector<WriteCase> cases = {
        {"UTF-8 file, value replaced", "; configura\xc3\xa7\xc3\xa3o\n[A]\nK=1\n", "A", "K",
         "N\xe3o", "; configura\xc3\xa7\xc3\xa3o\n[A]\nK=N\xc3\xa3o\n"},
        {"UTF-8 file, key added", "[A]\nK=S\xc3\xa3o\n", "A", "L", "\xc1rea \x80",
         "[A]\nK=S\xc3\xa3o\nL=\xc3\x81rea \xe2\x82\xac\n"},
        {"UTF-8 file, same value again", "[A]\nK=N\xc3\xa3o\n", "A", "K", "N\xe3o",
         "[A]\nK=N\xc3\xa3o\n"},
        {"byte-order mark marks UTF-8", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "\xe9",
         "\xEF\xBB\xBF[A]\nK=\xc3\xa9\n"},
        {"UTF-8 file, accented section found", "[A\xc3\x87\xc3\x83O]\nK=1\n", "A\xc7\xc3O", "K",
         "\xe9", "[A\xc3\x87\xc3\x83O]\nK=\xc3\xa9\n"},
        {"UTF-8 file, accented section added", "[A]\nK=\xc3\xa9\n", "SE\xc7\xc3O", "L", "1",
         "[A]\nK=\xc3\xa9\n\n[SE\xc3\x87\xc3\x83O]\nL=1\n"},
        {"cp1252 file", "; configura\xe7\xe3o\n[A]\nK=1\n", "A", "K", "N\xe3o",
         "; configura\xe7\xe3o\n[A]\nK=N\xe3o\n"},
        {"ASCII file", "[A]\nK=1\n", "A", "K", "N\xe3o", "[A]\nK=N\xe3o\n"},
    };
    const std::string file = base + "/e.ini";
    for (const WriteCase& c : cases) {
        writeFile(file, c.before);
        EXPECT_TRUE(settings::writeIniValue(c.section, c.key, c.value, file)) << c.label;
        EXPECT_EQ(readFile(file), c.after) << c.label;
        // The value comes back in cp1252 whichever encoding went to disk, so the caller sees no
        // difference between the files.
        EXPECT_EQ(settings::readIniValue(c.section, c.key, "dflt", file), c.value) << c.label;
    }
}

TEST_F(IniTest, WriteCreatesTheFileButNotItsFolder) {
    const std::string file = base + "/new.ini";
    ASSERT_TRUE(settings::writeIniValue("A", "K", "1", file));
    EXPECT_EQ(readFile(file), "[A]\nK=1\n");
    // The parent folder doesn't exist; the write must report failure and not create it, as the
    // next check confirms.
    EXPECT_FALSE(settings::writeIniValue("A", "K", "1", base + "/missing/new.ini"));
    EXPECT_FALSE(std::filesystem::exists(base + "/missing"));
    // A folder in the file's place is not replaced.
    EXPECT_FALSE(settings::writeIniValue("A", "K", "1", config));
    EXPECT_TRUE(std::filesystem::is_directory(config));
}

TEST_F(IniTest, WriteRefusesWhatCannotBeOneLine) {
    struct Bad {
        const char* label;
        // Strings and not C strings, so that the value with a zero byte arrives with all 3 bytes.
        // As a C string it would end at "a" and be a valid value.
        std::string section, key, value;
    };
    // Each of these would read back as something else if written as it stands. The key "K=L" with
    // value "v" would give the line K=L=v, which is key K with value "L=v", and the value "a\nB=2"
    // would add a key B.
    const std::vector<Bad> cases = {
        {"empty section", "", "K", "v"},
        {"blank key", "A", "  ", "v"},
        {"bracket in section", "A]B", "K", "v"},
        {"equals in key", "A", "K=L", "v"},
        {"key looks like a comment", "A", ";K", "v"},
        {"key looks like a header", "A", "[K", "v"},
        {"line break in value", "A", "K", "a\nB=2"},
        {"carriage return in value", "A", "K", "a\rb"},
        {"line break in key", "A", "K\nL", "v"},
        {"zero byte in value", "A", "K", std::string("a\0b", 3)},
    };
    const std::string file = base + "/bad.ini";
    const std::string before = "[A]\nK=1\n";
    writeFile(file, before);
    for (const Bad& c : cases) {
        EXPECT_FALSE(settings::writeIniValue(c.section, c.key, c.value, file)) << c.label;
        // Checked inside the loop, so that a case that does change the file is reported under its
        // own label.
        EXPECT_EQ(readFile(file), before) << c.label;
    }
}

TEST_F(IniTest, WriteKeepsModeAndFollowsLinks) {
    const std::string file = base + "/real.ini";
    writeFile(file, "[A]\nK=1\n");
    // 0640 is neither 0600, the mode mkstemp gives, nor 0644, the usual result of a umask of 022,
    // so the check below can't pass by accident when the file is replaced by a new one.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const std::string link = base + "/link.ini";
    std::filesystem::create_symlink(file, link);
    ASSERT_TRUE(settings::writeIniValue("A", "K", "2", link));
    // Putting a new file in place under the link's own name would turn the link into a regular
    // file and leave real.ini with the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(file), "[A]\nK=2\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(base), 4);  // config, root, real.ini, link.ini
}

// A write that fails half-way (here: the file-size limit) leaves the old file
// whole and no temporary file behind.
TEST_F(IniTest, FailedWriteLeavesTheOldFile) {
    // A folder of its own, so that the count at the end sees only this file and whatever the
    // failed write might leave beside it.
    const std::string folder = base + "/w";
    const std::string file = folder + "/Kirano.ini";
    const std::string before = "[A]\r\nK=1\r\n; keep me\r\n";
    writeFile(file, before);

    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = 1024;
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error instead, and this must be set before the limit
    // is.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4096 bytes of value can't fit under the limit of 1024. The result is only stored here,
    // because the limit holds for the whole process and would also hit test output that goes to a
    // file.
    bool written = settings::writeIniValue("A", "K", std::string(4096, 'x'), file);
    setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit, so that the signal stays ignored for as long as the small limit is
    // in force.
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(entriesIn(folder), 1);
}

TEST_F(IniTest, BinaryGarbageReadsAndWritesCleanly) {
    // The fixed seed, with a generator whose sequence the C++ standard defines, gives the same
    // garbage on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string garbage;
    for (int i = 0; i < 200000; ++i) {
        // A value from 0 to 63, of which 0 to 9 pick one of the ten special characters. That is 10
        // in 64, or about 31,000 of the 200,000 bytes; the index never reaches the terminating
        // zero of the array.
        int r = static_cast<int>(random() % 64);
        // Plenty of the bytes the parser looks at, so odd lines are frequent.
        const char special[] = "[]=;\r\n \t\"'";
        garbage += r < 10 ? special[r] : static_cast<char>(random() & 0xFF);
    }
    const std::string file = base + "/garbage.ini";
    writeFile(file, garbage);
    for (const char* section : {"A", "", "[", "]"})
        for (const char* key : {"K", "", "="}) {
            std::string value = settings::readIniValue(section, key, "", file);
            // What the garbage yields for these names is not predicted; only the length bound must
            // hold for whatever comes back.
            EXPECT_LT(value.size(), settings::iniValueBufferSize);
        }
    // The garbage itself is kept; the new section lands after it.
    ASSERT_TRUE(settings::writeIniValue("QUADRIM_TESTE", "CHAVE", "valor", file));
    std::string after = readFile(file);
    // The section name is too long to turn up in the garbage by chance, so the write has to
    // append, and the old bytes must still be the file's beginning.
    EXPECT_EQ(after.compare(0, garbage.size(), garbage), 0);
    EXPECT_EQ(settings::readIniValue("QUADRIM_TESTE", "CHAVE", "", file), "valor");
}

}  // namespace
