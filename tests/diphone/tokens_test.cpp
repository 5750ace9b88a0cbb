// Token forming, the split of tokens into units and the fallbacks for missing
// units: the parts of the unit player that need no sound.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diphone/phonetic_tokens.h"

using namespace diphone;

namespace {

std::string describe(const std::vector<PlannedUnit>& units) {
    std::string s;
    for (const PlannedUnit& u : units) {
        if (!s.empty()) s += ' ';
        s += u.name;
        if (u.stressed) s += '\'';
        if (u.wordFinal) s += '.';
        if (u.factor != 1.0) {
            char f[16];
            std::snprintf(f, sizeof f, "@%.2g", u.factor);
            s += f;
        }
    }
    return s;
}

TEST(PhoneticTokens, TokensOfPhoneticStrings) {
    struct Case {
        std::string phonetic;
        std::string expected;  // each token as text|flags, flags: [ opened, ,.:; pause, ended-by
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"[k/A /z/a^ ]", "kA|[ ' ' ; za^|' ' ; |']'"},
        {"[ /_t][ /_v]", "|[ ' ' ; _t|']' ; |[ ' ' ; _v|']'"},
        {"[ /_,]", "|[ ' ' ; |, ']'"},
        {"[ /_.]", "|[ ' ' ; |. ']'"},
        // a token grown past 8 characters is cut at the next "/"
        {"[a/b/c/d/e/f/g/h/i/j ]", "abcdefghi|[ '/' ; j|' ' ; |']'"},
        {"[abcdefghi]", "abcdefghi|[ ']'"},
        {"[" + std::string(50, 'b') + "]", std::string(40, 'b') + "|[ ']'"},
        {"[_", "_|["},
    };
    for (const Case& c : cases) {
        std::string got;
        size_t pos = 0;
        while (pos < c.phonetic.size()) {
            const size_t before = pos;
            const PhoneticToken t = nextPhoneticToken(c.phonetic, pos);
            ASSERT_GT(pos, before) << "no progress in " << c.phonetic;
            if (!got.empty()) got += " ; ";
            got += t.text + "|";
            if (t.opensGroup) got += "[ ";
            if (t.pauseMark) got += std::string(1, t.pauseMark) + " ";
            if (t.endedBy) got += std::string("'") + t.endedBy + "'";
        }
        if (!got.empty() && got.back() == ' ') got.pop_back();
        EXPECT_EQ(got, c.expected) << c.phonetic;
    }
}

TEST(PhoneticTokens, TokensSplitIntoUnitsAsThePlayerDoes) {
    struct Case {
        std::string token, expected;
    };
    const std::vector<Case> cases = {
        {"ka", "$ka"},
        {"kA", "$kA'"},
        {"a", "$a"},
        {"tra", "$tra"},
        {"stra", "$s $tra"},
        {"plE^", "$plECIRC'"},
        {"tras", "$tra $s"},
        {"trAw", "$trA'@0.6 $Aw'"},
        {"fri~", "$friTIL"},
        // not clusters: s and a stop, m and r, a pair without a vowel
        {"sta", "$s $ta"},
        {"mra", "$m $ra"},
        {"tr", "$tr"},
        // d, t and v before l are joined too; the database may lack them
        {"dla", "$dla"},
        {"tchi", "$tchi"},
        {"dji", "$dji"},
        {"nha", "$nha"},
        {"rra", "$rra"},
        {"ksi", "$ksi"},
        {"karr", "$ka $rr"},
        {"mar", "$ma $r"},
        {"kas", "$ka $s"},
        {"as", "$a@0.7 $s"},
        {"_s", "_115"},
        {"_b", "_98"},
        {"kay", "$ka@0.6 $ay"},
        {"ay", "$ay"},
        {"ke^y", "$keCIRC@0.6 $eyCIRC"},
        {"nA~w", "$nACIRC'@0.6 $AwTIL'"},
        {"a~w", "$awTIL"},
        {"~w", "$w"},
        {"ka^", "$kaCIRC"},
        {"ka~", "$kaTIL"},
        {"E^", "$ECIRC'"},
        {"kE^ka", "$kECIRC' $ka'"},
        {"abcdefghijklmno", "$abcdefghijk"},
    };
    for (const Case& c : cases) {
        std::vector<PlannedUnit> units;
        bool stressed = false;
        planToken(c.token, 1.0, stressed, units);
        EXPECT_EQ(describe(units), c.expected) << c.token;
        EXPECT_FALSE(stressed) << "the stressed flag ends with its segment: " << c.token;
    }
}

TEST(PhoneticTokens, WholeStringsKeepWordGroupsApart) {
    EXPECT_EQ(describe(planPhonetic("[k/A /z/a^ /s][ /_t]")), "$kA' $zaCIRC. $s _116");
    EXPECT_EQ(describe(planPhonetic("[ /_,]")), "");
    EXPECT_EQ(unitKey("$kaTIL"), "$KATIL");
    EXPECT_EQ(unitKey("$abcdefghijklmn"), "$ABCDEFGHIJK");
}

TEST(PhoneticTokens, TheLastVoicedUnitOfEachWordIsMarkedToFall) {
    struct Case {
        std::string phonetic, expected;
    };
    const std::vector<Case> cases = {
        {"[kw/a /d/r/A /d/u ]", "$kwa $drA' $du."},
        // a coda after the last vowel: the vowel's unit falls, not the s
        {"[t/r/E^ /s]", "$trECIRC'. $s"},
        {"[f/l/O^ /r/i /s]", "$flOCIRC' $ri. $s"},
        // each word of a phrase, and a word of one syllable
        {"[s/i /m][n/A~w ]", "$si. $m $nACIRC'@0.6 $AwTIL'."},
        // spelled letters are clips: the word before them still falls
        {"[k/a ][ /_b]", "$ka. _98"},
        {"[ /_b/ /_k]", "_98 _107"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(planPhonetic(c.phonetic)), c.expected);
    EXPECT_EQ(wordFinalName("$du"), "%du");
    EXPECT_EQ(wordFinalName("$s"), "");
    EXPECT_EQ(wordFinalName("_98"), "");
}

TEST(PhoneticTokens, MissingUnitsFallBackAsThePlayerDoes) {
    const std::set<std::string> present = {"$k", "$a",  "$nn", "$kaCIRC", "$eCIRC", "_98",
                                           "$p", "$ra", "%ra", "%kaCIRC", "$plaTIL"};
    const auto exists = [&](const std::string& name) { return present.count(name) != 0; };
    struct Case {
        std::string name;
        bool stressed;
        std::string expected;
        bool wordFinal = false;
    };
    const std::vector<Case> cases = {
        {"$ka", false, "$k@0.9 $a"},
        // a missing cluster is its first consonant and the rest, which may still fall
        {"$pra", false, "$p $ra"},
        {"$pra", false, "$p %ra", true},
        {"$kra", true, "$k' $ra'"},
        // word-final: the falling variant when there is one, else the unit itself
        {"$kaCIRC", false, "%kaCIRC", true},
        {"$eCIRC", false, "$eCIRC", true},
        {"$plaTIL", false, "$plaTIL", true},
        {"$ka", true, "$k'@0.9 $a'"},
        {"$kaTIL", false, "$kaCIRC'@0.9 $nn@0.9"},
        {"$kiTIL", false, "$k@0.81 noise($i) $nn@0.9"},
        {"$teCIRC", false, "noise($t) $eCIRC"},
        {"$xy", false, "noise($x) noise($y)"},
        {"$rd", false, "dropped($rd)"},
        {"_98", false, "_98"},
        {"_5", false, "noise(_5)"},
        {"_120", false, "dropped(_120)"},
    };
    for (const Case& c : cases) {
        std::vector<ResolvedUnit> out;
        resolveUnit(c.name, c.stressed, 1.0, exists, out, c.wordFinal);
        std::string got;
        for (const ResolvedUnit& r : out) {
            if (!got.empty()) got += ' ';
            if (r.kind == ResolvedUnit::Noise) {
                got += "noise(" + r.name + ")";
                continue;
            }
            if (r.kind == ResolvedUnit::Dropped) {
                got += "dropped(" + r.name + ")";
                continue;
            }
            got += describe({{r.name, r.stressed, r.factor}});
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

}  // namespace
