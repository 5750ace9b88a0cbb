// The whole game, greeting to goodbye, with its words spoken by an engine.
#include "speech_service.h"
#include "tests/quadrim/scenario.h"

namespace {

class EngineGame : public QuadrimScenario {};

TEST_F(EngineGame, Type4SpeaksTheGameFromGreetingToGoodbye) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    settings("[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=4\r\nVOZ=1\r\n");
    const Transcript t = run("n\nn\nf\nEnter\n4\nEsc\nS\n");
    EXPECT_EQ(t.status, 0);
    const auto h = heard(t);
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[0], "clip GONG");
    EXPECT_EQ(h[1], say("SUINIC"));
    EXPECT_TRUE(inOrder(h, {say("SUDESEJA"), "key 110", say("SUQUERCT"), "key 110", say("SUNIVEL"),
                            "key 102", say("SUESCSET"), "key 13", say("SUJOGINI"), "key 52",
                            "key 27", say("SUABAND"), "key 83", say("SUFIM")}));
    // The messages are recorded clips; the words left, such as the version after
    // the greeting, were the engine's: its 16-bit sound, and nothing of the unit voice.
    int engineSound = 0, units = 0, version = 0;
    for (const auto& e : t.events) {
        if (e.kind == "sound" && e.detail.find(" 22050 16 1") != std::string::npos) ++engineSound;
        if (e.kind == "units") ++units;
        if (e.text() == "engine 4 1.1") ++version;
    }
    EXPECT_GT(engineSound, 0);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(units, 0);
    EXPECT_EQ(row(t.finalScreen(), 25), "Fim do jogo Quadrim");
    EXPECT_EQ(t.events.back().text(), "end 0");
}

// Speech Dispatcher speaks in real time, so this game is short: no instructions,
// one digit, goodbye.
TEST_F(EngineGame, Type5SpeaksTheGameThroughTheDesktopService) {
    service::SpeechService svc;
    std::string why;
    if (!svc.start({"espeak-ng"}, why)) {
        svc.stopAll();
        if (std::getenv("CI")) FAIL() << why;
        GTEST_SKIP() << why;
    }
    puzzle("facil", "exemplo.sud", easyPuzzle);
    settings("[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=5\r\n");
    ASSERT_TRUE(svc.startRecording());
    const Transcript t = run("n\nn\nf\nEnter\nEsc\nS\n");
    const double loudness = svc.stopRecording();
    svc.stopAll();
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(inOrder(
        heard(t), {say("SUINIC"), say("SUDESEJA"), "key 110", say("SUQUERCT"), "key 110",
                   say("SUNIVEL"), "key 102", "key 13", say("SUABAND"), "key 83", say("SUFIM")}));
    int units = 0;
    for (const auto& e : t.events) units += e.kind == "units";
    EXPECT_EQ(units, 0);
    EXPECT_GT(loudness, 300.0);
}

}  // namespace
