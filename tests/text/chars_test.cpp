/*
 * Checks the cp1252 case mapping and the ASCII character classes byte by byte. The case mapping is
 * held against two independent references, a hand-written table of letter pairs and the C
 * library's Unicode mapping, and then against a list of awkward bytes and some whole strings. The
 * Unicode comparison switches the process-wide LC_CTYPE locale and must put it back, since later
 * tests in the same program would inherit it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "text/chars.h"
#include "text/cp1252.h"

namespace {

// Every cp1252 letter that has the other case in cp1252, the two strings in
// step; every byte not listed keeps its case.
const std::string kSmall =
    "abcdefghijklmnopqrstuvwxyz"
    "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef"
    "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf8\xf9\xfa\xfb\xfc\xfd\xfe"
    "\x9a\x9c\x9e\xff";
// Pairs go by index, so a letter added here needs its partner at the same place in kSmall. Both
// strings skip the sign in the middle of the accented range (0xD7 here, 0xF7 there); the last pair
// is 0x9F with 0xFF.
const std::string kCapital =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
    "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd8\xd9\xda\xdb\xdc\xdd\xde"
    "\x8a\x8c\x8e\x9f";

TEST(Cp1252Case, GoldenPairsOverEveryByte) {
    // An index found in one string is used on the other below, so unequal lengths must stop the
    // test here.
    ASSERT_EQ(kSmall.size(), kCapital.size());
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // For 0xE7, small is 33 and capital is npos: the expected upper case is kCapital[33],
        // 0xC7, and the lower case is the byte itself.
        const size_t small = kSmall.find(c), capital = kCapital.find(c);
        const char upper = small == std::string::npos ? c : kCapital[small];
        const char lower = capital == std::string::npos ? c : kSmall[capital];
        EXPECT_EQ(text::upperCp1252(c), upper) << "byte " << b;
        EXPECT_EQ(text::lowerCp1252(c), lower) << "byte " << b;
    }
}

TEST(Cp1252Case, TheBytesThatWereGotWrong) {
    const struct {
        unsigned char byte, upper, lower;
        const char* why;
    } cases[] = {
        {0xF7, 0xF7, 0xF7, "division sign: no letter"},
        {0xD7, 0xD7, 0xD7, "multiplication sign: no letter"},
        {0xFF, 0x9F, 0xFF, "y with diaeresis: its capital is at 0x9F"},
        {0x9F, 0x9F, 0xFF, "capital Y with diaeresis"},
        {0xDF, 0xDF, 0xDF, "sharp s: no capital in cp1252"},
        {0xB5, 0xB5, 0xB5, "micro sign: its capital is Greek"},
        {0x83, 0x83, 0x83, "f with hook: its capital is not in cp1252"},
        {0x9A, 0x8A, 0x9A, "s with caron"},
        {0x8C, 0x8C, 0x9C, "capital OE"},
        {0xAA, 0xAA, 0xAA, "feminine ordinal"},
        {0xC0, 0xC0, 0xE0, "A with grave"},
        {0xFE, 0xDE, 0xFE, "thorn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Back to unsigned before comparing: where char is signed, 0x9F would otherwise compare as
        // -97 against 159.
        EXPECT_EQ(static_cast<unsigned char>(text::upperCp1252(static_cast<char>(c.byte))),
                  c.upper);
        EXPECT_EQ(static_cast<unsigned char>(text::lowerCp1252(static_cast<char>(c.byte))),
                  c.lower);
    }
}

// Unicode's simple case mapping, where cp1252 holds the result, is the same.
TEST(Cp1252Case, AgreesWithUnicode) {
    const char* was = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = was ? was : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const uint32_t u = text::cp1252ToUnicode(static_cast<uint8_t>(b));
        // A negative result means cp1252 has no such character, and the byte is then expected
        // unchanged. 0xFF goes U+00FF, U+0178, 0x9F; 0xB5 goes to U+039C, which has no place, so
        // it stays 0xB5.
        const int upper = text::unicodeToCp1252(static_cast<uint32_t>(std::towupper(u)));
        const int lower = text::unicodeToCp1252(static_cast<uint32_t>(std::towlower(u)));
        EXPECT_EQ(static_cast<unsigned char>(text::upperCp1252(c)), upper < 0 ? b : upper)
            << "byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(text::lowerCp1252(c)), lower < 0 ? b : lower)
            << "byte " << b;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp1252Case, WholeTexts) {
    EXPECT_EQ(text::upperCp1252("a\xe7\xe3o 1 \xf7 \xff!"), "A\xc7\xc3O 1 \xf7 \x9f!");
    EXPECT_EQ(text::lowerCp1252("A\xc7\xc3O 1 \xd7 \x9f!"), "a\xe7\xe3o 1 \xd7 \xff!");
    // The explicit length keeps the zero byte inside the string, showing that the mapping carries
    // on past it.
    EXPECT_EQ(text::upperCp1252(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(text::upperCp1252(""), "");
}

TEST(AsciiClasses, EdgeBytes) {
    const struct {
        unsigned char byte;
        // A word byte is an ASCII letter or anything from 0x80 up; digits, apostrophe and hyphen
        // are not.
        bool digit, letter, wordByte;
        // ASCII upper case only: 0xE1 stays 0xE1 here, though upperCp1252 makes it 0xC1.
        unsigned char upper;
    } cases[] = {
        {'/', false, false, false, '/'},   {'0', true, false, false, '0'},
        {'9', true, false, false, '9'},    {':', false, false, false, ':'},
        {'@', false, false, false, '@'},   {'A', false, true, true, 'A'},
        {'Z', false, true, true, 'Z'},     {'[', false, false, false, '['},
        {'`', false, false, false, '`'},   {'a', false, true, true, 'A'},
        {'z', false, true, true, 'Z'},     {'{', false, false, false, '{'},
        {'\'', false, false, false, '\''}, {'-', false, false, false, '-'},
        {0x7F, false, false, false, 0x7F}, {0x80, false, false, true, 0x80},
        {0xE1, false, false, true, 0xE1},  {0xFF, false, false, true, 0xFF},
        {0x00, false, false, false, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(text::isDigit(c.byte), c.digit);
        EXPECT_EQ(text::isAsciiLetter(c.byte), c.letter);
        EXPECT_EQ(text::isWordByte(c.byte), c.wordByte);
        // Both overloads are checked, as a signed char holds bytes from 0x80 up as negative
        // values.
        EXPECT_EQ(text::upperAscii(static_cast<uint8_t>(c.byte)), c.upper);
        EXPECT_EQ(static_cast<unsigned char>(text::upperAscii(static_cast<char>(c.byte))), c.upper);
    }
}

}  // namespace
