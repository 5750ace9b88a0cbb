/*
 * Converts text between cp1252 and UTF-8 one character at a time, with a Unicode code point as the
 * step between. The two encodings differ from plain code values only in bytes 0x80..0x9F, which
 * one table serves in both directions.
 */
#include "text/cp1252.h"

namespace text {

// 0x80..0x9F of cp1252; 0 marks the unassigned bytes.
static const uint16_t highTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        uint16_t u = highTable[byte - 0x80];
        return u ? u : byte;
    }
    return byte;
}

int unicodeToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // A zero entry can never match, because code point 0 has already returned above. Code point
    // 0x81 therefore finds nothing and gives -1.
    for (int i = 0; i < 32; ++i)
        if (highTable[i] == cp) return 0x80 + i;
    return -1;
}

// Each further byte carries six bits, lowest last: 0x20AC becomes E2 82 AC.
static void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) appendUtf8(out, cp1252ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

uint32_t nextUtf8(std::string_view text, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t b = byte(pos);
    // Number of bytes that follow the lead byte; -1 marks a byte that cannot start a sequence. The
    // caller must pass pos below text.size().
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra == 0) {
        ++pos;
        return b;
    }
    if (extra < 0 || pos + extra >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes.
    uint32_t cp = b & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        uint8_t c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so E2 41 42 gives U+FFFD and then still "A" and "B".
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

std::string utf8ToCp1252(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // nextUtf8 moves on by at least one byte, so the loop ends on any input. U+FFFD has no
        // cp1252 byte and so turns into the replacement.
        int c = unicodeToCp1252(nextUtf8(text, pos));
        out += c < 0 ? replacement : static_cast<char>(c);
    }
    return out;
}

}  // namespace text
