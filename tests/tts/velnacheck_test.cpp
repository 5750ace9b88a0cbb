// The strict alphabet of tools/velnacheck, notation made one and sounds kept
// apart, and the reviewed table the checkers judge the front ends by.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/velnacheck/mbrola_lines.h"
#include "tools/velnacheck/reviewed_table.h"
#include "tools/velnacheck/strict_phonemes.h"

namespace {

// A blank goes before a sound only when something is already in out, so the result has none at
// either end, and an empty list gives "".
std::string joined(const StrictSounds& s) {
    std::string out;
    for (const std::string& x : s) out += (out.empty() ? "" : " ") + x;
    return out;
}

// Reading with >> takes any run of blanks as one separator, so the result never holds an empty
// name. Lists that need the "" at the end of a word are therefore written out as vectors in the
// MbrolaLines tests.
std::vector<std::string> names(const std::string& spaced) {
    std::istringstream in(spaced);
    std::vector<std::string> out;
    for (std::string n; in >> n;) out.push_back(n);
    return out;
}

// One word or phrase in both notations, with the strict form expected of each side. The strict
// forms carry no stress: the ' and , of espeak and the > of br4 are gone from them.
struct Case {
    const char* espeak;
    const char* espeakStrict;
    const char* br4;
    const char* br4Strict;
    // Whether the two sound lists compare equal. It must agree with the two strict strings of its
    // row: "k 6~ m 6" against "k 6 m 6" is false, although only one sound differs.
    bool same;
    const char* why;
};

// Several rows give one espeak string twice, with a br4 form that agrees and one that must not:
// "p'O*@-t&" matches >oo, which is O, and not >o, which is o. The s2 rows fix how a coda s is read
// from what follows it: z before m, d, g and v, but s before t, k, rr, a pause or the end.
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
    {"m'u~jtU", "m u~ j t u", "m >un in t u", "m u~ j t u", true,
     "the in after un is the glide of muito"},
    // br4's coda s2 ends voiced before a voiced consonant and is read as z there
    {"m'ezmU", "m e z m u", "m >e s2 m u", "m e z m u", true, "s2 before m is z"},
    {"d'ezdZy", "d e z dZ i", "d >e s2 d i", "d e z dZ i", true, "s2 before d is z"},
    {"x'azgU", "X a z g u", "rr >a s2 g u", "X a z g u", true, "s2 before g is z"},
    {"ezv'azja", "e z v a z j a", "e s2 v >a z y a", "e z v a z j a", true, "s2 before v is z"},
    {"f'Est&", "f E s t 6", "f >ee s2 t @", "f E s t 6", true, "s2 before t stays s"},
    {"k'ask&", "k a s k 6", "k >a s2 k @", "k a s k 6", true, "s2 before k stays s"},
    {"izxa'Ew", "i z X a E w", "i s2 rr a >ee w", "i s X a E w", false,
     "s2 before rr stays unvoiced in br4"},
    {"m'ajz m'ajz", "m a j z m a j z", "m >a y s2 _ m >a y s2", "m a j s _ m a j s", false,
     "a pause between s2 and m: no voicing"},
};

// The strings are compared before the lists are, so when a rule changes the failure shows which of
// the two notations moved. An equality test alone would pass if both sides went wrong in the same
// way.
TEST(StrictPhonemes, BothNotationsInOneAlphabet) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const StrictSounds theirs = strictFromEspeak(c.espeak);
        const StrictSounds ours = strictFromBr4(names(c.br4));
        EXPECT_EQ(joined(theirs), c.espeakStrict);
        EXPECT_EQ(joined(ours), c.br4Strict);
        EXPECT_EQ(theirs == ours, c.same);
    }
}

}  // namespace

// ---- the reviewed table: reading, judging, figures per kind

namespace {

// Builds what a front end said from the notation of the tables: "'E" becomes the sound E with its
// stress flag set. The mark is accepted on any sound, a consonant too, so a row can say "f E s 't
// 6", a form that parseExpected refuses in an expected text.
SaidSounds said(const std::string& spaced) {
    SaidSounds out;
    std::istringstream in(spaced);
    // The >> never yields an empty string, so s[0] is there to be read. A "" as input gives an
    // empty list, which stands for a front end that said nothing.
    for (std::string s; in >> s;)
        out.push_back(s[0] == '\'' ? SaidSound{s.substr(1), true} : SaidSound{s, false});
    return out;
}

// Makes an item without a table file. Only kind, text, expected and the parsed sounds are set. A
// bad expected text fails the running test through EXPECT_TRUE, but the item is still returned.
ReviewedItem item(const std::string& kind, const std::string& expected) {
    ReviewedItem it;
    it.kind = kind;
    // Text and expected are the same string here, which is why a row looked for in the report
    // shows it on both sides of the sounds said.
    it.text = expected;
    it.expected = expected;
    std::string why;
    EXPECT_TRUE(parseExpected(expected, it.sounds, why)) << expected << ": " << why;
    return it;
}

// In an expected text one blank parts the sounds, | parts the words, / parts the alternatives and
// ' marks the stressed vowel. Each row breaks one of these rules and names a piece of the message
// it must give.
TEST(ReviewedTable, ExpectedSoundsRefuseWhatIsNotTheAlphabet) {
    struct Bad {
        const char* expected;
        const char* why;
    };
    const Bad kBad[] = {
        {"k 'a z a~", "\"a~\" is not a sound"},    // nasal a is 6~
        {"k 'a | 'z 6", "not on a vowel"},         // stress on a consonant
        {"k 'a z '6", "two stress marks"},         // two in one word
        {"k  'a", "an empty sound"},               // a doubled blank
        {"f 'E s/x t 6", "\"x\" is not a sound"},  // an alternative outside it
    };
    // Both variables are new for each row, so a message left by an earlier row cannot satisfy the
    // search below.
    for (const Bad& b : kBad) {
        std::vector<ExpectedSound> sounds;
        std::string why;
        EXPECT_FALSE(parseExpected(b.expected, sounds, why)) << b.expected;
        EXPECT_NE(why.find(b.why), std::string::npos) << b.expected << ": " << why;
    }
}

// Judges the sounds and the stress apart: soundsRight looks at the sounds alone, while right()
// also wants the stress where the expected text fixes one.
TEST(ReviewedTable, JudgesSoundsAlternativesAndStress) {
    struct Row {
        const char* expected;
        const char* said;
        bool soundsRight, right;
        const char* why;
    };
    // An alternative "-" lets the sound be missing, so "t r 'e j/- s" takes "t r 'e s" and "t r 'e
    // j s" but not two j. L stands for l with the glide j: "l i/j" can be said L through its j,
    // while "l i" offers only the vowel and fails. Stress counts in a word of several vowels with
    // a ' mark; a word of one vowel, or one marked only with a comma, is right either way.
    const Row kRows[] = {
        {"f 'E s t 6", "f 'E s t 6", true, true, "said as written"},
        {"f 'E s t 6", "f 'E s i t 6", false, false, "the bridge vowel of fes-i-ta"},
        {"f 'E s t 6", "f 'e s t 6", false, false, "closed where it is open"},
        {"f 'E s t 6", "f E s 't 6", true, false, "stress on no vowel is no stress"},
        {"f 'E s t 6", "f E s t '6", true, false, "the sounds right, the stress not"},
        {"m 'e s/z m u", "m 'e z m u", true, true, "one alternative"},
        {"m 'e s/z m u", "m 'e s m u", true, true, "the other"},
        {"m 'e s/z m u", "m 'e S m u", false, false, "no other than those listed"},
        {"t r 'e j/- s", "t r 'e s", true, true, "a glide that may drop, dropped"},
        {"t r 'e j/- s", "t r 'e j s", true, true, "and kept"},
        {"t r 'e j/- s", "t r 'e j j s", false, false, "taken once only"},
        {"dZ i | k 'a z 6", "'dZ 'i k 'a z 6", true, true, "an unmarked word's stress is free"},
        {"s ,6~ w | p 'a w l u", "s '6~ w p 'a w l u", true, true, "a secondary stress, stressed"},
        {"s ,6~ w | p 'a w l u", "s 6~ w p 'a w l u", true, true, "or not"},
        {"'u~ | X e 'a w", "u~ X e 'a w", true, true, "one vowel: no stress to judge"},
        {"f a m 'i l i/j 6", "f a m 'i L 6", true, true, "l and a glide j are written L"},
        {"f a m 'i l i 6", "f a m 'i L 6", false, false, "but not l and the vowel i"},
        {"d 'o j s | m 'i w", "d 'o j s m 'i w s", false, false, "a sound too many"},
        {"d 'o j s | m 'i w", "d 'o j s m 'i", false, false, "a sound too few"},
    };
    for (const Row& c : kRows) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.expected + " said " + c.said);
        const Judgement j = judgeSaid(item("word", c.expected), said(c.said));
        EXPECT_EQ(j.soundsRight, c.soundsRight);
        EXPECT_EQ(j.right(), c.right);
    }
    // Where the stress could not be read, the sounds alone decide.
    EXPECT_TRUE(judgeSaid(item("word", "f 'E s t 6"), said("f E s t '6"), false).right());
}

// Writes a table into the test folder and returns its path. A second call with the same name
// replaces the file, as the bad rows below do with bad.tsv.
std::string writeTable(const std::string& name, const std::string& body) {
    const std::string path = ::testing::TempDir() + name;
    // Binary mode keeps "\r\n" and "\n" as they are given. The unnamed stream is destroyed at the
    // end of this statement, so the file is complete before a reader opens it.
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

TEST(ReviewedTable, ReadsItemsAndNamesTheBadLine) {
    const std::string good = writeTable("good.tsv",
                                        "# comment\n"
                                        "eo\tfesta\tf 'E s t 6\t\n"
                                        "\n"
                                        "nasal\tmuito\tm 'u~ j t u\tespeak-ng says mw-into\r\n"
                                        "# 21 = vinte e um\n"
                                        "number\t21\tv 'i~ tS i | i | 'u~\t\n"
                                        "# 22 = vinte e dois\n"
                                        "# another comment\n"
                                        "number\t22\tv 'i~ tS i | i | d 'o j s\t\n");
    std::vector<ReviewedItem> items;
    std::string error;
    ASSERT_TRUE(readReviewedItems(good, items, error)) << error;
    // An ASSERT, since the lines below index up to items[3].
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].words, "");
    EXPECT_EQ(items[2].words, "vinte e um") << "the words of the comment just above";
    EXPECT_EQ(items[3].words, "") << "a comment between takes them away";
    EXPECT_EQ(items[1].kind, "nasal");
    EXPECT_EQ(items[1].text, "muito");
    EXPECT_EQ(items[1].reason, "espeak-ng says mw-into");
    EXPECT_EQ(items[1].line, 4);
    EXPECT_EQ(items[1].sounds.size(), 5u);

    // A body that must be refused, and the piece of the message that names its line and the cause.
    struct Bad {
        const char* body;
        const char* where;
    };
    const Bad kBad[] = {
        {"eo\tfesta\tf 'E s t 6\n", ":1: kind<TAB>text"},  // no reason field
        {"eo\tfesta\tf 'E s t 6\t\neo\tfesta\tf 'E s t 6\t\n", ":2: \"festa\" listed twice"},
        {"# a\neo\tfesta\tf 'E s q 6\t\n", ":2: \"q\" is not a sound"},  // named by line
    };
    // The old items and error are cleared first, so each message checked is the one of this row.
    for (const Bad& b : kBad) {
        items.clear();
        error.clear();
        EXPECT_FALSE(readReviewedItems(writeTable("bad.tsv", b.body), items, error)) << b.body;
        EXPECT_NE(error.find(b.where), std::string::npos) << error;
    }
    EXPECT_FALSE(readReviewedItems(::testing::TempDir() + "none.tsv", items, error));
}

// Four items over two kinds, one wrong by its sounds and one with nothing said. Both count among
// the items, so 2 right of 4 gives 50.00 % in all, and 1 of 2 gives the same for eo.
TEST(ReviewedTable, FiguresPerKindListTheWrongItems) {
    TableFigures f;
    tallyItem(f, item("eo", "f 'E s t 6"), said("f 'E s t 6"));
    tallyItem(f, item("eo", "'E s t 6"), said("'e s t 6"));  // closed: wrong
    tallyItem(f, item("nasal", "m 'u~ j t u"), said("m 'u~ j t u"));
    // An empty answer is not right and is also counted in unread, which the report words as "said
    // nothing".
    tallyItem(f, item("nasal", "k '6~ m 6"), said(""));  // said nothing
    EXPECT_EQ(f.items, 4u);
    EXPECT_EQ(f.right, 2u);
    EXPECT_EQ(f.unread, 1u);
    EXPECT_EQ(f.kinds["eo"].right, 1u);
    const std::string report = reportTable("t", f, 0);
    EXPECT_NE(report.find("4 items,  50.00 % right, 1 said nothing"), std::string::npos) << report;
    EXPECT_NE(report.find("eo                2 items   50.00 % right"), std::string::npos)
        << report;
    EXPECT_NE(report.find("'E s t 6\t'e s t 6\t| 'E s t 6"), std::string::npos) << report;
    // The text of the right item followed by a tab would be the start of its row in the list of
    // wrong ones.
    EXPECT_EQ(report.find("f 'E s t 6\tf"), std::string::npos) << "a right item is not listed";
}

// ---- what MBROLA is given, bridges included

TEST(MbrolaLines, ABridgeIsASoundAndIsCounted) {
    // "festa": br4 has no s-t pair, so the prosody put a y between them.
    const std::vector<std::string> phonemes = {";555|festa", "f", ">ee", "s", "t", "@", "", "__"};
    // The list has 8 entries and the lines are 9: "y 50" between s and t has no entry and is the
    // bridge. The rest pair up in order, with ";555|festa" as ";festa" and "__" as "_ 100".
    const std::vector<std::string> lines = {";festa", "f 80 50 120", "ee 116 80 130", "s 116",
                                            "y 50",   "t 87",        "@ 90 50 100",   "",
                                            "_ 100"};
    const MbrolaSaid r = readMbrolaLines(lines, phonemes);
    EXPECT_EQ(r.bridges, 1u);
    ASSERT_EQ(r.bridged.size(), 1u);
    EXPECT_EQ(r.bridged[0], "s-t: y");
    EXPECT_TRUE(r.stressRead);
    // The stress comes from the > in the phoneme list, as the lines carry none. The bridge y is
    // read as the vowel i, not as the glide j, and the closing pause is not a sound.
    EXPECT_EQ(showSaid(r.said), "f 'E s i t 6");
    EXPECT_FALSE(judgeSaid(item("eo", "f 'E s t 6"), r.said, r.stressRead).soundsRight);
    // Without the bridge the same word is right.
    const MbrolaSaid clean =
        readMbrolaLines({";festa", "f 80", "ee 116", "s2 116", "t 87", "@ 90", "", "_ 100"},
                        {";555|festa", "f", ">ee", "s2", "t", "@", "", "__"});
    EXPECT_EQ(clean.bridges, 0u);
    EXPECT_TRUE(judgeSaid(item("eo", "f 'E s t 6"), clean.said, clean.stressRead).right());
}

// Covers what may stand in the lines without an entry in the list, a silence "_" or a y, and what
// each does to the sounds around it.
TEST(MbrolaLines, GapsInsideAndBetweenWords) {
    struct Row {
        std::vector<std::string> phonemes, lines;
        size_t bridges;
        const char* said;
        const char* why;
    };
    // A gap between words still matters after it is left out of the sounds: with it dois ends in
    // s, and without it the m of mil turns that s into z. In the ia row two y follow the i where
    // the list has one, so the first is read as the bridge i and the second as the glide j.
    const Row kRows[] = {
        {{";555|maos", "m", ">@", "m2", "s2", ""},
         {";maos", "m 70", "@ 120", "m2 90", "_ 50", "s2 80", ""},
         1,
         "m '6~ w _ s",
         "a gap inside a word is a fault of the word"},
        {{";555|dois", "d", ">o", "y", "s2", "", ";555|mil", "m", ">i", "w", ""},
         {";dois", "d 60", "o 120", "y 60", "s2 80", "", ";mil", "_ 50", "m 70", "i 120", "w 60",
          ""},
         1,
         "d 'o j s m 'i w",
         "a gap between words is counted and not a sound"},
        {{";555|dois", "d", ">o", "y", "s2", "", ";555|mil", "m", ">i", "w", ""},
         {";dois", "d 60", "o 120", "y 60", "s2 80", "", ";mil", "m 70", "i 120", "w 60", ""},
         0,
         "d 'o j z m 'i w",
         "with no gap the coda s takes the voicing of the next word's m"},
        {{";555|um", "un", "", ";555|indio", ">in", "d", "y", "u", ""},
         {";um", "un 70", "", ";indio", "in 108", "d 50", "y 40", "u 60", ""},
         0,
         "u~ 'i~ dZ j u",
         "an in that begins a word is a vowel, not the glide of the un before it"},
        {{";555|festa", "f", ">ee", "s", "t", "@", ""},
         {";festa", "f 80", "ee 116", "s 116", "y 30", "t 87", "@ 90", ""},
         1,
         "f 'E s i t 6",
         "a bridge of another length is still a bridge"},
        {{";555|ia", ">i", "y", ""},
         {";ia", "i 120", "y 50", "y 50", ""},
         1,
         "'i i j",
         "a y of the word after a y bridge: the first is the bridge"},
    };
    for (const Row& c : kRows) {
        SCOPED_TRACE(c.why);
        const MbrolaSaid r = readMbrolaLines(c.lines, c.phonemes);
        EXPECT_EQ(r.bridges, c.bridges);
        EXPECT_EQ(showSaid(r.said), c.said);
        EXPECT_TRUE(r.stressRead);
    }
}

// A z where the list has s is neither a pair nor a bridge, so the lines can no longer be matched
// to the list. The sounds are still taken from the lines, but none gets a stress mark, and
// judgeSaid can then be told to leave the stress out.
TEST(MbrolaLines, LinesThatDoNotFollowTheListLeaveTheStressUnread) {
    const MbrolaSaid r =
        readMbrolaLines({";casa", "k 80", "a 120", "z 70", "@ 90", ""},
                        {";555|casa", "k", ">a", "s", "@", ""});  // s in the list, z said
    EXPECT_FALSE(r.stressRead);
    EXPECT_EQ(showSaid(r.said).find("'"), std::string::npos);
    EXPECT_NE(showSaid(r.said).find("z"), std::string::npos) << "the lines are what is judged";
}

// The same two notations as in kCases, now with the stress kept and put on a vowel.
TEST(StrictPhonemes, StressOfEitherNotation) {
    struct Row {
        const char* input;
        bool espeak;
        const char* said;
    };
    const Row kRows[] = {
        {"k >an m @", false, "k '6~ m 6"},
        {">p a y", false, "p 'a j"},  // a mark on a consonant goes to the next vowel
        {"p >@ m2", false, "p '6~ w"},
        {"k'&~m&", true, "k '6~ m 6"},
        // espeak-ng joins words and marks each one's stress
        {"tR'iNt&ikw'atRU", true, "t r 'i~ t 6 i k w 'a t r u"},
        {"m'iU_ duz'eINtUzi", true, "m 'i w d u z 'e~ t u z i"},
        {"dZy k'azU", true, "dZ i k 'a z u"},
    };
    for (const Row& c : kRows) {
        // Only a br4 input is split into names. An espeak string goes in whole, as its blanks and
        // "_" part words and give no sound of their own here.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(showSaid(c.espeak ? saidFromEspeak(c.input) : saidFromBr4(names(c.input))),
                  c.said);
    }
}

}  // namespace
