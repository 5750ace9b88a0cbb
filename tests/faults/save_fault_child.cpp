// One save, as the game and the settings make them, for the fault tests to
// interrupt: "work FILE" reads the board in FILE, puts a 5 in its first empty
// cell (or clears the first filled one) and saves it back; "ini FILE" sets
// one value in the settings file FILE. Exit 0 when the save reported success,
// 3 when it reported failure, 2 on bad arguments or an unreadable board.
#include <cstring>
#include <string>

#include "game/suarq.h"
#include "settings/ini.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string file = argv[2];
    if (std::strcmp(argv[1], "work") == 0) {
        suvars::TBoard board;
        if (!suarq::readBoardFile(file, board).ok()) return 2;
        bool changed = false;
        for (int r = 0; r < 9 && !changed; ++r)
            for (int c = 0; c < 9 && !changed; ++c)
                if (!board.clue[c][r]) {
                    board.cell[c][r] = board.cell[c][r] == 0 ? 5 : 0;
                    changed = true;
                }
        return suarq::writeBoardFile(file, board).ok() ? 0 : 3;
    }
    if (std::strcmp(argv[1], "ini") == 0)
        return settings::writeIniValue("QUADRIM", "NIVEL", "dificil", file) ? 0 : 3;
    return 2;
}
