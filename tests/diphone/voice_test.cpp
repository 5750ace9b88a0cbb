// The database builder's pieces (unit inventory, br4 phoneme plans, sample
// conversion, child processes), a small run of the builder itself, the built
// database against the game's texts, and the broad alphabet of the voice check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "diphone/phonetic_tokens.h"
#include "diphone/rule_file.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "platform/pipe_process.h"
#include "tools/difones/audio_convert.h"
#include "tools/difones/unit_inventory.h"
#include "tools/vozcheck/broad_phonemes.h"

using namespace diphone;

namespace {

// The build passes the source folder in as a macro, so the tests find their data whatever
// directory they are started from.
const std::string kSource = KIRANO_SOURCE_DIR;
const std::string kRules = kSource + "/data/regras.rgr";
const std::string kExceptions = kSource + "/data/portug.exc";

// Comment lines, which start with ';', and blank lines are dropped; the empty check comes first
// because the next one looks at the first character. A failed read marks the test as failed but
// still returns a list, so a caller's loop over no texts cannot pass unnoticed.
std::vector<std::string> gameTexts() {
    std::vector<DataLine> lines;
    std::string error;
    EXPECT_TRUE(readDataLines(kSource + "/data/textos-jogo.txt", lines, error)) << error;
    std::vector<std::string> texts;
    for (const DataLine& l : lines)
        if (!l.text.empty() && l.text[0] != ';') texts.push_back(l.text);
    return texts;
}

std::string readAll(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(readWholeFile(path, bytes, error)) << error;
    return bytes;
}

// Looks only for the voice file at its usual installed path; the builder test skips itself when it
// is absent.
bool haveMbrola() {
    struct stat st;
    return stat("/usr/share/mbrola/br4/br4", &st) == 0;
}

TEST(UnitInventory, PhonePlansForTheVoice) {
    // Pairs the plans must treat as absent from the voice. They force the detours below: without
    // m-_ the unit $M is followed by @ instead of silence, and without an-w the unit $AWTIL
    // becomes @ un.
    const DiphoneSet missing = {"_-r2", "m-_", "lh-lh", "an-w", "a-lh"};
    struct Case {
        std::string name, expected;
    };
    // Brackets enclose the unit's own phones; those outside are only the context it is spoken in.
    // For a name that cannot be planned, the expected text is the reason given.
    const std::vector<Case> cases = {
        {"$KA", "a [k a] _"},
        {"$KACIRC", "a [k @] _"},
        {"$KATIL", "a [k an] _"},
        {"$KE", "a [k ee] _"},
        {"$TCHI", "a [t i] _"},
        {"$TCHA", "a [t y a] _"},
        {"$DJITIL", "a [d in] _"},
        {"$KSI", "a [k s i] _"},
        {"$KWATIL", "a [k w an] _"},
        {"$RA", "a [r a] _"},
        {"$RRA", "a [rr a] _"},
        {"$R", "a [r2] _"},
        {"$M", "a [m] @"},
        {"$D", "a [d] r a _"},  // a cluster's first consonant, released into an r
        {"$S", "a [s] _"},
        {"$NN", "a [n] _"},
        {"$AY", "_ [a y] _"},
        {"$EYCIRC", "_ [e y] _"},
        {"$AWTIL", "_ [@ un] _"},
        {"$OYTIL", "_ [on y] _"},
        {"$LHA", "@ [lh a] _"},  // no a-lh in the voice: the neutral vowel instead
        {"$EYTIL", "_ [e in] _"},
        {"KA", "not a unit name"},
        {"$KAB", "sounds after the vowel"},
        {"$LHLH", "the voice lacks lh-lh"},
        {"$K?", "no sound for '?'"},
    };
    for (const Case& c : cases) {
        PhonePlan plan;
        std::string why;
        std::string got;
        // Draws the plan in the table's notation. The unit's phones run from first up to, but not
        // including, last: $KA has the phones a k a _ with first 1 and last 3, which gives "a [k
        // a] _".
        if (planUnitPhones(c.name, missing, plan, why)) {
            for (size_t i = 0; i < plan.phones.size(); ++i) {
                if (i) got += ' ';
                if (i == plan.first) got += '[';
                got += plan.phones[i];
                if (i + 1 == plan.last) got += ']';
            }
        } else {
            got = why;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(UnitInventory, PhoTextHasAFlatPitchAndAFlush) {
    PhonePlan plan;
    std::string why;
    ASSERT_TRUE(planUnitPhones("$KA", {}, plan, why));
    // Each line holds a phone, its length in milliseconds and pairs of position in percent and
    // pitch in hertz. One pair at 50 percent keeps the pitch flat, and the closing # makes MBROLA
    // flush its output.
    EXPECT_EQ(phoText(plan, 220.5),
              "a 80 50 220.5\nk 75 50 220.5\na 135 50 220.5\n_ 80 50 220.5\n#\n");
    // A word's last unit glides down over its own phones only.
    ASSERT_TRUE(planUnitPhones("%AWTIL", {}, plan, why));
    // The fall from 220 to 200 is spread over 95 + 110 = 205 ms, so at the joint the pitch is 220
    // - 20 * 95 / 205 = 210.7. The silences on either side hold the start and end pitch.
    EXPECT_EQ(phoText(plan, 220, 200),
              "_ 80 0 220 100 220\n@ 95 0 220 100 210.7\nun 110 0 210.7 100 200\n"
              "_ 80 0 200 100 200\n#\n");
    EXPECT_TRUE(endsAWord("%AWTIL"));
    EXPECT_TRUE(endsAWord("%KA"));
    EXPECT_FALSE(endsAWord("$AWTIL"));
}

TEST(UnitInventory, EveryPairSequenceHoldsEachPairOnce) {
    const std::vector<std::string> phonemes = {"_", "a", "lh", "r2"};
    const std::vector<std::string> seq = everyPairSequence(phonemes);
    // Neighbouring pairs share a phoneme, so the 16 ordered pairs of four phonemes, doubles such
    // as a-a included, fit in 17 entries.
    ASSERT_EQ(seq.size(), phonemes.size() * phonemes.size() + 1);
    std::set<std::string> pairs;
    for (size_t i = 0; i + 1 < seq.size(); ++i)
        EXPECT_TRUE(pairs.insert(seq[i] + "-" + seq[i + 1]).second);
    // Four phonemes allow 16 ordered pairs, so 16 different ones leave none out.
    EXPECT_EQ(pairs.size(), 16u);
}

TEST(UnitInventory, ListsEveryUnitOfTheGameTexts) {
    // The loaders hand back no object: the rules and exceptions become shared state that
    // translateToPhonetic reads later, so both must be loaded before any text is translated.
    ASSERT_TRUE(loadTranslationRules(kRules)) << translatorError();
    ASSERT_TRUE(loadExceptionWords(kExceptions)) << translatorError();
    const std::vector<std::string> texts = gameTexts();
    const std::vector<std::string> names = listUnitNames({});
    const std::set<std::string> listed(names.begin(), names.end());
    for (const std::string& n : names) {
        EXPECT_TRUE(n[0] == '$' || n[0] == '%') << n;
        EXPECT_LE(n.size(), kDiphoneNameMax) << n;
        // Lookups go through unitKey, so a listed name that was not already in that form would
        // never be found.
        EXPECT_EQ(n, unitKey(n)) << "names are upper case";
    }
    EXPECT_TRUE(listed.count("$NN"));
    // The rules alone, without the texts, already produce every unit the texts need.
    for (const std::string& text : texts)
        for (const PlannedUnit& u : planPhonetic(translateToPhonetic(text)))
            if (u.name[0] == '$') {
                EXPECT_TRUE(listed.count(unitKey(u.name))) << unitKey(u.name) << " in " << text;
            }
}

// The phase starts at zero, so the wave rises through zero at the start of each period.
std::vector<float> sine(double hz, int rate, size_t n, double amplitude) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    return x;
}

// Covers from up to, but not including, to; the range must not be empty, or the division is by
// zero.
double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(AudioConvert, SamplesAndBytes) {
    // Samples are little-endian pairs: 01 00 is 1, ff ff is -1 and 00 80 is -32768. The explicit
    // length keeps the zero bytes, which would otherwise end the string early.
    EXPECT_EQ(samplesFromS16(std::string("\x01\x00\xff\xff\x00\x80", 6)),
              (std::vector<float>{1, -1, -32768}));
    const std::string bytes = toUnsigned8({0, 1000, -1000, 50, 50}, 1.0f, 0, 0);
    // Silence is 128, so 50 becomes 178 (b2), while 1000 and -1000 are held at 255 and 0 instead
    // of wrapping round.
    EXPECT_EQ(bytes, std::string("\x80\xff\x00\xb2\xb2", 5));
    const std::string faded = toUnsigned8(std::vector<float>(10, 100), 1.0f, 4, 4);
    EXPECT_EQ(static_cast<unsigned char>(faded.front()), 128);
    EXPECT_EQ(static_cast<unsigned char>(faded.back()), 128);
    // With fades of four samples at each end of ten, index 5 lies between them and keeps its full
    // value, 128 + 100.
    EXPECT_EQ(static_cast<unsigned char>(faded[5]), 228);
    // The end moves back to a rising zero crossing, within reach only.
    const std::vector<float> wave = sine(110.25, 11025, 1000, 100);
    // One period is 100 samples, so going back at most 120 from 950 reaches the crossing near 900.
    // The checks look at the signs on both sides, not at an exact index, because rounding decides
    // which side of zero sample 900 falls on.
    const size_t end = endAtZeroCrossing(wave, 0, 950, 120);
    EXPECT_LE(end, 950u);
    EXPECT_GE(wave[end], 0);
    EXPECT_LT(wave[end - 1], 0);
    // A constant signal has no crossing, so the end stays where it was.
    EXPECT_EQ(endAtZeroCrossing(std::vector<float>(100, 1), 0, 90, 50), 90u);
}

TEST(AudioConvert, SoftPartsAreLiftedAndLoudPartsKept) {
    // 100 ms at the reference level, 100 ms 20 dB softer, 100 ms 40 dB softer.
    std::vector<float> x = sine(300, 11025, 3300, 1000);
    for (size_t i = 1100; i < 2200; ++i) x[i] *= 0.1f;
    for (size_t i = 2200; i < 3300; ++i) x[i] *= 0.01f;
    // The RMS of a sine is its amplitude divided by the square root of two, about 707 here.
    const float reference = 1000 / std::sqrt(2.0f);
    const std::vector<float> y = liftSoftParts(x, reference, 4.0f, 1.0f, 110);
    ASSERT_EQ(y.size(), x.size());
    // Each measured window stays 200 samples clear of the borders between parts, where the gain is
    // changing.
    EXPECT_NEAR(rms(y, 200, 900), rms(x, 200, 900), 1);
    // The part is 20 dB under the reference and gets half of that back: 10 dB, a factor of about
    // 3.16.
    EXPECT_NEAR(rms(y, 1300, 2000) / rms(x, 1300, 2000), std::sqrt(10.0),
                0.05);                                                // half the difference
    // Half of 40 dB would be a factor of 10, so the limit of 4 applies.
    EXPECT_NEAR(rms(y, 2400, 3100) / rms(x, 2400, 3100), 4.0, 0.01);  // at most 12 dB
    // Below the quiet floor (a closure) nothing is lifted, so it does not hiss.
    const std::vector<float> floored = liftSoftParts(x, reference, 4.0f, reference / 20, 110);
    EXPECT_NEAR(rms(floored, 1300, 2000) / rms(x, 1300, 2000), std::sqrt(10.0), 0.05);
    // The floor is 707 / 20, about 35. The middle part, at about 71, is above it and still lifted;
    // the last, at about 7, is below it and left alone.
    EXPECT_NEAR(rms(floored, 2400, 3100) / rms(x, 2400, 3100), 1.0, 0.01);
    EXPECT_EQ(frameLevels(x, 1100).size(), 3u);
    EXPECT_NEAR(frameLevels(x, 1100)[0], reference, 5);
}

TEST(Builder, SmallRunWritesASortedIndexOfItsSamples) {
    if (!haveMbrola()) GTEST_SKIP() << "mbrola-br4 is not installed";
    const std::string out = testing::TempDir() + "difones_small_" + std::to_string(getpid());
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    mkdir(out.c_str(), 0755);
    platform::PipedRun r;
    std::string error;
    ASSERT_TRUE(platform::runPiped(
        {std::string(KIRANO_BIN_DIR) + "/difones", "--rules", kRules, "--exceptions", kExceptions,
         "--units", "$S,$KA,$AWTIL,$R,$A,$TCHITIL", "--out", out},
        "", r, error))
        << error;
    // runPiped succeeding means only that the child ran; whether the builder did its work shows in
    // the exit status.
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string index = readAll(out + "/DIFONES2.IND");
    const std::string samples = readAll(out + "/DIFONES2.DIF");
    ASSERT_EQ(index.size(), 6 * kDiphoneIndexRecord);
    const std::vector<DiphoneIndexEntry> entries = decodeDiphoneIndex(index);
    std::vector<std::string> names;
    // Running total of the lengths so far. Each offset must equal it, and at the end it must equal
    // the size of the sample file, so there are no gaps, overlaps or leftover bytes.
    uint32_t next = 0;
    for (const DiphoneIndexEntry& e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.offset, next) << e.name << ": samples follow each other";
        next += e.length;
        // Between 20 ms and 0.5 s, and not silence (a fricative is much softer than a vowel).
        EXPECT_GT(e.length, 220) << e.name;
        EXPECT_LT(e.length, 5500) << e.name;
        const std::string unit = samples.substr(e.offset, e.length);
        // One sample more than 8 away from the middle value 128 is enough. The cast matters where
        // char is signed: there the silent byte 128 would read as -128 and pass for loud.
        EXPECT_TRUE(std::any_of(unit.begin(), unit.end(), [](char c) {
            return std::abs(static_cast<unsigned char>(c) - 128) > 8;
        })) << e.name;
    }
    EXPECT_EQ(next, samples.size());
    // The units were asked for in another order, so this shows that the builder sorts them.
    EXPECT_EQ(names, (std::vector<std::string>{"$A", "$AWTIL", "$KA", "$R", "$S", "$TCHITIL"}));
}

TEST(Builder, BadRulesFailNamingTheFile) {
    platform::PipedRun r;
    std::string error;
    const std::string bad = testing::TempDir() + "difones_bad_" + std::to_string(getpid()) + ".rgr";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the builder opens it.
    std::ofstream(bad) << "(A=a\n";
    ASSERT_TRUE(platform::runPiped({std::string(KIRANO_BIN_DIR) + "/difones", "--rules", bad,
                                    "--exceptions", kExceptions, "--out", testing::TempDir()},
                                   "", r, error));
    // Exit status 1 stands for bad input, reported with file and line; 2, below, for a wrong
    // command line, here an option without its value.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find(bad + ":1: no ')'"), std::string::npos) << r.err;
    ASSERT_TRUE(
        platform::runPiped({std::string(KIRANO_BIN_DIR) + "/difones", "--rules"}, "", r, error));
    EXPECT_EQ(r.exitStatus, 2);
}

TEST(BuiltDatabase, HoldsEveryUnitOfTheGameTexts) {
    const std::string folder = std::string(KIRANO_BUILD_DATA_ROOT) + "/som/difones";
    std::vector<DiphoneIndexEntry> index;
    std::string error;
    ASSERT_TRUE(readDiphoneIndex(folder + "/DIFONES2.IND", index, error))
        << error << " (the build makes it)";
    ASSERT_TRUE(std::is_sorted(index.begin(), index.end(), [](const auto& a, const auto& b) {
        return diphoneNameLess(a.name, b.name);
    }));
    // Uses the copies of the rules and exceptions that lie beside the database, so the units
    // looked up are those this set of files asks for.
    ASSERT_TRUE(loadTranslationRules(folder + "/regras.rgr")) << translatorError();
    ASSERT_TRUE(loadExceptionWords(folder + "/portug.exc")) << translatorError();
    for (const std::string& text : gameTexts())
        for (const PlannedUnit& u : planPhonetic(translateToPhonetic(text)))
            if (u.name[0] == '$') {
                EXPECT_NE(findDiphone(index, unitKey(u.name)), nullptr) << u.name << " in " << text;
                // A unit that ends a word needs a second recording with falling pitch, stored
                // under its own name, besides the plain one.
                if (u.wordFinal) {
                    EXPECT_NE(findDiphone(index, unitKey(wordFinalName(u.name))), nullptr)
                        << "the falling " << u.name << " in " << text;
                }
            }
}

TEST(BroadPhonemes, TheTwoNotationsMeet) {
    struct Case {
        std::string phonetic, espeak;
        bool strict, loose;
    };
    // Strict asks for the same sounds; loose also accepts near ones, as in "fal'ow", where only
    // the loose comparison matches. An extra final s fails both.
    const std::vector<Case> cases = {
        {"[k/A /z/a^ ]", "k'az&", true, true},
        {"[p/A~w ]", "p'&U~", true, true},
        {"[m/A~y ]", "m'&~y", true, true},
        {"[t/E~ /p/u ]", "t'eImpU", true, true},
        {"[b/e~y ]", "b'eIN", true, true},
        {"[s/Ow ]", "s'Ol", true, true},
        {"[k/A~ /m/a^ ]", "k'&~m&", true, true},
        {"[p/E /d/r/a^ ]", "p'edR&", true, true},
        {"[rr/A /t/u ]", "x'atw", true, true},
        {"[f/a /l/O^ ]", "fal'ow", false, true},
        {"[d/e^ /z/a /f/I /u ]", "d,ezaf'iU", false, true},
        {"[k/A /z/a^ ]", "k'az&s", false, false},
        {"[k/A /z/a ]", "k'az&", false, false},
        {"[ /_t][ /_v]", "t,e'vE", false, false},
    };
    for (const Case& c : cases) {
        const BroadSounds mine = broadFromPhonetic(c.phonetic, false);
        // Two empty results would compare equal, so text that yields no sounds must not count as a
        // match.
        const bool strict = !mine.empty() && mine == broadFromEspeak(c.espeak, false);
        const bool loose =
            !mine.empty() && broadFromPhonetic(c.phonetic, true) == broadFromEspeak(c.espeak, true);
        EXPECT_EQ(strict, c.strict) << c.phonetic << " / " << c.espeak << ": " << joinSounds(mine)
                                    << " | " << joinSounds(broadFromEspeak(c.espeak, false));
        EXPECT_EQ(loose, c.loose) << c.phonetic << " / " << c.espeak;
    }
}

}  // namespace
