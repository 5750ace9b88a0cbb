#include "game/fastsolve.h"

#include <bit>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fastsolve {

namespace {

// The board is held digit by digit: for each digit, three words, one per band
// of three rows, where bit 9*i + c stands for row i of the band, column c. So
// one shift or mask handles a whole row, box or column segment of a band at
// once, and a search state is 128 bytes to copy. A band's nine digit words
// lie side by side, so a placed cell leaves all of them in two vector steps.
constexpr uint32_t wholeBand = 0x7ffffff;
constexpr uint32_t rowMask[3] = {0x1ffu, 0x1ffu << 9, 0x1ffu << 18};
constexpr uint32_t boxMask[3] = {0x1c0e07u, 0x1c0e07u << 3, 0x1c0e07u << 6};
constexpr uint32_t columnOfBand(int c) {
    return (1u | 1u << 9 | 1u << 18) << c;
}

// The nine columns of a band folded onto nine bits: which columns hold a bit.
constexpr uint32_t fold(uint32_t x) {
    return (x | x >> 9 | x >> 18) & 0x1ff;
}

struct TState {
    // Where each digit may still go; a placed digit keeps its own bit.
    uint32_t cand[3][9];
    uint32_t unsolved[3];  // cells with no digit yet
    uint32_t dirty;        // bit 3*d + b: digit d's word of band b changed since looked at
    uint8_t dirtyBands;    // bands changed since their cells were last counted
};

// Tables over nine bits. A band's "segments" are its nine runs of three
// cells where a row crosses a box: bit 3*i + k for row i, box k.
struct TTables {
    uint8_t rowBoxes[512];     // which of a row's three boxes hold a bit
    uint32_t segCells[512];    // the cells of a set of segments
    uint16_t locked[512];      // segments left by locked candidates; 0 = dead
    uint16_t lonePerBox[512];  // columns that are the only one of their box
    uint32_t claimed[512];     // cells a box loses to columns held in it alone
    uint32_t everyThird[512];  // bit e moved to bit 3*e
    uint16_t single[512];      // the bit of a one-bit set, else 0
    uint8_t bitCount[512];     // how many bits a set holds
    uint32_t rowAndBox[27];    // a cell's row and box in its band
    uint32_t column[27];       // a cell's column in any band
};

constexpr uint16_t rowSegs(int i) {
    return uint16_t(7u << (3 * i));
}
constexpr uint16_t boxSegs(int k) {
    return uint16_t(0x49u << k);
}

constexpr TTables buildTables() {
    TTables t{};
    for (int m = 0; m < 512; ++m) {
        for (int k = 0; k < 3; ++k)
            if ((m >> (3 * k)) & 7) t.rowBoxes[m] = uint8_t(t.rowBoxes[m] | 1u << k);
        for (int g = 0; g < 9; ++g)
            if ((m >> g) & 1) t.segCells[m] |= 7u << (9 * (g / 3) + 3 * (g % 3));
        // A box with its segments in one row clears that row's other boxes;
        // a row with its segments in one box clears that box's other rows.
        unsigned keep = unsigned(m);
        for (unsigned before = 0; before != keep;) {
            before = keep;
            for (int k = 0; k < 3; ++k) {
                const unsigned box = keep & boxSegs(k);
                if (box != 0 && (box & (box - 1)) == 0) {
                    const int i = std::countr_zero(box) / 3;
                    keep &= ~(rowSegs(i) & ~unsigned(boxSegs(k)));
                }
            }
            for (int i = 0; i < 3; ++i) {
                const unsigned row = keep & rowSegs(i);
                if (row != 0 && (row & (row - 1)) == 0) {
                    const int k = std::countr_zero(row) % 3;
                    keep &= ~(unsigned(boxSegs(k)) & ~rowSegs(i));
                }
            }
        }
        bool whole = true;
        for (int i = 0; i < 3; ++i) whole = whole && (keep & rowSegs(i)) != 0;
        for (int k = 0; k < 3; ++k) whole = whole && (keep & boxSegs(k)) != 0;
        t.locked[m] = uint16_t(whole ? keep : 0);
        for (int k = 0; k < 3; ++k) {
            const unsigned cols = (unsigned(m) >> (3 * k)) & 7;
            if (cols != 0 && (cols & (cols - 1)) == 0)
                t.lonePerBox[m] = uint16_t(t.lonePerBox[m] | cols << (3 * k));
        }
        if (m != 0 && (m & (m - 1)) == 0) t.single[m] = uint16_t(m);
        for (int g = 0; g < 9; ++g) t.bitCount[m] = uint8_t(t.bitCount[m] + ((m >> g) & 1));
        if (m < 27) {
            t.rowAndBox[m] = rowMask[m / 9] | boxMask[m % 9 / 3];
            t.column[m] = columnOfBand(m % 9);
        }
        for (int c = 0; c < 9; ++c)
            if ((m >> c) & 1) {
                t.claimed[m] |= boxMask[c / 3] & ~columnOfBand(c);
                t.everyThird[m] |= 1u << (3 * c);
            }
    }
    return t;
}

constexpr TTables tables = buildTables();

// Takes digit d from the row, box and column of cell p of band b, keeping the
// cell's own bit. A peer that held the digit as its answer is left empty,
// which the naked singles' count finds.
void clearPeers(TState& s, int d, int b, int p) {
    const uint32_t bit = 1u << p;
    const uint32_t inBand = s.cand[b][d];
    const uint32_t kept = (inBand & ~tables.rowAndBox[p]) | bit;
    const uint32_t column = tables.column[p];
    const int b1 = b == 2 ? 0 : b + 1, b2 = b == 0 ? 2 : b - 1;
    const unsigned other = ((s.cand[b1][d] & column) != 0 ? 1u << b1 : 0u) |
                           ((s.cand[b2][d] & column) != 0 ? 1u << b2 : 0u);
    s.cand[b][d] = kept;
    s.cand[b1][d] &= ~column;
    s.cand[b2][d] &= ~column;
    const unsigned changed = other | (kept != inBand ? 1u << b : 0u);
    s.dirty |= changed << (3 * d);
    s.dirtyBands = uint8_t(s.dirtyBands | changed);
}

// Which of a band's nine digit words hold any of `cells`, as nine bits.
unsigned holders(const uint32_t* digits, uint32_t cells) {
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(int(cells));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 4));
    const unsigned absent =
        unsigned(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(low, mask), zero)))) |
        unsigned(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(high, mask), zero))))
            << 4;
    return (~absent & 0xffu) | ((digits[8] & cells) != 0 ? 1u << 8 : 0u);
#else
    unsigned held = 0;
    for (int e = 0; e < 9; ++e) held |= (digits[e] & cells) != 0 ? 1u << e : 0u;
    return held;
#endif
}

// Takes the cells of band b from every digit but d, which has them as its
// answers there, and marks them solved.
void takeFromOthers(TState& s, int d, int b, uint32_t cells) {
    uint32_t* digits = s.cand[b];
    const uint32_t own = digits[d];
    const unsigned touched = holders(digits, cells) & ~(1u << d);
#if defined(__SSE2__)
    // The cells leave eight digits' words in two vector steps.
    const __m128i mask = _mm_set1_epi32(int(cells));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits), _mm_andnot_si128(mask, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 4), _mm_andnot_si128(mask, high));
    digits[8] &= ~cells;
#else
    for (int e = 0; e < 9; ++e) digits[e] &= ~cells;
#endif
    digits[d] = own;
    s.unsolved[b] &= ~cells;
    // No other cell lost a digit, so no naked single can come of it.
    s.dirty |= tables.everyThird[touched] << b;
}

// Puts digit d on cell p of band b: the caller has checked that d may go
// there.
void place(TState& s, int d, int b, int p) {
    clearPeers(s, d, b, p);
    takeFromOthers(s, d, b, 1u << p);
}

// Nine column bits spread over the three rows of a band.
constexpr uint32_t spread(uint32_t columns) {
    return columns | columns << 9 | columns << 18;
}

// Bits that are the only one of their row (9 bits) in a band word.
constexpr uint32_t aloneInRows(uint32_t x) {
    return uint32_t(tables.single[x & 0x1ff]) | uint32_t(tables.single[(x >> 9) & 0x1ff]) << 9 |
           uint32_t(tables.single[x >> 18]) << 18;
}

constexpr uint32_t segmentsOf(uint32_t x) {
    return uint32_t(tables.rowBoxes[x & 0x1ff]) | uint32_t(tables.rowBoxes[(x >> 9) & 0x1ff]) << 3 |
           uint32_t(tables.rowBoxes[x >> 18]) << 6;
}

enum class Step : uint8_t { dead, still };

// One digit's three bands: locked candidates inside each band and between
// boxes and columns, then the rows that keep one place for the digit. Dead
// when some row, box or column has no place left for it. Only the bands in
// `changed` can have a new lock inside the band or a new single row; the
// columns are looked at across all three. Singles of boxes and columns are
// left to the guesses: looking for them cost more than the guesses they saved.
Step updateDigit(TState& s, int d, unsigned changed) {
    uint32_t x[3], keep[3], f[3];
    for (int b = 0; b < 3; ++b) {
        x[b] = s.cand[b][d];
        if ((changed >> b) & 1u) {
            keep[b] = tables.locked[segmentsOf(x[b])];
            if (keep[b] == 0) return Step::dead;
            x[b] &= tables.segCells[keep[b]];
        }
        f[b] = fold(x[b]);
    }
    if ((f[0] | f[1] | f[2]) != 0x1ff) return Step::dead;
    // A column held in one band leaves its box's other columns there; a box
    // holding the digit in one column leaves that column in the other bands.
    const uint32_t only[3] = {f[0] & ~(f[1] | f[2]), f[1] & ~(f[0] | f[2]), f[2] & ~(f[0] | f[1])};
    const uint32_t point[3] = {spread(tables.lonePerBox[f[0]]), spread(tables.lonePerBox[f[1]]),
                               spread(tables.lonePerBox[f[2]])};
    for (int b = 0; b < 3; ++b) {
        x[b] &= ~(tables.claimed[only[b]] | point[(b + 1) % 3] | point[(b + 2) % 3]);
        if (x[b] != s.cand[b][d]) {
            s.cand[b][d] = x[b];
            s.dirty |= 1u << (3 * d + b);
            s.dirtyBands = uint8_t(s.dirtyBands | 1u << b);
        }
    }
    for (int b = 0; b < 3; ++b) {
        if (((changed >> b) & 1u) == 0) continue;
        // The locked candidates above have already cleared a lone cell's
        // box and column for d, or left the band dirty to do so.
        const uint32_t hidden = aloneInRows(x[b]) & s.unsolved[b];
        if (hidden != 0) takeFromOthers(s, d, b, hidden);
    }
    return Step::still;
}

// Naked singles of one band: a cell left with one digit gets it. Dead when
// a cell has none.
Step nakedSingles(TState& s, int b) {
    const uint32_t* digits = s.cand[b];
#if defined(__SSE2__)
    // Eight words in two vectors, folded lane by lane: (once, twice) pairs
    // combine as (o1 | o2, t1 | t2 | o1 & o2) in any order.
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 4));
    __m128i o = _mm_or_si128(low, high), t = _mm_and_si128(low, high);
    __m128i so = _mm_shuffle_epi32(o, _MM_SHUFFLE(1, 0, 3, 2));
    t = _mm_or_si128(_mm_or_si128(t, _mm_shuffle_epi32(t, _MM_SHUFFLE(1, 0, 3, 2))),
                     _mm_and_si128(o, so));
    o = _mm_or_si128(o, so);
    so = _mm_shuffle_epi32(o, _MM_SHUFFLE(2, 3, 0, 1));
    t = _mm_or_si128(_mm_or_si128(t, _mm_shuffle_epi32(t, _MM_SHUFFLE(2, 3, 0, 1))),
                     _mm_and_si128(o, so));
    o = _mm_or_si128(o, so);
    uint32_t once = uint32_t(_mm_cvtsi128_si32(o)), twice = uint32_t(_mm_cvtsi128_si32(t));
    twice |= once & digits[8];
    once |= digits[8];
#else
    uint32_t once = 0, twice = 0;
    for (int d = 0; d < 9; ++d) {
        twice |= once & digits[d];
        once |= digits[d];
    }
#endif
    if (once != wholeBand) return Step::dead;
    for (uint32_t singles = once & ~twice & s.unsolved[b]; singles != 0; singles &= singles - 1) {
        const int p = std::countr_zero(singles);
        const uint32_t bit = 1u << p;
        const unsigned holder = holders(digits, bit);
        if (holder == 0) return Step::dead;  // emptied by a placement just made
        // The cell has no other digit to lose.
        clearPeers(s, std::countr_zero(holder), b, p);
        s.unsolved[b] &= ~bit;
    }
    return Step::still;
}

enum class Outcome : uint8_t { dead, solved, guess };

bool solved(const TState& s) {
    return (s.unsolved[0] | s.unsolved[1] | s.unsolved[2]) == 0;
}

// Empty cells among the peers of cell p of band b, with the cell itself.
int emptyAround(const TState& s, int b, int p) {
    const uint32_t near = s.unsolved[b] & (tables.rowAndBox[p] | tables.column[p]);
    // The other bands' column bits added: each 9-bit field stays below 3.
    const int column = p % 9;
    const int b1 = b == 2 ? 0 : b + 1, b2 = b == 0 ? 2 : b - 1;
    const uint32_t far =
        (s.unsolved[b1] >> column & 0x40201u) + (s.unsolved[b2] >> column & 0x40201u);
    return tables.bitCount[near & 0x1ffu] + tables.bitCount[near >> 9 & 0x1ffu] +
           tables.bitCount[near >> 18] + int((far & 0x1ffu) + (far >> 9 & 0x1ffu) + (far >> 18));
}

// Naked singles first, as they are the cheapest, then each changed digit's
// locked candidates and hidden singles, until nothing changes. On `guess`,
// the cell to guess on is returned as band and bit: one with the fewest
// digits and, among those, the most empty cells around it.
Outcome propagate(TState& s, int& guessBand, int& guessBit) {
    while (s.dirty != 0 || s.dirtyBands != 0) {
        while (s.dirtyBands != 0) {
            const int b = std::countr_zero(unsigned(s.dirtyBands));
            s.dirtyBands = uint8_t(s.dirtyBands & (s.dirtyBands - 1));
            if (nakedSingles(s, b) == Step::dead) return Outcome::dead;
        }
        // The digits changed so far, then the naked singles their
        // eliminations left, before the digits those changed.
        for (uint32_t todo = s.dirty; todo != 0;) {
            const int d = std::countr_zero(todo) / 3;
            todo &= ~(7u << (3 * d));
            const unsigned changed = (s.dirty >> (3 * d)) & 7u;
            s.dirty &= ~(7u << (3 * d));
            if (changed != 0 && updateDigit(s, d, changed) == Step::dead) return Outcome::dead;
        }
    }
    if (solved(s)) return Outcome::solved;
    // Cells counted up to four digits at once, band by band.
    uint32_t two[3], three[3];
    for (int b = 0; b < 3; ++b) {
        uint32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;
        for (int d = 0; d < 9; ++d) {
            const uint32_t x = s.cand[b][d];
            a4 |= a3 & x;
            a3 |= a2 & x;
            a2 |= a1 & x;
            a1 |= x;
        }
        const uint32_t open = s.unsolved[b];
        two[b] = a2 & ~a3 & open;
        three[b] = a3 & ~a4 & open;
    }
    const uint32_t* fewest = two;
    if ((two[0] | two[1] | two[2]) == 0) fewest = three;
    if ((fewest[0] | fewest[1] | fewest[2]) != 0) {
        // Among the cells with fewest digits, the one whose row, column and
        // box hold the most empty cells: its answer settles the most, and
        // the trees come out about two fifths smaller than taking the first.
        int most = -1;
        for (int b = 0; b < 3; ++b)
            for (uint32_t cells = fewest[b]; cells != 0; cells &= cells - 1) {
                const int p = std::countr_zero(cells);
                const int score = emptyAround(s, b, p);
                if (score > most) {
                    most = score;
                    guessBand = b;
                    guessBit = p;
                }
            }
        return Outcome::guess;
    }
    int best = 10;
    for (int b = 0; b < 3; ++b)
        for (uint32_t open = s.unsolved[b]; open != 0; open &= open - 1) {
            const int p = std::countr_zero(open);
            int n = 0;
            for (int d = 0; d < 9; ++d) n += int((s.cand[b][d] >> p) & 1u);
            if (n < best) {
                best = n;
                guessBand = b;
                guessBit = p;
            }
        }
    return Outcome::guess;
}

struct TSearch {
    int limit;
    int found = 0;
    long guesses = 0;  // digits tried on guessed cells
    Grid first{};
};

void record(const TState& s, TSearch& run) {
    if (run.found++ != 0) return;
    for (int d = 0; d < 9; ++d)
        for (int b = 0; b < 3; ++b)
            for (uint32_t x = s.cand[b][d]; x != 0; x &= x - 1)
                run.first[27 * b + std::countr_zero(x)] = uint8_t(d + 1);
}

void search(TState& s, TSearch& run) {
    int b = 0, p = 0;
    switch (propagate(s, b, p)) {
        case Outcome::dead:
            return;
        case Outcome::solved:
            record(s, run);
            return;
        case Outcome::guess:
            break;
    }
    unsigned digits = holders(s.cand[b], 1u << p);
    for (; (digits & (digits - 1)) != 0 && run.found < run.limit; digits &= digits - 1) {
        ++run.guesses;
        TState next = s;
        place(next, std::countr_zero(digits), b, p);
        search(next, run);
    }
    // The last digit needs no copy: this state is not looked at again.
    if (digits != 0 && run.found < run.limit) {
        ++run.guesses;
        place(s, std::countr_zero(digits), b, p);
        search(s, run);
    }
}

enum class Start : uint8_t { ready, brokenGivens };

bool givensInRangeAndApart(const Grid& in) {
    uint16_t used[27] = {};
    for (int cell = 0; cell < 81; ++cell) {
        const uint8_t v = in[cell];
        if (v == 0) continue;
        if (v > 9) return false;
        const uint16_t bit = uint16_t(1u << (v - 1));
        const int r = cell / 9, c = cell % 9;
        for (int u : {r, 9 + c, 18 + 3 * (r / 3) + c / 3}) {
            if ((used[u] & bit) != 0) return false;
            used[u] = uint16_t(used[u] | bit);
        }
    }
    return true;
}

// The givens laid down all at once: the same state as placing them one by
// one, for a fraction of the work.
Start start(const Grid& in, TState& s) {
    uint32_t given[3][9] = {}, taken[3][9] = {}, filled[3] = {};
    for (int b = 0; b < 3; ++b)
        for (int p = 0; p < 27; ++p) {
            const uint8_t v = in[std::size_t(27 * b + p)];
            if (v == 0) continue;
            if (v > 9) return Start::brokenGivens;
            const int d = v - 1;
            const uint32_t bit = 1u << p;
            // Only an earlier given of the same digit in a row, column or
            // box can have taken this place.
            if ((taken[b][d] & bit) != 0) return Start::brokenGivens;
            given[b][d] |= bit;
            filled[b] |= bit;
            taken[b][d] |= tables.rowAndBox[p];
            taken[b == 2 ? 0 : b + 1][d] |= tables.column[p];
            taken[b == 0 ? 2 : b - 1][d] |= tables.column[p];
        }
    for (int b = 0; b < 3; ++b) {
        for (int d = 0; d < 9; ++d)
            s.cand[b][d] = (wholeBand & ~(filled[b] | taken[b][d])) | given[b][d];
        s.unsolved[b] = wholeBand & ~filled[b];
    }
    s.dirty = wholeBand;
    s.dirtyBands = 7;
    return Start::ready;
}

int run(const Grid& in, int limit, Grid* first, long* guesses = nullptr) {
    TState s;
    if (limit < 1 || start(in, s) != Start::ready) return 0;
    TSearch search_{limit};
    search(s, search_);
    if (first != nullptr && search_.found > 0) *first = search_.first;
    if (guesses != nullptr) *guesses = search_.guesses;
    return search_.found;
}

Solutions solutionsOf(int n) {
    return n == 0 ? Solutions::none : n == 1 ? Solutions::one : Solutions::several;
}

}  // namespace

Solutions solve(const Grid& in, Grid& unique) {
    Grid first{};
    const int n = run(in, 2, &first);
    if (n == 1) unique = first;
    return solutionsOf(n);
}

Solutions solve(const Grid& in) {
    return solutionsOf(run(in, 2, nullptr));
}

Solutions solve(const Grid& in, Grid& unique, long& guesses) {
    Grid first{};
    guesses = 0;
    const int n = run(in, 2, &first, &guesses);
    if (n == 1) unique = first;
    return solutionsOf(n);
}

int countSolutions(const Grid& in, int limit) {
    return run(in, limit, nullptr);
}

bool givensAgree(const Grid& in) {
    return givensInRangeAndApart(in);
}

}  // namespace fastsolve
