// The unit voice as heard, in numbers: the measures of the voice check on small
// known signals, the player's fade where it ends a unit early, and the built
// database's units (on the zero line at both ends, unclipped, at br4's pitch,
// no clicks where the game's texts join units at every shipped speed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "diphone/rule_file.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "sound/wav.h"
#include "speech/unit_assembly.h"
#include "tools/vozcheck/sound_measures.h"

using namespace diphone;

namespace {

std::vector<uint8_t> sine8(double hz, size_t n, double amplitude) {
    std::vector<uint8_t> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<uint8_t>(
            std::lround(128 + amplitude * std::sin(2 * M_PI * hz * i / 11025)));
    return x;
}

TEST(SoundMeasures, PitchOfKnownTones) {
    for (const double hz : {110.25, 180.0, 220.5, 300.0}) {
        const double got = median(voicedPitches(sine8(hz, 11025, 60), 11025));
        EXPECT_NEAR(got, hz, hz * 0.01) << hz;
    }
    // Noise and silence have no pitch.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(68, 188);
    std::vector<uint8_t> hiss(11025);
    for (uint8_t& s : hiss) s = static_cast<uint8_t>(noise(random));
    EXPECT_TRUE(voicedPitches(hiss, 11025).empty());
    EXPECT_TRUE(voicedPitches(std::vector<uint8_t>(11025, 128), 11025).empty());
    EXPECT_EQ(median({}), 0);
    EXPECT_EQ(median({3, 1, 2}), 2);
}

TEST(SoundMeasures, JoinStepsCountOnlyAtJoins) {
    const std::vector<uint8_t> s = {128, 130, 140, 150, 120, 121, 128};
    EXPECT_EQ(worstJoinStep(s, {}), 0);            // both ends on the zero line
    EXPECT_EQ(worstJoinStep(s, {4}), 30);          // 150 meets 120
    EXPECT_EQ(worstJoinStep(s, {2, 5}), 10);       // the 30 within a piece is not a join
    EXPECT_EQ(worstJoinStep({150, 128}, {}), 22);  // starting off the zero line is a step
    EXPECT_EQ(worstJoinStep({128, 100}, {}), 28);  // so is stopping off it
    EXPECT_EQ(worstJoinStep({}, {3}), 0);
}

TEST(SoundMeasures, SpeakingTimeAndSyllables) {
    std::vector<uint8_t> s(11025, 128);
    for (size_t i = 1000; i < 6513; ++i) s[i] = 160;
    EXPECT_NEAR(speakingSeconds(s, 11025), 0.5, 0.001);
    EXPECT_EQ(speakingSeconds(std::vector<uint8_t>(100, 129), 11025), 0);
    EXPECT_EQ(syllablesOf("[l/I /nh/a ][ /_,][p/a /r/a /b/E~y /s]"), 5);
    EXPECT_EQ(syllablesOf("[ /_b][ /_c]"), 2);
    EXPECT_EQ(eightBitFrom16({0, 32767, -32768, 256}), (std::vector<uint8_t>{128, 255, 0, 129}));
}

// A database of two loud units and a clip off the zero line.
class Assembly : public testing::Test {
  protected:
    void SetUp() override {
        folder = testing::TempDir() + "unit_assembly_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        // Square waves of 100 levels either way that start on the zero line, as
        // built units do, and end off it.
        std::vector<DiphoneIndexEntry> entries = {
            {"$A", 1000, 1000}, {"$KA", 1000, 0}, {"$O", 1000, 2000}};
        std::string samples;
        for (int i = 0; i < 2000; ++i)
            samples += static_cast<char>(i % 1000 == 0 ? 128 : i % 50 < 25 ? 228 : 28);
        // And a quiet one: a 220 Hz tone 12 levels either way, from the zero line.
        for (int i = 0; i < 1000; ++i)
            samples +=
                static_cast<char>(std::lround(128 + 12 * std::sin(2 * M_PI * 220 * i / 11025)));
        std::ofstream(folder + "DIFONES2.IND", std::ios::binary) << encodeDiphoneIndex(entries);
        std::ofstream(folder + "DIFONES2.DIF", std::ios::binary) << samples;
        std::string error;
        ASSERT_TRUE(wav::writeFile(folder + "_98.wav", wav::packFormat,
                                   std::vector<uint8_t>(300, 200), error))
            << error;
        ASSERT_TRUE(assembler.open(folder, folder));
        assembler.setUnitGain(1.0);  // the samples as written here
    }
    void TearDown() override {
        assembler.close();
        std::filesystem::remove_all(folder);
    }

    std::vector<uint8_t> render(const char* phonetic) {
        std::vector<uint8_t> out;
        assembler.assemble(phonetic,
                           [&](const uint8_t* s, size_t n, const std::vector<std::string>&, bool) {
                               out.insert(out.end(), s, s + n);
                           });
        return out;
    }

    std::string folder;
    speech::UnitAssembler assembler;
};

TEST_F(Assembly, AShortenedUnitFadesToTheZeroLine) {
    struct Case {
        const char* phonetic;
        int cut;
        size_t bytes;
        const char* label;
    };
    const Case cases[] = {
        {"[ka ]", 337, 663, "an unstressed unit cut mid-wave"},
        {"[kaw ]", 0, 600, "a unit shortened to 0.6 before a missing glide"},
        {"[as ]", 0, 700, "a unit shortened to 0.7 before a final s"},
    };
    // The fade where sound meets silence is a test of its own (below).
    assembler.setSilenceEdge(0);
    for (const Case& c : cases) {
        assembler.setTiming({c.cut, 0, 0});
        const std::vector<uint8_t> out = render(c.phonetic);
        ASSERT_GE(out.size(), c.bytes) << c.label;
        // The unit's own last sample is on the zero line, and the samples before
        // it come down to it gradually (the unit swings 100 levels either way).
        const size_t ramp = speech::kEdgeRampSamples;
        for (size_t k = 0; k < ramp; ++k)
            EXPECT_LE(std::abs(out[c.bytes - 1 - k] - 128), static_cast<int>(100 * k / ramp) + 1)
                << c.label << ", " << k << " before the end";
        EXPECT_LE(worstJoinStep(out, assembler.joins()), 0) << c.label;
    }
    // A whole unit is left as it was built: its last sample is the unit's own.
    assembler.setTiming({0, 0, 0});
    const std::vector<uint8_t> whole = render("[kA ]");
    ASSERT_EQ(whole.size(), 1000u);
    EXPECT_EQ(whole.back(), 28);
    // Without the fade the same cut would click.
    assembler.setEdgeRamp(0);
    assembler.setTiming({337, 0, 0});
    const std::vector<uint8_t> clicking = render("[ka ]");
    EXPECT_GE(worstJoinStep(clicking, assembler.joins()), 100);
}

// Runs of sound between stretches of the zero line of at least 5 ms, and the
// loudest sample of each one's first and last millisecond against its own
// loudest, in dB (the worst of all the runs; 0 when one starts or ends at its peak).
struct Runs {
    size_t count = 0;
    double worstEdgeDb = -120;
};
Runs soundRuns(const std::vector<uint8_t>& s) {
    Runs r;
    const size_t gap = 55, ms = 11;
    auto level = [&](size_t i) { return std::abs(static_cast<int>(s[i]) - 128); };
    for (size_t i = 0; i < s.size();) {
        if (level(i) == 0) {
            ++i;
            continue;
        }
        size_t begin = i, last = i;
        for (; i < s.size() && i - last < gap; ++i)
            if (level(i) > 0) last = i;
        int peak = 0, first = 0, end = 0;
        for (size_t k = begin; k <= last; ++k) {
            peak = std::max(peak, level(k));
            if (k < begin + ms) first = std::max(first, level(k));
            if (k + ms > last) end = std::max(end, level(k));
        }
        ++r.count;
        r.worstEdgeDb =
            std::max(r.worstEdgeDb, 20 * std::log10(double(std::max(first, end)) / peak));
        i = last + 1;
    }
    return r;
}

TEST_F(Assembly, SoundFadesInAndOutWhereItMeetsSilence) {
    std::string longPhrase = "[";
    for (int i = 0; i < 70; ++i) longPhrase += "kA ";  // beyond one buffer of samples
    longPhrase += "]";
    const struct {
        std::string phonetic;
        int wordGap;
        size_t runs;
        const char* label;
    } cases[] = {
        {"[kA ]", 100, 1, "a word alone"},
        {"[kA][ka][kA]", 300, 3, "words apart"},
        {"[ /_b][kA ]", 100, 2, "a letter clip before a word"},
        {"[kA ][ /_,][kA ]", 0, 2, "a spelled comma's pause"},
        {longPhrase, 0, 2, "a phrase longer than the buffer, heard out in two"},
    };
    for (const auto& c : cases) {
        assembler.setTiming({400, 0, c.wordGap});
        std::vector<uint8_t> out;
        size_t buffers = 0;
        assembler.assemble(c.phonetic,
                           [&](const uint8_t* s, size_t n, const std::vector<std::string>&, bool) {
                               out.insert(out.end(), s, s + n);
                               if (++buffers > 1)  // the pause while the first is heard out
                                   out.insert(out.begin() + long(out.size() - n), 100, 128);
                           });
        const Runs r = soundRuns(out);
        EXPECT_EQ(r.count, c.runs) << c.label;
        EXPECT_LE(r.worstEdgeDb, -24) << c.label;
    }
    // Words run together without a gap are one sound: no fade between them.
    assembler.setTiming({0, 0, 0});
    const std::vector<uint8_t> joined = render("[kA][kA]");
    ASSERT_EQ(joined.size(), 2000u);
    EXPECT_EQ(joined[1001], 228) << "the second word's start is its own";
    EXPECT_EQ(soundRuns(joined).count, 1u);
    // Without the fade the same word starts and ends at its full swing.
    assembler.setSilenceEdge(0);
    EXPECT_GT(soundRuns(render("[kA ]")).worstEdgeDb, -1);
}

// In 8 bits a quiet word's fade jumps from silence to the smallest level the
// samples have; handed on in 16 bits it starts and ends far under the word
// (first and last millisecond above -60 dBFS, against the word's peak).
TEST_F(Assembly, WideOutputFadesAQuietWordWithoutAStep) {
    auto worstEdgeDb = [](const std::vector<int16_t>& x) {
        size_t first = x.size(), last = 0;
        int peak = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            peak = std::max(peak, std::abs(int(x[i])));
            if (std::abs(int(x[i])) > 32) {
                first = std::min(first, i);
                last = i;
            }
        }
        int edge = 0;
        for (size_t k = 0; k < 11 && first + k <= last; ++k)
            edge = std::max({edge, std::abs(int(x[first + k])), std::abs(int(x[last - k]))});
        return 20 * std::log10(double(edge) / peak);
    };
    assembler.setTiming({0, 0, 100});
    const struct {
        bool wide;
        bool fadedEnough;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        assembler.setWideOutput(c.wide);
        std::vector<int16_t> out;
        assembler.assemble("[O ]",
                           [&](const uint8_t* s, size_t n, const std::vector<std::string>&, bool) {
                               if (c.wide)
                                   for (size_t i = 0; i + 1 < n; i += 2)
                                       out.push_back(int16_t(s[i] | (s[i + 1] << 8)));
                               else
                                   for (size_t i = 0; i < n; ++i)
                                       out.push_back(int16_t((s[i] - 128) * 256));
                           });
        ASSERT_EQ(out.size(), 1000u) << c.wide;
        EXPECT_EQ(worstEdgeDb(out) <= -24, c.fadedEnough) << c.wide << ": " << worstEdgeDb(out);
    }
}

TEST_F(Assembly, ClipsAreFadedAndJoinsReported) {
    assembler.setTiming({0, 0, 100});
    const std::vector<uint8_t> out = render("[ /_b][kA ]");
    ASSERT_EQ(out.size(), 300u + 100 + 1000);
    EXPECT_EQ(out.front(), 128);
    EXPECT_EQ(out[299], 128);
    EXPECT_EQ(out[150], 200);
    EXPECT_EQ(assembler.joins(), (std::vector<size_t>{300, 400}));
}

// The built database and the shipped speeds.
const std::string kBuilt = std::string(KIRANO_BUILD_DATA_ROOT) + "/som";

TEST(BuiltDatabase, UnitsStartAndEndOnTheZeroLineUnclippedAtBr4sPitch) {
    std::vector<DiphoneIndexEntry> index;
    std::string error, samples;
    ASSERT_TRUE(readDiphoneIndex(kBuilt + "/difones/DIFONES2.IND", index, error)) << error;
    ASSERT_TRUE(readWholeFile(kBuilt + "/difones/DIFONES2.DIF", samples, error)) << error;
    std::vector<double> pitches;
    for (const DiphoneIndexEntry& e : index) {
        ASSERT_LE(e.offset + e.length, samples.size()) << e.name;
        const std::vector<uint8_t> unit(samples.begin() + e.offset,
                                        samples.begin() + e.offset + e.length);
        EXPECT_LE(std::abs(unit.front() - 128), 2) << e.name;
        EXPECT_LE(std::abs(unit.back() - 128), 2) << e.name;
        for (const uint8_t s : unit) {
            ASSERT_TRUE(s > 0 && s < 255) << e.name << " clips";
        }
        const std::vector<double> p = voicedPitches(unit, 11025);
        pitches.insert(pitches.end(), p.begin(), p.end());
    }
    const double pitch = median(pitches);
    EXPECT_GE(pitch, 180) << "the unit voice is lower than br4's own";
    EXPECT_LE(pitch, 260);
}

// Every falling variant ends lower than its level twin: over the last third of
// the unit, its voiced pitch is a few per cent below, never above.
TEST(BuiltDatabase, WordFinalUnitsFallGently) {
    std::vector<DiphoneIndexEntry> index;
    std::string error, samples;
    ASSERT_TRUE(readDiphoneIndex(kBuilt + "/difones/DIFONES2.IND", index, error)) << error;
    ASSERT_TRUE(readWholeFile(kBuilt + "/difones/DIFONES2.DIF", samples, error)) << error;
    auto tailPitch = [&](const DiphoneIndexEntry& e) {
        const size_t from = e.offset + e.length * 2 / 3;
        const std::vector<uint8_t> tail(samples.begin() + from,
                                        samples.begin() + e.offset + e.length);
        return median(voicedPitches(tail, 11025));
    };
    std::vector<double> ratios;
    for (const DiphoneIndexEntry& e : index) {
        if (e.name[0] != '%') continue;
        const DiphoneIndexEntry* level = findDiphone(index, "$" + e.name.substr(1));
        ASSERT_NE(level, nullptr) << e.name << " has no level twin";
        const double falling = tailPitch(e), flat = tailPitch(*level);
        if (falling > 0 && flat > 0) ratios.push_back(falling / flat);
    }
    ASSERT_GT(ratios.size(), 100u);
    const double ratio = median(ratios);
    EXPECT_GE(ratio, 0.85) << "a fall, not a drop";
    EXPECT_LE(ratio, 0.96) << "word-final units do not fall";
}

// The game's texts and the built unit voice that says them.
void openGameTextVoice(std::vector<DataLine>& lines, speech::UnitAssembler& assembler) {
    ASSERT_TRUE(loadTranslationRules(kBuilt + "/difones/regras.rgr")) << translatorError();
    ASSERT_TRUE(loadExceptionWords(kBuilt + "/difones/portug.exc")) << translatorError();
    std::string error;
    ASSERT_TRUE(readDataLines(KIRANO_SOURCE_DIR "/data/textos-jogo.txt", lines, error)) << error;
    ASSERT_TRUE(assembler.open(kBuilt + "/letras/", kBuilt + "/difones/"));
}

// The samples the voice plays for a phonetic string, as one buffer.
std::vector<uint8_t> sayWithUnits(speech::UnitAssembler& assembler, const std::string& phonetic) {
    std::vector<uint8_t> out;
    assembler.assemble(phonetic, [&](const uint8_t* s, size_t n, const std::vector<std::string>&,
                                     bool) { out.insert(out.end(), s, s + n); });
    return out;
}

TEST(BuiltDatabase, NoClickWhereTheGameTextsJoinUnitsAtAnyShippedSpeed) {
    std::vector<DataLine> lines;
    speech::UnitAssembler assembler;
    openGameTextVoice(lines, assembler);
    if (HasFatalFailure()) return;
    // No cut, and the extremes of the shipped cuts (data/Kirano.ini.in).
    const speech::UnitTiming timings[] = {
        {0, 0, 0}, {600, 1000, 300}, {1400, 700, 100}, {1600, 500, 60}};
    for (const speech::UnitTiming& t : timings) {
        assembler.setTiming(t);
        int worst = 0;
        for (const DataLine& line : lines) {
            if (line.text.empty() || line.text[0] == ';') continue;
            const std::vector<uint8_t> out =
                sayWithUnits(assembler, translateToPhonetic(line.text));
            worst = std::max(worst, worstJoinStep(out, assembler.joins()));
        }
        EXPECT_LE(worst, 8) << "cut " << t.cut;
    }
}

// The SINTETIZADOR keys of the shipped Kirano.ini, upper case.
std::map<std::string, std::string> shippedSpeedKeys() {
    std::map<std::string, std::string> keys;
    std::ifstream in(KIRANO_SOURCE_DIR "/data/Kirano.ini.in");
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            inSection = line == "[SINTETIZADOR]";
        } else if (const size_t eq = line.find('='); inSection && eq != std::string::npos) {
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return keys;
}

// The shipped speeds of the unit voice, over the game's texts: under 4
// syllables a second at speed 1, 10 or more at 5, faster at every step. Speed
// 3, the one a game starts at, keeps its old pace: the listener understood
// the unit voice's words worse when it was pushed to the even step. The fast
// mode (CORTAFALA) drops every other pitch period, which the player measures
// at about 1.9 times the pace; the pitch-raising RAPIDINHO would change the
// speaker and is off.
TEST(BuiltDatabase, ShippedSpeedsRiseFromSlowToScreenReaderPace) {
    std::vector<DataLine> lines;
    speech::UnitAssembler assembler;
    openGameTextVoice(lines, assembler);
    if (HasFatalFailure()) return;
    auto keys = shippedSpeedKeys();
    auto number = [&](const std::string& key) { return std::atoi(keys[key].c_str()); };
    const struct {
        int speed;
        bool fast;
    } speeds[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
    std::vector<double> pace;
    for (const auto& c : speeds) {
        const std::string n = std::to_string(c.speed);
        EXPECT_EQ(!keys["CORTAFALA" + n].empty() && std::toupper(keys["CORTAFALA" + n][0]) != 'N',
                  c.fast)
            << n;
        EXPECT_TRUE(keys["RAPIDINHO" + n].empty()) << n;
        assembler.setTiming(
            {number("CORTEFON" + n), number("SOBRAFON" + n), number("INTERPAL" + n)});
        int syllables = 0;
        double seconds = 0;
        for (const DataLine& line : lines) {
            if (line.text.empty() || line.text[0] == ';') continue;
            const std::string phonetic = translateToPhonetic(line.text);
            const std::vector<uint8_t> out = sayWithUnits(assembler, phonetic);
            syllables += syllablesOf(phonetic);
            seconds += speakingSeconds(out, 11025);
        }
        ASSERT_GT(seconds, 0) << n;
        pace.push_back(syllables / seconds * (c.fast ? 1.9 : 1.0));
    }
    EXPECT_LE(pace.front(), 4.0);
    EXPECT_GE(pace.back(), 10.0);
    for (size_t i = 1; i < pace.size(); ++i)
        EXPECT_GT(pace[i], pace[i - 1] * 1.1) << "speed " << i + 1;
}

}  // namespace
