// The exception list (uttsExcessoes) and the abbreviation list of the front end.
// Exceptions: "WORD=REPLACEMENT|comment" lines, whole words respelled for the
// rules (a plural or a verb form has its own line). Abbreviations: "abbr=expansion" lines,
// used for words followed by a full stop. ";" begins a comment line in both.
#pragma once

#include <string>
#include <string_view>

namespace tts {

// Both loaders replace the list; false with `error` ("file:line: why") when the
// file cannot be read or was cut short; the list is then empty. A line that is
// no entry is left out and told by skippedLines() (tts/data_file.h).
bool loadExceptionList(const std::string& path, std::string& error);
bool loadAbbreviations(const std::string& path, std::string& error);
void freeWordLists();

// The word (upper case) as respelled; unchanged when it is not listed.
std::string applyExceptions(std::string_view word);
// The expansion of an abbreviation (any case), or "" when it is not listed.
std::string findAbbreviation(std::string_view word);

}  // namespace tts
