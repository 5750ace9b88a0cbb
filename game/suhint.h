// Hints that teach: the easiest next step on a board, found the way a player
// would find it, with its technique, its place and its digit; and where a digit
// may still go around a cell (the digit question). Candidates come from the
// board alone (clues and the player's entries); nothing here speaks.
//
// A board whose entries are wrong gets no hint of a technique: the player hears
// that something is wrong. With the clues' one solution known, the first entry
// (row by row) that disagrees with it is named; without it (the clues have no
// or several solutions, as after F3 turns entries into clues), a board that
// has no solution is reported by its first dead cell, or its first digit with
// no place left in a unit, or as having no solution at all.
#pragma once

#include <cstdint>
#include <vector>

#include "game/fastsolve.h"
#include "game/suvars.h"

namespace suhint {

// In order of difficulty: a step's difficulty is its hardest technique. The
// levels of the puzzles cut this ladder: singles, then up to hidden triples,
// then the rest.
enum class Technique : uint8_t {
    hiddenSingle,  // a digit has one place left in a row, column or box
    nakedSingle,   // a cell admits one digit only
    pointing,      // a box's places for a digit lie on one line: the rest of the line loses it
    claiming,      // a line's places for a digit lie in one box: the rest of the box loses it
    nakedPair,    // two cells of a unit admit the same two digits only: the unit's others lose them
    hiddenPair,   // two digits have the same two places in a unit: those cells lose the rest
    nakedTriple,  // three cells of a unit admit three digits between them
    hiddenTriple,  // three digits have three places between them in a unit
    xWing,         // a digit's places in two lines lie in two crossing lines
    nakedQuad,
    hiddenQuad,
    xyWing,           // a cell of two digits and two of its peers close a triangle of three digits
    xyzWing,          // the same with a cell of three digits that sees both
    wWing,            // two equal cells of two digits joined by a digit's only two places in a unit
    swordfish,        // three lines and three crossing lines
    jellyfish,        // four and four
    simpleColouring,  // a digit's chain of only-two-places links
    uniqueRectangle1,  // one solution forbids four cells of two digits in two boxes
    uniqueRectangle2,
    xChain,        // a digit's chain that also passes through cells that see each other
    xyChain,       // a chain of cells of two digits each
    forcingChain,  // a digit in a cell leads, by singles, to a contradiction
};
constexpr int techniqueCount = int(Technique::forcingChain) + 1;
constexpr Technique lastMediumTechnique = Technique::hiddenTriple;

struct TCell {
    int column = 0;  // 0-8
    int row = 0;     // 0-8
    bool operator==(const TCell&) const = default;
};

// A row, column or box; boxes are numbered 0-8 row by row from the top left.
struct TUnit {
    suvars::UnitKind kind = suvars::UnitKind::row;
    int index = 0;
    bool operator==(const TUnit&) const = default;
};

// The box of a cell, 0-8.
int boxOf(int column, int row);

// A digit that goes in a cell.
struct TPlacement {
    Technique technique = Technique::hiddenSingle;  // a single
    TUnit unit;  // hidden single: the unit where the digit has one place; naked single: the cell's
                 // row
    TCell cell;
    int digit = 0;
};

// Candidates an elimination technique takes away.
struct TRemoval {
    TCell cell;
    suvars::DigitSet digits = 0;
};
// One cell of a chain or of a forcing chain with the digit it would hold or
// loses there; `unit` tells why (see TElimination).
struct TLink {
    TCell cell;
    int digit = 0;
    TUnit unit;
    bool naked = false;   // forcing chain: the cell's only digit, not the unit's only place
    bool strong = false;  // digit chains: the link into this cell is a unit's only two places
};

struct TElimination {
    Technique technique = Technique::pointing;
    TUnit unit;                   // pointing: the box; claiming: the line; subsets: their unit
    TUnit target;                 // locked candidates: the unit whose other cells lose the digit
    suvars::DigitSet digits = 0;  // the digit of locked candidates, fish, chains; a subset's digits
    TCell pair[2];                // pairs: the two cells
    std::vector<TCell> cells;  // subsets and rectangles: their cells; wings: pivot, then pincers;
                               // W-wing: the two cells, then the link's two places
    std::vector<suvars::DigitSet> cellDigits;  // wings and rectangles: each cell's candidates
    std::vector<TUnit> lines;                  // fish: the lines; W-wing: the link's unit
    std::vector<TUnit> covers;                 // fish: the crossing lines
    // Chains: the cells in order, each with the digit it holds if the chain's
    // start does not. Forcing chain: the assumption first, then the cells the
    // singles fill, then the contradiction (`digit` 0: an empty cell with no
    // digit left; else a digit with no place left in `unit`).
    // When the singles stop first: the last link is a cell of two digits
    // (`digit` 0, `naked` false), and each of its digits has its own chain
    // here, told as above from the assumption on.
    std::vector<TLink> chain;
    std::vector<std::vector<TLink>> cases;
    std::vector<TRemoval> removed;
};
enum class Outcome : uint8_t {
    step,        // eliminations (maybe none) and the placement they lead to
    beyond,      // none of the techniques settles a cell: "tente F"
    wrongEntry,  // `cell` holds an entry that disagrees with the solution
    deadCell,    // `cell` admits no digit
    noPlace,     // `digit` has no place left in `unit`
    noSolution,  // the board has no solution, for no reason seen at a glance
    full,        // nothing left to place
};

struct THint {
    Outcome outcome = Outcome::beyond;
    std::vector<TElimination> eliminations;  // applied in this order before the placement
    TPlacement placement;
    TCell cell;
    TUnit unit;
    int digit = 0;
};

// The easiest next step: a single on the board's candidates (hidden singles in
// a box, then a row, then a column, then naked singles); else the easiest
// technique of the ladder one of whose eliminations leads to a single; else a
// chain of them, the easiest one first, applied one after the other until one
// does. The chain is then cut to the eliminations the single depends on, and
// each to the candidates that matter.
THint findHint(const suvars::TBoard& board);

// The whole ladder on a puzzle as a player would climb it, each step the
// easiest: how often each technique was used, whether the puzzle was solved,
// and the hardest technique it took. Techniques past `highest` are not tried.
// Unique rectangles assume one solution, as a puzzle of the generator has.
struct TLadderRun {
    bool solved = false;
    bool contradiction = false;  // the givens clash or a cell runs out of digits
    Technique hardest = Technique::hiddenSingle;
    int uses[techniqueCount] = {};
    fastsolve::Grid reached{};
};
TLadderRun climbLadder(const fastsolve::Grid& puzzle, Technique highest = Technique::forcingChain);

// The hardest technique of a step.
Technique hardestTechnique(const THint& hint);

// Where a digit stands or may still go in one unit of a cell.
struct TUnitPlaces {
    bool present = false;  // the digit is already in the unit, at `where`
    TCell where;
    std::vector<TCell> places;  // empty cells that admit the digit, in unit order
};

// The digit question: how many of the digit are still to place, and where it
// may still go in the row, column and box of the cell.
struct TDigitPlaces {
    int toPlace = 9;
    TUnitPlaces row, column, box;
};
TDigitPlaces digitPlaces(const suvars::TBoard& board, int digit, int column, int row);

}  // namespace suhint
