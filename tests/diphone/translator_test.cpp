// The translator: golden tables over the real rules and over fixtures for each
// context symbol, the stress marker and the exception lookup; text preparation;
// the loaders' clean failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "diphone/translator.h"
#include "tests/diphone/golden_table.h"

using namespace diphone;

namespace {

const std::string kSource = KIRANO_SOURCE_DIR;
const std::string kFixtures = kSource + "/tests/diphone/fixtures/";
const std::string kGolden = kSource + "/tests/diphone/golden/";

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file closed before a loader opens the returned path. Writing the same name again truncates
// the older file, which the loops over cases rely on.
std::string writeTemp(const std::string& name, const std::string& bytes) {
    // The process id keeps parallel runs of the suite apart.
    const std::string path =
        testing::TempDir() + "diphone_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Reads in binary so that carriage returns stay in the text and the positions computed on it match
// the file. A file that cannot be opened gives an empty string, so callers have to check the size
// themselves.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GoldenSet {
    const char* name;
    std::string table;
    std::string rules;
    std::string exceptions;  // empty: none loaded
};

class GoldenTranslation : public testing::TestWithParam<GoldenSet> {};

TEST_P(GoldenTranslation, EveryCaseGivesItsPhoneticString) {
    const GoldenSet& set = GetParam();
    // The translator's tables are shared by the whole process. Loading rules also drops the
    // exceptions of an earlier set, so a set with an empty exceptions path really runs with none,
    // whatever order the tests take.
    ASSERT_TRUE(loadTranslationRules(set.rules)) << translatorError();
    if (!set.exceptions.empty()) {
        ASSERT_TRUE(loadExceptionWords(set.exceptions)) << translatorError();
    }
    for (const GoldenCase& c : readGoldenTable(set.table)) {
        // Both sides are escaped before comparing, so accents and control bytes can be read in a
        // failure message. The table's path and line are printed to lead straight to the failing
        // entry.
        EXPECT_EQ(escapeBytes(translateToPhonetic(c.input)), escapeBytes(c.expected))
            << set.table << ":" << c.line << " " << c.label << " (input \"" << escapeBytes(c.input)
            << "\")";
    }
}

// The eco.rgr fixture appears both with and without an exception list, which separates what the
// list changes from what the rules do. Each name becomes part of a test name, so it must be unique
// and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Tables, GoldenTranslation,
    testing::Values(GoldenSet{"regras", kGolden + "regras.txt", kSource + "/data/regras.rgr",
                              kSource + "/data/portug.exc"},
                    // Every word the game speaks, as reviewed; vozcheck reads it too.
                    GoldenSet{"catalogo", kSource + "/data/pronuncia-jogo.txt",
                              kSource + "/data/regras.rgr", kSource + "/data/portug.exc"},
                    GoldenSet{"contextos", kGolden + "contextos.txt", kFixtures + "contextos.rgr",
                              ""},
                    GoldenSet{"tonica", kGolden + "tonica.txt", kFixtures + "eco.rgr", ""},
                    GoldenSet{"excecoes", kGolden + "excecoes.txt", kFixtures + "eco.rgr",
                              kFixtures + "excecoes.exc"}),
    [](const testing::TestParamInfo<GoldenSet>& param) { return std::string(param.param.name); });

TEST(PrepareText, AccentsGlidesAndUnknownCharacters) {
    struct Case {
        std::string input, expected;
    };
    const std::vector<Case> cases = {
        {"\xe1\xc1", "a'a'"},
        {"\xe0\xe2\xe3\xc4", "a`a^a~a~"},
        {"\xe5\xe6\xe7", "aaaess"},
        {"\xe8\xe9\xea\xeb", "e`e'e^e\""},
        {"\xec\xed\xee\xef", "i`i'i^i\""},
        {"\xf1\xd1", "nhnh"},
        {"\xf2\xf3\xf4\xf5\xf6\xf8", "o`o'o^o~o`oe"},
        {"\xf9\xfa\xfb\xfc\xdc", "u`u'u^u\"u\""},
        {"\xfd\xff\xfe\xdf", "yythss"},
        {"a\xa0"
         "b",
         "a b"},
        {"\xaa\xba\xb0\xd7", "\xaa\xba\xb0\xd7"},
        {"\x81", std::string(" \0 ", 3)},
        {"\xd0", std::string(" \0 ", 3)},
        {"a\x01"
         "b",
         std::string("a \0 b", 5)},
        {"water", "uater"},
        {"kiwi", "kiui"},
        {"ww", "uu"},
        {"W", "W"},
        {"w w", "w w"},
        {"y", "i"},
        {"a y b", "a i b"},
        {"y.", "y."},
        {"Maya", "Maia"},
        {"d'\xe1gua", "da'gua"},
        {"D'Ouro", "DOuro"},
        {"a'b", "a'b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeBytes(prepareText(c.input)), escapeBytes(c.expected))
            << escapeBytes(c.input);
}

TEST(Translate, LoadingRulesEmptiesTheExceptions) {
    ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
    ASSERT_TRUE(loadExceptionWords(kFixtures + "excecoes.exc"));
    // This first answer shows that the exception was in force, with k and z in place of the
    // letters c and s. Without it, the plain answer after the second load would not prove that
    // anything had been emptied.
    EXPECT_EQ(translateToPhonetic("casa"), "[k/A/z/a]");
    ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
    EXPECT_EQ(translateToPhonetic("casa"), "[c/A/s/a]");
}

TEST(Translate, WithoutRulesEveryLetterIsItsDefaultSegment) {
    // Rules are loaded before being freed so the test covers the freed state and does not depend
    // on what an earlier test left behind.
    ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
    freeTranslationRules();
    EXPECT_EQ(translateToPhonetic("casa"), "[ /_C/ /_A/ /_S/ /_A]");
    EXPECT_TRUE(translationRuleOutputs().empty());
}

TEST(Translate, AWordLongerThanTheBufferGoesOnAsTheNextWord) {
    ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
    // The text has 301 letters. The first 256 fill the buffer and, having no vowel, are spelled as
    // 256 groups. The remaining 44 consonants and the a can be read as one word and give one more
    // group, hence 257.
    const std::string phonetic = translateToPhonetic(std::string(300, 'b') + "a");
    // 256 consonants spelled one by one, then the rest as one word.
    EXPECT_EQ(std::count(phonetic.begin(), phonetic.end(), '['), 257);
}

TEST(Translate, AnyBytesTranslateWithoutFault) {
    ASSERT_TRUE(loadTranslationRules(kSource + "/data/regras.rgr"));
    ASSERT_TRUE(loadExceptionWords(kSource + "/data/portug.exc"));
    // A fixed seed makes the texts the same on each run, so a failure can be repeated. The
    // unsigned multiplication below wraps around by definition of the language.
    uint32_t seed = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        // Lengths run from 0 to 39 and then start over, so the empty text is covered too, 75 times
        // in 3000 rounds.
        const int length = n % 40;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly letters, accents and blanks, with every other byte now and then.
            const uint32_t r = (seed >> 8) % 100;
            // The accent literal has nine characters, so an r such as 69, with remainder 9, picks
            // its terminating zero. That is a valid index and puts zero bytes in the middle of
            // some texts.
            text += r < 60   ? static_cast<char>('a' + r % 26)
                    : r < 80 ? "\xe1\xe3\xe7\xea\xf5 '^~"[r % 10]
                             : static_cast<char>(seed >> 16);
        }
        const std::string phonetic = translateToPhonetic(text);
        // Text that is empty or all blanks must give an empty result. Other text must come out
        // wrapped in brackets, whatever bytes it holds.
        if (text.find_first_not_of(' ') != std::string::npos) {
            EXPECT_EQ(phonetic.front(), '[') << escapeBytes(text);
            EXPECT_EQ(phonetic.back(), ']') << escapeBytes(text);
        } else {
            EXPECT_TRUE(phonetic.empty());
        }
    }
}

TEST(Translate, RuleFieldsKeepTheirFirstCharacters) {
    // focus, contexts: 5 characters; output: 11.
    const std::string path = writeTemp("long.rgr", "(ABCDEFG)=0123456789abcdef\n(A)=a\n");
    ASSERT_TRUE(loadTranslationRules(path)) << translatorError();
    EXPECT_EQ(translateToPhonetic("abcdeg"), "[0123456789A/ /_G]");
}

TEST(Translate, OnlyTheFirst15000ExceptionsAreRead) {
    ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
    std::string list;
    // Letters that text preparation and suffix stripping leave alone.
    auto word = [](int n) {
        // These 22 letters serve as digits of a four-place number, lowest place first, so 22^4 =
        // 234256 words are possible and the 15001 used here are all different. For example, 14999
        // gives "tzib" and 15000 gives "uzib".
        const std::string letters = "abcdefghijklnopqrtuvxz";
        std::string w;
        for (int i = 0; i < 4; ++i, n /= static_cast<int>(letters.size()))
            w += letters[n % letters.size()];
        return w;
    };
    for (int i = 0; i < 15001; ++i) list += word(i) + "=zz" + word(i) + "\n";
    ASSERT_TRUE(loadExceptionWords(writeTemp("many.exc", list))) << translatorError();
    // The entry with index 14999 is the 15000th and must still act, so the word sounds like its
    // replacement. The replacement has six letters and is not itself in the list, so its own
    // translation comes from the rules. The next entry, index 15000, must have no effect.
    EXPECT_EQ(translateToPhonetic(word(14999)), translateToPhonetic("zz" + word(14999)));
    EXPECT_NE(translateToPhonetic(word(15000)), translateToPhonetic("zz" + word(15000)));
}

TEST(Translate, OnlyTheFirst255CharactersOfAnExceptionLineCount) {
    ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
    // The six characters of "longa=" leave 255 - 6 = 249 for the replacement. The final a lies
    // beyond the limit and serves as a probe: had it been read, the replacement would contain a
    // vowel and the count of groups would change.
    ASSERT_TRUE(
        loadExceptionWords(writeTemp("longline.exc", "longa=" + std::string(300, 'b') + "a\n")));
    const std::string phonetic = translateToPhonetic("longa");
    // 249 letters survive, all consonants: spelled one group each.
    EXPECT_EQ(std::count(phonetic.begin(), phonetic.end(), '['), 249);
}

struct LoadFailure {
    const char* label;
    bool rules;  // rules loader, else exception loader
    std::string content;
    std::string expected;  // the error after "path:"
};

TEST(Loaders, FilesWithNothingToUseFailNamingFileAndLine) {
    const std::vector<LoadFailure> cases = {
        {"empty rules", true, "", "0: no rules"},
        {"comments only", true, "; nothing\n;\n", "2: no rules"},
        {"no line can be stored", true, "()=x\n(b)=x\n", "2: no rules"},
        {"empty exceptions", false, "", "0: no entries"},
        {"exception comments only", false, ";x\n", "1: no entries"},
    };
    for (const LoadFailure& c : cases) {
        const std::string path = writeTemp(std::string(c.rules ? "bad.rgr" : "bad.exc"), c.content);
        ASSERT_TRUE(loadTranslationRules(kFixtures + "eco.rgr"));
        const bool loaded = c.rules ? loadTranslationRules(path) : loadExceptionWords(path);
        EXPECT_FALSE(loaded) << c.label;
        EXPECT_EQ(translatorError(), path + ":" + c.expected) << c.label;
        // Translation goes on without a crash whatever was left loaded.
        EXPECT_FALSE(translateToPhonetic("casa").empty()) << c.label;
    }
}

// A line the loader cannot use, or keeps in an odd shape, is named with its
// file and line; the other lines load and translate as written.
TEST(Loaders, ALineAtFaultIsNamedAndTheOthersLoad) {
    const struct {
        const char* label;
        bool rules;  // rules loader, else exception loader over the eco rules
        std::string content;
        std::vector<std::string> warnings;  // each after "path:"
        std::string text, phonetic;         // a translation with what loaded
    } cases[] = {
        {"no opening parenthesis",
         true,
         "(A)=a\nAB)=c\n(B)=b\n",
         {"2: no '(': line skipped"},
         "ab",
         "[A/b]"},
        {"empty focus",
         true,
         "(A)=a\n\n()=x\n(B)=b\n",
         {"3: empty focus: line skipped"},
         "ab",
         "[A/b]"},
        {"focus starting lower-case",
         true,
         "(b)=x\n(A)=a\n",
         {"1: the focus does not begin with a character from ' ' to '_': line skipped"},
         "ab",
         "[A/ /_B]"},
        {"focus outside the chains",
         true,
         "(~A)=x\n(A)=a\n",
         {"1: the focus does not begin with a character from ' ' to '_': line skipped"},
         "a~",
         "[a/ /_~]"},
        // Kept as the fields read: the focus runs to the line's end.
        {"no closing parenthesis",
         true,
         "(A)=a\nA(B=c\n",
         {"2: no ')': kept with the focus running to the line's end"},
         "ab",
         "[A/ /_B]"},
        // Kept with an empty output: the b before a c says nothing.
        {"no equals sign",
         true,
         "(A)=a\n(B)C\n(C)=c\n",
         {"2: no '=': kept with an empty output"},
         "abc",
         "[A//c]"},
        {"lower-case focus",
         true,
         "(Ab)=x\n(A)=a\n",
         {"1: the focus has a lower-case letter: kept, but the rule never matches"},
         "ab",
         "[A/ /_B]"},
        {"lower-case right context",
         true,
         "(A)b=x\n(A)=a\n",
         {"1: the right context has a lower-case letter: kept, but the rule never matches"},
         "ab",
         "[A/ /_B]"},
        {"lower-case left context",
         true,
         "b(A)=x\n(A)=a\n",
         {"1: the left context has a lower-case letter: kept, but the rule never matches"},
         "ba",
         "[ /_B/A]"},
        // Cut to "BCDEF", so it matches before any letters after those five.
        {"long context",
         true,
         "(A)BCDEFG=x\n(A)=a\n",
         {"1: the right context is longer than 5 characters: its first 5 are kept"},
         "abcdefz",
         "[x/ /_B/ /_C/ /_D/ /_E/ /_F/ /_Z]"},
        {"two lines at fault",
         true,
         "AB)=c\n(A)=a\n(B)c\n",
         {"1: no '(': line skipped", "3: no '=': kept with an empty output"},
         "a",
         "[a]"},
        {"exception without equals sign",
         false,
         "casa=kaza\r\ncasa\r\n",
         {"2: no '=': the entry never matches"},
         "casa",
         "[k/A/z/a]"},
        {"exception without word",
         false,
         "=kaza\nsol=sola\n",
         {"1: empty word: the entry never matches"},
         "sol",
         "[s/O/l/a]"},
        // A listed word with an empty replacement would go silent.
        {"exception without replacement",
         false,
         "casa=|note\nsol=sola\n",
         {"1: empty replacement: line skipped, the word is read by the rules"},
         "casa",
         "[c/A/s/a]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path =
            writeTemp(c.rules ? "fault.rgr" : "fault.exc", c.content + ";FIM\n");
        const bool loaded =
            c.rules ? loadTranslationRules(path)
                    : loadTranslationRules(kFixtures + "eco.rgr") && loadExceptionWords(path);
        ASSERT_TRUE(loaded) << translatorError();
        EXPECT_TRUE(translatorError().empty());
        std::vector<std::string> expected;
        for (const std::string& w : c.warnings) expected.push_back(path + ":" + w);
        // The eco fixture has no closing line; only this file's lines count here.
        std::vector<std::string> named;
        for (const std::string& w : translatorWarnings())
            if (w.rfind(path + ":", 0) == 0) named.push_back(w);
        EXPECT_EQ(named, expected);
        EXPECT_EQ(translateToPhonetic(c.text), c.phonetic);
    }
}

// The real files cut short at their middle, in a line and at a line's end:
// each still loads with the lines it has whole (a part line would be read as
// a line of its own), and the cut is told with the file and its last line.
TEST(Loaders, CutFilesKeepTheirWholeLinesAndSaySo) {
    const std::string rules = readAll(kSource + "/data/regras.rgr");
    const std::string words = readAll(kSource + "/data/portug.exc");
    // The start of the first entry line after the middle of the text.
    const auto entryAfterMiddle = [](const std::string& text, char first) {
        // The search includes the newline, so it matches the given character only at the start of
        // a line, and the result points just past that newline. With no match the text's size is
        // returned, which the assertions on the two cuts reject.
        size_t at = text.find(std::string("\n") + first, text.size() / 2);
        return at == std::string::npos ? text.size() : at + 1;
    };
    const auto linesBefore = [](const std::string& text, size_t cut) {
        return std::count(text.begin(), text.begin() + static_cast<long>(cut), '\n');
    };
    const size_t ruleCut = entryAfterMiddle(rules, '(');
    const size_t wordCut = entryAfterMiddle(words, 'r');  // "rainha=", "ruim=": near the end
    ASSERT_LT(ruleCut, rules.size());
    ASSERT_LT(wordCut, words.size());
    const struct {
        const char* label;
        bool rules;
        std::string content;
        long lastLine;  // the line the warning names
    } cases[] = {
        {"rules cut in a line", true, rules.substr(0, ruleCut + 2),
         linesBefore(rules, ruleCut) + 1},
        {"rules cut at a line's end", true, rules.substr(0, ruleCut), linesBefore(rules, ruleCut)},
        {"exceptions cut in a line", false, words.substr(0, wordCut + 2),
         linesBefore(words, wordCut) + 1},
        {"exceptions cut at a line's end", false, words.substr(0, wordCut),
         linesBefore(words, wordCut)},
    };
    ASSERT_TRUE(loadTranslationRules(kSource + "/data/regras.rgr"));
    ASSERT_TRUE(loadExceptionWords(kSource + "/data/portug.exc"));
    EXPECT_TRUE(translatorWarnings().empty());
    // The file's last entry, which every cut leaves out.
    const std::string listedRuim = translateToPhonetic("ruim");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = writeTemp(c.rules ? "cut.rgr" : "cut.exc", c.content);
        // The exception cases load the complete rules first, because loading rules afterwards
        // would empty the list under test.
        const bool loaded = c.rules ? loadTranslationRules(path)
                                    : loadTranslationRules(kSource + "/data/regras.rgr") &&
                                          loadExceptionWords(path);
        ASSERT_TRUE(loaded) << translatorError();
        // Exactly one warning per case also shows that those of the previous case do not pile up.
        // It is an assertion because the next statement takes element 0.
        ASSERT_EQ(translatorWarnings().size(), 1u);
        const std::string& warning = translatorWarnings()[0];
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // warning begins with the path and line.
        EXPECT_EQ(warning.rfind(path + ":" + std::to_string(c.lastLine) + ": ", 0), 0u) << warning;
        EXPECT_NE(warning.find(";FIM"), std::string::npos) << warning;
        EXPECT_FALSE(translateToPhonetic("casa").empty());
        if (!c.rules) {
            // With its entry cut away, "ruim" is read by the rules, and that must differ from the
            // listed pronunciation.
            EXPECT_NE(translateToPhonetic("ruim"), listedRuim);
        }
    }
}

TEST(Loaders, MissingFilesFail) {
    EXPECT_FALSE(loadTranslationRules(kFixtures + "absent.rgr"));
    EXPECT_NE(translatorError().find("absent.rgr: cannot open"), std::string::npos);
    EXPECT_FALSE(loadExceptionWords(kFixtures + "absent.exc"));
    EXPECT_NE(translatorError().find("absent.exc: cannot open"), std::string::npos);
}

TEST(Loaders, CrLfLinesBlankLinesAndNotesAreAccepted) {
    // The third line holds only spaces and must count as blank. The note after '|' must not leak
    // into the output, which the list of rule outputs below confirms by holding "a" and not
    // "a|vowel".
    const std::string path =
        writeTemp("crlf.rgr", "; rules\r\n\r\n   \r\n(A)=a|vowel\r\n(B)=b\r\n");
    ASSERT_TRUE(loadTranslationRules(path)) << translatorError();
    EXPECT_TRUE(translatorError().empty());
    EXPECT_EQ(translateToPhonetic("aba"), "[A/b/a]");
    EXPECT_EQ(translationRuleOutputs(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
