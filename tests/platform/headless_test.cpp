/*
 * The headless backend is driven by key scripts and a virtual clock, and these tests fix when each
 * event arrives and what the clock then shows. Time passes only through sleeps and waits, so exact
 * times can be compared. The main distinction is between an idle program, which is waiting with
 * nothing busy scheduled, and one that sleeps, polls or has a sound playing. Every test starts
 * from a reset backend, usually loads a script, and then takes events in order.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/platform.h"

namespace {

using platform::Event;
using platform::EventType;

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::useBackend(platform::headlessBackend());
        platform::headless::reset();
    }
    void TearDown() override { platform::headless::reset(); }

    static void script(const std::string& text) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(text, entries, error)) << error;
        platform::headless::setScript(entries);
    }

    // Waits until a key-down arrives; returns its virtual time.
    static uint64_t nextKeyDownAt(uint16_t& key) {
        // Other events on the way, such as the character and key-up of an earlier key, are
        // discarded. A close request or a failed wait gives UINT64_MAX and leaves the key
        // unchanged.
        Event e;
        while (platform::waitEvent(e, -1)) {
            if (e.type == EventType::keyDown) {
                key = e.key;
                return platform::nowMs();
            }
            if (e.type == EventType::closeRequest) return UINT64_MAX;
        }
        return UINT64_MAX;
    }
};

TEST_F(Headless, KeyWithoutWaitArrivesWhenIdleWithoutTimePassing) {
    script("a\nb\n");
    uint16_t key = 0;
    EXPECT_EQ(nextKeyDownAt(key), 0u);
    EXPECT_EQ(key, 'A');
    // The second key has no wait of its own, so it comes only when the program next waits for
    // events: at 500, after the sleep.
    platform::sleepMs(500);
    EXPECT_EQ(nextKeyDownAt(key), 500u);
    EXPECT_EQ(key, 'B');
}

TEST_F(Headless, PressProducesKeyDownCharacterKeyUp) {
    script("\xc3\xa7\n");
    Event e;
    // Only the first event needs a wait; the other two are already queued behind it. The UTF-8
    // pair c3 a7 arrives as the single character E7.
    ASSERT_TRUE(platform::waitEvent(e, -1));
    EXPECT_EQ(e.type, EventType::keyDown);
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.type, EventType::character);
    EXPECT_EQ(e.ch, 0xE7);
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.type, EventType::keyUp);
}

TEST_F(Headless, WaitedKeyArrivesAfterThePreviousKeyEvenWhileTheProgramSleeps) {
    script("a\nwait 300\nb\n");
    uint16_t key;
    nextKeyDownAt(key);
    platform::sleepMs(100);
    Event e;
    // This takes the character and key-up of "a", so that the next event polled can only come from
    // "b".
    while (platform::pollEvent(e)) {
    }
    // The clock ends at 100 + 1000 = 1100, although the key became due at 300; it waits in the
    // queue until it is polled.
    platform::sleepMs(1000);  // the key arrives at 300 while this sleep runs
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.type, EventType::keyDown);
    EXPECT_EQ(e.key, 'B');
    EXPECT_EQ(platform::nowMs(), 1100u);
}

TEST_F(Headless, WaitWithTimeoutJumpsToTheDeadline) {
    script("wait 5000\na\n");
    Event e;
    EXPECT_FALSE(platform::waitEvent(e, 200));
    EXPECT_EQ(platform::nowMs(), 200u);
    uint16_t key;
    EXPECT_EQ(nextKeyDownAt(key), 5000u);
}

TEST_F(Headless, BusyScheduledEventsHoldBackIdleKeys) {
    script("a\n");
    Event done;
    done.type = EventType::audioDone;
    done.b = 7;
    // The last argument marks the event as busy, so the key is held back until the sound ends at
    // 800.
    platform::headless::scheduleEvent(800, done, true);
    Event e;
    ASSERT_TRUE(platform::waitEvent(e, -1));
    EXPECT_EQ(e.type, EventType::audioDone) << "a sound is playing, so the program is not idle";
    EXPECT_EQ(e.b, 7u);
    EXPECT_EQ(platform::nowMs(), 800u);
    uint16_t key;
    EXPECT_EQ(nextKeyDownAt(key), 800u);
}

TEST_F(Headless, EndOfScriptClosesAtIdle) {
    script("a\n");
    uint16_t key;
    nextKeyDownAt(key);
    Event e;
    while (platform::pollEvent(e)) {
    }
    ASSERT_TRUE(platform::waitEvent(e, -1));
    EXPECT_EQ(e.type, EventType::closeRequest);
    EXPECT_EQ(platform::nowMs(), 0u);
}

// Sixty sleeps of one second reach 60000; the limit of 100 turns only keeps a failure from looping
// for ever.
TEST_F(Headless, EndOfScriptClosesSixtySecondsAfterTheLastKeyWhenNeverIdle) {
    script("a\n");
    uint16_t key;
    nextKeyDownAt(key);
    Event e;
    bool closed = false;
    // A loop that only sleeps and polls is never idle.
    for (int i = 0; i < 100 && !closed; ++i) {
        platform::sleepMs(1000);
        while (platform::pollEvent(e))
            if (e.type == EventType::closeRequest) closed = true;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(platform::nowMs(), 60000u);
}

TEST_F(Headless, ScreenEntryIsDeliveredBeforeTheNextKey) {
    script("screen\na\n");
    Event e;
    ASSERT_TRUE(platform::waitEvent(e, -1));
    EXPECT_EQ(e.type, EventType::screenRequest);
    uint16_t key;
    EXPECT_EQ(nextKeyDownAt(key), 0u);
}

TEST_F(Headless, ScreenBeforeAWaitedKeyDoesNotHoldItBackWhenNeverIdle) {
    script("screen\nwait 300\na\n");
    Event done;
    done.type = EventType::audioDone;
    platform::headless::scheduleEvent(100000, done, true);  // a sound that keeps the program busy
    // The sleep passes the 300 ms of the key while the sound, due at 100000, keeps the program
    // from being idle. Both entries are then ready, in script order.
    platform::sleepMs(500);
    Event e;
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.type, EventType::screenRequest) << "the snapshot comes first";
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.type, EventType::keyDown);
    EXPECT_TRUE(platform::headless::scriptDone());
}

TEST_F(Headless, WakeUpEndsAWait) {
    script("wait 1000\na\n");
    // The wake-up is posted before the wait begins and must still end it at time 0, not at the
    // key's 1000.
    platform::postWakeUp();
    Event e;
    ASSERT_TRUE(platform::waitEvent(e, -1));
    EXPECT_EQ(e.type, EventType::wakeUp);
    EXPECT_EQ(platform::nowMs(), 0u);
}

TEST_F(Headless, WallClockFollowsVirtualTime) {
    // Adding 700 ms to 23:59:59.500 gives 00:00:00.200, which carries through the day, month and
    // year.
    platform::headless::setWallClock(2026, 12, 31, 23, 59, 59, 500);
    platform::sleepMs(700);
    platform::Date d;
    platform::TimeOfDay t;
    platform::backend().localDateTime(d, t);
    EXPECT_EQ(d.year, 2027);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.dayOfWeek, 5);  // a Friday
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.milliseconds, 200);
}

TEST_F(Headless, AudioSinkKeepsABoundedLogOfALongRun) {
    namespace h = platform::headless;
    ASSERT_EQ(platform::backend().audioOpen(platform::AudioFormat{11025, 8, 1}, ""), 0);
    // Forty minutes of speech in blocks of the sound ring, each played to its end.
    constexpr uint32_t blocks = 3300;
    constexpr size_t blockBytes = 8192;
    const std::vector<uint8_t> samples(blockBytes, 128);
    for (uint32_t id = 1; id <= blocks; ++id) {
        ASSERT_TRUE(platform::backend().audioQueue(samples.data(), samples.size(), id));
        Event e;
        // Each block is played out before the next is queued, so the ids finish in order.
        while (platform::waitEvent(e, -1) && e.type != EventType::audioDone) {
        }
        ASSERT_EQ(e.b, id);
    }
    // This is a reference to the live log, so the later checks see the effect of the oversized
    // block without asking again.
    const auto& log = h::playedBlocks();
    size_t kept = 0;
    for (const auto& b : log) kept += b.data.size();
    EXPECT_LE(kept, h::playedLogBytes);
    EXPECT_GT(kept, h::playedLogBytes / 2) << "the log keeps what the budget allows";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().id, blocks);
    // The ids are consecutive, so the first one kept follows from the last id and the number of
    // blocks left. The totals below still count the blocks that were dropped.
    EXPECT_EQ(log.front().id, blocks - log.size() + 1) << "the newest blocks, in order";
    EXPECT_EQ(h::playedTotals().blocks, blocks);
    EXPECT_EQ(h::playedTotals().bytes, uint64_t{blocks} * blockBytes);
    EXPECT_GE(log.back().endMs, 2400000u) << "virtual time still follows every block";

    // A block larger than the whole budget is still kept, alone.
    const std::vector<uint8_t> huge(h::playedLogBytes + 1, 128);
    ASSERT_TRUE(platform::backend().audioQueue(huge.data(), huge.size(), blocks + 1));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.back().id, blocks + 1);

    h::clearPlayedBlocks();
    EXPECT_TRUE(h::playedBlocks().empty());
    EXPECT_EQ(h::playedTotals().blocks, 0u);
    EXPECT_EQ(h::playedTotals().bytes, 0u);
}

}  // namespace
