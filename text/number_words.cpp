/*
 * Cuts a number into five groups of three digits, highest first, and appends the words of each
 * nonzero group followed by its scale word. Both public overloads run the same builder and differ
 * only in the pointer to the feminine forms, null for the plain reading. No state is kept between
 * calls.
 */
#include "text/number_words.h"

namespace text {

namespace {

constexpr int kGroups = 5;  // 15 digits
constexpr int kThousands = 3;

// The words of 0 <= group < 1000 ("" for 0), feminine when `feminine` is given.
std::string groupWords(int group, const NumberWordTable& table,
                       const FeminineNumberWords* feminine) {
    if (group == 0) return {};
    if (group == 100) return table.hundredAlone;
    const std::string join = std::string(" ") + table.join + " ";
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    std::string words;
    if (h != 0) {
        // "cento" has no feminine form, so 121 takes hundreds[1] from the plain table and only its
        // last digit agrees.
        words = feminine && h >= 2 ? feminine->hundreds[h] : table.hundreds[h];
        if (t == 0 && u == 0) return words;
        words += join;
    }
    if (t == 1) return words + table.teens[u];
    if (t != 0) {
        words += table.tens[t];
        if (u == 0) return words;
        words += join;
    }
    if (feminine && u == 1) return words + feminine->one;
    if (feminine && u == 2) return words + feminine->two;
    return words + table.units[u];
}

std::string buildWords(uint64_t n, const NumberWordTable& table,
                       const FeminineNumberWords* feminine) {
    if (n == 0) return table.units[0];
    // Five groups hold 15 digits; a larger n would silently lose its higher digits in the loop
    // below.
    if (n >= kNumberWordsLimit) return {};
    int groups[kGroups];
    for (int i = kGroups - 1; i >= 0; --i) {
        groups[i] = static_cast<int>(n % 1000);
        n /= 1000;
    }
    // n was not 0, so some group is nonzero and both scans stop inside the array.
    int first = 0;
    while (groups[first] == 0) ++first;
    int last = kGroups - 1;
    while (groups[last] == 0) --last;
    std::string result;
    for (int i = first; i <= last; ++i) {
        if (groups[i] == 0) continue;
        // "mil e cem", "mil e vinte", but "mil duzentos e trinta".
        const bool joined = groups[i] < 100 || groups[i] % 100 == 0;
        // For 1100 the groups 1 and 100 give first = 3 and last = 4, so the joining word goes in
        // before "cem"; 100 alone has first == last and gets none.
        if (i == last && i != first && joined) result += std::string(table.join) + " ";
        const FeminineNumberWords* agreeing = i >= kThousands ? feminine : nullptr;
        // A thousand is "mil" ("um milh\xe3o e mil"); "um" stays before the larger scales.
        if (!(i == kThousands && groups[i] == 1))
            result += groupWords(groups[i], table, agreeing) + (i < kGroups - 1 ? " " : "");
        if (i < kGroups - 1)
            result += std::string(groups[i] == 1 ? table.scaleOne[i] : table.scaleMany[i]) + " ";
    }
    return result;
}

}  // namespace

std::string numberWords(uint64_t n, const NumberWordTable& table) {
    return buildWords(n, table, nullptr);
}

std::string numberWords(uint64_t n, const NumberWordTable& table,
                        const FeminineNumberWords& feminine) {
    return buildWords(n, table, &feminine);
}

}  // namespace text
