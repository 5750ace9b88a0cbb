/*
 * Reads a data file through the shared line reader, drops trailing blank lines, then demands the
 * end mark and removes it before the caller sees the lines.
 */
#include "tts/data_file.h"

#include "tts/latin1.h"

namespace tts {

bool readFrontEndFile(const std::string& path, std::vector<DataLine>& lines, std::string& error) {
    if (!diphone::readDataLines(path, lines, error)) return false;
    while (!lines.empty() && trimBlanks(lines.back().text).empty()) lines.pop_back();
    // A file of nothing but blank lines ends here too, so back() below has a line to read.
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
