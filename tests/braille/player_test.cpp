// A deaf-blind player's whole game: the real quadrim program, its voice off,
// with BRLTTY's virtual display as the only way in and out. The test player
// reads nothing but the display's text, answers the start-up questions it
// finds there, reads the board row by row with the line keys, solves it, and
// fills every empty cell with a routing key and a typed digit, checking each
// answer on the display. The program runs on SDL's screenless drivers, so its
// waits, the display's keys and its wake-ups run in real time.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "tests/braille/brltty_fixture.h"
#include "tests/quadrim/scenario.h"

namespace {

using brltty_fixture::Brltty;

// The board's 81 digits ('0' empty) solved in place; false without a solution.
bool solve(std::string& grid) {
    const size_t at = grid.find('0');
    if (at == std::string::npos) return true;
    const size_t r = at / 9, c = at % 9;
    for (char d = '1'; d <= '9'; ++d) {
        bool fits = true;
        for (size_t i = 0; i < 9 && fits; ++i) {
            const size_t br = r / 3 * 3 + i / 3, bc = c / 3 * 3 + i % 3;
            fits = grid[r * 9 + i] != d && grid[i * 9 + c] != d && grid[br * 9 + bc] != d;
        }
        if (!fits) continue;
        grid[at] = d;
        if (solve(grid)) return true;
    }
    grid[at] = '0';
    return false;
}

std::string trimmed(const std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// What one display line says of the board: the place and the nine cells.
struct RowSeen {
    bool ok = false;
    int row = 0, column = 0;  // 1-based, as written
    bool cursorOnEntry = false;
    size_t firstCell = 0;  // display cell of board column 1
    std::string digits;    // nine characters, '0' for an empty cell
    std::string answer;    // what follows the board part
};

RowSeen readRow(const std::string& text) {
    RowSeen seen;
    int used = 0;
    if (std::sscanf(text.c_str(), "L%dC%d%n", &seen.row, &seen.column, &used) != 2) return seen;
    size_t at = size_t(used);
    if (at >= text.size() || (text[at] != ' ' && text[at] != '\'') || text.size() < at + 12)
        return seen;
    seen.cursorOnEntry = text[at] == '\'';
    seen.firstCell = at + 1;
    const std::string part = text.substr(seen.firstCell, 11);
    if (part[3] != '|' || part[7] != '|') return seen;
    for (size_t i = 0; i < 11; ++i) {
        if (i == 3 || i == 7) continue;
        if (part[i] == '-')
            seen.digits += '0';
        else if (part[i] >= '1' && part[i] <= '9')
            seen.digits += part[i];
        else
            return seen;
    }
    seen.answer = trimmed(text.substr(std::min(text.size(), seen.firstCell + 12)));
    seen.ok = true;
    return seen;
}

size_t displayCell(const RowSeen& seen, int column) {
    return seen.firstCell + size_t(column) + size_t(column / 3);
}

class DisplayPlayer {
  public:
    explicit DisplayPlayer(Brltty& display) : display_(display) {}

    std::string now() { return display_.visual(); }

    // A key of the display, then the text it leads to.
    bool press(const std::string& key, const std::function<bool(const std::string&)>& shows,
               int ms = 10000) {
        display_.send(key);
        return display_.waitUntil(shows, ms);
    }
    bool type(char c, const std::function<bool(const std::string&)>& shows, int ms = 10000) {
        return press("PassChar " + std::to_string(int(uint8_t(c))), shows, ms);
    }

    // The whole line: the display pans right until nothing new comes, and back.
    std::string wholeLine() {
        std::string line = now(), last = line;
        int steps = 0;
        for (; steps < 60; ++steps) {
            display_.send("FWinRt");
            if (!display_.waitUntil([&](const std::string& v) { return v != last; }, 400)) break;
            last = now();
            line += last;
        }
        for (int i = 0; i < steps; ++i) display_.send("FWinLt");
        if (steps > 0)
            display_.waitUntil([&](const std::string& v) { return v == line.substr(0, v.size()); },
                               2000);
        return trimmed(line);
    }

    bool waitFor(const std::function<bool(const std::string&)>& shows, int ms) {
        return display_.waitUntil(shows, ms);
    }

  private:
    Brltty& display_;
};

class BrailleFirstGame : public QuadrimScenario {
  protected:
    void SetUp() override {
        QuadrimScenario::SetUp();
        puzzle("facil", "exemplo.sud", easyPuzzle);
        settings("[BRAILLE]\r\nPRIMEIRO=S\r\nMUDO=S\r\n");
    }
    void TearDown() override {
        stopGame();
        QuadrimScenario::TearDown();
    }

    // The game, its only way out the display: screenless SDL, no sound device.
    void startGame(const Brltty& display) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env.push_back(var);
        }
        for (const std::string& var :
             {"XDG_CONFIG_HOME=" + path("config"), "KIRANO_DATA_ROOT=" + dataRoot,
              std::string("SDL_VIDEODRIVER=dummy"), std::string("SDL_AUDIODRIVER=dummy"),
              "BRLAPI_HOST=" + display.host(), std::string("BRLAPI_AUTH=none")})
            env.push_back(var);
        const std::string program = KIRANO_BIN_DIR "/quadrim", log = path("quadrim.log");
        game_ = fork();
        if (game_ == 0) {
            if (chdir(path("").c_str()) != 0) _exit(126);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr}, envp;
            for (auto& var : env) envp.push_back(var.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }

    // The game's exit status, waiting at most `ms`; -1 when it was still running.
    int gameEnds(int ms) {
        for (int i = 0; i < ms / 10 && game_ > 0; ++i) {
            int status = 0;
            if (waitpid(game_, &status, WNOHANG) == game_) {
                game_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }

    void stopGame() {
        if (game_ <= 0) return;
        kill(game_, SIGTERM);
        if (gameEnds(3000) == -1 && game_ > 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
            game_ = -1;
        }
    }

    // From the greeting to the first board row, answering what the display asks.
    void reachTheBoard(DisplayPlayer& player) {
        struct Answer {
            const char* asked;  // what the line holds
            const char* key;    // what the player does: a typed key, or "LnDn"
        } const answers[] = {
            {"Deseja Instru", "n"},
            {"Quer continuar jogo", "n"},
            {"Qual o n\xedvel", "f"},
            {"exemplo", "\r"},
            {"Novo jogo gerado", "LnDn"},
            // The list is not said until the cursor moves in it.
            {"Escolha com as setas", "LnDn"},
        };
        std::string answered;
        for (int round = 0; round < 40; ++round) {
            if (readRow(player.now()).ok) return;
            const std::string line = player.wholeLine();
            const std::string before = player.now();
            const auto moved = [&](const std::string& v) { return v != before; };
            const Answer* chosen = nullptr;
            for (const Answer& a : answers)
                if (!chosen && line.find(a.asked) != std::string::npos) chosen = &a;
            if (chosen && line != answered) {
                answered = line;
                if (std::string(chosen->key) == "LnDn")
                    player.press("LnDn", moved);
                else
                    player.type(chosen->key[0], moved);
            } else {
                player.waitFor(moved, 1500);  // what comes next
            }
        }
        FAIL() << "no board on the display; it shows: " << player.now();
    }

    void playToTheEnd(int cells) {
        Brltty display(base.string(), cells);
        ASSERT_TRUE(display.ready()) << display.log();
        startGame(display);
        DisplayPlayer player(display);
        reachTheBoard(player);
        if (HasFatalFailure()) return;

        // The board, row by row with the line key.
        std::string grid, clues;
        for (int r = 1; r <= 9; ++r) {
            RowSeen seen = readRow(player.now());
            ASSERT_TRUE(seen.ok) << player.now();
            ASSERT_EQ(seen.row, r) << player.now();
            grid += seen.digits;
            if (r == 1) {
                // Clues carry no mark of their own.
                const auto dots = display.dots();
                for (int c = 0; c < 9; ++c) {
                    if (seen.digits[size_t(c)] == '0' || c == seen.column - 1) continue;
                    EXPECT_EQ(dots.at(displayCell(seen, c)).find('8'), std::string::npos)
                        << "clue in column " << c + 1;
                }
            }
            if (r < 9) {
                ASSERT_TRUE(player.press("LnDn", [&](const std::string& v) {
                    return readRow(v).ok && readRow(v).row == r + 1;
                })) << player.now();
            }
        }
        // The game's puzzle as the display told it (the test knows it too).
        EXPECT_EQ(grid, zeroed(easyPuzzle));
        clues = grid;
        std::string solved = grid;
        ASSERT_TRUE(solve(solved));

        bool conflictTried = false, marksChecked = false;
        for (int r = 9; r >= 1; --r) {
            if (r < 9) {
                ASSERT_TRUE(player.press("LnUp", [&](const std::string& v) {
                    return readRow(v).ok && readRow(v).row == r;
                })) << player.now();
            }
            for (int c = 0; c < 9; ++c) {
                const size_t at = size_t((r - 1) * 9 + c);
                if (clues[at] != '0') continue;
                const RowSeen here = readRow(player.now());
                ASSERT_TRUE(here.ok) << player.now();
                const size_t cell = displayCell(here, c);
                ASSERT_LT(cell, size_t(cells)) << "the board part fits the display";
                ASSERT_TRUE(player.press("Route " + std::to_string(cell),
                                         [&](const std::string& v) {
                                             const RowSeen s = readRow(v);
                                             return s.ok && s.row == r && s.column == c + 1;
                                         }))
                    << "route to L" << r << "C" << c + 1 << ": " << player.now();
                if (!conflictTried) {
                    // A digit the row already holds: the display names the conflict.
                    const char clash = *std::find_if(here.digits.begin(), here.digits.end(),
                                                     [](char d) { return d != '0'; });
                    EXPECT_TRUE(player.type(clash, [](const std::string& v) {
                        return v.find("Conflitos") != std::string::npos;
                    })) << player.now();
                    const std::string shown = player.wholeLine();
                    EXPECT_NE(shown.find("linha"), std::string::npos) << shown;
                    EXPECT_EQ(readRow(player.now()).digits[size_t(c)], '0') << player.now();
                    conflictTried = true;
                }
                const char digit = solved[at];
                const bool last = std::count(grid.begin(), grid.end(), '0') == 1;
                if (last) {
                    // The last digit: the display shows the congratulation.
                    ASSERT_TRUE(player.type(digit, [](const std::string& v) {
                        return v.find("Tempo") != std::string::npos ||
                               v.find("Parab") != std::string::npos;
                    })) << player.now();
                    grid[at] = digit;
                    break;
                }
                ASSERT_TRUE(player.type(digit,
                                        [&](const std::string& v) {
                                            const RowSeen s = readRow(v);
                                            return s.ok && s.row == r &&
                                                   s.digits[size_t(c)] == digit;
                                        }))
                    << "L" << r << "C" << c + 1 << " " << digit << ": " << player.now();
                const RowSeen after = readRow(player.now());
                // The cell is said as the player's digit, and marked as one.
                EXPECT_EQ(after.answer, std::string(1, digit)) << player.now();
                EXPECT_TRUE(after.cursorOnEntry) << player.now();
                grid[at] = digit;
                if (!marksChecked) {
                    // Under the cursor dots 7 and 8; once the cursor leaves, dot 8 alone.
                    auto dots = display.dots();
                    ASSERT_GT(dots.size(), cell);
                    EXPECT_NE(dots[cell].find("78"), std::string::npos) << dots[cell];
                    const int other = c == 0 ? 1 : 0;
                    ASSERT_TRUE(player.press(
                        "Route " + std::to_string(displayCell(after, other)),
                        [&](const std::string& v) { return readRow(v).column == other + 1; }));
                    dots = display.dots();
                    EXPECT_NE(dots[cell].find('8'), std::string::npos) << dots[cell];
                    EXPECT_EQ(dots[cell].find('7'), std::string::npos) << dots[cell];
                    marksChecked = true;
                }
            }
        }
        EXPECT_EQ(std::count(grid.begin(), grid.end(), '0'), 0);
        // The congratulation, read by panning along the line.
        std::string end;
        for (int i = 0; i < 20 && end.find("Parab\xe9ns") == std::string::npos; ++i) {
            end = player.wholeLine();
            if (end.find("Parab\xe9ns") == std::string::npos) usleep(200000);
        }
        EXPECT_NE(end.find("Parab\xe9ns, desafio completado!"), std::string::npos) << end;
        // A key ends the fireworks; the game says where the solution went and ends.
        EXPECT_TRUE(player.type(
            ' ',
            [](const std::string& v) { return v.find("Arquivo com a solu") != std::string::npos; },
            20000))
            << player.now();
        EXPECT_EQ(gameEnds(20000), 0) << readFile(path("quadrim.log"));
        EXPECT_EQ(readFile(workFile()).substr(0, 9), std::string(solution).substr(0, 9));
    }

    pid_t game_ = -1;
};

TEST_F(BrailleFirstGame, PlayedToTheEndOnFortyCellsWithSpeechOff) {
    playToTheEnd(40);
}

TEST_F(BrailleFirstGame, PlayedToTheEndOnEightyCellsWithSpeechOff) {
    playToTheEnd(80);
}

}  // namespace
