// The strict alphabet of tools/velnacheck: notation made one, sounds kept apart.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/velnacheck/strict_phonemes.h"

namespace {

// Sounds are parted by blanks, the form in which the table below writes its strict columns.
std::string joined(const StrictSounds& s) {
    std::string out;
    for (const std::string& x : s) out += (out.empty() ? "" : " ") + x;
    return out;
}

// Splits on any run of blanks, so "k >a rr u" gives four names and an empty text none.
std::vector<std::string> names(const std::string& spaced) {
    std::istringstream in(spaced);
    std::vector<std::string> out;
    for (std::string n; in >> n;) out.push_back(n);
    return out;
}

struct Case {
    const char* espeak;
    const char* espeakStrict;
    const char* br4;
    const char* br4Strict;
    // Whether the two strict lists are equal. Rows with false matter as much as the others: they
    // show that a real difference survives the conversion.
    bool same;
    const char* why;
};

// Stress marks disappear on both sides, and a sound can depend on its neighbour. In br4, "@"
// before m2 gives 6~ with a w after it, but before a plain m it stays 6. In the row on the tap,
// "*" gives r and "rr" gives X, so just the third sound differs.
const Case kCases[] = {
    {"k'&~m&", "k 6~ m 6", "k >an m @", "k 6~ m 6", true, "stressed a before m is nasal"},
    {"k'&~m&", "k 6~ m 6", "k >@ m @", "k 6 m 6", false, "no folding of that nasal"},
    {"t'eImpU", "t e~ p u", "t >en p u", "t e~ p u", true, "espeak's eIm before p is e~"},
    {"p'eINtSy", "p e~ tS i", "p >en t i", "p e~ tS i", true, "eIN before a consonant; t before i"},
    {"p,a*ab'eINs#", "p a r a b e~ j s", "p a r a b >en in s2", "p a r a b e~ j s", true,
     "a final -ens keeps its glide"},
    {"p'O*@-t&", "p O R t 6", "p >oo r2 t @", "p O R t 6", true, "open o; *@- is the coda r"},
    {"p'O*@-t&", "p O R t 6", "p >o r2 t @", "p o R t 6", false, "open and closed o differ"},
    {"fal'ar", "f a l a R", "f a l >a r2", "f a l a R", true, "a final r is the coda r"},
    {"k'axU", "k a X u", "k >a rr u", "k a X u", true, "the strong r"},
    {"k'a*U", "k a r u", "k >a rr u", "k a X u", false, "tap and strong r differ"},
    {"f'iljU", "f i L u", "f >i lh u", "f i L u", true, "espeak writes lh as lj"},
    {"p'&U~", "p 6~ w", "p >@ m2", "p 6~ w", true, "the nasal diphthong of pao"},
    {",adZetS'ivU", "a dZ e tS i v u", "a d j e t >i v u", "a dZ e tS i v u", true,
     "br4's d and j are dZ"},
    {"d,ezaf'iU", "d e z a f i w", "d e z a f >i u", "d e z a f i u", false,
     "a glide and a vowel differ"},
    {"'aUtU", "a w t u", "a w t u", "a w t u", true, "a coda l or u is w"},
};

TEST(StrictPhonemes, BothNotationsInOneAlphabet) {
    for (const Case& c : kCases) {
        // Puts the reason for the row into any failure below, since the sounds alone would not
        // tell which rule broke.
        SCOPED_TRACE(c.why);
        const StrictSounds theirs = strictFromEspeak(c.espeak);
        const StrictSounds ours = strictFromBr4(names(c.br4));
        // Each side is checked against its own column first, so a wrong comparison below can be
        // traced to one of the two converters.
        EXPECT_EQ(joined(theirs), c.espeakStrict);
        EXPECT_EQ(joined(ours), c.br4Strict);
        EXPECT_EQ(theirs == ours, c.same);
    }
}

}  // namespace
