// The voice check's figures on small fixtures: stress and the quality of a
// stressed e or o are counted apart from the broad sounds, so a closed e where
// espeak-ng has an open one fails them while the broad fold hides it; reviewed
// overrides count as agreement only when the translator says the word as
// reviewed. The unit voice read into the strict alphabet of the reviewed table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "diphone/phonetic_tokens.h"
#include "tools/velnacheck/reviewed_table.h"
#include "tools/vozcheck/agreement.h"
#include "tools/vozcheck/broad_phonemes.h"
#include "tools/vozcheck/unit_sounds.h"

namespace {

TEST(WordReading, StressAndQualityBesideTheSounds) {
    struct Case {
        std::string label, notation;
        bool espeak;
        int vowels, stressed;
        char quality;
    };
    const std::vector<Case> cases = {
        // The loose form counts a glide as a vowel, on both sides alike.
        {"closed e written with ^", "[l/E^ /v/a~w ]", false, 3, 0, 'c'},
        {"open e written plain", "[l/E /v/a~w ]", false, 3, 0, 'o'},
        {"espeak-ng's E is open", "l'Ev&U~", true, 3, 0, 'o'},
        {"espeak-ng's e is closed", "k'e*U", true, 2, 0, 'c'},
        {"a nasal vowel has no quality", "[k/A~ /p/u ]", false, 2, 0, 0},
        {"a stressed a has no e/o quality", "[k/A /z/a^ ]", false, 2, 0, 0},
        {"an unmarked word of one vowel is stressed on it", "[v/o /s]", false, 1, 0, 'o'},
        {"a glide is no second vowel of a one-vowel word", "[e~y ]", false, 2, 0, 0},
        {"an unmarked longer word has no stress", "[u /z/i ]", false, 2, -1, 0},
        {"espeak-ng without a primary mark", "dZI", true, 1, -1, 0},
        {"espeak-ng's mark before the onset", "s,udok'u", true, 3, 2, 0},
        {"the stress on the third vowel", "[d/e^ /z/e^ /n/O /v/i ]", false, 4, 2, 'o'},
    };
    for (const Case& c : cases) {
        const WordReading r = c.espeak ? readEspeak(c.notation) : readPhonetic(c.notation);
        EXPECT_EQ(r.vowels, c.vowels) << c.label;
        EXPECT_EQ(r.stressedVowel, c.stressed) << c.label;
        EXPECT_EQ(r.stressedQuality, c.quality) << c.label;
    }
}

struct Word {
    std::string word, phonetic, espeak;
};

AgreementFigures tally(const std::vector<Word>& words, const ReviewedTable* reviewed = nullptr) {
    AgreementFigures f;
    for (const Word& w : words) tallyWord(f, w.word, w.phonetic, w.espeak, reviewed);
    return f;
}

TEST(AgreementFigures, TheFoldHidesAClosedVowelThatQualityAndStrictSee) {
    // "levam" with a closed e: the broad sounds agree, the quality does not.
    const AgreementFigures f = tally({{"levam", "[l/E^ /v/a~w ]", "l'Ev&U~"}});
    EXPECT_EQ(f.compared, 1u);
    EXPECT_EQ(f.broad, 1u);
    EXPECT_EQ(f.strict, 0u);
    EXPECT_EQ(f.stressCompared, 1u);
    EXPECT_EQ(f.stressAgreed, 1u);
    EXPECT_EQ(f.qualityCompared, 1u);
    EXPECT_EQ(f.qualityAgreed, 0u);
    ASSERT_EQ(f.disagreements.size(), 1u);
    EXPECT_EQ(f.disagreements.begin()->first, "stressed e: closed | open");

    const AgreementFigures right = tally({{"levam", "[l/E /v/a~w ]", "l'Ev&U~"}});
    EXPECT_EQ(right.strict, 1u);
    EXPECT_EQ(right.qualityAgreed, 1u);
    EXPECT_TRUE(right.disagreements.empty());
}

TEST(AgreementFigures, EachFigureCountsItsOwnWords) {
    const AgreementFigures f = tally({
        {"casa", "[k/A /z/a^ ]", "k'az&"},                // all agree, no e/o
        {"sudoku", "[s/u /d/O^ /k/u ]", "s,udok'u"},      // stress differs
        {"falou", "[f/a /l/O^ ]", "fal'ow"},              // loose fold only: strict fails
        {"quero", "[k/E /r/u ]", "k'E*U"},                // all agree, open e
        {"de", "[dj/i ]", "dZI"},                         // no stress from espeak-ng
        {"tv", "[ /_t][ /_v]", "t,e'vE"},                 // spelled: not compared
        {"gostoso", "[g/o^ /s/t/O /z/u ]", "g,ost'ozU"},  // open where closed
    });
    EXPECT_EQ(f.compared, 6u);
    EXPECT_EQ(f.broad, 6u);
    EXPECT_EQ(f.strict, 3u);  // casa, quero, de
    EXPECT_EQ(f.stressCompared, 5u);
    EXPECT_EQ(f.stressAgreed, 4u);
    EXPECT_EQ(f.qualityCompared, 3u);  // falou, quero, gostoso
    EXPECT_EQ(f.qualityAgreed, 2u);
    const auto kinds = commonestDisagreements(f);
    ASSERT_EQ(kinds.size(), 3u);
    for (const auto& [kind, words] : kinds) EXPECT_EQ(words.size(), 1u) << kind;
}

TEST(AgreementFigures, DisagreementsCommonestFirst) {
    const AgreementFigures f = tally({
        {"dez", "[d/e^ /s]", "d'Es"},
        {"levam", "[l/E^ /v/a~w ]", "l'Ev&U~"},
        {"voz", "[v/o^ /s]", "v'Os"},
        {"sudoku", "[s/u /d/O^ /k/u ]", "s,udok'u"},
        {"começa", "[k/o^ /m/E^ /s/a^ ]", "k,om'Es&"},
    });
    const auto kinds = commonestDisagreements(f);
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].first, "stressed e: closed | open");
    EXPECT_EQ(kinds[0].second.size(), 3u);
    EXPECT_EQ(kinds[1].second.size(), 1u);
    EXPECT_EQ(kinds[2].second.size(), 1u);
}

std::string writeTable(const std::string& name, const std::string& text) {
    const std::string path =
        testing::TempDir() + "revisto_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ReviewedTable, AnOverrideCountsOnlyWhenTheWordIsSaidAsReviewed) {
    ReviewedTable table;
    std::string error;
    ASSERT_TRUE(readReviewedTable(
        writeTable("ok.txt",
                   "# the game's words\n"
                   "sudoku\t[s/u /d/O^ /k/u ]\tespeak-ng wrong: stresses the last syllable\n"
                   "Quero\t[k/E /r/u ]\topen e\n"),
        table, error))
        << error;
    ASSERT_EQ(table.size(), 2u);
    EXPECT_TRUE(table.at("sudoku").espeakWrong);
    EXPECT_FALSE(table.at("quero").espeakWrong);  // keys are lower case

    const AgreementFigures said = tally({{"Sudoku", "[s/u /d/O^ /k/u ]", "s,udok'u"}}, &table);
    EXPECT_EQ(said.overridesUsed, 1u);
    EXPECT_EQ(said.strict, 1u);
    EXPECT_EQ(said.stressAgreed, 1u);
    EXPECT_TRUE(said.disagreements.empty());

    // The rules changed: the reviewed reading no longer comes out, nothing is excused.
    const AgreementFigures changed = tally({{"sudoku", "[s/u /d/o^ /k/U ]", "s,udok'u"}}, &table);
    EXPECT_EQ(changed.overridesUsed, 0u);
    EXPECT_EQ(changed.reviewedDiffer, 1u);
    EXPECT_EQ(changed.disagreements.count("differs from the reviewed table"), 1u);

    // A reviewed word that is no override is compared with espeak-ng as usual.
    const AgreementFigures plain = tally({{"quero", "[k/E /r/u ]", "k'e*U"}}, &table);
    EXPECT_EQ(plain.overridesUsed, 0u);
    EXPECT_EQ(plain.qualityAgreed, 0u);
}

TEST(ReviewedTable, BadTablesFailNamingTheLine) {
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases = {
        {"casa\t[k/A /z/a^ ]\n", ":1: expected word"},
        {"# note\n\t[k/A /z/a^ ]\tno word\n", ":2: expected word"},
        {"casa\t[k/A /z/a^ ]\tx\nCASA\t[k/A /z/a^ ]\ty\n", ":2: word listed twice"},
    };
    for (const Case& c : cases) {
        ReviewedTable table;
        std::string error;
        EXPECT_FALSE(readReviewedTable(writeTable("bad.txt", c.text), table, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    ReviewedTable table;
    std::string error;
    EXPECT_FALSE(readReviewedTable("/nonexistent/revisto.txt", table, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

// ---- the unit voice in the strict alphabet of the reviewed table

namespace {

TEST(UnitSounds, ThePhoneticStringInTheStrictAlphabet) {
    struct Row {
        const char* phonetic;
        const char* said;
        const char* why;
    };
    const Row kRows[] = {
        {"[k/A /z/a^ /s]", "k 'a z 6 s", "a^ is 6, upper case is the stress"},
        {"[m/a /r]", "m 'a R", "one vowel, unmarked, is the stressed one; a final r is R"},
        {"[p/O /r/t/a^ ]", "p 'O R t 6", "plain o is open; r before a consonant is R"},
        {"[t/O /r/ya^ ]", "t 'O r j 6", "r before the glide y is the tap its unit $RYACIRC plays"},
        {"[p/O /r/y/a^ ]", "p 'O r j 6", "and so before a y on its own"},
        {"[k/o^ /r/a /s/A~w ]", "k o r a s '6~ w", "o^ closed, r before a vowel the tap, ão"},
        {"[rr/O^ /m/e~y ]", "X 'o m e~ j", "rr is X, e~y the nasal diphthong"},
        {"[tch/I /a^ ]", "tS 'i 6", "tch is tS"},
        {"[m/U~y /t/u ]", "m 'u~ j t u", "a nasal vowel before its glide"},
        {"[l/E^y /tch/i ]", "l 'e j tS i", "E^ is a stressed closed e"},
        {"[x/A /v/i ]", "S 'a v i", "x is S"},
        {"[_d ]", "d 'e", "a spelled letter is its clip, which says the letter's name"},
        {"[_s_r ]", "'E s i 'E X i", "each spelled letter keeps its name's stress"},
        {"[_E ]", "'E", "an upper-case letter says the same name"},
        {"[_# ]", "_", "another spelled character matches no sound"},
        {"[s/I~] [s/i~]", "s 'i~ s 'i~", "each word group has its stress"},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::string(r.why) + ": " + r.phonetic);
        EXPECT_EQ(showSaid(saidFromPhonetic(r.phonetic)), r.said);
    }
}

TEST(UnitSounds, JudgedByTheTableAsTheVoicePlaysIt) {
    ReviewedItem homem;
    homem.kind = "nasal";
    homem.expected = "'o~/o m e~ j";
    std::string why;
    ASSERT_TRUE(parseExpected(homem.expected, homem.sounds, why)) << why;
    // "homem" taken for the key name "home": the table reports it wrong.
    EXPECT_FALSE(judgeSaid(homem, saidFromPhonetic("[rr/O^ /m/e~y ]")).right());
    EXPECT_TRUE(judgeSaid(homem, saidFromPhonetic("[O^ /m/e~y ]")).right());
}

TEST(UnitSounds, UnitsTheDatabaseCannotPlayAreNamed) {
    const std::set<std::string> all = {"$KA", "$ZACIRC", "$S", "$K", "$A"};
    const auto in = [&](const std::set<std::string>& names) {
        return [&names](const std::string& n) { return names.count(diphone::unitKey(n)) > 0; };
    };
    EXPECT_EQ(unplayableUnits("[k/A /z/a^ /s]", in(all)), "");
    // Without "$ZACIRC" and the parts it falls back to, its sound is lost.
    const std::set<std::string> lacking = {"$KA", "$S"};
    EXPECT_NE(unplayableUnits("[k/A /z/a^ /s]", in(lacking)), "");
}

}  // namespace
