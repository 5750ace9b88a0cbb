// Golden tables: one case a line, "input<TAB>expected<TAB>label", "#" comments;
// \xNN stands for a byte and \\ for a backslash. Files are cp1252.
#pragma once

#include <string>
#include <vector>

struct GoldenCase {
    std::string input;
    std::string expected;
    std::string label;
    int line = 0;
};

// Reads a table; a missing file or a line without two tabs fails the calling test.
std::vector<GoldenCase> readGoldenTable(const std::string& path);

// Byte-escaped form of a text, for readable failure messages.
std::string escapeBytes(const std::string& text);
