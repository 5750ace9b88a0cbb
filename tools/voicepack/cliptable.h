// The voice pack's table of clips: one clip key and the Portuguese text it says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voicepack {

// Who says a clip: espeak-ng's mb-br4 (the unit voice's speaker, for whatever
// is played inside or beside its words) or RHVoice's Letícia.
enum class Speaker { Br4, Leticia };

struct ClipEntry {
    std::string key;                 // file name without ".wav"
    std::string text;                // UTF-8, ready for the synthesizer
    int line = 0;                    // line of the table, for messages
    Speaker speaker = Speaker::Br4;  // set by the last "# voice:" line before it
};

// Parses table text: lines "key<TAB>text" with an optional third column (a note for
// readers). Empty lines and lines beginning with "#" are skipped; a comment
// "# encoding: cp1252" or "# encoding: utf-8" before the first clip names the
// encoding (cp1252 when none is given). A comment "# voice: br4" or
// "# voice: leticia" chooses the speaker of the clips below it (br4 until the
// first). On failure returns false with
// "name:line: reason" in error.
bool parseClipTable(std::string_view content, const std::string& name,
                    std::vector<ClipEntry>& entries, std::string& error);

// Reads and parses a table file.
bool loadClipTable(const std::string& path, std::vector<ClipEntry>& entries, std::string& error);

// Keys become file names: ASCII letters, digits, "_" and "#", 1 to 40 characters.
bool isValidClipKey(std::string_view key);

// Windows-1252 to UTF-8; false when the text holds one of the five unassigned bytes.
bool cp1252ToUtf8(std::string_view text, std::string& out);

// True when the text is well-formed UTF-8 (no overlong forms or surrogates).
bool isValidUtf8(std::string_view text);

}  // namespace voicepack
