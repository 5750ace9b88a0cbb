// The reviewed table as the checkers read it: every line parses in the strict
// alphabet, every kind is one the header names, and the numbers follow the rule
// the table states for "e".
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/velnacheck/reviewed_table.h"

namespace {

const std::string kTable = KIRANO_SOURCE_DIR "/tests/pronunciation/reviewed.tsv";

std::vector<ReviewedItem> table() {
    std::vector<ReviewedItem> items;
    std::string error;
    EXPECT_TRUE(readReviewedItems(kTable, items, error)) << error;
    return items;
}

TEST(PronunciationTable, EveryItemReadsAndHasAKnownKind) {
    const std::set<std::string> kinds = {
        "number", "date", "money",  "abbreviation", "foreign", "name", "nasal",
        "eo",     "x",    "hiatus", "qugu",         "stress",  "word"};
    std::map<std::string, size_t> perKind;
    for (const ReviewedItem& it : table()) {
        EXPECT_TRUE(kinds.count(it.kind)) << kTable << ":" << it.line << ": " << it.kind;
        ++perKind[it.kind];
    }
    for (const std::string& k : kinds) EXPECT_GT(perKind[k], 0u) << "no item of kind " << k;
    size_t all = 0;
    for (const auto& [k, n] : perKind) all += n;
    EXPECT_GE(all, 1500u);
}

// The e rule, on the items themselves: said "mil duzentos e trinta e quatro",
// the table is right only if it says so.
TEST(PronunciationTable, NumbersTakeTheirEOnlyBeforeTheLastGroup) {
    std::map<std::string, std::string> expected;
    for (const ReviewedItem& it : table()) expected[it.text] = it.expected;
    struct Case {
        const char* text;
        const char* words;  // the number as words, for the message
        size_t e;           // how many "e" it holds
    };
    const Case kCases[] = {
        {"1234", "mil duzentos e trinta e quatro", 2},
        {"1100", "mil e cem", 1},
        {"1020", "mil e vinte", 1},
        {"2500", "dois mil e quinhentos", 1},
        {"2501", "dois mil quinhentos e um", 1},
        {"1.000.000", "um milhão", 0},
        {"1.000.001", "um milhão e um", 1},
    };
    for (const Case& c : kCases) {
        const auto hit = expected.find(c.text);
        if (hit == expected.end()) {
            ADD_FAILURE() << c.text << " is not in the table";
            continue;
        }
        size_t es = 0;
        for (size_t at = hit->second.find("| i |"); at != std::string::npos;
             at = hit->second.find("| i |", at + 1))
            ++es;
        EXPECT_EQ(es, c.e) << c.text << " is \"" << c.words << "\": " << hit->second;
    }
}

}  // namespace
