// The rule-context matcher both rule files use, on a small table of its own:
// how each kind of step reads the word, literals, and the rule chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/rule_context.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isMark(char c) {
    return c == '\'';
}
bool isX(char c) {
    return c == 'X';
}

using Kind = text::ContextStep::Kind;

// D: one digit with an optional mark; R: a run of digits; P: a digit ahead,
// or the edge; O: an optional X; E: the edge; Q: a run of X then one digit.
// A symbol of one side only is a literal on the other.
const text::ContextTable table(
    {
        {'D', {{Kind::one, isDigit, isMark}}},
        {'R', {{Kind::run, isDigit}}},
        {'E', {{Kind::edge}}},
        {'Q', {{Kind::run, isX}, {Kind::one, isDigit}}},
    },
    {
        {'D', {{Kind::one, isDigit, isMark}}},
        {'P', {{Kind::peek, isDigit, nullptr, true}}},
        {'O', {{Kind::optional, isX}}},
        {'E', {{Kind::edge}}},
    });

TEST(RuleContext, EachKindOfStepReadsAwayFromTheFocus) {
    const struct {
        const char* word;
        int at;  // left: the letter before the focus; right: the one after it
        bool left;
        const char* context;
        bool matches;
    } cases[] = {
        {"1a", 0, true, "D", true},     // one digit
        {"1'a", 1, true, "D", true},    // leftwards the mark comes first, then its digit
        {"''a", 1, true, "D", false},   // a mark without its digit
        {"a1'", 1, false, "DE", true},  // rightwards the mark follows the digit
        {"a'1", 1, false, "D", false},  // a mark before the digit is not taken
        {"12a", 1, true, "ER", true},   // a run takes every digit, then the edge
        {"x12a", 2, true, "XR", true},  // literals are compared upper-cased
        {"a", -1, true, "R", false},    // a run needs one at least
        {"a1", 1, false, "P1", true},   // a peek does not move
        {"a", 1, false, "P", true},     // ... and may hold at the edge
        {"ab", 1, false, "P", false},
        {"ax", 1, false, "OE", true},  // an optional step takes its letter
        {"a", 1, false, "OE", true},   // ... or nothing
        {"ab", 1, false, "E", false},  // the edge fails inside the word
        {"1xxa", 2, true, "Q", true},  // steps in scan order: the Xs, then the digit
        {"xxa", 1, true, "Q", false},  // ... so the digit is missing
        {"1a", 0, true, "EQ", false},  // the run of X needs one X
        {"aR", 1, false, "R", true},   // R is the left side's: a literal on the right
        {"ar", 1, false, "R", true},
        {"a1", 1, false, "R", false},
    };
    for (const auto& c : cases) {
        const bool got = c.left ? table.matchLeft(c.word, c.at, c.context)
                                : table.matchRight(c.word, c.at, c.context);
        EXPECT_EQ(got, c.matches) << c.word << " " << (c.left ? "left " : "right ") << c.context;
    }
}

TEST(RuleContext, ChainsTakeTheFirstRuleThatMatchesInFileOrder) {
    text::RuleChains rules(table);
    rules.add({"", "AB", "", "ab"});  // the focus must fit in the word
    rules.add({"D", "A", "", "digit-a"});
    rules.add({"", "A", "", "a"});
    rules.add({"", "AC", "", "never"});  // after a rule that always matches
    rules.add({"", "B", "", "b"});
    const auto output = [&](const std::string& word, size_t at, char chain) -> std::string {
        const text::ContextRule* rule = rules.find(word, at, static_cast<unsigned char>(chain));
        return rule ? rule->output : "none";
    };
    EXPECT_EQ(output("ab", 0, 'A'), "ab");
    EXPECT_EQ(output("a", 0, 'A'), "a");
    EXPECT_EQ(output("1a", 1, 'A'), "digit-a");
    EXPECT_EQ(output("ac", 0, 'A'), "a");
    // The caller names the chain: "a" in the chain of 'a' finds nothing.
    EXPECT_EQ(output("a", 0, 'a'), "none");
    std::vector<std::string> all;
    rules.forEachRule([&](const text::ContextRule& r) { all.push_back(r.output); });
    EXPECT_EQ(all, (std::vector<std::string>{"ab", "digit-a", "a", "never", "b"}));
    rules.clear();
    EXPECT_EQ(output("a", 0, 'A'), "none");
}

}  // namespace
