// Whole games on the headless platform with each engine back end: a key that
// arrives while the engine speaks a long answer cuts it there and then, even
// though the play loop takes the key at once, and the answer to that key
// starts at the key. The play loop's reader does not stop speech itself, so
// this holds only if the key's arrival does.
#include "speech_service.h"
#include "tests/engines/engine_cases.h"
#include "tests/quadrim/scenario.h"

namespace {

// On the headless platform a sound starts when it is handed over unless
// another is still queued; a period of SDL's device is 5 ms.
constexpr long periodMs = 5;

using engine_cases::EngineCase;
using engine_cases::engineCases;

class KeyCutGame : public QuadrimScenario, public ::testing::WithParamInterface<EngineCase> {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        if (GetParam().type != 5) return;
        std::string why;
        if (!service.start({"espeak-ng"}, why)) {
            service.stopAll();
            if (std::getenv("CI")) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override {
        service.stopAll();
        QuadrimScenario::TearDown();
    }
    service::SpeechService service;
};

// The event index of the n-th key event.
size_t keyEvent(const Transcript& t, size_t n) {
    for (size_t i = 0; i < t.events.size(); ++i)
        if (t.events[i].kind == "key" && n-- == 0) return i;
    return t.events.size();
}

// Two cursor moves onto clues, each pressed 100 ms into the answer before it:
// C's long list of the digits its column lacks, then the first clue's digit.
TEST_P(KeyCutGame, AKeyCutsTheEngineAsItArrivesAndItsAnswerStartsAtOnce) {
    const EngineCase& c = GetParam();
    puzzle("facil", "exemplo.sud", easyPuzzle);
    settings("[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=" + std::to_string(c.type) + "\r\n");
    // Column 3 lacks 1 2 3 6 8 9; C says so after its clip SUFALTA (564 ms),
    // so the first Right comes 100 ms into the engine's list.
    const Transcript t =
        run(newEasyGame() + "Right\nRight\nc\nwait 664\nRight\nwait 100\nRight\nEsc\nS\n");
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(inOrder(heard(t), {"key 99", say("SUFALTA"), "say 1 2 3 6 8 9 ", "key 0 77",
                                   "say 9", "key 0 77", "say 7", "key 27"}));

    const std::string engine = "engine " + std::to_string(c.type) + " ";
    // The list's engine text, then the two moves (keys 7 and 8 of the script).
    long spokenAt = -1;
    for (const auto& e : t.events)
        if (e.text() == engine + "1 2 3 6 8 9 ") spokenAt = e.ms;
    ASSERT_GE(spokenAt, 0) << "the list was not handed to the engine";
    const struct {
        size_t key;
        const char* cut;  // what the key arrives into
    } moves[] = {{7, "the list"}, {8, "the digit 9"}};
    long previous = spokenAt;
    for (const auto& m : moves) {
        SCOPED_TRACE(m.cut);
        const size_t k = keyEvent(t, m.key);
        ASSERT_LT(k, t.events.size());
        const long keyAt = t.events[k].ms;
        EXPECT_EQ(keyAt - previous, 100) << "the key did not come 100 ms into the answer";
        // Everything up to the answer's first sound or engine text.
        bool stopped = false;
        long answerAt = -1;
        for (size_t i = k + 1; i < t.events.size() && answerAt < 0; ++i) {
            const TranscriptEvent& e = t.events[i];
            if (e.kind == "stop" && e.ms == keyAt) stopped = true;
            if (e.kind == "sound" || e.kind == "engine") answerAt = e.ms;
            if (e.kind == "engine") previous = e.ms;
        }
        ASSERT_GE(answerAt, 0) << "no answer after the key";
        EXPECT_LE(answerAt - keyAt, periodMs)
            << "the answer came " << answerAt - keyAt << " ms after the key";
        if (c.ownOutput) {
            EXPECT_TRUE(stopped) << "the engine's sound was not stopped at the key";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, KeyCutGame, ::testing::ValuesIn(engineCases),
                         [](const ::testing::TestParamInfo<EngineCase>& p) {
                             return std::string(p.param.label);
                         });

}  // namespace
