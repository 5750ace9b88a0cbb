// The check of the board: how many of the player's entries disagree with the
// solution of the puzzle's clues, without saying which. Nothing here speaks.
#pragma once

#include <cstdint>

#include "game/suvars.h"

namespace suconfere {

enum class Verdict : uint8_t {
    counted,     // the clues have one solution: `wrong` entries disagree with it
    noSolution,  // the board (its clues, or with the entries) has no solution
    notUnique,   // the clues have several solutions, and the entries fit one of them
};

struct TCheck {
    Verdict verdict = Verdict::counted;
    int wrong = 0;    // counted: the entries that disagree
    int entries = 0;  // the filled cells that are not clues
};

TCheck checkEntries(const suvars::TBoard& board);

}  // namespace suconfere
