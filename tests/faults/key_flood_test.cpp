// Ten thousand keys at once into a game: the key buffer keeps its bound (the
// keys past it are dropped, not queued without end), nothing crashes, and the
// key after the flood is still answered at once.
#include "tests/quadrim/scenario.h"

namespace {

class KeyFlood : public QuadrimScenario {};

TEST_F(KeyFlood, TenThousandKeysAtOnceLeaveTheGamePlayable) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    std::string keys = newEasyGame();
    // Moves and digits, each arriving with no time after the one before.
    const char* const flood[] = {"Right", "5", "Down", "3", "Left", "Up", "9", "Home"};
    constexpr int floodKeys = 10000;
    for (int i = 0; i < floodKeys; ++i) keys += std::string("wait 0\n") + flood[i % 8] + "\n";
    keys += "wait 5000\nEsc\nS\n";
    const Transcript t = run(keys);
    EXPECT_EQ(t.status, 0);
    ASSERT_FALSE(t.events.empty());
    EXPECT_EQ(t.events.back().text(), "end 0");

    // The game read fewer keys than were sent: the buffer dropped the rest.
    int keysRead = 0;
    for (const auto& e : t.events) keysRead += e.kind == "key";
    EXPECT_LT(keysRead, floodKeys);

    // The Esc sent after the flood is the one that asks to abandon, and the
    // goodbye follows its "S".
    EXPECT_TRUE(inOrder(heard(t), {"key 27", say("SUABAND"), "key 83", say("SUFIM")}));
    // It was answered within a second of arriving: speech stayed interruptible.
    long escAt = -1, answerAt = -1;
    for (const auto& e : t.events) {
        if (e.kind == "key" && e.detail == "27") escAt = e.ms;
        if (escAt >= 0 && answerAt < 0 && e.text() == say("SUABAND")) answerAt = e.ms;
    }
    ASSERT_GE(escAt, 0);
    EXPECT_LE(answerAt - escAt, 1000) << "the abandon question waited";
}

}  // namespace
