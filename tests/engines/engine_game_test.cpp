// The whole game, greeting to goodbye, with its words spoken by an engine.
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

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

// A speech service that takes the connection and never answers (a socket
// that listens and never accepts): starting type 5 costs the program the
// start's bound on the connect, 0.8 s. The gong is the game's first sound,
// and it must not wait for that: it is queued first, and the engine starts
// while it plays. The transcript is written as the game goes, so its gong
// line is timed from the outside, in real time.
TEST_F(EngineGame, TheGongComesBeforeTheEngineStarts) {
    const std::string socketPath = path("stalled.sock");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    std::optional<std::string> savedAddress;
    if (const char* was = std::getenv("SPEECHD_ADDRESS")) savedAddress = was;
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + socketPath).c_str(), 1);
    setenv("SPEECHD_CMD", "/bin/false", 1);  // never a daemon of the user's session

    puzzle("facil", "exemplo.sud", easyPuzzle);
    settings("[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=5\r\n");
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> over{false};
    std::atomic<long> gongMs{-1};
    const auto begin = Clock::now();
    std::thread watch([&] {
        while (!over && gongMs < 0) {
            std::ifstream in(path("transcript.txt"));
            for (std::string line; std::getline(in, line);)
                if (line.find(" clip GONG") != std::string::npos) {
                    gongMs = static_cast<long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin)
                            .count());
                    break;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const Transcript t = run("n\nn\nf\nEnter\nEsc\nS\n");
    over = true;
    watch.join();
    if (savedAddress)
        setenv("SPEECHD_ADDRESS", savedAddress->c_str(), 1);
    else
        unsetenv("SPEECHD_ADDRESS");
    close(listener);

    EXPECT_EQ(t.status, 0);
    ASSERT_GE(gongMs.load(), 0) << "no gong";
    EXPECT_LT(gongMs.load(), 600) << "the gong waited for the speech service";
    std::printf("the gong's transcript line %ld ms after the launch\n", gongMs.load());
    const auto h = heard(t);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0], "clip GONG");
    // The service given up, no text went to it: the built-in path spoke them.
    int engineTexts = 0;
    for (const auto& e : t.events) engineTexts += e.kind == "engine";
    EXPECT_EQ(engineTexts, 0);
    EXPECT_TRUE(inOrder(h, {say("SUINIC"), say("SUDESEJA"), "key 110", say("SUQUERCT")}));
}

}  // namespace
