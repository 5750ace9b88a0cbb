// Matching of letter-to-sound rules, left(focus)right=output, against a word:
// the focus is compared letter by letter, each context is read away from it,
// the left one leftwards from the letter before the focus, the right one
// rightwards from the letter after it. Which context symbol means which test
// is the rule file's own: each file describes its symbols in a ContextTable.
// A character not in the table stands for itself. Words are cp1252; the word's
// letters a-z are compared and classed upper-cased.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// A class of characters, asked about a character of the word (a-z upper-cased).
using CharClass = bool (*)(char);

// One test of a context symbol, at the scan position, in the reading direction
// of its side.
struct ContextStep {
    enum class Kind : uint8_t {
        one,       // a character of `chars` (with a `mark` written after it, if any)
        run,       // one or more characters of `chars`, as many as there are
        peek,      // the next character is of `chars`; the scan stays
        optional,  // a character of `chars` is passed over when there is one
        edge,      // the scan stands past the edge of the word
    };
    Kind kind = Kind::edge;
    CharClass chars = nullptr;
    // one: a mark that may follow the letter in the word and is taken with it
    // ("a'" is one vowel where the file writes accents as marks).
    CharClass mark = nullptr;
    // The step also holds past the edge of the word, where it does not move.
    bool orEdge = false;
};

// A context symbol and its steps, in scan order (the first next to the focus).
struct ContextSymbol {
    char symbol = 0;
    std::vector<ContextStep> steps;
};

// The context symbols of one rule file, for each side.
class ContextTable {
  public:
    ContextTable(std::vector<ContextSymbol> left, std::vector<ContextSymbol> right);

    // Whether `context` matches leftwards from word[before] (-1: the start).
    bool matchLeft(std::string_view word, int before, std::string_view context) const;
    // Whether `context` matches rightwards from word[after] (size: the end).
    bool matchRight(std::string_view word, int after, std::string_view context) const;

  private:
    struct Side {
        std::vector<ContextSymbol> symbols;
        std::array<int8_t, 256> index{};  // symbol byte -> entry + 1, 0: a literal
    };
    static Side makeSide(std::vector<ContextSymbol> symbols);
    static bool match(const Side& side, std::string_view word, int s, int direction,
                      std::string_view context);

    Side left_;
    Side right_;
};

// One rule, its fields as written.
struct ContextRule {
    std::string left;
    std::string focus;
    std::string right;
    std::string output;
};

// Whether the rule's focus stands at word[at] and both contexts match around it.
bool ruleMatchesAt(const ContextTable& table, const ContextRule& rule, std::string_view word,
                   size_t at);

// The rules of a file in chains by the first byte of the focus, each in file
// order: the first rule of a chain that matches is the one taken.
class RuleChains {
  public:
    explicit RuleChains(const ContextTable& table) : table_(table) {}

    // The focus must not be empty.
    void add(ContextRule rule);
    void clear();
    // The first rule of the chain of byte `chain` that matches at word[at]; the
    // caller picks the chain (the word's letter as written, or upper-cased).
    const ContextRule* find(std::string_view word, size_t at, unsigned char chain) const;

    // Every rule, chain by chain in byte order, each chain in file order.
    template <typename Visit>
    void forEachRule(Visit visit) const {
        for (const auto& chain : chains_)
            for (const ContextRule& rule : chain) visit(rule);
    }

  private:
    const ContextTable& table_;
    std::array<std::vector<ContextRule>, 256> chains_;
};

}  // namespace text
