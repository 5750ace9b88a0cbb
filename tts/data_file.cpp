/*
 * Reads a front-end file, checks that its last non-blank line is the end mark, and hands back what
 * comes before it. It also holds one list of messages, shared by the whole process, about lines
 * that were skipped; entries stay until their path or the whole list is cleared.
 */
#include "tts/data_file.h"

#include "tts/latin1.h"

namespace tts {

namespace {

struct Skipped {
    std::string path, message;
};
std::vector<Skipped> skipped;

}  // namespace

void noteSkippedLine(const std::string& path, int line, const std::string& why) {
    skipped.push_back({path, dataLineError(path, line, why)});
}

void forgetSkippedLines(const std::string& path) {
    std::erase_if(skipped, [&](const Skipped& s) { return s.path == path; });
}

void forgetAllSkippedLines() {
    skipped.clear();
}

std::vector<std::string> skippedLines() {
    std::vector<std::string> out;
    for (const Skipped& s : skipped) out.push_back(s.message);
    return out;
}

bool readFrontEndFile(const std::string& path, std::vector<DataLine>& lines, std::string& error) {
    if (!diphone::readDataLines(path, lines, error)) return false;
    while (!lines.empty() && trimBlanks(lines.back().text).empty()) lines.pop_back();
    if (lines.empty()) {
        error = dataLineError(path, 1, "empty file");
        return false;
    }
    if (trimBlanks(lines.back().text) != kEndMark) {
        error = dataLineError(
            path, lines.back().number,
            std::string("the file ends before its closing ") + kEndMark + " line (cut short?)");
        return false;
    }
    lines.pop_back();
    return true;
}

}  // namespace tts
