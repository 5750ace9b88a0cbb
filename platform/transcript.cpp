/*
 * Appends lines to one process-wide file, converting cp1252 to UTF-8. While no transcript is open,
 * the writing functions return without doing anything, so callers need not check first.
 */
#include "platform/transcript.h"

#include <cstdio>

#include "platform/platform.h"
#include "text/cp1252.h"

namespace platform {

static FILE* transcriptFile = nullptr;

// Closes an earlier transcript first, so its handle is not lost. Mode "w" empties an existing
// file.
bool transcriptOpen(const std::string& path) {
    transcriptClose();
    transcriptFile = std::fopen(path.c_str(), "we");
    return transcriptFile != nullptr;
}

void transcriptClose() {
    if (transcriptFile) std::fclose(transcriptFile);
    transcriptFile = nullptr;
}

bool transcriptActive() {
    return transcriptFile != nullptr;
}

void transcriptEvent(std::string_view kind, std::string_view detail) {
    if (!transcriptFile) return;
    std::string line = std::to_string(nowMs());
    line += ' ';
    line += kind;
    if (!detail.empty()) {
        line += ' ';
        std::string text = text::cp1252ToUtf8(detail);
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
        line += text;
    }
    line += '\n';
    std::fputs(line.c_str(), transcriptFile);
    // Flushed after each line, so the lines already written survive if the program ends abruptly.
    std::fflush(transcriptFile);
}

void transcriptRawLine(std::string_view text) {
    if (!transcriptFile) return;
    std::string line = text::cp1252ToUtf8(text) + "\n";
    std::fputs(line.c_str(), transcriptFile);
    std::fflush(transcriptFile);
}

}  // namespace platform
