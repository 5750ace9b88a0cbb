// Line reading and splitting shared by the rule files of the voices: each rule
// line has the shape left(focus)right=output|comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace diphone {

// The four fields of a rule line. When a delimiter is missing, the field it would
// end runs to the end of the line, every later field is empty and `missing`
// names the delimiter.
struct RuleLineFields {
    std::string left;
    std::string focus;
    std::string right;
    std::string output;
    char missing = 0;  // '(', ')' or '=' when that delimiter was not found
};

RuleLineFields splitRuleLine(std::string_view line);

// Reads a whole file; false when it cannot be opened or read (error names it).
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error);

// One line of a data file with its 1-based number.
struct DataLine {
    int number = 0;
    std::string text;
};

// Reads a text file as lines, without their CR LF or LF ends. A last line
// without an end is kept. False when the file cannot be opened or read; `error`
// then names the file.
bool readDataLines(const std::string& path, std::vector<DataLine>& lines, std::string& error);

// The closing line of the unit voice's rule and exception files: a file cut at
// a line boundary is told from a whole one by its absence.
inline constexpr std::string_view kEndMark = ";FIM";

// Reads a file that closes with the end mark (its last non-blank line) and
// gives the lines before the mark. A file with lines but no mark was cut: `cut`
// then names the file and its last line, and a last line without its line
// break is left out, since it may stop midway. False when the file cannot be
// read (`error` names it).
bool readMarkedLines(const std::string& path, std::vector<DataLine>& lines, std::string& error,
                     std::string& cut);

// "path:line: message", the form every loader uses for its errors.
std::string dataLineError(const std::string& path, int line, std::string_view message);

}  // namespace diphone
