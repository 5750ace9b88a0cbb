// The engine with the real mbrola program and the br4 voice: sound comes out,
// a refused phoneme is survived, a missing voice or program fails the start,
// and a question rises where a statement falls, measured on the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include <unistd.h>

#include "tts/engine.h"
#include "tts/normalize.h"
#include "tts/prosody.h"
#include "tts/rules.h"

namespace {

const std::string kFolder = std::string(KIRANO_BUILD_DATA_ROOT) + "/velnatts";

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(tts::velnaEngineStart(tts::velnaFilesIn(kFolder),
                                          tts::velnaVoiceCandidates(kFolder), error))
            << error;
        tts::velnaEngineFactors(1.0, 1.0);
    }
    void TearDown() override { tts::velnaEngineClose(); }

    // Every sample of a text or of lines, with the sizes of the pieces.
    std::vector<int16_t> samples;
    std::vector<size_t> pieces;
    tts::SampleSink collect() {
        return [this](const int16_t* s, size_t n) {
            samples.insert(samples.end(), s, s + n);
            pieces.push_back(n);
            return true;
        };
    }
};

double rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Duration in ms of an MBROLA line, 0 for comments and empty lines.
int lineMs(const std::string& line) {
    if (line.empty() || line[0] == ';') return 0;
    std::istringstream in(line);
    std::string name;
    int ms = 0;
    in >> name >> ms;
    return ms;
}

// Fundamental frequency around a sample by autocorrelation (80-400 Hz).
double pitchAt(const std::vector<int16_t>& s, size_t centre) {
    const size_t window = 640;
    if (centre < window / 2 + 200 || centre + window / 2 + 200 > s.size()) return 0;
    const size_t start = centre - window / 2;
    double best = 0;
    int bestLag = 0;
    for (int lag = tts::kSampleRate / 400; lag <= tts::kSampleRate / 80; ++lag) {
        double num = 0, e1 = 0, e2 = 0;
        for (size_t i = start; i < start + window; ++i) {
            num += double(s[i]) * s[i + size_t(lag)];
            e1 += double(s[i]) * s[i];
            e2 += double(s[i + size_t(lag)]) * s[i + size_t(lag)];
        }
        const double r = num / std::sqrt(e1 * e2 + 1e-9);
        if (r > best) best = r, bestLag = lag;
    }
    return best > 0.5 ? double(tts::kSampleRate) / bestLag : 0;
}

TEST_F(Engine, SentenceGivesSound) {
    EXPECT_TRUE(tts::velnaEngineSpeak("Bom dia, vamos jogar Quadrim.", collect()));
    // About two seconds of speech, not silence, the first piece early and small.
    EXPECT_GT(samples.size(), size_t{tts::kSampleRate});
    EXPECT_LT(samples.size(), size_t{5 * tts::kSampleRate});
    EXPECT_GT(rms(samples), 500.0);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_LE(pieces.front(), 2048u);
    // The sample count is what the lines ask for, at 16 kHz.
    int ms = 0;
    for (const std::string& l : tts::velnaPhonemeLines("Bom dia, vamos jogar Quadrim."))
        ms += lineMs(l);
    EXPECT_NEAR(double(samples.size()), ms * 16.0, 16.0 * 30);
}

TEST_F(Engine, BlankTextIsQuietAndTrue) {
    EXPECT_TRUE(tts::velnaEngineSpeak(" \t ", collect()));
    EXPECT_TRUE(samples.empty());
}

TEST_F(Engine, ShortTextIsPaddedTo256Bytes) {
    EXPECT_TRUE(tts::velnaSynthesize({"_ 5"}, collect()));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], 128u);
}

// Speech is heard at once: the first sample of at least -40 dB of full scale
// comes within 20 ms of an utterance's first sample, whatever sound the
// utterance opens with, and its first millisecond is quiet (no hard edge). Only
// the opening pause is shorter: every other line, and the pause's pitch, are
// what the front end makes of the text.
TEST_F(Engine, SpeechIsHeardWithinTwentyMillisecondsOfTheFirstSample) {
    constexpr int audible = 328;  // -40 dB
    const char* const texts[] = {
        "sete",               // a fricative
        "Quadrim",            // a stop
        "O jogo acabou.",     // a vowel
        "Linha 3, coluna 5",  // a liquid, with a pause inside
        "nove",               // a nasal
        "12",                 // a number
    };
    tts::velnaEngineFactors(0.8, 1.0);  // the adapter's factors at rate 0 and pitch 0
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        samples.clear();
        ASSERT_TRUE(tts::velnaEngineSpeak(text, collect()));
        size_t first = 0;
        while (first < samples.size() && std::abs(int(samples[first])) < audible) ++first;
        EXPECT_LE(first, size_t{20 * 16}) << "first audible sample at " << first / 16.0 << " ms";
        int opening = 0;
        for (size_t i = 0; i < 16 && i < samples.size(); ++i)
            opening = std::max(opening, std::abs(int(samples[i])));
        EXPECT_LT(opening, audible / 10) << "the utterance starts on a hard edge";

        const std::vector<std::string> spoken = tts::velnaPhonemeLines(text);
        const std::vector<std::string> made = tts::buildPhonemeLines(
            tts::phonetizeLines(tts::choosePatterns(tts::splitPhrases(tts::normalizeText(text)))),
            1.0, 0.8);
        ASSERT_EQ(spoken.size(), made.size());
        size_t changed = 0;
        for (size_t i = 0; i < made.size(); ++i) {
            if (spoken[i] == made[i]) continue;
            ++changed;
            std::istringstream was(made[i]), is(spoken[i]);
            std::string wasName, isName, wasPitch, isPitch;
            int wasMs = 0, isMs = 0;
            was >> wasName >> wasMs;
            is >> isName >> isMs;
            std::getline(was, wasPitch);
            std::getline(is, isPitch);
            EXPECT_EQ(isName, "_") << "line " << i << ": " << spoken[i];
            EXPECT_EQ(wasName, "_") << "line " << i << ": " << made[i];
            EXPECT_LT(isMs, wasMs);
            EXPECT_EQ(isPitch, wasPitch);
        }
        EXPECT_LE(changed, 1u);
    }
}

TEST_F(Engine, RefusedPhonemeFailsTheUtteranceButTheRestIsSpoken) {
    std::vector<std::string> lines = tts::velnaPhonemeLines("casa");
    lines.pop_back();          // the closing pause
    lines.push_back("E 100");  // no such phoneme in br4
    const std::vector<std::string> rest =
        tts::velnaPhonemeLines("um jogo muito bom de quadrim para todos");
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_FALSE(tts::velnaSynthesize(lines, collect()));
    EXPECT_NE(tts::velnaLastRefusal().find("E"), std::string::npos) << tts::velnaLastRefusal();
    const size_t withRefusal = samples.size();
    samples.clear();
    ASSERT_TRUE(tts::velnaSynthesize(rest, collect()));
    EXPECT_GE(withRefusal, samples.size()) << "the rest of the text was not spoken";
    // And the driver speaks the next utterance normally.
    samples.clear();
    EXPECT_TRUE(tts::velnaEngineSpeak("casa", collect()));
    EXPECT_GT(rms(samples), 300.0);
}

// A line mbrola cannot read ends its process: a fresh one speaks the lines
// after it, and the call is false.
TEST_F(Engine, UnreadableLineFailsTheUtteranceButTheRestIsSpoken) {
    const std::vector<std::string> rest =
        tts::velnaPhonemeLines("um jogo muito bom de quadrim para todos");
    std::vector<std::string> lines = {"_ 50", "a 10 50"};  // a pitch point with no value
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_FALSE(tts::velnaSynthesize(lines, collect()));
    EXPECT_NE(tts::velnaLastRefusal().find("a 10 50"), std::string::npos)
        << tts::velnaLastRefusal();
    const size_t withRefusal = samples.size();
    samples.clear();
    ASSERT_TRUE(tts::velnaSynthesize(rest, collect()));
    EXPECT_GE(withRefusal, samples.size() * 95 / 100) << "the rest of the text was not spoken";
}

// One mbrola process speaks utterance after utterance: whatever the one before
// was (whole, cut short, refused), none of its samples comes with the next.
TEST_F(Engine, NoSampleOfAnUtteranceReachesTheNext) {
    const std::string sentence = "Bom dia, vamos jogar Quadrim.";
    const std::vector<std::pair<const char*, std::function<void()>>> before = {
        {"whole", [&] { tts::velnaEngineSpeak(sentence, collect()); }},
        {"cut",
         [&] { tts::velnaEngineSpeak(sentence, [](const int16_t*, size_t) { return false; }); }},
        {"refused pair",
         [&] {
             tts::velnaSynthesize({"_ 50", "a 100", "E 100", "a 100"}, collect());
         }},
        {"unreadable line",
         [&] {
             tts::velnaSynthesize({"a 100", "a 10 50", "a 100"}, collect());
         }},
    };
    for (const auto& [name, speak] : before) {
        speak();
        samples.clear();
        ASSERT_TRUE(tts::velnaSynthesize({"_ 300"}, collect())) << name;
        EXPECT_NEAR(double(samples.size()), 300 * 16.0, 16.0 * 10) << name;
        // br4's silence is a faint hiss; speech peaks in the thousands.
        int peak = 0;
        for (const int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_LT(peak, 300) << name;
    }
}

TEST_F(Engine, StopCutsTheUtterance) {
    size_t got = 0;
    EXPECT_TRUE(tts::velnaEngineSpeak(
        "Esta frase longa seria falada por muitos segundos se ninguém a cortasse agora.",
        [&](const int16_t*, size_t n) { return got += n, false; }));
    EXPECT_LE(got, 2048u);
    EXPECT_TRUE(tts::velnaEngineSpeak("casa", collect()));
    EXPECT_FALSE(samples.empty());
}

// The mbrola programs this process started (the one speaking and the spare).
std::vector<pid_t> mbrolaChildren() {
    std::vector<pid_t> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(e.path() / "status");
        std::string line, name;
        pid_t parent = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
            if (line.rfind("PPid:", 0) == 0) parent = std::atoi(line.c_str() + 5);
        }
        if (parent == getpid() && name == "mbrola") found.push_back(std::atoi(pid.c_str()));
    }
    return found;
}

// Every mbrola child killed from outside in the middle of an utterance: the
// call ends, false, and the next utterance speaks through a new one.
TEST_F(Engine, MbrolaKilledMidUtteranceIsSurvived) {
    bool killed = false;
    const bool spoken = tts::velnaEngineSpeak(
        "Esta frase longa seria falada por muitos segundos se nada a interrompesse agora.",
        [&](const int16_t*, size_t) {
            if (!killed) {
                const std::vector<pid_t> children = mbrolaChildren();
                EXPECT_FALSE(children.empty());
                for (const pid_t pid : children) kill(pid, SIGKILL);
                killed = true;
            }
            return true;
        });
    ASSERT_TRUE(killed);
    EXPECT_FALSE(spoken) << "a cut-off utterance is not reported as spoken";
    EXPECT_TRUE(tts::velnaEngineSpeak("casa", collect()));
    EXPECT_GT(rms(samples), 100.0) << "the next utterance is heard";
}

// Pitch of the last word: at its first phoneme and at its stressed one.
std::pair<double, double> lastWordPitch(const std::string& text) {
    const std::vector<std::string> lines = tts::velnaPhonemeLines(text);
    std::vector<int16_t> s;
    EXPECT_TRUE(tts::velnaSynthesize(lines, [&](const int16_t* p, size_t n) {
        s.insert(s.end(), p, p + n);
        return true;
    }));
    size_t lastWord = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > 1 && lines[i][0] == ';' && std::isalpha(lines[i][1])) lastWord = i;
    double t = 0, first = 0, stressed = 0;
    bool firstSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int ms = lineMs(lines[i]);
        if (i > lastWord && ms > 0 && !firstSeen) first = t + ms * 0.5, firstSeen = true;
        if (i > lastWord && lines[i].find(" 80 ") != std::string::npos) stressed = t + ms * 0.8;
        t += ms;
    }
    EXPECT_GT(stressed, first) << text;
    return {pitchAt(s, size_t(first * 16)), pitchAt(s, size_t(stressed * 16))};
}

TEST_F(Engine, QuestionRisesStatementFalls) {
    const auto [qStart, qStress] = lastWordPitch("O jogo acabou?");
    const auto [sStart, sStress] = lastWordPitch("O jogo acabou.");
    ASSERT_GT(qStart, 0.0);
    ASSERT_GT(sStart, 0.0);
    EXPECT_GT(qStress, qStart * 1.15) << "question: " << qStart << " -> " << qStress;
    EXPECT_LT(sStress, sStart * 0.9) << "statement: " << sStart << " -> " << sStress;
}

TEST(EngineStart, MissingVoiceOrProgramFails) {
    std::string error;
    EXPECT_FALSE(tts::velnaEngineStart(tts::velnaFilesIn(kFolder), {"/nonexistent/br4"}, error));
    EXPECT_NE(error.find("voice"), std::string::npos) << error;
    const std::vector<std::string> voice = tts::velnaVoiceCandidates(kFolder);
    EXPECT_FALSE(
        tts::velnaEngineStart(tts::velnaFilesIn(kFolder), voice, error, "kirano-no-such-mbrola"));
    EXPECT_NE(error.find("kirano-no-such-mbrola"), std::string::npos) << error;
    // A file that is no voice gives no sound.
    EXPECT_FALSE(
        tts::velnaEngineStart(tts::velnaFilesIn(kFolder), {kFolder + "/portug.nrl"}, error));
    EXPECT_FALSE(tts::velnaEngineSpeak("casa", [](const int16_t*, size_t) { return true; }));
}

TEST(EngineStart, BrokenDataFileFailsNamingIt) {
    std::string error;
    tts::EngineFiles files = tts::velnaFilesIn(kFolder);
    files.prosody = kFolder + "/absent.pro";
    EXPECT_FALSE(tts::velnaEngineStart(files, tts::velnaVoiceCandidates(kFolder), error));
    EXPECT_NE(error.find("absent.pro"), std::string::npos) << error;
}

// Every process this one started and has not reaped, whatever its name.
std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(e.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0 && std::atoi(line.c_str() + 5) == getpid())
                found.push_back(std::atoi(pid.c_str()));
    }
    return found;
}

// Fake mbrola programs that stall: each must cost about a second at most, be
// killed, and leave the driver closed until a later start, which works again.
class StalledMbrola : public ::testing::Test {
  protected:
    std::filesystem::path folder;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kirano-stalled-mbrola-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        tts::velnaEngineClose();
        std::filesystem::remove_all(folder);
    }
    std::string fake(const std::string& name, const std::string& body) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }
    // Runs `step` on a thread; one that hangs past the limit ends the test
    // program, since a blocked call cannot be taken back.
    static double secondsFor(const std::function<void()>& step) {
        const auto start = std::chrono::steady_clock::now();
        auto done = std::async(std::launch::async, step);
        if (done.wait_for(std::chrono::seconds(15)) != std::future_status::ready) {
            std::fprintf(stderr, "the engine still waits on a stalled mbrola after 15 s\n");
            std::_Exit(1);
        }
        done.get();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_F(StalledMbrola, StartGivesUpOnAnyStall) {
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"reads-never-answers", "while read -r line; do :; done"},
        {"closes-output-keeps-running", "exec 1>&-\nexec sleep 600"},
        {"starts-late", "sleep 5\nexec mbrola \"$@\""},
        {"writes-garbage-never-reads", "while :; do echo garbage; done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = fake(c.name, c.body);
        std::string error;
        bool started = true;
        const double seconds = secondsFor([&] {
            started = tts::velnaEngineStart(tts::velnaFilesIn(kFolder),
                                            tts::velnaVoiceCandidates(kFolder), error, program);
        });
        EXPECT_FALSE(started);
        EXPECT_TRUE(tts::mbrolaGaveUp()) << error;
        EXPECT_LT(seconds, 4.0);
        // The real program starts again at once and speaks.
        ASSERT_TRUE(tts::velnaEngineStart(tts::velnaFilesIn(kFolder),
                                          tts::velnaVoiceCandidates(kFolder), error))
            << error;
        EXPECT_FALSE(tts::mbrolaGaveUp());
        size_t heard = 0;
        EXPECT_TRUE(tts::velnaEngineSpeak("casa", [&](const int16_t*, size_t n) {
            heard += n;
            return true;
        }));
        EXPECT_GT(heard, 0u);
    }
}

// Answers its first utterance (the start's check), then stops answering in the
// middle of the game: the utterance ends within the bound, the process is gone.
const char* kAnswersOnceThenStalls =
    "n=0\n"
    "while read -r name rest; do\n"
    "  case \"$name\" in KIRANOFIM*)\n"
    "    n=$((n+1)); [ $n -ge 2 ] && exec sleep 600\n"
    "    head -c 640 /dev/zero; echo \"Warning: $name unknown\" >&2;;\n"
    "  esac\n"
    "done";

TEST_F(StalledMbrola, StallInGameIsGivenUpAndKilled) {
    const std::string program = fake("stalls-later", kAnswersOnceThenStalls);
    std::string error;
    ASSERT_TRUE(tts::velnaEngineStart(tts::velnaFilesIn(kFolder),
                                      tts::velnaVoiceCandidates(kFolder), error, program))
        << error;
    bool spoke = true;
    const double seconds = secondsFor([&] {
        spoke =
            tts::velnaEngineSpeak("O jogo acabou.", [](const int16_t*, size_t) { return true; });
    });
    EXPECT_FALSE(spoke);
    EXPECT_TRUE(tts::mbrolaGaveUp());
    EXPECT_LT(seconds, 4.0);
    EXPECT_TRUE(childrenOfThisProcess().empty()) << "a stalled mbrola was left running";
    // Closed: the next text is refused at once instead of waiting again.
    EXPECT_LT(secondsFor([] {
                  tts::velnaEngineSpeak("casa", [](const int16_t*, size_t) { return true; });
              }),
              0.5);
}

// A key ends the wait on a silent mbrola at once, as it ends an utterance.
TEST_F(StalledMbrola, KeyEndsTheWait) {
    const std::string program = fake("stalls-later", kAnswersOnceThenStalls);
    std::string error;
    ASSERT_TRUE(tts::velnaEngineStart(tts::velnaFilesIn(kFolder),
                                      tts::velnaVoiceCandidates(kFolder), error, program))
        << error;
    const auto start = std::chrono::steady_clock::now();
    tts::mbrolaInterruptWith(
        [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(100); });
    const double seconds = secondsFor([] {
        tts::velnaEngineSpeak("O jogo acabou.", [](const int16_t*, size_t) { return true; });
    });
    tts::mbrolaInterruptWith(nullptr);
    EXPECT_LT(seconds, 0.6);
    EXPECT_FALSE(tts::mbrolaGaveUp());
}

}  // namespace

// The in that closes a nasal diphthong inside a word is a glide, as short as
// br4's y (40 ms, 58 in the stressed syllable); an in that starts the next
// word is a vowel of its own (75 ms, 108 stressed).
TEST_F(Engine, TheNasalDiphthongsGlideIsShort) {
    const struct {
        const char* text;  // Latin-1
        const char* inLines;
    } kCases[] = {
        {"muito", "in 58"},        {"bem", "in 58"},
        {"um \xedndio", "in 108"}, {"tem \xedndios", "in 58 | in 108"},
        {"fim", "in 108"},         {"pinto", "in 108"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string found;
        for (const std::string& l : tts::velnaPhonemeLines(c.text)) {
            std::istringstream in(l);
            std::string name, ms;
            in >> name >> ms;
            if (name == "in") found += (found.empty() ? "" : " | ") + name + " " + ms;
        }
        EXPECT_EQ(found, c.inLines);
    }
}
