// Reading the front end's data files: text lines in cp1252, the last
// non-blank one the end mark ";FIM", so a file cut short is told from a
// complete one. Errors name the file and the line.
#pragma once

#include <string>
#include <vector>

#include "diphone/rule_file.h"

namespace tts {

using diphone::DataLine;
using diphone::dataLineError;

// The lines before the end mark. False (with `error` set) when the file cannot
// be read, is empty, or does not end with the end mark.
bool readFrontEndFile(const std::string& path, std::vector<DataLine>& lines, std::string& error);

inline constexpr const char* kEndMark = ";FIM";

// The lists and the prosody file keep every line they can use: a line they
// cannot is skipped (or cut to what the format holds) and told here as
// "file:line: why", for the engine's user to report; loading goes on. A loader
// first forgets what it said about its own file before.
void noteSkippedLine(const std::string& path, int line, const std::string& why);
void forgetSkippedLines(const std::string& path);
void forgetAllSkippedLines();
std::vector<std::string> skippedLines();

}  // namespace tts
