// The transcript of a headless run: one event a line, "<virtual ms> <kind> <detail>",
// in UTF-8. It is how tests and reviewers see what a blind player hears.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool transcriptOpen(const std::string& path);
void transcriptClose();
bool transcriptActive();
// `detail` is cp1252 text; it is written in UTF-8 with line breaks replaced by blanks.
void transcriptEvent(std::string_view kind, std::string_view detail = {});
// A line written as it is after its time stamp (the rows of a screen block).
void transcriptRawLine(std::string_view cp1252Text);

}  // namespace platform
