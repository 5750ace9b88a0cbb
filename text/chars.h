// Character classes and letter case of the program's single-byte text
// (Windows-1252), shared by speech, the front end, the unit voice's translator,
// the game and the tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A byte that speech and the line editor take as part of a word: an ASCII
// letter or any byte of the upper half, so an accented letter never splits a
// word (nor does a sign of that half, such as a typographic quote).
constexpr bool isWordByte(unsigned char c) {
    return isAsciiLetter(c) || c >= 0x80;
}

// a-z to A-Z; every other byte, accented letters included, stays.
constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr uint8_t upperAscii(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// Letter case in cp1252: a-z and à-þ pair with A-Z and À-Þ 32 below them,
// except ÷ and × (signs, not letters); š Š, œ Œ, ž Ž and ÿ Ÿ pair across the
// table. µ, ß and ƒ have no capital in cp1252 and stay, as does every byte
// that is no letter.
constexpr char upperCp1252(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 32);
    switch (b) {
        case 0x9A:  // š
        case 0x9C:  // œ
        case 0x9E:  // ž
            return static_cast<char>(b - 0x10);
        case 0xFF:  // ÿ
            return static_cast<char>(0x9F);
        default:
            return c;
    }
}

constexpr char lowerCp1252(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<char>(b + 32);
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
            return static_cast<char>(b + 0x10);
        case 0x9F:  // Ÿ
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}

inline std::string upperCp1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperCp1252(c);
    return out;
}

inline std::string lowerCp1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerCp1252(c);
    return out;
}

}  // namespace text
