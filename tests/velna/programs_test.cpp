// The programs with TIPOSAPI=3, run on the headless platform: kirano-say
// speaking through the engine, kirano-say falling back to the built-in voice
// when mbrola or its voice is missing, and a whole game of quadrim.
#include <sys/wait.h>

#include "tests/quadrim/scenario.h"

namespace {

std::string spokenPage(const std::string& key) {
    // A page of instructions is a recorded message like the others.
    return say(key);
}

const char* const kTypeThree = "[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=3\r\n";

// kirano-say and quadrim in a folder of their own, read back from the transcript.
class VelnaPrograms : public QuadrimScenario {
  protected:
    // Runs kirano-say with the words; `wrap` goes before the program (an
    // environment or a command that starts it).
    Transcript runSay(const std::string& words, const std::string& wrap = "") {
        const std::string transcriptFile = path("say.txt");
        std::filesystem::remove(transcriptFile);
        const std::string command = "XDG_CONFIG_HOME='" + path("config") + "' " + wrap + " '" +
                                    KIRANO_BIN_DIR "/kirano-say' --headless --transcript '" +
                                    transcriptFile + "' '" + words + "'";
        const int raw = std::system(command.c_str());
        Transcript t;
        t.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(transcriptFile, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            TranscriptEvent e;
            const size_t first = line.find(' '), second = line.find(' ', first + 1);
            e.ms = std::atol(line.c_str());
            e.kind =
                line.substr(first + 1, second == std::string::npos ? second : second - first - 1);
            if (second != std::string::npos) e.detail = text::utf8ToCp1252(line.substr(second + 1));
            t.events.push_back(e);
        }
        return t;
    }

    static std::vector<std::string> details(const Transcript& t, const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& e : t.events)
            if (e.kind == kind) out.push_back(e.detail);
        return out;
    }
};

TEST_F(VelnaPrograms, KiranoSaySpeaksThroughTheEngine) {
    settings(kTypeThree);
    const Transcript t = runSay("Bom dia, vamos jogar Quadrim.");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(details(t, "say"), std::vector<std::string>{"Bom dia, vamos jogar Quadrim."});
    EXPECT_EQ(details(t, "engine"), std::vector<std::string>{"3 Bom dia, vamos jogar Quadrim."});
    EXPECT_TRUE(details(t, "units").empty());
    size_t bytes = 0;
    for (const std::string& s : details(t, "sound")) {
        EXPECT_EQ(s.substr(s.find(' ')), " 16000 16 1") << s;
        bytes += std::stoul(s);
    }
    EXPECT_GT(bytes, 16000u * 2) << "over a second of 16 kHz speech";
    // The program ended after the sound, not before.
    ASSERT_FALSE(t.events.empty());
    EXPECT_EQ(t.events.back().text(), "end 0");
    EXPECT_GE(t.events.back().ms, long(bytes / 32));
}

// Without the program or without the voice the engine does not start, nothing
// is said about it, and the built-in voice speaks.
TEST_F(VelnaPrograms, KiranoSayWithoutMbrolaOrVoiceSpeaksBuiltIn) {
    settings(kTypeThree);
    std::filesystem::create_directories(path("empty"));
    const struct {
        const char* what;
        std::string wrap;
    } cases[] = {
        {"no mbrola program", "PATH='" + path("empty") + "'"},
        // A mount namespace of its own in which the voice package's folder is empty.
        {"no br4 voice", "unshare -m --propagation private sh -c 'mount --bind " + path("empty") +
                             " /usr/share/mbrola && exec \"$0\" \"$@\"'"},
    };
    for (const auto& c : cases) {
        if (std::string(c.what) == "no br4 voice" &&
            std::system("unshare -m --propagation private true 2>/dev/null") != 0) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                ADD_FAILURE() << "unshare cannot make a mount namespace here";
            else
                std::fprintf(stderr, "SKIP %s: unshare cannot make a mount namespace\n", c.what);
            continue;
        }
        const Transcript t = runSay("chuva", c.wrap);
        EXPECT_EQ(t.status, 0) << c.what;
        EXPECT_EQ(details(t, "say"), std::vector<std::string>{"chuva"}) << c.what;
        EXPECT_TRUE(details(t, "engine").empty()) << c.what;
        EXPECT_EQ(details(t, "units").size(), 1u) << c.what;
        for (const std::string& s : details(t, "sound"))
            EXPECT_EQ(s.substr(s.find(' ')), " 11025 16 1") << c.what << ": " << s;
    }
}

// From the greeting to the goodbye with the engine: every text the game says
// without a clip reaches it, clips and clicks still sound, and a key cuts a
// long recorded page.
TEST_F(VelnaPrograms, WholeGameWithTheEngine) {
    settings(kTypeThree);
    puzzle("facil", "exemplo.sud", easyPuzzle);
    // Instructions cut after a second by Enter, then a new easy game: two moves
    // and a digit, then Esc and yes.
    const Transcript t =
        run("s\nwait 1000\nEnter\nEnter\nEnter\nEnter\nn\nf\nEnter\nRight\nDown\n8\nEsc\nS\n");
    EXPECT_EQ(t.status, 0);
    const auto h = heard(t);
    ASSERT_GE(h.size(), 3u);
    EXPECT_EQ(h[0], "clip GONG");
    EXPECT_EQ(h[1], say("SUINIC"));
    EXPECT_TRUE(inOrder(h, {say("SUDESEJA"), "key 115",      "key 13",
                            say("SUAPTENT"), "key 13",       spokenPage("SUINSTR2"),
                            say("SUAPTENT"), "key 13",       spokenPage("SUINSTR3"),
                            say("SUAPTENT"), "key 13",       say("SUQUERCT"),
                            "key 110",       say("SUNIVEL"), "key 102",
                            say("SUESCSET"), "key 13",       "click",
                            say("SUJOGINI"), "key 0 77",     "key 0 80",
                            "key 56",        "key 27",       say("SUABAND"),
                            "key 83",        say("SUFIM")}))
        << ::testing::PrintToString(h);
    // Each text said went to the engine unchanged, right after it; nothing to units.
    size_t says = 0;
    for (size_t i = 0; i < t.events.size(); ++i) {
        const auto& e = t.events[i];
        EXPECT_NE(e.kind, "units") << e.detail;
        if (e.kind != "say") continue;
        ++says;
        ASSERT_LT(i + 1, t.events.size());
        const auto& next = t.events[i + 1];
        // Only a key already waiting drops a text.
        if (next.kind == "key") continue;
        EXPECT_EQ(next.text(), "engine 3 " + e.detail);
    }
    // The messages are recorded clips: what is left for the engine is the
    // version after the greeting.
    EXPECT_GE(says, 1u);
    // The engine's sound reached the sink, and Enter cut the first page.
    size_t engineSounds = 0;
    for (const auto& e : t.events)
        if (e.kind == "sound" && e.detail.find(" 16000 16 1") != std::string::npos) ++engineSounds;
    EXPECT_GT(engineSounds, 0u);
    bool cut = false;
    for (size_t i = 0; i + 1 < t.events.size(); ++i)
        if (t.events[i].kind == "stop" && t.events[i + 1].text() == "key 13") cut = true;
    EXPECT_TRUE(cut) << "Enter during the instructions stops them";
    EXPECT_EQ(t.events.back().text(), "end 0");
    EXPECT_EQ(row(t.finalScreen(), 25), "Fim do jogo Quadrim");
}

}  // namespace
