/*
 * Runs the diphone synthesizer on a tiny database whose units have known lengths, so that the size
 * of each buffer played can be worked out by hand. Phonetic text goes through speakPhonetic, which
 * joins units, clips, silence and gaps into a buffer, and the tests compare the byte counts in the
 * resulting "sound" events. Other tests start the synthesizer again with files missing, faulty or
 * moved. Those close it first, since the fixture has already started it, and the cut, minimum and
 * gap lengths are set before anything is measured.
 */
#include "speech/clips.h"
#include "speech_fixture.h"

using namespace diphone;

namespace {

// A database of a few units of known lengths, and the synthesizer started on it.
class Synth : public SpeechTest {
  protected:
    // The base set-up comes first because it provides the folders written to here.
    void SetUp() override {
        SpeechTest::SetUp();
        // Each record is a name, a length and an offset, and each offset is the sum of the lengths
        // before it: 0, 1000, 1300, 1700. The last unit ends at 3700, which is the size the data
        // file below must have.
        std::vector<DiphoneIndexEntry> entries = {
            {"$KA", 1000, 0},
            {"$K", 300, 1000},
            {"$A", 400, 1300},
            {"$LONGA", 2000, 1700},
        };
        // The index is written in the order of diphoneNameLess, not of a plain string comparison.
        // Sorting does not disturb the data file, as each entry carries its offset along.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return diphoneNameLess(a.name, b.name); });
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete on disk before the synthesizer is started on it.
        std::ofstream(difones + "/DIFONES2.IND", std::ios::binary) << encodeDiphoneIndex(entries);
        std::ofstream(difones + "/DIFONES2.DIF", std::ios::binary) << std::string(3700, 'x');
        // The clip for the letter b, whose code is 98. Its 700 bytes are 8-bit samples and become
        // 1400 bytes in the 16-bit buffer.
        writeFile(letters + "/_98.wav", testWav(700));
        // A fatal failure in SetUp also keeps the test body from running on a synthesizer that did
        // not start.
        ASSERT_EQ(speech::initDiphoneSynth(), 0);
        console::openConsoleWindow();
        // Removes the events of the start, so a test sees only its own.
        clearTranscript();
    }

    // Data bytes of each buffer played: 16-bit, two for each byte of the database.
    std::vector<std::string> sounds() { return eventsOf({"sound"}); }
};

// The sizes are the database bytes times two. An unstressed "ka" with a cut of 400 is 1000 - 400 =
// 600, so 1200; with a minimum of 700 it is 1400. Two uncut units and one gap are 1000 + 100 +
// 1000 = 2100, so 4200. A gap of 250 is taken down to 200, which gives 4400.
TEST_F(Synth, BufferTable) {
    const struct {
        const char* phonetic;
        // All three are in bytes of the database: what is cut from an unstressed unit, the least
        // that must remain of it, and the silence between groups.
        int cut, kept, gap;
        std::vector<std::string> sounds;
        const char* label;
    } cases[] = {
        {"", 400, 0, 100, {}, "an empty string plays nothing"},
        {"[ /_,]",
         400,
         0,
         100,
         {"sound 8000 11025 16 1"},
         "a spelled comma is 4000 bytes of silence"},
        {"[ /_.]", 400, 0, 100, {"sound 16000 11025 16 1"}, "a spelled full stop"},
        {"[ /_b]", 400, 0, 100, {"sound 1400 11025 16 1"}, "a letter clip"},
        {"[ka ]", 400, 0, 100, {"sound 1200 11025 16 1"}, "unstressed unit: 1000 - 400"},
        {"[ka ]", 400, 700, 100, {"sound 1400 11025 16 1"}, "the cut keeps the minimum"},
        {"[kA ]", 400, 0, 100, {"sound 2000 11025 16 1"}, "a stressed unit is whole"},
        {"[ka ka ]", 0, 0, 100, {"sound 4000 11025 16 1"}, "tokens ended by a space get no gap"},
        {"[ka ][ka ]",
         0,
         0,
         100,
         {"sound 4200 11025 16 1"},
         "one gap where a group ends before another"},
        {"[ka][ka]", 0, 0, 100, {"sound 4200 11025 16 1"}, "a word gap between groups"},
        {"[ka][ka]", 0, 0, 250, {"sound 4400 11025 16 1"}, "the gap is whole blocks of 100 bytes"},
    };
    for (const auto& c : cases) {
        clearTranscript();
        // The timing stays in force until it is set again, so each row sets all three values.
        speech::setDiphoneTiming(c.cut, c.kept, c.gap);
        speech::speakPhonetic(c.phonetic);
        EXPECT_EQ(sounds(), c.sounds) << c.label;
    }
}

TEST_F(Synth, ShortUnitIsCutAway) {
    // "$K" of 300 bytes with a 400-byte cut: only 2 characters, so it is not cut at all.
    speech::setDiphoneTiming(400, 0, 0);
    speech::speakPhonetic("[k ]");
    EXPECT_EQ(sounds(), std::vector<std::string>{"sound 600 11025 16 1"});
}

TEST_F(Synth, MissingUnitsFallBack) {
    speech::setDiphoneTiming(0, 0, 0);
    // "$KE" is missing: "$K" at 0.9 of its 300 bytes, then "$E" is missing too and
    // has only two characters: 300 bytes of noise.
    speech::speakPhonetic("[ke ]");
    // 270 bytes of "$K" and 300 of noise make 570, doubled to 1140.
    EXPECT_EQ(sounds(), std::vector<std::string>{"sound 1140 11025 16 1"});
    auto units = eventsOf({"units"});
    ASSERT_EQ(units.size(), 1u);
    // The star stands for the missing unit that was filled with noise.
    EXPECT_EQ(units[0], "units $K *");
}

// The three groups hold 6000 samples, about 544 ms at 11025 Hz. The clock standing at exactly 20
// shows that the buffer was broken off when the key came, and the key is left for the program.
TEST_F(Synth, KeyCutsTheBufferShort) {
    speech::setDiphoneTiming(0, 0, 0);
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 20\nx\n", script, error));
    platform::headless::setScript(script);
    speech::speakPhonetic("[lOnga ][lOnga ][lOnga ]");
    EXPECT_EQ(platform::nowMs(), 20u);
    EXPECT_EQ(console::keyCount(), 1);
}

// A missing text file gives code 2; a missing data file or letter folder gives 1.
TEST_F(Synth, StartFailures) {
    speech::closeDiphoneSynth();
    const struct {
        const char* remove;
        int code;
    } cases[] = {{"/som/difones/regras.rgr", 2},
                 {"/som/difones/portug.exc", 2},
                 {"/som/difones/DIFONES2.DIF", 1},
                 {"/som/letras", 1}};
    for (const auto& c : cases) {
        std::string path = root + c.remove;
        std::string keep = base + "/kept";
        // Moved aside, not deleted, so that the same file or folder can be put back and the next
        // row lacks just one thing.
        std::filesystem::rename(path, keep);
        EXPECT_EQ(speech::initDiphoneSynth(), c.code) << c.remove;
        // Closed after a failed start too, so the next row does not build on what this one had
        // already loaded.
        speech::closeDiphoneSynth();
        std::filesystem::rename(keep, path);
    }
    // Shows that everything was put back and that earlier failures do not prevent a later start.
    EXPECT_EQ(speech::initDiphoneSynth(), 0);
}

// A line without "=" in either text file and a byte after the index's last
// record are told by file and line, and the voice starts with the rest.
TEST_F(Synth, FaultyLinesAndAStrayIndexByteAreToldAndTheVoiceStarts) {
    speech::closeDiphoneSynth();
    // Inserted before each file's closing line, so the file is still whole.
    const auto insertBeforeEnd = [](const std::string& path, const std::string& line) {
        std::ifstream in(path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t end = text.rfind(";FIM");
        // A fatal check returns from the function it stands in, here the lambda, and for that the
        // lambda must return nothing.
        ASSERT_NE(end, std::string::npos) << path;
        text.insert(end, line);
        std::ofstream(path, std::ios::binary) << text;
    };
    const auto lineOf = [](const std::string& path, const std::string& line) {
        std::ifstream in(path, std::ios::binary);
        int n = 0;
        for (std::string l; std::getline(in, l);)
            if (++n, l == line) return n;
        return 0;
    };
    insertBeforeEnd(difones + "/regras.rgr", "(K)K\n");
    insertBeforeEnd(difones + "/portug.exc", "casa\n");
    // Appended, so the four whole records stay as they were and the extra byte comes after them.
    std::ofstream(difones + "/DIFONES2.IND", std::ios::binary | std::ios::app) << 'x';
    clearTranscript();
    ASSERT_EQ(speech::initDiphoneSynth(), 0);
    const std::string folder = speech::diphoneFolder();
    // The order matters: the index is told first, then the rules, then the exceptions. The line
    // numbers are looked up in the files, so the test does not depend on how long those are.
    EXPECT_EQ(eventsOf({"error"}),
              (std::vector<std::string>{
                  "error " + folder +
                      "DIFONES2.IND: 1 byte after record 4, the last whole one, "
                      "ignored",
                  "error " + folder +
                      "regras.rgr:" + std::to_string(lineOf(difones + "/regras.rgr", "(K)K")) +
                      ": no '=': kept with an empty output",
                  "error " + folder +
                      "portug.exc:" + std::to_string(lineOf(difones + "/portug.exc", "casa")) +
                      ": no '=': the entry never matches"}));
    // Every unit of the index is still there.
    speech::setDiphoneTiming(0, 0, 0);
    clearTranscript();
    speech::speakPhonetic("[ka][longa ]");
    // 1000 + 2000 bytes with no cut and no gap, doubled.
    EXPECT_EQ(sounds(), std::vector<std::string>{"sound 6000 11025 16 1"});
}

// The old folder is moved away first, and the failing start confirms it is gone, so the later
// success can only come from the settings. One path is given with a closing slash and one without;
// both are returned with one, ready for a file name to be added. The two keys also differ in case.
TEST_F(Synth, FoldersFromTheSettings) {
    speech::closeDiphoneSynth();
    std::filesystem::rename(root + "/som", base + "/outros");
    EXPECT_EQ(speech::initDiphoneSynth(), 1);
    settings("[TRADUTOR]\ndirLetras=" + base + "/outros/letras\nDIRDIFONES=" + base +
             "/outros/difones/\n");
    EXPECT_EQ(speech::initDiphoneSynth(), 0);
    EXPECT_EQ(speech::letterClipFolder(), base + "/outros/letras/");
    EXPECT_EQ(speech::diphoneFolder(), base + "/outros/difones/");
    // The "_" clips are looked for in that same folder.
    EXPECT_TRUE(speech::clipExists("_zero"));
    EXPECT_FALSE(speech::clipExists("_no_such_clip"));
}

}  // namespace
