#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace {

TEST(Cp1252, ConversionTable) {
    const struct {
        std::string cp1252, utf8;
    } cases[] = {
        {"abc", "abc"},
        {"\xe7\xe3o", "\xc3\xa7\xc3\xa3o"},  // ção
        {"\x80", "\xe2\x82\xac"},            // euro sign
        {"\x93x\x94", "\xe2\x80\x9cx\xe2\x80\x9d"},
        {"\xff", "\xc3\xbf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(text::utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, UnrepresentableAndInvalidInputBecomesTheReplacement) {
    const struct {
        std::string utf8, cp1252;
    } cases[] = {
        {"\xe4\xb8\xad", "?"},        // a Chinese character
        {"a\xffz", "a?z"},            // a byte that never starts UTF-8
        {"\xc3", "?"},                // truncated sequence
        {"\xe2\x82", "??"},           // truncated three-byte sequence: each byte replaced
        {"\xc3(", "?("},              // bad continuation
        {"\xf0\x9f\x98\x80!", "?!"},  // an emoji
    };
    for (const auto& c : cases) EXPECT_EQ(text::utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

}  // namespace
