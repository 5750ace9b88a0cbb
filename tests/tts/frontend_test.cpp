// The front end without MBROLA: golden tables on the real data for
// normalisation, numbers, stress and the word lists; the rules and the prosody
// on small fixtures, line by line; every loader on broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "tests/diphone/golden_table.h"
#include "text/cp1252.h"
#include "tts/data_file.h"
#include "tts/engine.h"
#include "tts/normalize.h"
#include "tts/numbers.h"
#include "tts/prosody.h"
#include "tts/rules.h"
#include "tts/stress.h"
#include "tts/word_lists.h"

namespace {

// The three paths end in a slash because the tests append bare file names to them.
const std::string kData = std::string(KIRANO_SOURCE_DIR) + "/data/velnatts/";
const std::string kGolden = std::string(KIRANO_SOURCE_DIR) + "/tests/tts/golden/";
const std::string kFixtures = std::string(KIRANO_SOURCE_DIR) + "/tests/tts/fixtures/";

// Runs of spaces count as one, and the ends are trimmed.
std::string squeeze(const std::string& s) {
    // A space is kept only after a character that is not one, so leading spaces vanish and a run
    // shrinks to one. At most one space can then be left at the end, which is why a single
    // pop_back is enough: "  a  b  " becomes "a b " and then "a b".
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The slash depends on what has been gathered so far, not on the index. An empty line in the
// middle therefore shows as "//" and one at the end as a closing "/", but empty lines at the very
// start leave no trace: {"", "a"} gives "a" and {"a", ""} gives "a/".
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "/") + l;
    return out;
}

// The loaders fill tables that the lookups later read without being handed them, so a test has to
// load its lists before it asks anything. A failed ASSERT leaves only this helper; the calling
// test goes on and shows its own failures too.
void loadRealLists() {
    std::string error;
    ASSERT_TRUE(tts::loadExceptionList(kData + "portug.exc", error)) << error;
    ASSERT_TRUE(tts::loadAbbreviations(kData + "portug.abr", error)) << error;
}

// Only the result is squeezed, so the expected column of both tables has to be written with single
// spaces and no blanks at the ends.
TEST(Normalisation, GoldenTables) {
    loadRealLists();
    for (const char* table : {"numeros.txt", "normalizacao.txt"})
        for (const GoldenCase& c : readGoldenTable(kGolden + table))
            EXPECT_EQ(escapeBytes(squeeze(tts::normalizeText(c.input))), escapeBytes(c.expected))
                << table << ":" << c.line << " " << c.label;
}

// In the single-byte Latin alphabet used here a small letter lies 32 above its capital, both for A
// to Z and for the accented range: 0xc1 pairs with 0xe1.
TEST(Normalisation, CharacterNamesOfBothCases) {
    for (int code = 'A'; code <= 'Z'; ++code)
        EXPECT_EQ(tts::characterName(static_cast<char>(code)),
                  tts::characterName(static_cast<char>(code + 32)));
    for (int code = 0xc0; code <= 0xdc; ++code) {
        // 0xd7 is the multiplication sign and 0xf7, 32 above it, the division sign. They are no
        // capital and small letter, so the pair is left out here and the first is checked on its
        // own below.
        if (code == 0xd7) continue;
        EXPECT_EQ(tts::characterName(static_cast<char>(code)),
                  tts::characterName(static_cast<char>(code + 32)));
    }
    // These codes have no name and must give an empty string. They include the control codes, the
    // no-break space 160, and the letters at the end of the accented range that the loop above
    // stops short of. Codes above 127 turn negative where char is signed, so a lookup by code has
    // to cope with that.
    for (int code : {0, 9, 127, 160, 221, 222, 223, 253, 254, 255})
        EXPECT_EQ(tts::characterName(static_cast<char>(code)), "") << code;
    EXPECT_EQ(tts::characterName('\xd7'), "vezes");
}

TEST(Numbers, ReadNumberMovesPastWhatItUsed) {
    // end is the index of the first character not used. In "1.000,5" the dot has three digits
    // after it and is taken, the comma is not, giving 5; in "1.00" two digits do not make a group,
    // so reading stops at 1. "2os." is taken with its dot, while the bare "o" of "3o" stays.
    // Sixteen digits in a row are cut after fifteen.
    struct Case {
        std::string text;
        size_t end;
    } cases[] = {{"123 abc", 3}, {"1.000,5", 5}, {"1.00", 1}, {"2os. x", 4},
                 {"3o", 1},      {"12-34x", 5},  {"0800", 4}, {"1234567890123456", 15}};
    for (const Case& c : cases) {
        // pos goes in as the start of the number and comes out moved, so it has to be set back for
        // each text.
        size_t pos = 0;
        tts::readNumber(c.text, pos);
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

TEST(Numbers, CardinalsStopAt15Digits) {
    // A 16th digit leaves the whole number without words, not its last 15 read.
    EXPECT_EQ(tts::cardinalWords(1000000000000000ULL), "");
    EXPECT_EQ(tts::cardinalWords(1000000000000001ULL), "");
}

TEST(Stress, GoldenTable) {
    for (const GoldenCase& c : readGoldenTable(kGolden + "tonica.txt")) {
        // The expected column holds either "u", for a word without stress, or a number. The branch
        // must leave the loop early, because std::stoi throws on "u".
        if (c.expected == "u") {
            EXPECT_TRUE(tts::isUnstressedWord(c.input)) << c.line << " " << c.label;
            continue;
        }
        EXPECT_FALSE(tts::isUnstressedWord(c.input)) << c.line;
        EXPECT_EQ(tts::findStressPosition(c.input), std::stoi(c.expected))
            << c.line << " " << c.label;
    }
}

TEST(WordLists, ExceptionsOnTheirFixture) {
    std::string error;
    ASSERT_TRUE(tts::loadExceptionList(kFixtures + "excecoes.exc", error)) << error;
    // Whole words only: an S or M more is another word (FORAM is not FORA).
    const std::pair<const char*, const char*> cases[] = {{"CASA", "KAZA"},
                                                         {"CASAS", "CASAS"},
                                                         {"CASAM", "CASAM"},
                                                         {"CASASM", "CASASM"},
                                                         {"FORA", "F\xd3RA"},
                                                         {"FORAM", "FORAM"},
                                                         {"FORAS", "FORAS"},
                                                         {"CAS", "CAS"},
                                                         {"MESAS", "MESAS"},
                                                         {"S", "S"},
                                                         {"", ""}};
    for (const auto& [word, expected] : cases) EXPECT_EQ(tts::applyExceptions(word), expected);
}

TEST(WordLists, RealListsGolden) {
    loadRealLists();
    // Words go in as capitals, with accents as single bytes: 0xc9 is the E with an acute accent
    // and 0xd3 the O with one. The plural ELAS gets the same change as ELA.
    EXPECT_EQ(tts::applyExceptions("ELA"), "\xc9LA");
    EXPECT_EQ(tts::applyExceptions("ELAS"), "\xc9LAS");
    EXPECT_EQ(tts::applyExceptions("PR\xd3XIMOS"), "PR\xd3SSIMOS");
    // When the tests share one process, this also shows that loading a list replaces the earlier
    // one, since the fixture of the test above makes KAZAS of the same word.
    EXPECT_EQ(tts::applyExceptions("CASAS"), "CASAS");
    // Case does not matter in the lookup, but the dot does: "Sr." finds nothing, so a caller has
    // to cut the dot off first. An empty answer means that there is no such abbreviation.
    for (const char* form : {"sr", "Sr", "SR"}) EXPECT_EQ(tts::findAbbreviation(form), "senhor");
    EXPECT_EQ(tts::findAbbreviation("Sr."), "");
    EXPECT_EQ(tts::findAbbreviation("Exmo"), "excelent\xedssimo");
    EXPECT_EQ(tts::findAbbreviation("Prof"), "professor");
    EXPECT_EQ(tts::findAbbreviation("casa"), "");
}

TEST(Rules, ContextSymbols) {
    std::string error;
    ASSERT_TRUE(tts::loadPronunciationRules(kFixtures + "contextos.nrl", error)) << error;
    const std::pair<const char*, const char*> cases[] = {
        {"AB", "a/bv"},       {"TB", "t/b"},           {"B", "b"},        // # left: a vowel
        {"OC", "o/cback"},    {"EC", "e/c"},           {"C", "c"},        // ] left: a back vowel
        {"D", "dstart"},      {"AD", "a/dstart"},      {"TD", "t/d"},     // _ left: start or vowel
        {"SF", "s/fnrs"},     {"TF", "t/f"},                              // | left: N R S
        {"GL", "gl/lend"},    {"GA", "g/a"},                              // & right: L M N R Z
        {"JT", "jc/t"},       {"JL", "j/lend"},        {"J", "j"},        // * right, not at the end
        {"KE", "kf/e"},       {"KA", "k/a"},                              // + right: front vowel
        {"LT", "lend/t"},     {"LH", "l/h"},           {"LA", "l/a"},     // [ right: end or not H
        {"MS", "mfin/s"},     {"M", "mfin"},           {"MA", "m/a"},     // \ then %: optional S
        {"NA", "nv/a"},       {"N", "nedge"},          {"NT", "n/t"},     // # and % right
        {"SAT", "s/a/svt"},   {"SAAT", "s/a/a/t"},                        // # is one vowel
        {"P", "pstart"},      {"AP", "a/pend"},        {"APA", "a/p/a"},  // % left and right
        {"AQA", "a/a"},                                                   // no rule: nothing
        {"\xc1TU", "t/upos"}, {"\xc1STU", "s/t/upos"},                    // ' left: after a marked
        {"ATU", "a/t/u"},     {"\xc1U", "u"},          {"TU", "t/u"},     // vowel and consonants
    };
    for (const auto& [word, expected] : cases) {
        tts::PhonemeList list;
        tts::wordToPhonemes(word, 0, list);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back(), "") << word << ": a word ends with an empty line";
        list.pop_back();
        EXPECT_EQ(joined(list), expected) << word;
    }
}

TEST(Rules, FirstRuleWinsOutputsSplitAndStressMark) {
    std::string error;
    ASSERT_TRUE(tts::loadPronunciationRules(kFixtures + "regras.nrl", error)) << error;
    struct Case {
        const char* word;
        // The position counts letters from 1: in CASA, 2 is the first A, so the mark lands there
        // and gives k/>a/s/a. 0 and a position past the end, such as 9, mark nothing.
        int stress;
        const char* expected;
    } cases[] = {
        {"CE", 0, "s/e"},        {"CI", 0, "s/i"},       {"CA", 0, "k/a"},  // (C)+ before (C)
        {"C\xc9", 0, "s"},       {"XA", 1, ">k/s/a"},                       // k&s: two lines
        {"CHA", 2, "x/>a"},   // stress inside a two-letter focus: the next rule
        {"ABTA", 2, ">t/a"},  // a rule with no output passes the mark on
        {"CASA", 2, "k/>a/s/a"}, {"CASA", 0, "k/a/s/a"}, {"CASA", 9, "k/a/s/a"},
    };
    for (const Case& c : cases) {
        tts::PhonemeList list;
        tts::wordToPhonemes(c.word, c.stress, list);
        // The line that ends the word goes, as in the test above, so that the expected texts need
        // no closing slash.
        list.pop_back();
        EXPECT_EQ(joined(list), c.expected) << c.word << " " << c.stress;
    }
}

TEST(Rules, PhonetizeLinesMarkersStressAndFinalConsonants) {
    std::string error;
    ASSERT_TRUE(tts::loadPronunciationRules(kFixtures + "regras.nrl", error)) << error;
    ASSERT_TRUE(tts::loadExceptionList(kFixtures + "excecoes.exc", error)) << error;
    // A word gives a header with ";" before its tag, its phonemes and an empty line; a punctuation
    // mark gives a header and a pause but no empty line. The final consonant looks at the next
    // entry: mar keeps r before azul, but takes r2 before sol and before a comma, even with azul
    // behind the comma. In the same way the s of mas becomes z before ela.
    struct Case {
        std::vector<std::string> tagged;
        const char* expected;
    } cases[] = {
        {{"555|mar", "555|azul"}, ";555|mar/m/>a/r//;555|azul/a/z/>u/l//__"},
        {{"555|mar", "555|sol"}, ";555|mar/m/>a/r2//;555|sol/s/>o/l//__"},
        {{"555|mar", "555|,", "555|azul"}, ";555|mar/m/>a/r2//;555|,/_,/;555|azul/a/z/>u/l//__"},
        {{"555|mas", "555|ela"}, ";555|mas/m/>a/z//;555|ela/>e/l/a//__"},
        {{"555|com", "555|de"}, ";555|com/k/o/m//;555|de/d/e//__"},
        {{"555|casa", "555|.", "555|"}, ";555|casa/k/>a/z/a//;555|./_./;555|/__//__"},
        {{"555| "}, ";555| /__"},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(tts::phonetizeLines(c.tagged)), c.expected);
}

// Words of a text as tagged lines, and the phoneme list in the table's form.
std::string phonemesOfText(const std::string& text) {
    std::vector<std::string> tagged;
    size_t start = 0;
    // The bound includes text.size(), so an empty text, or one ending in a space, still gives a
    // last empty word. For the last word the missing space is taken to be at the end, and the step
    // past it ends the loop.
    while (start <= text.size()) {
        size_t space = text.find(' ', start);
        if (space == std::string::npos) space = text.size();
        // Every word gets the same fixed tag; patterns play no part in the golden phonemes.
        tagged.push_back("555|" + text.substr(start, space - start));
        start = space + 1;
    }
    std::string out;
    for (const std::string& line : tts::phonetizeLines(tagged)) {
        // A header becomes the blank between two words and the empty lines are dropped, while each
        // phoneme is followed by a slash. The lines ";555|mar", "m", ">a", "r", "", "__" thus
        // become "m/>a/r/__/", and the table has to hold that last pause as well.
        if (!line.empty() && line[0] == ';') {
            if (!out.empty()) out += ' ';
        } else if (!line.empty()) {
            out += line + "/";
        }
    }
    return out;
}

// The input goes straight to the phonemes without normalizeText, so the table has to hold plain
// words, with numbers and abbreviations already written out.
TEST(Rules, RealRulesGolden) {
    std::string error;
    ASSERT_TRUE(tts::loadPronunciationRules(kData + "portug.nrl", error)) << error;
    ASSERT_TRUE(tts::loadExceptionList(kData + "portug.exc", error)) << error;
    for (const GoldenCase& c : readGoldenTable(kGolden + "regras.txt"))
        EXPECT_EQ(escapeBytes(phonemesOfText(c.input)), escapeBytes(c.expected))
            << "regras.txt:" << c.line << " " << c.label;
}

// The prosody and diphone tables outlive a test and other tests load other files into them, so
// both are loaded again before each test. A failed ASSERT in SetUp keeps the test body from
// running.
class Prosody : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(tts::loadProsody(kFixtures + "prosodia.pro", error)) << error;
        ASSERT_TRUE(tts::loadDiphoneDefinitions(kFixtures + "difones.dfn", error)) << error;
    }
};

TEST_F(Prosody, PhrasesAndPatterns) {
    // The two spaces after "mundo" and the one at the end leave no entries. The three dots come
    // out as a single full stop tagged [.-], the last one is tagged [..], and an empty [--] entry
    // follows each of them as it opens the list.
    const std::vector<std::string> entries = tts::splitPhrases("Ol\xe1, mundo  de ... casa. ");
    EXPECT_EQ(joined(entries),
              "[--]/[XX]Ol\xe1/[,,],/[XX]mundo/[PR]de/[.-]./[--]/[XX]casa/[..]./[--]");
    // --||=786 first; |XX|XX=?38 wants a listed next; ||..=?21 before a full stop;
    // ? takes the third digit of the pattern before.
    EXPECT_EQ(joined(tts::choosePatterns(entries)),
              "555|/786|Ol\xe1/555|,/555|mundo/555|de/555|./555|/521|casa/555|./555|");
}

// Each pattern feeds the next: a gets 786 after the opening entry, its last digit 6 fills ?38 to
// make 638 for b, and the 8 of that fills ?21 to make 821 for c.
TEST_F(Prosody, PatternContinuation) {
    EXPECT_EQ(joined(tts::choosePatterns({"[--]", "[XX]a", "[XX]b", "[XX]c", "[..]."})),
              "555|/786|a/638|b/821|c/555|.");
}

TEST_F(Prosody, PhonemeLines) {
    // An expected line is the phoneme, its length in milliseconds and, where there is a target,
    // its place in percent and the pitch in hertz. Fractions are cut: a stressed s of 90 ms gives
    // 90 x 1.45 = 130.5, written 130. In the second case k lasts 80 x 0.8 = 64 ms, and its pitch
    // is 230 x 1.4 x 1.5 = 483.
    struct Case {
        tts::PhonemeList phonemes;
        // Both factors are plain doubles and go to buildPhonemeLines in this order, pitch first;
        // swapped, they would still compile.
        double pitch, duration;
        const char* expected;
    } cases[] = {
        // first phoneme at 50 % with P1, stressed 145 % at 80 % with P2, last at 50 % with P3
        {{";555|casa", "k", ">a", "s", "a", "", "__"},
         1.0,
         1.0,
         ";casa/k 80 50 230/a 145 80 230/s 130/a 145 50 230//_ 150 50 230"},
        // pitch factor 1.5, duration factor 0.8; P1 = 9 is 140 %
        {{";955|ka", "k", "a", ""}, 1.5, 0.8, ";ka/k 64 50 483/a 80/"},
        // digit 0 of TABHERTZ: no target
        {{";000|ka", "k", ">a", ""}, 1.0, 1.0, ";ka/k 80/a 145/"},
        // 12 letters (header 13 long): 90 % before the stress; 13 letters: 80 %
        {{";555|kaaaaaaaaaaa", "k", ""}, 1.0, 1.0, ";kaaaaaaaaaaa/k 72 50 230/"},
        {{";555|kaaaaaaaaaaaa", "k", ">a", ""},
         1.0,
         1.0,
         ";kaaaaaaaaaaaa/k 64 50 230/a 145 80 230/"},
        // stress lasts until the character 168 or the end of the word
        {{";555|kasa", "k", ">a", "s",
          "\xa8"
          "a",
          ""},
         1.0,
         1.0,
         ";kasa/k 80 50 230/a 145 80 230/s 130/a 100 50 230/"},
        // pauses: explicit, by name, unknown names 100 ms
        {{"_ 300", "_,", "_"}, 1.0, 0.5, "_ 150 50 230/_ 100/_ 50"},
        // a duration or pitch out of all measure is held to 10 s and 2000 Hz, never
        // overflowed; a negative pause is none
        {{"_ 100720700", "_ -2147483648"}, 1.0, 1.0, "_ 10000 50 230/_ 0"},
        {{";555|ka", "k", ">a", ""}, 1e6, 1e12, ";ka/k 10000 50 2000/a 10000 80 2000/"},
        // a missing pair: y when the voice has previous-y, else a pause
        {{";555|ks", "k", "s", "", ";555|x", "x", ""},
         1.0,
         1.0,
         ";ks/k 80 50 230/y 50/s 90//;x/_ 50/x 60 50 230/"},
        // after r2 a pause bridges when r2-_ exists; the check spans word boundaries
        {{";555|r", "r2", "", ";555|a", "a", ""},
         1.0,
         1.0,
         ";r/_ 50/r2 70 50 230//;a/_ 50/a 100 50 230/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(tts::buildPhonemeLines(c.phonemes, c.pitch, c.duration)), c.expected);
}

// Writes a file and returns its path.
std::string writeFile(const std::string& name, const std::string& content) {
    const std::string path = testing::TempDir() + "/" + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader opens it. Binary mode keeps the bytes as given, and truncation lets a name
    // be used again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

using Loader = bool (*)(const std::string&, std::string&);

TEST(Loaders, MalformedFilesNameFileAndLine) {
    struct Case {
        Loader load;
        const char* name;
        std::string content;
        const char* where;
    } cases[] = {
        {tts::loadPronunciationRules, "a.nrl", "", ":1: empty file"},
        {tts::loadPronunciationRules, "b.nrl", "(A)=a\n(B)=b\n", ":2: the file ends before"},
        {tts::loadPronunciationRules, "c.nrl", "(A)=a\n(B=b\n;FIM\n", ":2: missing ')'"},
        {tts::loadPronunciationRules, "d.nrl", "(A)=a\nB)=b\n;FIM\n", ":2: missing '('"},
        {tts::loadPronunciationRules, "e.nrl", "(A)a\n;FIM\n", ":1: missing '='"},
        {tts::loadPronunciationRules, "f.nrl", "\n()=a\n;FIM\n", ":2: empty focus"},
        {tts::loadPronunciationRules, "g.nrl", "ABCDEF(A)=a\n;FIM\n", ":1: left, focus"},
        {tts::loadPronunciationRules, "h.nrl", "(A)=abcdefghijkl\n;FIM\n", ":1: output longer"},
        {tts::loadExceptionList, "a.exc", "\n\n", ":1: empty file"},
        {tts::loadExceptionList, "d.exc", "CASA=KAZA\n", ":1: the file ends before"},
        {tts::loadAbbreviations, "c.abr", "Sr=senhor\n;FI", ":2: the file ends before"},
        {tts::loadProsody, "a.pro", "[CHAVES]\nde=PR\n;FIM\n", ":2: Dura\xe7\xe3o dos difones"},
        {tts::loadProsody, "d.pro", "[DURA\xc7\xc3O]\na=8\n;FIM\n",
         ":2: Pros\xf3"
         "dia: palavras"},
        {tts::loadProsody, "i.pro", "[DURA\xc7\xc3O]\na=8\n[CHAVES]\nde=PR\n;FIM\n",
         ":4: Pros\xf3"
         "dia: especifica"},
        {tts::loadProsody, "h.pro",
         "[DURA\xc7\xc3O]\na=8\n[CHAVES]\nde=PR\n[PROS\xd3"
         "DIA]\n|XX|=555\n;FIM\n",
         ":6: TABHERTZ missing"},
        {tts::loadDiphoneDefinitions, "b.dfn", "a-b\n", ":1: the file ends before"},
        {tts::loadDiphoneDefinitions, "c.dfn", "", ":1: empty file"},
    };
    for (const Case& c : cases) {
        const std::string path = writeFile(c.name, c.content);
        std::string error;
        EXPECT_FALSE(c.load(path, error)) << c.name;
        EXPECT_NE(error.find(path + c.where), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(tts::loadPronunciationRules(testing::TempDir() + "/absent.nrl", error));
    EXPECT_NE(error.find("absent.nrl"), std::string::npos);
}

// Everything the game says: the unit voice's text list (messages, instructions,
// menus), the recorded messages' texts and the listening corpus, in cp1252.
std::vector<std::string> gameTexts() {
    std::vector<std::string> texts;
    const std::string root = std::string(KIRANO_SOURCE_DIR) + "/";
    std::ifstream list(root + "data/textos-jogo.txt", std::ios::binary);
    std::string line;
    while (std::getline(list, line))
        if (!line.empty() && line[0] != ';') texts.push_back(line);
    // key<TAB>text and id<TAB>kind<TAB>action<TAB>argument<TAB>expected, UTF-8;
    // a corpus argument is a text when its action is "text"
    for (const char* name : {"data/mensagens.tsv", "bench/intelligibility/corpus.tsv"}) {
        std::ifstream in(root + name, std::ios::binary);
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> f;
            for (size_t start = 0, tab;; start = tab + 1) {
                tab = line.find('\t', start);
                f.push_back(line.substr(start, tab - start));
                if (tab == std::string::npos) break;
            }
            if (f.size() == 2) texts.push_back(text::utf8ToCp1252(f[1]));
            if (f.size() == 5) {
                texts.push_back(text::utf8ToCp1252(f[4]));
                if (f[2] == "text") texts.push_back(text::utf8ToCp1252(f[3]));
            }
        }
    }
    return texts;
}

// The names one coda sound may take: br4 links s2 (s, or z before a voiced
// consonant) and r2 to consonants, s, z and r to vowels.
std::vector<std::string> codaForms(const std::string& name) {
    if (name == "s" || name == "z") return {"s2"};
    if (name == "s2") return {"s", "z"};
    if (name == "r") return {"r2"};
    if (name == "r2") return {"r"};
    return {};
}

// The phoneme name of an MBROLA line, "" for comments and word ends.
std::string nameOf(const std::string& line) {
    if (line.empty() || line[0] == ';') return {};
    return line.substr(0, line.find(' '));
}

// A bridge is an extra sound (the y of "fes-i-ta") or a gap. Where the sound
// before it has another name that the voice links both to what comes before
// and to what follows, the front end chose the wrong name.
TEST(Bridges, NoneInTheGameTextsThatAPairOfTheVoiceCouldReplace) {
    const std::string folder = std::string(KIRANO_BUILD_DATA_ROOT) + "/velnatts";
    const tts::EngineFiles files = tts::velnaFilesIn(folder);
    std::string error;
    ASSERT_TRUE(tts::loadPronunciationRules(files.rules, error)) << error;
    ASSERT_TRUE(tts::loadExceptionList(files.exceptions, error)) << error;
    ASSERT_TRUE(tts::loadAbbreviations(files.abbreviations, error)) << error;
    ASSERT_TRUE(tts::loadProsody(files.prosody, error)) << error;
    ASSERT_TRUE(tts::loadDiphoneDefinitions(files.definitions, error)) << error;
    const std::vector<std::string> texts = gameTexts();
    ASSERT_GT(texts.size(), 500u);
    size_t bridges = 0, replaceable = 0;
    std::map<std::string, std::string> examples;  // "pair (better pair)" -> a text with it
    for (const std::string& text : texts) {
        std::vector<tts::Bridge> found;
        const std::vector<std::string> lines = tts::velnaPhonemeLines(text, &found);
        bridges += found.size();
        for (const tts::Bridge& b : found) {
            // the sound before the one the bridge follows
            std::string before = "_";
            for (size_t i = b.line, seen = 0; i-- > 0;)
                if (!nameOf(lines[i]).empty() && ++seen == 2) {
                    before = nameOf(lines[i]);
                    break;
                }
            for (const std::string& form : codaForms(b.previous))
                if (tts::isDiphoneDefined(before, form) && tts::isDiphoneDefined(form, b.next)) {
                    ++replaceable;
                    examples.emplace(before + " " + b.previous + "-" + b.next + " (" + form + ")",
                                     text::cp1252ToUtf8(text));
                }
        }
    }
    std::string list;
    for (const auto& [pair, text] : examples) list += "\n  " + pair + ": " + text;
    EXPECT_EQ(replaceable, 0u) << "of " << bridges
                               << " bridges; missing pairs (a better name):" << list;
    tts::freeWordLists();
    tts::freeDiphoneDefinitions();
    tts::freePronunciationRules();
}

// The lists and the prosody file never refuse a line: one they cannot use is
// left out (a field longer than the format holds is cut) and told by file and
// line, and every other line is kept.
TEST(Loaders, UnusableLinesAreLeftOutToldAndTheRestKept) {
    const std::string longLine = "LONGA=" + std::string(300, 'B');
    struct Case {
        Loader load;
        const char* name;
        std::string content;
        std::vector<std::string> told;  // ":line: why" of each line told, in order
        std::function<void()> kept;     // checks that the usable lines were kept
    } cases[] = {
        {tts::loadExceptionList,
         "a.exc",
         "MESA\nCASA=KAZA\nPORTA=\nPORTA=|x\n=X\nFORA=F\xd3RA\n;FIM\n",
         {":1: expected WORD=", ":3: expected WORD=", ":4: expected WORD=", ":5: expected WORD="},
         [] {
             EXPECT_EQ(tts::applyExceptions("CASA"), "KAZA");
             EXPECT_EQ(tts::applyExceptions("FORA"), "F\xd3RA");
             EXPECT_EQ(tts::applyExceptions("MESA"), "MESA");
             EXPECT_EQ(tts::applyExceptions("PORTA"), "PORTA");
         }},
        {tts::loadExceptionList,
         "b.exc",
         longLine + "\n;FIM\n",
         {":1: longer than 255"},
         [] { EXPECT_EQ(tts::applyExceptions("LONGA"), std::string(249, 'B')); }},
        {tts::loadAbbreviations,
         "a.abr",
         "Dr doutor\nSr=senhor\n = x\nProf=\n;FIM\n",
         {":1: expected abbreviation=", ":3: expected abbreviation=", ":4: expected abbreviation="},
         [] {
             EXPECT_EQ(tts::findAbbreviation("sr"), "senhor");
             EXPECT_EQ(tts::findAbbreviation("prof"), "");
         }},
        {tts::loadProsody,
         "a.pro",
         "[DURA\xc7\xc3O]\nk 80\nk=x\na=90\naaa=50\n[CHAVES]\nde=PRX\nola=P\n[PROS\xd3"
         "DIA]\nHERTZ=abc\nTABHERTZ=1,2\nTABHERTZ=0,50,60,70,80,100,110,120,130,140\n|XX|=5x5\n"
         "|XX|\n|XX|=786\n;FIM\n",
         {":2: Configura\xe7\xe3o da pros\xf3"
          "dia: fonema errado: k 80",
          ":3: Configura\xe7\xe3o da pros\xf3"
          "dia: fonema errado: k=x: 100 ms",
          ":5: a phoneme name holds 2", ":7: a key code holds 2",
          ":8: Configura\xe7\xe3o da pros\xf3"
          "dia: chave errada: ola=P",
          ":10: HERTZ", ":11: TABHERTZ", ":13: expected previous|current|next",
          ":14: Configura\xe7\xe3o da pros\xf3"
          "dia: chave errada: |XX|"},
         [] {
             std::string error;
             ASSERT_TRUE(tts::loadDiphoneDefinitions(kFixtures + "difones.dfn", error)) << error;
             // k took 100 ms, a its 90; HERTZ stayed 230; the second TABHERTZ was read
             EXPECT_EQ(joined(tts::buildPhonemeLines({";555|ka", "k", "a", ""}, 1.0, 1.0)),
                       ";ka/k 100 50 230/a 90/");
             EXPECT_EQ(joined(tts::splitPhrases("de ola")), "[--]/[PR]de/[XX]ola");
             EXPECT_EQ(joined(tts::choosePatterns(tts::splitPhrases("ola"))), "555|/786|ola");
         }},
        {tts::loadDiphoneDefinitions,
         "a.dfn",
         "a-b\nc\n_-k\n;FIM\n",
         {":2: expected a pair of phoneme names"},
         [] {
             EXPECT_TRUE(tts::isDiphoneDefined("a", "b"));
             EXPECT_TRUE(tts::isDiphoneDefined("_", "k"));
         }},
    };
    tts::forgetAllSkippedLines();
    for (const Case& c : cases) {
        const std::string path = writeFile(c.name, c.content);
        std::string error;
        ASSERT_TRUE(c.load(path, error)) << c.name << ": " << error;
        const std::vector<std::string> told = tts::skippedLines();
        ASSERT_EQ(told.size(), c.told.size()) << c.name << ": " << joined(told);
        for (size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(told[i].rfind(path + c.told[i], 0), 0u) << c.name << ": " << told[i];
        c.kept();
        // Loading the file again tells its lines once, not twice.
        ASSERT_TRUE(c.load(path, error));
        EXPECT_EQ(tts::skippedLines().size(), c.told.size()) << c.name;
        tts::forgetAllSkippedLines();
    }
    tts::freeWordLists();
    tts::freeDiphoneDefinitions();
}

// Each real data file cut short (at a few places, inside lines too) fails
// cleanly, naming the file.
TEST(Loaders, RealFilesTruncated) {
    const std::string built = std::string(KIRANO_BUILD_DATA_ROOT) + "/velnatts/";
    const std::pair<const char*, Loader> files[] = {{"portug.nrl", tts::loadPronunciationRules},
                                                    {"portug.exc", tts::loadExceptionList},
                                                    {"portug.abr", tts::loadAbbreviations},
                                                    {"portug.pro", tts::loadProsody},
                                                    {"portug.dfn", tts::loadDiphoneDefinitions}};
    for (const auto& [name, load] : files) {
        const std::string source = std::string(name) == "portug.dfn" ? built + name : kData + name;
        std::string whole, error;
        {
            std::ifstream in(source, std::ios::binary);
            whole.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_FALSE(whole.empty()) << source;
        tts::forgetAllSkippedLines();
        ASSERT_TRUE(load(source, error)) << error;
        // Our own files use every line they hold.
        EXPECT_EQ(joined(tts::skippedLines()), "") << name;
        for (const size_t cut : {size_t{0}, whole.size() / 3, whole.size() / 2, whole.size() - 3}) {
            const std::string path = writeFile(std::string("cut_") + name, whole.substr(0, cut));
            EXPECT_FALSE(load(path, error)) << name << " cut at " << cut;
            EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        }
    }
}

}  // namespace
