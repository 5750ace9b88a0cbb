// Hints (H) and the digit question (D) as the player hears them.
#include <cctype>

#include "tests/quadrim/scenario.h"

namespace {

// No cell admits a single digit here: the first step is a hidden single, the 1
// of box 1, whose only place is row 1, column 2.
constexpr const char* hiddenSinglePuzzle =
    "....958...72.3.4..45.7...398...72.15.........12.38...458...7.43..1.4.52...451....";

// From the benchmark sample: only a forcing chain settles a cell at the start.
constexpr const char* guessPuzzle =
    "1.....68.....6.2...652.1....1.49.8.7........4..7......5..7....8..893....7....2.3.";

const std::vector<std::string> firstHint = {say("SUDCNAGR"), "say 1", say("SUDCO"), "say 1",
                                            say("SUDCUMLU")};
const std::vector<std::string> secondHint = {say("SUDCLIN"),  "say 1", say("SUDCCOL"),  "say 2",
                                             say("SUDCUNIC"), "say 1", say("SUDCMGRE"), "say 1"};

class Hints : public QuadrimScenario {
  protected:
    // The panel's lines from line 5 on, joined, its right side only.
    static std::string panel(const std::vector<std::string>& screen) {
        std::string text;
        for (int line = 5; line <= 24; ++line) {
            const std::string r = row(screen, line);
            if (r.size() > 49) text += (text.empty() ? "" : "|") + r.substr(49);
        }
        return text;
    }
};

TEST_F(Hints, FirstHintNamesTheStepAndSecondMovesToItsCell) {
    puzzle("facil", "exemplo.sud", hiddenSinglePuzzle);
    const Transcript t = run(newEasyGame() + "H\nscreen\nH\nscreen\nH\nscreen\n");
    EXPECT_EQ(afterKey(t, 4), firstHint);
    EXPECT_EQ(afterKey(t, 5), secondHint);
    EXPECT_EQ(afterKey(t, 6), secondHint) << "a third H says the cell again";
    ASSERT_EQ(t.screens.size(), 4u);
    EXPECT_EQ(row(t.screens[0], 3).substr(49), "L=1 C=1");
    EXPECT_EQ(panel(t.screens[0]), "Na grelha 1, o 1 s\xf3 cabe em um|lugar");
    EXPECT_EQ(row(t.screens[1], 3).substr(49), "L=1 C=2");
    EXPECT_EQ(panel(t.screens[1]), "linha 1, coluna 2: \xfanico lugar|do 1 na grelha 1");
    // Nothing is placed for the player.
    EXPECT_EQ(boardOf(t.screens[2]), hiddenSinglePuzzle);
}

TEST_F(Hints, EachHintIsHeardAsItSays) {
    // The scenarios' easy puzzle with a 4 at row 1, column 1, where the solution
    // has 6: typed by the player, or saved and read back as a clue.
    const std::string wrongClue = std::string("4") + (easyPuzzle + 1);
    struct HintCase {
        const char* name;
        std::string puzzle;
        const char* keys;  // after start-up; what follows the last key is checked
        std::vector<std::string> heard;
    };
    const HintCase cases[] = {
        // A moved cursor starts over.
        {"H after a move is a first hint again", hiddenSinglePuzzle, "H\nRight\nH", firstHint},
        {"H after an entry is a first hint again", hiddenSinglePuzzle, "H\n6\nH", firstHint},
        // The menu item found by its letter; F9 announces the cursor cell afterwards.
        {"H from the F9 menu", hiddenSinglePuzzle, "F9\nh\nEnter",
         [] {
             std::vector<std::string> heard = firstHint;
             heard.push_back("click");
             return heard;
         }()},
        {"a wrong entry: the row first",
         easyPuzzle,
         "4\nH",
         {say("SUDCNALI"), "say 1", say("SUDCERRO")}},
        {"a wrong entry: then the cell",
         easyPuzzle,
         "4\nH\nH",
         {say("SUDCLIN"), "say 1", say("SUDCCOL"), "say 1", say("SUDCERRD")}},
        {"no solution to compare with", wrongClue, "H", {say("SUDCSEMS")}},
        // + with nothing paged, or once the board has changed: "Nada".
        {"+ before any hint", hiddenSinglePuzzle, "+", {say("SUNADA")}},
        {"+ after a one-page hint", hiddenSinglePuzzle, "H\n+", {say("SUNADA")}},
        {"+ after the cursor moved", guessPuzzle, "H\nRight\n+", {say("SUNADA")}},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        puzzle("facil", "exemplo.sud", c.puzzle);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = run(newEasyGame() + keys + "\n");
        EXPECT_EQ(afterKey(t, 4 + keyCount - 1), c.heard);
    }
}

// Letters and digits only: what the panel shows against what was heard.
std::string bare(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (std::isalnum(c) || c >= 0xc0) out += char(c);
    return out;
}

// The texts a page's events write: a message's catalogue text, a said text as said.
std::string writtenOf(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& e : events) {
        if (e.rfind("clip ", 0) == 0) text += sumsg::messageText(e.substr(5));
        if (e.rfind("say ", 0) == 0) text += e.substr(4);
    }
    return text;
}

// A step that once took 20 eliminations (and its panel's last line was written
// over and over): now cut to what the placement rests on, and paged with + so
// that each page stands whole on the panel; the second H still gives the cell.
TEST_F(Hints, ALongHintIsPagedAndEachPageStandsWholeOnThePanel) {
    const char* longHint =
        "......98......1.......6....5.9.37.4.8.49...7.2.7.......48...621.728........2.....";
    for (const char* board : {longHint, guessPuzzle}) {
        SCOPED_TRACE(board);
        puzzle("facil", "exemplo.sud", board);
        std::string keys = newEasyGame() + "H\nscreen\n";
        for (int page = 0; page < 12; ++page) keys += "+\nscreen\n";
        keys += "H\nscreen\n";
        const Transcript t = run(keys);
        ASSERT_GE(t.screens.size(), 14u);
        int pages = 0;
        for (size_t key = 4; key < 4 + 13; ++key) {
            const std::vector<std::string> page = afterKey(t, key);
            if (page == std::vector<std::string>{say("SUNADA")}) break;
            SCOPED_TRACE("page " + std::to_string(pages + 1));
            ++pages;
            ASSERT_FALSE(page.empty());
            std::vector<std::string> said = page;
            std::string shown = panel(t.screens[key - 4]);
            const std::string moreShown = "|H\xe1 mais: tecla +.";
            if (said.back() == "say H\xe1 mais: tecla mais.") {
                said.pop_back();
                ASSERT_GE(shown.size(), moreShown.size());
                EXPECT_EQ(shown.substr(shown.size() - moreShown.size()), moreShown);
                shown.resize(shown.size() - moreShown.size());
            }
            EXPECT_EQ(bare(shown), bare(writtenOf(said)))
                << "the panel must show the page as it is heard";
        }
        EXPECT_GE(pages, 2) << "a long hint comes in pages";
        EXPECT_LT(pages, 13) << "and ends";
        // Each page but the last says that there is more.
        for (int page = 0; page + 1 < pages; ++page) {
            const std::vector<std::string> heard = afterKey(t, 4 + size_t(page));
            EXPECT_EQ(heard.back(), "say H\xe1 mais: tecla mais.");
        }
        EXPECT_NE(afterKey(t, 4 + size_t(pages) - 1).back(), "say H\xe1 mais: tecla mais.");
        // The second H after the pages moves to the cell.
        const std::vector<std::string> second = afterKey(t, 4 + 13);
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(second.front(), say("SUDCLIN"));
    }
}

// The forcing chain, heard step by step on its pages.
TEST_F(Hints, AForcingChainIsToldStepByStep) {
    puzzle("facil", "exemplo.sud", guessPuzzle);
    std::string keys = newEasyGame() + "H\n";
    for (int page = 0; page < 6; ++page) keys += "+\n";
    const Transcript t = run(keys);
    std::vector<std::string> all;
    for (size_t key = 4; key < 4 + 7; ++key) {
        const std::vector<std::string> page = afterKey(t, key);
        all.insert(all.end(), page.begin(), page.end());
    }
    EXPECT_TRUE(
        inOrder(all, {"say Se a", say("SUDCLIN"), say("SUDCCOL"), "say fosse", "say , ent\xe3o",
                      "say seria", "say , o que \xe9 imposs\xedvel; logo n\xe3o \xe9"}));
    EXPECT_EQ(count(all, say("SUDCTENT")), 0);
    // The step it leads to closes the hint.
    EXPECT_TRUE(inOrder(all, {"say , o que \xe9 imposs\xedvel; logo n\xe3o \xe9", say("SUNADA")}));
    EXPECT_TRUE(count(all, say("SUDCUMLU")) + count(all, say("SUDCUMAC")) == 1);
}

TEST_F(Hints, DigitQuestionSaysWhereTheDigitMayGo) {
    // One cell empty: row 1, column 1, whose digit is the 6.
    const std::string oneLeft = std::string(".") + (solution + 1);
    struct DigitCase {
        const char* name;
        std::string puzzle;
        const char* keys;
        std::vector<std::string> heard;
    };
    const DigitCase cases[] = {
        // easyPuzzle around row 1, column 1: five 4s to place; columns 1 and
        // 2 of the row, rows 1 and 7 of the column, the box's two cells of row 1.
        {"places in the row, column and box",
         easyPuzzle,
         "D\n4",
         {"say 4", say("SUDGFALM"), "say 5", say("SUDGNLIN"), say("SUDGCOLS"),
          "say 1", say("SUDCE"),    "say 2", say("SUDGNCOL"), say("SUDGLINS"),
          "say 1", say("SUDCE"),    "say 7", say("SUDGNGRE"), say("SUDCLIN"),
          "say 1", say("SUDCCOL"),  "say 1", say("SUDCE"),    say("SUDCLIN"),
          "say 1", say("SUDCCOL"),  "say 2"}},
        // The 9 stands in column 4 of row 1 and in row 8 of column 1.
        {"where the digit already stands",
         easyPuzzle,
         "d\n9",
         {"say 9",         say("SUDGFALM"), "say 4",         say("SUDGNLIN"), say("SUDGJA"),
          say("SUDGCOL1"), "say 4",         say("SUDGNCOL"), say("SUDGJA"),   say("SUDGLIN1"),
          "say 8",         say("SUDGNGRE"), say("SUDCLIN"),  "say 2",         say("SUDCCOL"),
          "say 2",         say("SUDCE"),    say("SUDCLIN"),  "say 2",         say("SUDCCOL"),
          "say 3"}},
        {"the last one of a digit",
         oneLeft,
         "D\n6",
         {"say 6", say("SUDGFAL1"), "say 1", say("SUDGNLIN"), say("SUDGCOL1"), "say 1",
          say("SUDGNCOL"), say("SUDGLIN1"), "say 1", say("SUDGNGRE"), say("SUDCLIN"), "say 1",
          say("SUDCCOL"), "say 1"}},
        {"a complete digit", oneLeft, "D\n9", {"say 9", say("SUDGCOMP")}},
        {"a letter gives up", easyPuzzle, "D\nx", {say("SUDESIST")}},
        {"0 gives up", easyPuzzle, "D\n0", {say("SUDESIST")}},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(c.name);
        puzzle("facil", "exemplo.sud", c.puzzle);
        const std::string keys = c.keys;
        const size_t keyCount = keyLines(keys);
        const Transcript t = run(newEasyGame() + keys + "\n");
        EXPECT_EQ(afterKey(t, 4 + keyCount - 1), c.heard);
    }
}

TEST_F(Hints, DigitQuestionStandsOnTheScreen) {
    puzzle("facil", "exemplo.sud", easyPuzzle);
    const Transcript t = run(newEasyGame() + "D\n4\nscreen\n");
    ASSERT_FALSE(t.screens.empty());
    EXPECT_EQ(row(t.screens[0], 7).substr(49), "4: faltam 5");
    EXPECT_EQ(row(t.screens[0], 8).substr(49), "Nesta linha, colunas 1 e 2");
    EXPECT_EQ(row(t.screens[0], 9).substr(49), "Nesta coluna, linhas 1 e 7");
    EXPECT_EQ(row(t.screens[0], 10).substr(49), "Nesta grelha,");
    EXPECT_EQ(row(t.screens[0], 11).substr(49), "linha 1, coluna 1");
    EXPECT_EQ(row(t.screens[0], 12).substr(49), "e linha 1, coluna 2");
}

}  // namespace
