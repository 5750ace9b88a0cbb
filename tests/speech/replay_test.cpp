// The recorder behind R: what a command said, kept call by call and said again
// the same way; a key stops the replay as it stops any speech.
#include "speech/replay.h"

#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech_fixture.h"

namespace {

using speech::replay::Kind;
using speech::replay::Said;

class Replay : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        speech::replay::resetReplay();
    }
    void TearDown() override {
        speech::replay::resetReplay();
        SpeechTest::TearDown();
    }

    static void keysLater(const std::string& keys) {
        std::vector<platform::ScriptEntry> script;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(keys, script, error)) << error;
        platform::headless::setScript(script);
    }

    // A command's speech: one call of every kind.
    static void sayOneOfEach() {
        speech::speakText("abc 12");
        speech::spellText("ab");
        speech::playClip("_zero");
        speech::speakChar('x');
        speech::speakNumberWords("sete", true);
        speech::playClick();
        speech::beep();
        speech::pauseMs(100);
    }
};

TEST_F(Replay, KeepsTheOutermostCallsInOrder) {
    start();
    speech::replay::beginTake();
    sayOneOfEach();
    // The text's units and number words, the spelled letters: not kept apart.
    const std::vector<Said> expected = {
        {Kind::text, "abc 12"},
        {Kind::spelled, "ab"},
        {Kind::clip, "_zero"},
        {Kind::character, {}, 'x'},
        {Kind::number, "sete", 1},
        {Kind::click},
        {Kind::beep},
        {Kind::pause, {}, 100},
    };
    EXPECT_EQ(speech::replay::recording(), expected);
}

TEST_F(Replay, SaysItAgainAsItWasHeard) {
    start();
    speech::replay::beginTake();
    sayOneOfEach();
    const auto first = events();
    const uint64_t before = platform::nowMs();
    clearTranscript();
    ASSERT_TRUE(speech::replay::replayRecording());
    EXPECT_EQ(events(), first);
    EXPECT_GE(platform::nowMs() - before, 100u) << "the pause is kept too";
    // The replay is not recorded over what it says.
    EXPECT_EQ(speech::replay::recording().size(), 8u);
}

TEST_F(Replay, AKeyStopsTheReplay) {
    start();
    speech::replay::beginTake();
    for (int i = 1; i <= 9; ++i) speech::speakText(std::to_string(i) + ",");
    clearTranscript();
    keysLater("wait 5\nq\n");
    speech::replay::replayRecording();
    EXPECT_LT(eventsOf({"numwords"}).size(), 3u) << "stopped after the first of nine";
    EXPECT_EQ(console::readKey(), 'q') << "the key is the program's next command";
}

TEST_F(Replay, TakesReplaceTheRecordingOnlyWhenSomethingIsSaid) {
    start();
    speech::replay::beginTake();
    speech::playClip("_zero");
    // A command that says nothing leaves the last thing said.
    speech::replay::beginTake();
    EXPECT_EQ(speech::replay::recording(), (std::vector<Said>{{Kind::clip, "_zero"}}));
    speech::playClick();
    EXPECT_EQ(speech::replay::recording(), (std::vector<Said>{{Kind::click}}));
    // Held (a menu speaking its items): nothing is kept.
    speech::replay::holdTake();
    speech::speakChar('m');
    EXPECT_EQ(speech::replay::recording(), (std::vector<Said>{{Kind::click}}));
    // The take of the command that asks for the replay is dropped.
    speech::replay::beginTake();
    speech::replay::replayRecording();
    speech::speakChar('r');
    EXPECT_EQ(speech::replay::recording(), (std::vector<Said>{{Kind::click}}));
}

TEST_F(Replay, NothingToReplayAtFirst) {
    start();
    EXPECT_FALSE(speech::replay::hasRecording());
    EXPECT_FALSE(speech::replay::replayRecording());
    EXPECT_TRUE(events().empty());
    // Speech before any take is not recorded.
    speech::playClick();
    EXPECT_FALSE(speech::replay::hasRecording());
}

TEST_F(Replay, ALoopThatSpeaksUntilAKeyIsCut) {
    start();
    speech::replay::beginTake();
    for (size_t i = 0; i < speech::replay::longestRecording + 10; ++i) speech::pauseMs(0);
    EXPECT_EQ(speech::replay::recording().size(), speech::replay::longestRecording);
}

}  // namespace
