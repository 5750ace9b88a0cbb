/*
 * Turns a tab-separated fixture file into test cases and makes byte strings printable for failure
 * messages. Problems are reported through gtest's non-fatal checks, so readGoldenTable still
 * returns the cases it could read and the calling test goes on.
 */
#include "tests/diphone/golden_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A backslash that starts neither form is copied as it stands, so "\n" in a table stays two
// characters.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            // With the loop's own step this passes all four characters of \xNN.
            i += 3;
        } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<GoldenCase> readGoldenTable(const std::string& path) {
    std::vector<GoldenCase> cases;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot open " << path;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // Binary mode keeps the carriage return of a CRLF line, which would otherwise end up in
        // the label.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            ADD_FAILURE() << path << ":" << number
                          << ": expected input, output and label separated by tabs";
            continue;
        }
        // The label is taken raw, with any further tabs in it.
        cases.push_back({unescape(line.substr(0, tab1)),
                         unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)), line.substr(tab2 + 1),
                         number});
    }
    EXPECT_FALSE(cases.empty()) << path << " holds no case";
    return cases;
}

std::string escapeBytes(const std::string& text) {
    std::ostringstream out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative, pass for a control
        // character and print as ffffffe9.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out << hex;
        } else {
            out << c;
        }
    }
    return out.str();
}
