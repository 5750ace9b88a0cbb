// A hint's first press as the panel shows it: each later rung says its name,
// what it uses and what it removes; long hints come in pages that fit the
// panel, each but the last announcing the next.
#include <gtest/gtest.h>

#include <string>

#include "game/generator.h"
#include "game/sudica.h"
#include "game/suhint.h"
#include "text/cp1252.h"

namespace {

// Builds a board from 81 characters, row by row, with "." for an empty cell and every digit a
// clue. The board is indexed by column first: character 13 goes to column 4, row 1, counting from
// 0.
suvars::TBoard boardOf(const std::string& cells) {
    suvars::TBoard board;
    for (int i = 0; i < 81; ++i) {
        // at() throws on a string shorter than 81 characters instead of reading past its end.
        const char c = cells.at(size_t(i));
        board.cell[i % 9][i / 9] = c == '.' ? 0 : uint8_t(c - '0');
        board.clue[i % 9][i / 9] = c != '.';
    }
    return board;
}

// Joins the pages into one UTF-8 text so that a phrase can be looked for without knowing its page.
// The newline added after each page means a phrase split across two pages would not be found.
std::string allPages(const std::vector<sudica::THintPage>& pages) {
    std::string text;
    for (const sudica::THintPage& p : pages) text += text::cp1252ToUtf8(p.text) + "\n";
    return text;
}

// Kept in cp1252, as the page text is, because expectPaged compares the raw bytes before any
// conversion.
constexpr const char* more = "H\xe1 mais: tecla +.";

// Pages fit the panel's 20 lines; each but the last ends with the announcement.
void expectPaged(const std::vector<sudica::THintPage>& pages) {
    // A fatal failure here leaves only this helper; the test that called it goes on.
    ASSERT_FALSE(pages.empty());
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_LE(pages[i].lines, 20) << "page " << i + 1;
        // The length is checked first because the sizes are unsigned: for a shorter page the
        // subtraction would wrap round and substr would throw.
        const bool announces =
            pages[i].text.size() >= std::string(more).size() &&
            pages[i].text.substr(pages[i].text.size() - std::string(more).size()) == more;
        // Works both ways: a page with another after it must announce it, and the last must not.
        // Of three pages, the first two announce; a single page announces nothing.
        EXPECT_EQ(announces, i + 1 < pages.size()) << "page " << i + 1;
    }
}

}  // namespace

TEST(HintPages, EachLaterRungSaysWhatItUsesAndRemoves) {
    struct PageCase {
        const char* cells;
        // Most entries are fragments, so the cells and digits that fall between them are not
        // pinned down, only the wording and its order.
        std::vector<std::string> said;  // in this order, UTF-8
    };
    const PageCase cases[] = {
        {".54732.9..73.6.......58.3...152.873.3286.7.417.91.3.2...6.25.......76.5.58731.26.",
         {"Trio: Na ", " admitem o ", "e esses números não podem ficar nas outras células",
          "Na linha 3, uma célula só admite um número"}},
        {"2...18..41..4.72....465219.463289715..21459..5917634823158746296.8..1...9.75.68.1",
         {"Asa X do 3: nas colunas 4 e 7, o 3 só cabe nas linhas 1 e 8; então sai o 3 da linha 8, "
          "coluna 9."}},
        {"6.3.84.75...7.64838745...69..621.7.8.176.8324.82.476.1735.698.2.68..2..72..87...6",
         {"Asa XY: linha ", " só admite o ", "uma das duas últimas é ", "então sai o "}},
        {"36..47.197.51936.4419..63.71.49.2.369.3..14..67.35419.541..9..3236718945897435261",
         {"Asa W: linha ", " só admitem o ", " só cabe em linha ", "uma das duas primeiras é "}},
        {"17.6832...9..7218668291...795....72..3...7.4..47..9.61.2.798615768.2....519346872",
         {"Retângulo único: linhas ", "três cantos só admitem o ",
          "para haver uma só solução, o quarto não pode ter nenhum deles",
          "então sai o 3 da linha 2, coluna 3."}},
        {"84732.1.61.5.4.37.9.3.71...57..3...83861.274.29..8..3.738.6.9..659.1...3412..3.67",
         {"Corrente XY: linha ", " com ", " ou ", "numa das pontas está o "}},
        {"3.........8129..67.79.5148.764......9.3.4...5..8....34.357892.689.4.6.5.........8",
         {"Se a linha ", " fosse ", ", então a linha ", " seria ",
          "o que é impossível; logo não é "}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.cells);
        const std::vector<sudica::THintPage> pages =
            sudica::firstPressPages(suhint::findHint(boardOf(c.cells)));
        expectPaged(pages);
        const std::string text = allPages(pages);
        // Each search starts where the previous match ended, which is what enforces the order and
        // lets a fragment such as " fosse " match only after the one before it. When a fragment is
        // missing the position stays put, so the remaining ones are still looked for and reported.
        size_t at = 0;
        for (const std::string& part : c.said) {
            const size_t found = text.find(part, at);
            EXPECT_NE(found, std::string::npos) << "\"" << part << "\" in:\n" << text;
            if (found != std::string::npos) at = found + part.size();
        }
    }
}

// Fresh hard puzzles played by hints: every hint's pages fit the panel, with
// the candidates each technique names taken as it saw them.
TEST(HintPages, FreshHardPuzzlesArePagedToFitThePanel) {
    // Thirty fixed seeds, 900 to 929, so a failure can be repeated from the seed in its trace.
    for (uint64_t seed = 900; seed < 930; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        puzzlegen::TRandom random{seed};
        const auto puzzle = puzzlegen::makePuzzle(random, puzzlegen::Level::hard);
        ASSERT_TRUE(puzzle.has_value());
        suvars::TBoard board;
        for (int i = 0; i < 81; ++i) {
            // The puzzle is a flat grid, row by row, so index 80 lands in column 8, row 8. Nonzero
            // digits become clues.
            board.cell[i % 9][i / 9] = (*puzzle)[size_t(i)];
            board.clue[i % 9][i / 9] = (*puzzle)[size_t(i)] != 0;
        }
        for (;;) {
            const suhint::THint hint = suhint::findHint(board);
            // Any outcome other than a step ends the game without failing. This test judges the
            // pages, not whether the hints reach a full board.
            if (hint.outcome != suhint::Outcome::step) break;
            expectPaged(sudica::firstPressPages(hint));
            // Stops at the first bad hint, so that one fault is not reported again for every later
            // step and seed.
            if (::testing::Test::HasFailure()) return;
            // Placing the digit moves the game on; without it findHint would be given the same
            // board again and the loop would not end. The clue flag is left false, so the digit
            // counts as the player's entry.
            board.cell[hint.placement.cell.column][hint.placement.cell.row] =
                uint8_t(hint.placement.digit);
        }
    }
}
