// Whole games of the real quadrim program on the headless platform: a key
// script in, the transcript out, as a blind player hears the game. Each test
// has a folder of its own (ctest runs tests in parallel) holding the user's
// settings folder and state folder, the three level folders and the work file; the data root is
// the build's, so the real voice, clips and default settings are used.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/sumsg.h"
#include "text/cp1252.h"

struct TranscriptEvent {
    long ms = 0;
    std::string kind;
    std::string detail;  // cp1252
    std::string text() const { return detail.empty() ? kind : kind + " " + detail; }
};

struct Transcript {
    int status = -1;
    std::vector<TranscriptEvent> events;
    std::vector<std::vector<std::string>> screens;  // 25 rows each, cp1252
    const std::vector<std::string>& finalScreen() const { return screens.back(); }
};

// The message as the transcript shows what is heard for it: the voice pack
// records every message with a fixed text into the game's sound folder, and a
// message with a clip is played from it, never said by the synthesizer.
inline std::string say(const std::string& key) {
    return "clip " + key;
}

class QuadrimScenario : public ::testing::Test {
  protected:
    // A solved grid and puzzles made from it.
    static constexpr const char* solution =
        "643972581891645237527831649784253916256198374319467852432786195968514723175329468";
    // Needs only singles: 30 empty cells.
    static constexpr const char* easyPuzzle =
        "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...";
    // The look-ahead alone gives up on it: the solver must branch.
    static constexpr const char* hardPuzzle =
        "4...3.......6..8..........1....5..9..8....6...7.2........1.27..5.3....4.9........";

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = std::filesystem::temp_directory_path() /
               (std::string("quadrim-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(base);
        for (const char* folder : {"config/Kirano", "facil", "medio", "dificil", "work"})
            std::filesystem::create_directories(base / folder);
        settings("");
        stateHome = path("state");
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(workFile(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        if (!HasFailure()) std::filesystem::remove_all(base, ignored);
    }

    std::string path(const std::string& below) const { return (base / below).string(); }
    std::string workFile() const { return path("work/quadrim.tmp"); }

    // The user's settings: the level folders and the work file of this test,
    // then any extra lines.
    void settings(const std::string& extra) {
        std::ofstream(path("config/Kirano/Kirano.ini"), std::ios::binary)
            << "[QUADRIM]\r\nDIRFACIL=" << path("facil") << "\r\nDIRMEDIO=" << path("medio")
            << "\r\nDIRDIFICIL=" << path("dificil") << "\r\nARQTRAB=" << workFile() << "\r\n"
            << extra;
    }

    void writeFile(const std::string& below, const std::string& bytes) const {
        std::ofstream(path(below), std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A puzzle as nine lines of nine cells.
    void puzzle(const std::string& level, const std::string& name, const std::string& cells) {
        std::string text;
        for (size_t at = 0; at < cells.size(); at += 9) text += cells.substr(at, 9) + "\r\n";
        writeFile(level + "/" + name, text);
    }

    // The start-up answers that lead to a new easy game with exemplo.sud:
    // no instructions, no continuing, level F, Enter on the chooser's empty
    // text field (Esc there goes back to the level question).
    static std::string newEasyGame() { return "n\nn\nf\nEnter\n"; }

    Transcript run(const std::string& keys) {
        const std::string keysFile = path("keys.txt"), transcriptFile = path("transcript.txt");
        writeFile("keys.txt", keys);
        std::filesystem::remove(transcriptFile);
        const std::string command = "cd '" + path("") + "' && XDG_CONFIG_HOME='" + path("config") +
                                    "' XDG_STATE_HOME='" + stateHome + "' KIRANO_DATA_ROOT='" +
                                    dataRoot + "' " + launcher +
                                    " '" KIRANO_BIN_DIR "/quadrim' --headless --keys '" + keysFile +
                                    "' --transcript '" + transcriptFile + "'";
        const int raw = std::system(command.c_str());
        Transcript t;
        t.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(transcriptFile, std::ios::binary);
        int screenRows = 0;
        for (std::string line; std::getline(in, line);) {
            line = text::utf8ToCp1252(line);
            if (screenRows > 0) {
                t.screens.back().push_back(line);
                --screenRows;
                continue;
            }
            TranscriptEvent e;
            const size_t first = line.find(' ');
            e.ms = std::atol(line.substr(0, first).c_str());
            const size_t second = line.find(' ', first + 1);
            e.kind = line.substr(
                first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            if (second != std::string::npos) e.detail = line.substr(second + 1);
            if (e.kind == "screen") {
                t.screens.emplace_back();
                screenRows = 25;
            }
            t.events.push_back(e);
        }
        return t;
    }

    // What the player hears and presses, in order: keys, texts said, spelled
    // and played, clicks and beeps (the sound blocks and units left out).
    static std::vector<std::string> heard(const Transcript& t, bool withChars = false) {
        std::vector<std::string> out;
        for (const auto& e : t.events)
            if (e.kind == "key" || e.kind == "say" || e.kind == "spell" || e.kind == "clip" ||
                e.kind == "click" || e.kind == "beep" || (withChars && e.kind == "char"))
                out.push_back(e.text());
        return out;
    }

    // What is heard after the n-th key event (0-based) up to the next key.
    static std::vector<std::string> afterKey(const Transcript& t, size_t n,
                                             bool withChars = false) {
        std::vector<std::string> all = heard(t, withChars), out;
        size_t seen = 0;
        bool inside = false;
        for (const auto& e : all) {
            const bool isKey = e.rfind("key", 0) == 0;
            if (isKey) {
                if (inside) break;
                if (seen++ == n) inside = true;
                continue;
            }
            if (inside) out.push_back(e);
        }
        return out;
    }

    // Key events a script of key lines makes: one a line.
    static size_t keyLines(const std::string& keys) {
        return size_t(std::count(keys.begin(), keys.end(), '\n')) + 1;
    }

    // Index of the first key event whose detail is `code` at or after key n.
    static size_t keyIndex(const Transcript& t, const std::string& code, size_t from = 0) {
        size_t n = 0;
        for (const auto& e : t.events) {
            if (e.kind != "key") continue;
            if (n >= from && e.detail == code) return n;
            ++n;
        }
        return size_t(-1);
    }

    // Whether `wanted` occurs in `events` in this order (others may stand between).
    static bool inOrder(const std::vector<std::string>& events,
                        const std::vector<std::string>& wanted) {
        size_t at = 0;
        for (const auto& e : events)
            if (at < wanted.size() && e == wanted[at]) ++at;
        return at == wanted.size();
    }

    static int count(const std::vector<std::string>& events, const std::string& e) {
        return int(std::count(events.begin(), events.end(), e));
    }

    // Row (1-25) of a screen, trailing blanks removed.
    static std::string row(const std::vector<std::string>& screen, int line) {
        std::string text = screen.at(size_t(line - 1));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // The 81 cells of a screen's board as the transcript shows them ("." empty).
    static std::string boardOf(const std::vector<std::string>& screen) {
        static const int digitLines[9] = {4, 6, 8, 11, 13, 15, 18, 20, 22};
        std::string cells;
        for (int line : digitLines)
            for (int c = 0; c < 9; ++c) cells += screen.at(size_t(line - 1)).at(size_t(5 * c + 4));
        return cells;
    }

    std::filesystem::path base;
    // The data root the game is started with, and words put before the program
    // on its command line (a wrapper that sets up its world).
    std::string dataRoot = KIRANO_BUILD_DATA_ROOT;
    // The player's state folder's parent (the saved game's), in the test's folder.
    std::string stateHome;
    std::string launcher;
};

// Cells of a grid written as the work file holds it: "0" for empty.
inline std::string zeroed(std::string cells) {
    for (char& c : cells)
        if (c == '.') c = '0';
    return cells;
}
