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

// An X server of the test's own, on a display number no other test uses.
struct XDisplay {
    std::string name;
    pid_t pid = -1;
    bool start(const std::string& folder) {
        if (!service::onPath("Xvfb")) return false;
        const int number = 7000 + static_cast<int>(getpid() % 2000);
        name = ":" + std::to_string(number);
        pid = service::spawn({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                             folder + "/xvfb.log");
        return pid > 0 && service::waitForFile("/tmp/.X11-unix/X" + std::to_string(number), 10000);
    }
    ~XDisplay() { service::stop(pid); }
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
        if (service.start(voice.serviceModules, whyNot)) return true;
        if (std::getenv("CI")) ADD_FAILURE() << whyNot;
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
    // When `display` is given, that X server is stopped instead.
    Ended windowed(const std::map<std::string, std::string>& env, int signal,
                   pid_t* display = nullptr) {
        const std::string transcriptFile = path("transcript.txt");
        std::filesystem::remove(transcriptFile);
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        all["XDG_CONFIG_HOME"] = path("config");
        all["XDG_STATE_HOME"] = path("state");  // the saved game stays in the test's folder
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
        bool sent = signal == 0 && !display;
        for (;;) {
            if (waitpid(pid, &raw, WNOHANG) == pid) break;
            if (!sent) {
                const Ended so_far{-1, 0, linesOf(transcriptFile)};
                if (so_far.has(say("SUDESEJA"))) {
                    // The question's clip has started; the program waits for its key.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    if (display)
                        service::stop(*display);
                    else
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
        if (!prepare(voice)) GTEST_SKIP() << "no private Speech Dispatcher here: " << whyNot;
        const std::string noVoice = "DIRDIFONES=" + path("novoice") + "\r\n";
        const std::map<std::string, std::string> dummy = {{"SDL_VIDEODRIVER", "dummy"}},
                                                 noDisplay = {{"SDL_VIDEODRIVER", "x11"},
                                                              {"DISPLAY", ":7391"}};
        enum Run { keys, window, fatalKeys, xDisplay };
        const struct Way {
            const char* label;
            Run run;
            std::string keys;                               // headless: the key script
            const std::map<std::string, std::string>* env;  // the SDL program's
            int signal;                                     // sent once the first question is asked
            int status;  // -1: not ended through the console (no end line)
            bool spoke;  // the engine spoke before the way out
        } ways[] = {
            {"Esc, S: the end of the game", keys, newEasyGame() + "Esc\nS\n", nullptr, 0, 0, true},
            {"the close button", keys, "", nullptr, 0, 0, true},
            {"Alt+F4", keys, "Alt+F4\n", nullptr, 0, 0, true},
            {"Ctrl+Break", keys, "Ctrl+Break\n", nullptr, 0, 0, true},
            {"no voice database: start-up cannot go on", fatalKeys, "Enter\n", nullptr, 0, 1,
             false},
            {"no display: the window cannot open", window, "", &noDisplay, 0, 1, false},
            {"SIGTERM (logout)", window, "", &dummy, SIGTERM, 0, true},
            {"SIGHUP", window, "", &dummy, SIGHUP, 0, true},
            {"SIGINT", window, "", &dummy, SIGINT, 0, true},
            // Xlib ends the program itself (status 1), past the console.
            {"the X display goes away", xDisplay, "", nullptr, 0, -1, true},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(voice.label) + ", " + way.label);
            settings(voice.settings(way.run == fatalKeys ? noVoice : ""));
            Ended e;
            if (way.run == keys || way.run == fatalKeys) {
                e = headless(way.keys);
            } else if (way.run == window) {
                e = windowed(*way.env, way.signal);
            } else {
                XDisplay x;
                if (!x.start(base.string())) {
                    if (std::getenv("CI")) ADD_FAILURE() << "Xvfb did not start";
                    continue;
                }
                e = windowed({{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x.name}}, 0, &x.pid);
            }
            EXPECT_EQ(e.signal, 0) << e.how();
            EXPECT_EQ(e.status, way.status < 0 ? 1 : way.status) << e.how();
            if (way.status >= 0) {
                EXPECT_EQ(e.last(), "end " + std::to_string(way.status));
            }
            if (way.spoke && voice.type) {
                EXPECT_TRUE(e.has(voice.engineWord())) << "the engine did not speak";
            }
            if (way.run == fatalKeys) {
                EXPECT_FALSE(e.has(say("SUINIC"))) << "the game went on";
            }
        }
    }

    service::SpeechService service;
    std::string whyNot;  // why the service could not start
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
