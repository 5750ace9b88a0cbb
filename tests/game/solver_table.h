// The shared puzzle table (fixtures/solver_table.txt) that every solver is
// checked against: "puzzle:solutions[:answer]" lines, 2 meaning two or more.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/susolve.h"

struct TableLine {
    int line = 0;
    std::string puzzle;
    int solutions = 0;  // 2 = two or more
    std::string answer;
};

inline std::vector<TableLine> readTable() {
    std::vector<TableLine> table;
    std::ifstream in(KIRANO_GAME_FIXTURES "/solver_table.txt");
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.empty() || text[0] == '#') continue;
        TableLine t;
        t.line = n;
        const size_t a = text.find(':');
        const size_t b = text.find(':', a + 1);
        t.puzzle = text.substr(0, a);
        t.solutions = std::stoi(text.substr(a + 1, b == std::string::npos ? b : b - a - 1));
        if (b != std::string::npos) t.answer = text.substr(b + 1);
        table.push_back(t);
    }
    return table;
}

// A grid from puzzle text, and back as 81 digits.
inline susolve::Grid gridOf(const std::string& text) {
    susolve::Grid g{};
    EXPECT_TRUE(susolve::parsePuzzleText(text, g)) << text;
    return g;
}

inline std::string textOf(const susolve::Grid& g) {
    std::string s;
    for (uint8_t v : g) s += char('0' + v);
    return s;
}
