// The benchmark puzzle sets for the solver tests: the full shared sets when they
// are there, else the sample kept in fixtures/bench-sample, so the tests always run.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// Every `stepInFullSet`-th puzzle of the full set, or every puzzle of the sample.
inline std::vector<std::string> benchPuzzles(const std::string& file, int stepInFullSet) {
    std::vector<std::string> puzzles;
    std::ifstream full(std::string(KIRANO_BENCH_DATA_DIR) + "/" + file);
    std::ifstream sample(std::string(KIRANO_GAME_FIXTURES) + "/bench-sample/" + file);
    std::ifstream& in = full ? full : sample;
    const int step = full ? stepInFullSet : 1;
    std::string text;
    for (int n = 0; std::getline(in, text); ++n)
        if (n % step == 0 && !text.empty()) puzzles.push_back(text);
    return puzzles;
}
