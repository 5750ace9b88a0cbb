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

}  // namespace tts
