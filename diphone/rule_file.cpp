/*
 * Loads rule and word files as numbered lines and cuts a rule line into its fields. Both line
 * readers take the file whole through readWholeFile and then split it; readMarkedLines also checks
 * the closing mark. A file that cannot be read gives false and an error text, while a truncated
 * one still gives true and is reported through `cut`.
 */
#include "diphone/rule_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace diphone {

// Each delimiter is searched for after the one before it, so an "=" in the left context or focus
// is plain text, and a "|" in the right context is kept. "X(A)Y=b|c" gives X, A, Y and b.
RuleLineFields splitRuleLine(std::string_view line) {
    RuleLineFields f;
    size_t open = line.find('(');
    if (open == std::string_view::npos) {
        f.left = line;
        f.missing = '(';
        return f;
    }
    f.left = line.substr(0, open);
    size_t close = line.find(')', open + 1);
    if (close == std::string_view::npos) {
        f.focus = line.substr(open + 1);
        f.missing = ')';
        return f;
    }
    f.focus = line.substr(open + 1, close - open - 1);
    size_t eq = line.find('=', close + 1);
    if (eq == std::string_view::npos) {
        f.right = line.substr(close + 1);
        f.missing = '=';
        return f;
    }
    f.right = line.substr(close + 1, eq - close - 1);
    std::string_view rest = line.substr(eq + 1);
    f.output = rest.substr(0, rest.find('|'));
    return f;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    // Asked before fclose, which ends the stream; the loop above stops alike at an error and at
    // the end of the file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = path + ": read error";
    return !failed;
}

namespace {

std::vector<DataLine> splitDataLines(const std::string& text) {
    std::vector<DataLine> lines;
    size_t start = 0;
    int number = 0;
    // A final line break adds no empty line, but empty lines in between are kept and counted, so
    // numbers match the file.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back({++number, std::move(line)});
        start = end + 1;
    }
    return lines;
}

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

bool readDataLines(const std::string& path, std::vector<DataLine>& lines, std::string& error) {
    lines.clear();
    std::string text;
    if (!readWholeFile(path, text, error)) return false;
    lines = splitDataLines(text);
    return true;
}

bool readMarkedLines(const std::string& path, std::vector<DataLine>& lines, std::string& error,
                     std::string& cut) {
    cut.clear();
    lines.clear();
    std::string text;
    if (!readWholeFile(path, text, error)) return false;
    lines = splitDataLines(text);
    size_t last = lines.size();
    while (last > 0 && blank(lines[last - 1].text)) --last;
    if (last > 0) {
        std::string closing = lines[last - 1].text;
        // The line is not blank, so both searches find a character.
        closing.erase(0, closing.find_first_not_of(" \t"));
        closing.erase(closing.find_last_not_of(" \t") + 1);
        if (closing == kEndMark) {
            // Blank lines after the mark go with it.
            lines.resize(last - 1);
            return true;
        }
    }
    if (lines.empty()) return true;
    // Composed before the last line may be removed, so it gives that line's number either way.
    cut = dataLineError(path, lines.back().number,
                        std::string("the file ends before its closing ") + std::string(kEndMark) +
                            " line (cut short?); its whole lines are used");
    if (text.back() != '\n') lines.pop_back();
    return true;
}

std::string dataLineError(const std::string& path, int line, std::string_view message) {
    return path + ":" + std::to_string(line) + ": " + std::string(message);
}

}  // namespace diphone
