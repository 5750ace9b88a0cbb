// Conversion between the program's single-byte text (Windows-1252) and UTF-8,
// used only at the edges: window text input, clipboard, fonts, transcripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Unicode code point of a cp1252 byte; the five unassigned bytes map to themselves.
uint32_t cp1252ToUnicode(uint8_t byte);
// cp1252 byte for a code point, or -1 when cp1252 has none.
int unicodeToCp1252(uint32_t codePoint);

std::string cp1252ToUtf8(std::string_view text);
// Characters without a cp1252 form become `replacement`; invalid UTF-8 bytes too.
std::string utf8ToCp1252(std::string_view text, char replacement = '?');

// Decodes one UTF-8 sequence at text[pos], advancing pos; invalid input yields
// U+FFFD and advances one byte.
uint32_t nextUtf8(std::string_view text, size_t& pos);

}  // namespace text
