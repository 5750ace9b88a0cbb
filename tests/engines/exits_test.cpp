// Every way out of the game, with every kind of voice: the window's close
// button, Alt+F4, Ctrl+Break, the end of the game, a start-up that cannot go
// on, and the signals a desktop sends (SIGTERM at logout, SIGHUP, SIGINT). Each
// ends the program with its status and the transcript's last word, never by a
// crash. The signals and a missing display need the real SDL back end: it runs
// on SDL's dummy drivers (or an X display that does not exist), started with an
// argument vector.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "speech_service.h"
#include "tests/quadrim/scenario.h"

extern char** environ;

namespace {

struct Voice {
    const char* label;
    int type;                                 // TIPOSAPI, 0: the built-in path
    std::vector<std::string> serviceModules;  // a Speech Dispatcher of its own, when not empty
    // What the transcript shows for the greeting's version, "" on the built-in path.
    std::string engineWord() const { return type ? "engine " + std::to_string(type) + " 1.1" : ""; }
    std::string settings(const std::string& moreTradutor) const {
        std::string lines = "[TRADUTOR]\r\n" + moreTradutor;
        if (type) lines += "SAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=" + std::to_string(type) + "\r\n";
        return lines;
    }
};

const Voice builtIn{"built-in", 0, {}};
const Voice velna{"Velna (3)", 3, {}};
const Voice espeak{"espeak-ng (4)", 4, {}};
const Voice desktop{"Speech Dispatcher (5)", 5, {"espeak-ng"}};
const Voice natural{"Speech Dispatcher (54)", 54, {"espeak-ng", "rhvoice"}};

struct Ended {
    int status = -1;                 // exit status, -1 when ended by a signal
    int signal = 0;                  // the signal that ended it
    std::vector<std::string> lines;  // the transcript's lines
    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l.substr(l.find(' ') + 1) == line) return true;
        return false;
    }
    std::string last() const {
        if (lines.empty()) return "(no transcript)";
        return lines.back().substr(lines.back().find(' ') + 1);
    }
    std::string how() const {
        return signal ? "ended by signal " + std::to_string(signal)
                      : "exit status " + std::to_string(status);
    }
};

class ExitWays : public QuadrimScenario {
  protected:
    void TearDown() override {
        service.stopAll();
        QuadrimScenario::TearDown();
    }

    // False (the test skipped) when the voice needs a service that cannot start here.
    bool prepare(const Voice& voice) {
        puzzle("facil", "exemplo.sud", easyPuzzle);
        std::filesystem::create_directories(base / "novoice");
        if (voice.serviceModules.empty()) return true;
        std::string why;
        if (service.start(voice.serviceModules, why)) return true;
        if (std::getenv("CI")) ADD_FAILURE() << why;
        return false;
    }

    static std::vector<std::string> linesOf(const std::string& file) {
        std::vector<std::string> lines;
        std::ifstream in(file, std::ios::binary);
        int screenRows = 0;
        for (std::string line; std::getline(in, line);) {
            if (screenRows > 0) {
                --screenRows;
                continue;
            }
            if (line.find(" screen") != std::string::npos && line.find(' ') == line.find(" screen"))
                screenRows = 25;
            lines.push_back(text::utf8ToCp1252(line));
        }
        return lines;
    }

    Ended headless(const std::string& keys) {
        const Transcript t = run(keys);
        Ended e;
        e.status = t.status;
        for (const auto& ev : t.events) e.lines.push_back(std::to_string(ev.ms) + " " + ev.text());
        return e;
    }

    // The real SDL program; `signal` is sent once the first question has been
    // asked (0: none, the program ends by itself).
    Ended windowed(const std::map<std::string, std::string>& env, int signal) {
        const std::string transcriptFile = path("transcript.txt");
        std::filesystem::remove(transcriptFile);
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        all["XDG_CONFIG_HOME"] = path("config");
        all["KIRANO_DATA_ROOT"] = dataRoot;
        all["SDL_AUDIODRIVER"] = "dummy";
        for (const auto& [key, value] : env) all[key] = value;
        std::vector<std::string> entries;
        for (const auto& [key, value] : all) entries.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (auto& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {KIRANO_BIN_DIR "/quadrim", "--transcript", transcriptFile};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, path("").c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, path("out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Ended e;
        if (rc != 0) return e;
        const auto begin = std::chrono::steady_clock::now();
        auto overdue = [&](int seconds) {
            return std::chrono::steady_clock::now() - begin > std::chrono::seconds(seconds);
        };
        int raw = 0;
        bool sent = signal == 0;
        for (;;) {
            if (waitpid(pid, &raw, WNOHANG) == pid) break;
            if (!sent) {
                const Ended so_far{-1, 0, linesOf(transcriptFile)};
                if (so_far.has(say("SUDESEJA"))) {
                    // The question's clip has started; the program waits for its key.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    kill(pid, signal);
                    sent = true;
                }
            }
            if (overdue(40)) {
                kill(pid, SIGKILL);
                waitpid(pid, &raw, 0);
                ADD_FAILURE() << "the program did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        e.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        e.lines = linesOf(transcriptFile);
        return e;
    }

    // Every way out with one voice.
    void everyWayOut(const Voice& voice) {
        if (!prepare(voice)) GTEST_SKIP() << "no private Speech Dispatcher here";
        const std::string noVoice = "DIRDIFONES=" + path("novoice") + "\r\n";
        const struct Way {
            const char* label;
            bool sdl;
            std::string keys;  // headless: the key script
            std::map<std::string, std::string> env;
            int signal;
            bool fatal;  // the voice database is missing
            int status;
            bool spoke;  // the engine spoke before the way out
        } ways[] = {
            {"Esc, S: the end of the game",
             false,
             newEasyGame() + "Esc\nS\n",
             {},
             0,
             false,
             0,
             true},
            {"the close button", false, "", {}, 0, false, 0, true},
            {"Alt+F4", false, "Alt+F4\n", {}, 0, false, 0, true},
            {"Ctrl+Break", false, "Ctrl+Break\n", {}, 0, false, 0, true},
            {"no voice database: start-up cannot go on", false, "Enter\n", {}, 0, true, 1, false},
            {"no display: the window cannot open",
             true,
             "",
             {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":7391"}},
             0,
             false,
             1,
             false},
            {"SIGTERM (logout)", true, "", {{"SDL_VIDEODRIVER", "dummy"}}, SIGTERM, false, 0, true},
            {"SIGHUP", true, "", {{"SDL_VIDEODRIVER", "dummy"}}, SIGHUP, false, 0, true},
            {"SIGINT", true, "", {{"SDL_VIDEODRIVER", "dummy"}}, SIGINT, false, 0, true},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(voice.label) + ", " + way.label);
            settings(voice.settings(way.fatal ? noVoice : ""));
            const Ended e = way.sdl ? windowed(way.env, way.signal) : headless(way.keys);
            EXPECT_EQ(e.signal, 0) << e.how();
            EXPECT_EQ(e.status, way.status) << e.how();
            EXPECT_EQ(e.last(), "end " + std::to_string(way.status));
            if (way.spoke && voice.type) {
                EXPECT_TRUE(e.has(voice.engineWord())) << "the engine did not speak";
            }
            if (way.fatal) {
                EXPECT_FALSE(e.has(say("SUINIC"))) << "the game went on";
            }
        }
    }

    service::SpeechService service;
};

TEST_F(ExitWays, BuiltInVoice) {
    everyWayOut(builtIn);
}
TEST_F(ExitWays, VelnaEngine) {
    everyWayOut(velna);
}
TEST_F(ExitWays, EspeakEngine) {
    everyWayOut(espeak);
}
TEST_F(ExitWays, SpeechDispatcher) {
    everyWayOut(desktop);
}
TEST_F(ExitWays, SpeechDispatcherNaturalVoices) {
    everyWayOut(natural);
}

}  // namespace
