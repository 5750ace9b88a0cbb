// The letters folder as the build leaves it, and the voice pack tool run whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "sound/wav.h"
#include "speech/unit_assembly.h"
#include "tools/voicepack/cliptable.h"
#include "tools/voicepack/dsp.h"
#include "tools/vozcheck/sound_measures.h"

using namespace voicepack;
namespace fs = std::filesystem;

namespace {

// Checks the clip table, the folders built from it and the voicepack program itself. The table
// test needs only the source tree, while the folder tests read the build's output and skip when a
// folder is absent. The tool tests write small tables into a temporary folder, start the program
// through the shell and judge it by exit status, standard error and the files it leaves. Both
// kinds share checkClip for the format of a single clip, and readAll where two files must match
// byte for byte.
const std::string kTable = std::string(KIRANO_SOURCE_DIR) + "/data/clips.tsv";
const std::string kLetters = std::string(KIRANO_BUILD_DATA_ROOT) + "/som/letras";
const std::string kGame = std::string(KIRANO_BUILD_DATA_ROOT) + "/som/quadrim";

// Every clip key the system asks the letters folder for, as the speech service,
// the line editor, the screen review and the file chooser name them.
std::vector<std::string> requiredKeys() {
    std::vector<std::string> keys;
    // speakChar speaks code 0, code 12 and 32-255; the five codes that cp1252
    // leaves unassigned fall to "_unknown".
    const std::set<int> unassigned = {129, 141, 143, 144, 157};
    // Keys carry the code in decimal, so the letter A is "_65" and a blank is "_32".
    keys.push_back("_0");
    keys.push_back("_12");
    // The 224 codes less the five unassigned ones give 219 keys.
    for (int c = 32; c <= 255; ++c)
        if (!unassigned.count(c)) keys.push_back("_" + std::to_string(c));
    keys.push_back("_unknown");
    // Phonetic names: the tab, and letters read with Alt+Right.
    keys.push_back("_FON9");
    // Capitals and small letters have separate names here: 'A' gives "_FON65" and 'a' gives
    // "_FON97".
    for (int c = 'A'; c <= 'Z'; ++c) keys.push_back("_FON" + std::to_string(c));
    for (int c = 'a'; c <= 'z'; ++c) keys.push_back("_FON" + std::to_string(c));
    // Keys are compared letter for letter, so the shortened spellings count as they stand:
    // "_trilhoe" has no final s while "_bilhoes" has one.
    for (const char* k :
         {// number words
          "_zero", "_um", "_uma", "_dois", "_duas", "_tres", "_quatro", "_cinco", "_seis", "_sete",
          "_oito", "_nove", "_dez", "_onze", "_doze", "_treze", "_quatorz", "_quinze", "_dezesse",
          "_dezeset", "_dezoito", "_dezenov", "_vinte", "_trinta", "_quarent", "_cinquen",
          "_sessent", "_setenta", "_oitenta", "_noventa", "_cem", "_cento", "_duzento", "_trezent",
          "_quatroc", "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen", "_e", "_mil",
          "_milhao", "_milhoes", "_bilhao", "_bilhoes", "_trilhao", "_trilhoe", "_duzentas",
          "_trezentas", "_quatrocentas", "_quinhentas", "_seiscentas", "_setecentas", "_oitocentas",
          "_novecentas",
          // date
          "_Domingo", "_Segunda", "_Terca", "_Quarta", "_Quinta", "_Sexta", "_Sabado", "_Janeiro",
          "_Feverei", "_Marco", "_Abril", "_Maio", "_Junho", "_Julho", "_Agosto", "_Setembr",
          "_Outubro", "_Novembr", "_Dezembr", "_primeir", "_de",
          // time
          "_hora", "_horas", "_EHORA", "_minuto", "_minutos",
          // announcements
          "_MENOS", "_DEL", "_BUSCAR", "_ACHEI", "_NAOACH", "_SEMBAT", "_SEMENER", "_FALACI",
          "_FALDLG", "_VELOC", "_APFCPO", "_APICPO", "_CPOAPA"})
        keys.push_back(k);
    return keys;
}

// Tones have no row in the table. The tool writes them by itself, so the tests add these names to
// the table's keys when they work out what a folder must hold.
const char* const kToneKeys[] = {"dtmf_0", "dtmf_1", "dtmf_2", "dtmf_3", "dtmf_4", "dtmf_5",
                                 "dtmf_6", "dtmf_7", "dtmf_8", "dtmf_9", "dtmf_#", "dtmf_X"};

// A file that cannot be opened reads as empty, just like a file of no bytes. Two missing files
// therefore compare equal, and a test that compares copies needs some other proof that they exist.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The caller must make sure that four bytes exist at `at`. The top byte is widened before its
// shift because a uint8_t is promoted to a signed int, where a byte of 0x80 or more would reach
// the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The samples of a 16-bit pack clip in [-1, 1], without its 44-byte header.
std::vector<float> samplesOf(const std::string& path) {
    const std::vector<uint8_t> b = readAll(path);
    std::vector<float> out;
    // The cast to int16_t brings the sign back: bytes 00 80 read as 0x8000, become -32768 and give
    // -1.0. The test on i + 1 drops an odd last byte, and a file with nothing past its header
    // gives no samples.
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        out.push_back(static_cast<int16_t>(le16(b, i)) / 32768.0f);
    return out;
}

// "" when the file is a canonical 22050 Hz 16-bit mono clip of 40 ms to as
// long as 30000 samples at 11025 Hz (the number words' buffer) that holds
// sound; otherwise what is wrong.
std::string checkClip(const std::string& path) {
    if (!fs::exists(path)) return "missing";
    const std::vector<uint8_t> b = readAll(path);
    // This must come before the reads at fixed offsets below, which reach up to byte 43.
    if (b.size() < 44) return "shorter than a header";
    // The tags are looked for at fixed places, so a WAV file with another chunk ahead of its data
    // is refused even if players would take it.
    if (std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
        std::string(b.begin() + 36, b.begin() + 40) != "data")
        return "not a canonical WAV header";
    // The first size leaves out the 8 bytes up to and including itself, the second the whole
    // header. A clip of 882 samples has 1764 data bytes and 1808 in all, so the fields must hold
    // 1800 and 1764.
    if (le32(b, 4) != b.size() - 8 || le32(b, 40) != b.size() - 44) return "sizes disagree";
    if (le32(b, 16) != 16 || le16(b, 20) != 1 || le16(b, 22) != 1 || le32(b, 24) != 22050 ||
        le32(b, 28) != 44100 || le16(b, 32) != 2 || le16(b, 34) != 16)
        return "not 22050 Hz 16-bit mono PCM";
    const size_t n = (b.size() - 44) / 2;
    // 40 ms at 22050 Hz is 22050 * 0.04 = 882 samples.
    if (n < 882) return "under 40 ms: " + std::to_string(n) + " samples";
    // 30000 samples at 11025 Hz last as long as 60000 at 22050 Hz.
    if (n > 60000) return "over 60000 samples: " + std::to_string(n);
    int peak = 0;
    // Multiplying by 32768 undoes the scaling of samplesOf, so the peak is in 16-bit steps again.
    // The limit of 8192 below is a quarter of full scale.
    for (float v : samplesOf(path)) peak = std::max(peak, static_cast<int>(std::fabs(v) * 32768));
    if (peak < 8192) return "almost silent, peak " + std::to_string(peak);
    return "";
}

// Median pitch of the voiced frames of several clips together, and the median
// of their speech levels.
struct VoiceFigures {
    double pitchHz = 0;
    double levelDb = 0;
};

VoiceFigures figuresOf(const std::vector<std::string>& keys) {
    std::vector<double> pitches, levels;
    for (const std::string& k : keys) {
        const std::string path = kLetters + "/" + k + ".wav";
        wav::Format format;
        std::vector<uint8_t> raw;
        std::string error;
        // An unreadable clip is left out of both lists instead of failing the test here; the
        // medians then come from the other clips.
        if (!wav::readFile(path, format, raw, error)) continue;
        // The pitch measure reads the unit voice's format.
        const std::vector<double> p = voicedPitches(speech::toUnitFormat(format, raw), 11025);
        // Pitches are pooled frame by frame, so a clip with more voiced frames weighs more in the
        // median. Levels go in once per clip, whatever its length.
        pitches.insert(pitches.end(), p.begin(), p.end());
        levels.push_back(activeLevelDb(samplesOf(path), kPackRate));
    }
    return {median(pitches), median(levels)};
}

// The process number keeps test programs running side by side apart, and `name` does the same for
// the tests of one process.
std::string tempFolder(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("voicepack_" + name + "_" + std::to_string(getpid()));
    // Process numbers come round again, so a folder of the same name may be left from an earlier
    // run; its files would spoil the checks on what the tool wrote.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before the tool is started.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the tool; returns its exit status, its standard error in `err`.
int runTool(const std::string& args, std::string& err, const std::string& scratch) {
    // `scratch` must already exist, since the shell opens both output files there before it starts
    // the tool.
    const std::string errFile = scratch + "/stderr.txt";
    // The shell splits `args` at blanks, which lets one string carry several options; a path
    // inside it must therefore hold no blank.
    const std::string cmd = std::string(KIRANO_BIN_DIR) + "/voicepack " + args + " >" + scratch +
                            "/stdout.txt 2>" + errFile;
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    err.assign(std::istreambuf_iterator<char>(in), {});
    // -1 stands for a command that did not exit normally. The statuses the tests expect are 0, 1
    // and 2, so it matches none of them.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(VoicePackTable, HoldsEveryClipTheSystemAsksFor) {
    std::vector<ClipEntry> entries;
    std::string error;
    ASSERT_TRUE(loadClipTable(kTable, entries, error)) << error;
    std::set<std::string> keys;
    for (const ClipEntry& e : entries) keys.insert(e.key);
    // The check goes one way: the table may hold further keys. EXPECT lets the loop go on, so one
    // run lists every missing key.
    for (const std::string& k : requiredKeys()) EXPECT_TRUE(keys.count(k)) << k << " is missing";
}

TEST(VoicePackFolder, EveryClipIsAWellFormedPackClip) {
    if (!fs::is_directory(kLetters)) GTEST_SKIP() << kLetters << " not built";
    std::vector<ClipEntry> entries;
    std::string error;
    ASSERT_TRUE(loadClipTable(kTable, entries, error)) << error;
    std::set<std::string> expected(std::begin(kToneKeys), std::end(kToneKeys));
    for (const ClipEntry& e : entries) expected.insert(e.key);
    // The normal and the fast folder must hold the same set of clips. The first loop finds what is
    // missing or malformed, the second what is there without being expected.
    for (const std::string& folder : {kLetters, kLetters + "/rapido"}) {
        for (const std::string& key : expected) {
            const std::string problem = checkClip(folder + "/" + key + ".wav");
            EXPECT_EQ(problem, "") << folder << "/" << key << ".wav";
        }
        // Nothing left over from keys the table no longer has.
        for (const auto& f : fs::directory_iterator(folder)) {
            const std::string stem = f.path().stem().string();
            if (f.path().extension() == ".wav") {
                EXPECT_TRUE(expected.count(stem)) << f.path() << " is not in the table";
            }
        }
    }
}

// A clue says its digit with the number word, an entry with the character
// clip: two speakers, told apart by pitch alone, and equally loud.
TEST(VoicePackFolder, CluesAndEntriesAreTwoVoices) {
    if (!fs::is_directory(kLetters)) GTEST_SKIP() << kLetters << " not built";
    // 49 to 57 are the codes of '1' to '9', so both lists hold the same nine digits and differ
    // only in who says them.
    const VoiceFigures entries =
        figuresOf({"_49", "_50", "_51", "_52", "_53", "_54", "_55", "_56", "_57"});
    const VoiceFigures clues = figuresOf(
        {"_um", "_dois", "_tres", "_quatro", "_cinco", "_seis", "_sete", "_oito", "_nove"});
    // Both must be above zero before the division below; ASSERT ends the test here if either is
    // not.
    ASSERT_GT(entries.pitchHz, 0);
    ASSERT_GT(clues.pitchHz, 0);
    // Larger over smaller, so it does not matter which voice is the higher one. Medians of 200 and
    // 160 Hz give 1.25 and just pass.
    const double ratio =
        std::max(entries.pitchHz, clues.pitchHz) / std::min(entries.pitchHz, clues.pitchHz);
    EXPECT_GE(ratio, 1.25) << "entries " << entries.pitchHz << " Hz, clues " << clues.pitchHz
                           << " Hz";
    EXPECT_NEAR(entries.levelDb, clues.levelDb, 1.5);
}

TEST(VoicePackFolder, NothingClips) {
    for (const std::string& folder : {kLetters, kLetters + "/rapido", kGame, kGame + "/rapido"}) {
        // GTEST_SKIP returns from the whole test, so the folders after a missing one are not
        // visited.
        if (!fs::is_directory(folder)) GTEST_SKIP() << folder << " not built";
        for (const auto& f : fs::directory_iterator(folder)) {
            const std::string stem = f.path().stem().string();
            // rfind with position 0 can match only at the start, which makes it a test for the
            // prefix.
            if (f.path().extension() != ".wav" || stem.rfind("GONG", 0) == 0) continue;
            float peak = 0;
            for (float v : samplesOf(f.path().string())) peak = std::max(peak, std::fabs(v));
            // The limit is the largest positive 16-bit sample, and reaching it already fails: a
            // peak of 32766 passes, 32767 of either sign does not.
            EXPECT_LT(peak, 32767.0f / 32768.0f) << f.path();
        }
    }
}

TEST(VoicePackFolder, FastVersionsAreShorter) {
    if (!fs::is_directory(kLetters)) GTEST_SKIP() << kLetters << " not built";
    const std::string slow = kLetters + "/_APFCPO.wav", fast = kLetters + "/rapido/_APFCPO.wav";
    // file_size throws for a missing file, so both must be known to exist first.
    ASSERT_TRUE(fs::exists(slow) && fs::exists(fast));
    // At least a tenth must be gone: for a normal file of 50000 bytes the fast one must stay under
    // 45000.
    EXPECT_LT(fs::file_size(fast), fs::file_size(slow) * 9 / 10);
    // Tones keep their length: the fast player must not chop them.
    EXPECT_EQ(readAll(kLetters + "/dtmf_5.wav"), readAll(kLetters + "/rapido/dtmf_5.wav"));
}

TEST(VoicePackTool, WritesClipsTonesAndRemovesStaleOnes) {
    const std::string dir = tempFolder("run");
    const std::string out = dir + "/som/letras";
    fs::create_directories(out + "/rapido");
    writeText(dir + "/clips.tsv", "# encoding: utf-8\n_65\t\xc3\xa1\n_MENOS\tmenos\n");
    // Stale clips lie in both folders, and neither key is in the table above. The text file beside
    // them shows that only clips are cleared away.
    writeText(out + "/_old.wav", "stale");
    writeText(out + "/rapido/_old.wav", "stale");
    writeText(out + "/leia.txt", "not ours");
    std::string err;
    ASSERT_EQ(runTool("--table " + dir + "/clips.tsv --out " + out, err, dir), 0) << err;
    for (const std::string& f : {out, out + "/rapido"}) {
        EXPECT_EQ(checkClip(f + "/_65.wav"), "") << f;
        EXPECT_EQ(checkClip(f + "/_MENOS.wav"), "") << f;
        for (const char* t : kToneKeys) EXPECT_EQ(checkClip(f + "/" + t + ".wav"), "") << t;
        EXPECT_FALSE(fs::exists(f + "/_old.wav")) << f;
    }
    EXPECT_TRUE(fs::exists(out + "/leia.txt"));
    // A failed ASSERT returns before this line, so the folder then stays on disk with the tool's
    // output in it.
    fs::remove_all(dir);
}

// Two runs, both voices, both folders: the same bytes.
TEST(VoicePackTool, TwoRunsWriteTheSameBytes) {
    const std::string dir = tempFolder("twice");
    // The same word stands before and after the voice line, so each of the two voices speaks it
    // once per run.
    writeText(dir + "/clips.tsv", "_53\tcinco\n# voice: leticia\n_cinco\tcinco\n");
    writeText(dir + "/msg.tsv", "# voice: leticia\nSUNADA\tNada\n");
    std::string err;
    for (const char* run : {"/a", "/b"})
        ASSERT_EQ(
            runTool("--table " + dir + "/clips.tsv --out " + dir + run + "/letras --messages " +
                        dir + "/msg.tsv --messages-out " + dir + run + "/quadrim",
                    err, dir),
            0)
            << err;
    for (const char* clip : {"/letras/_53.wav", "/letras/_cinco.wav", "/letras/rapido/_cinco.wav",
                             "/quadrim/SUNADA.wav", "/quadrim/rapido/SUNADA.wav"}) {
        SCOPED_TRACE(clip);
        // This also proves that the first copy exists; without it two missing files would pass the
        // comparison below as equal.
        EXPECT_EQ(checkClip(dir + "/a" + clip), "");
        EXPECT_EQ(readAll(dir + "/a" + clip), readAll(dir + "/b" + clip));
    }
    // Tones belong to the letters folder only.
    EXPECT_FALSE(fs::exists(dir + "/a/quadrim/dtmf_X.wav"));
    fs::remove_all(dir);
}

// The clips are spoken by several processes; each clip's bytes are those of a
// run in one process, whatever the number of workers.
TEST(VoicePackTool, SeveralWorkersWriteTheBytesOfOne) {
    const std::string dir = tempFolder("workers");
    writeText(dir + "/clips.tsv",
              "_49\tum\n_50\tdois\n_51\ttrês\n_52\tquatro\n_53\tcinco\n_54\tseis\n"
              "# voice: leticia\n_um\tum\n_dois\tdois\n_tres\ttrês\n");
    writeText(dir + "/msg.tsv", "# voice: leticia\nSUNADA\tNada\nSUSIM\tSim\n");
    std::string err;
    // The number of workers also names the output folder, so the two runs land in "1" and "4" side
    // by side.
    for (const char* jobs : {"1", "4"})
        ASSERT_EQ(runTool("--jobs " + std::string(jobs) + " --table " + dir + "/clips.tsv --out " +
                              dir + "/" + jobs + "/letras --messages " + dir +
                              "/msg.tsv --messages-out " + dir + "/" + jobs + "/quadrim",
                          err, dir),
                  0)
            << err;
    // The count keeps an empty or half-filled tree from passing: the loop alone would compare
    // nothing and succeed. The expected total is 22 + 24 = 46.
    size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir + "/1")) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), dir + "/1").string();
        SCOPED_TRACE(relative);
        // A clip absent from the four-worker tree reads as empty and so differs from its partner.
        EXPECT_EQ(readAll(entry.path().string()), readAll(dir + "/4/" + relative));
        ++compared;
    }
    // Nine clips and two messages, each also fast, and the twelve tones twice.
    EXPECT_EQ(compared, 2 * (9 + 2) + 2 * 12);
    fs::remove_all(dir);
}

TEST(VoicePackTool, BadInputEndsCleanly) {
    const std::string dir = tempFolder("bad");
    writeText(dir + "/clips.tsv", "_1\tum\n_1\toutra vez\n");
    writeText(dir + "/long.tsv",
              "_long\tum texto comprido demais para caber em trinta mil amostras, que passa "
              "de dois segundos e meio quando falado por inteiro, sem pressa nenhuma\n");
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // Status 1 is for input or output that fails, 2 for a wrong command line. The usage cases name
    // the table with the repeated key and still expect 2, so options must be judged before the
    // table is loaded.
    const Case cases[] = {
        {"--table " + dir + "/clips.tsv --out " + dir + "/out", 1, "clips.tsv:2: clip \"_1\""},
        {"--table " + dir + "/none.tsv --out " + dir + "/out", 1, "none.tsv: cannot open"},
        {"--table " + dir + "/long.tsv --out " + dir + "/out --no-fast", 1,
         "long.tsv:1: clip _long lasts"},
        {"--table " + dir + "/clips.tsv --out " + dir + "/clips.tsv/x", 1, "clips.tsv"},
        {"--table " + dir + "/clips.tsv", 2, "usage"},
        {"--table " + dir + "/clips.tsv --out " + dir + "/out --messages " + dir + "/clips.tsv", 2,
         "usage"},
        {"--table " + dir + "/clips.tsv --out " + dir + " --rate 20", 2, "usage"},
        {"--table " + dir + "/clips.tsv --out " + dir + " --rate x", 2, "usage"},
        {"--bogus", 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(runTool(c.args, err, dir), c.status);
        // Only a part of the message is looked for, so the wording around it may change freely.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    fs::remove_all(dir);
}
