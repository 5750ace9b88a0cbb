/*
 * Tests rules against a word by moving a scan position outwards from the focus. A rule is tried
 * focus first, then left context, then right, and stops at the first failure. Each context symbol
 * is either a literal or a list of steps that must all hold. Steps that consume characters move
 * the scan, so the next one starts where the last stopped, and nothing is retried with a shorter
 * match.
 */
#include "text/rule_context.h"

#include <utility>

#include "text/chars.h"

namespace text {

namespace {

// The scan of one context: the word, where the scan stands and which way it goes.
struct Scan {
    std::string_view word;
    int s;
    int direction;  // -1 leftwards, +1 rightwards

    bool inside(int pos) const { return pos >= 0 && pos < static_cast<int>(word.size()); }
    bool inside() const { return inside(s); }
    char at(int pos) const { return upperAscii(word[static_cast<size_t>(pos)]); }
    char at() const { return at(s); }
};

bool takeOne(const ContextStep& step, Scan& scan) {
    if (step.chars(scan.at())) {
        scan.s += scan.direction;
        // Rightwards the mark comes after the letter.
        if (scan.direction > 0 && step.mark && scan.inside() && step.mark(scan.at()))
            scan.s += scan.direction;
        return true;
    }
    // Leftwards the mark is met first, the letter before it.
    if (scan.direction < 0 && step.mark && step.mark(scan.at()) && scan.inside(scan.s - 1) &&
        step.chars(scan.at(scan.s - 1))) {
        // With "A'" read leftwards the scan stands on the mark, so mark and letter are passed
        // together, two positions.
        scan.s -= 2;
        return true;
    }
    return false;
}

bool takeStep(const ContextStep& step, Scan& scan) {
    using Kind = ContextStep::Kind;
    // Past the edge no character may be read; a step that holds here leaves the scan in place, so
    // several such steps can hold in a row.
    if (!scan.inside())
        return step.orEdge || step.kind == Kind::edge || step.kind == Kind::optional;
    switch (step.kind) {
        case Kind::edge:
            return false;
        case Kind::peek:
            return step.chars(scan.at());
        case Kind::optional:
            if (step.chars(scan.at())) scan.s += scan.direction;
            return true;
        // The run takes every character it can and gives none back, so a following step that needs
        // one of the same class fails.
        case Kind::run:
            if (!step.chars(scan.at())) return false;
            while (scan.inside() && step.chars(scan.at())) scan.s += scan.direction;
            return true;
        case Kind::one:
            return takeOne(step, scan);
    }
    return false;
}

}  // namespace

ContextTable::ContextTable(std::vector<ContextSymbol> left, std::vector<ContextSymbol> right)
    : left_(makeSide(std::move(left))), right_(makeSide(std::move(right))) {}

ContextTable::Side ContextTable::makeSide(std::vector<ContextSymbol> symbols) {
    Side side;
    side.symbols = std::move(symbols);
    // A symbol listed twice keeps its later entry.
    for (size_t i = 0; i < side.symbols.size(); ++i)
        side.index[static_cast<unsigned char>(side.symbols[i].symbol)] = static_cast<int8_t>(i + 1);
    return side;
}

bool ContextTable::match(const Side& side, std::string_view word, int s, int direction,
                         std::string_view context) {
    Scan scan{word, s, direction};
    const int n = static_cast<int>(context.size());
    for (int k = 0; k < n; ++k) {
        // The context is read away from the focus: the left one from its end.
        const char sym = context[static_cast<size_t>(direction < 0 ? n - 1 - k : k)];
        const int entry = side.index[static_cast<unsigned char>(sym)];
        if (entry == 0) {
            // The word is read upper-cased but the symbol is not, so a literal letter a-z must
            // stand in the rule as a capital to match.
            if (!scan.inside() || scan.at() != sym) return false;
            scan.s += direction;
            continue;
        }
        for (const ContextStep& step : side.symbols[static_cast<size_t>(entry - 1)].steps)
            if (!takeStep(step, scan)) return false;
    }
    return true;
}

bool ContextTable::matchLeft(std::string_view word, int before, std::string_view context) const {
    return match(left_, word, before, -1, context);
}

bool ContextTable::matchRight(std::string_view word, int after, std::string_view context) const {
    return match(right_, word, after, +1, context);
}

bool ruleMatchesAt(const ContextTable& table, const ContextRule& rule, std::string_view word,
                   size_t at) {
    const size_t len = rule.focus.size();
    if (at + len > word.size()) return false;
    for (size_t k = 0; k < len; ++k)
        if (upperAscii(word[at + k]) != rule.focus[k]) return false;
    // A two-letter focus at 1 starts the left scan at 0 and the right one at 3; -1 and the word's
    // size are allowed and count as past the edge.
    return table.matchLeft(word, static_cast<int>(at) - 1, rule.left) &&
           table.matchRight(word, static_cast<int>(at + len), rule.right);
}

void RuleChains::add(ContextRule rule) {
    const unsigned char first = static_cast<unsigned char>(rule.focus[0]);
    chains_[first].push_back(std::move(rule));
}

void RuleChains::clear() {
    for (auto& chain : chains_) chain.clear();
}

// A rule placed after a more general one in its chain is not reached where that one matches. The
// pointer aims into the chain, so a later add or clear can invalidate it.
const ContextRule* RuleChains::find(std::string_view word, size_t at, unsigned char chain) const {
    for (const ContextRule& rule : chains_[chain])
        if (ruleMatchesAt(table_, rule, word, at)) return &rule;
    return nullptr;
}

}  // namespace text
