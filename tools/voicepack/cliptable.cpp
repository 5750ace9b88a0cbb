/*
 * Turns the text of a clip table into checked entries whose text is UTF-8. The loader reads the
 * whole file into memory and hands it to the parser, which walks it line by line. Comment lines
 * can change two running settings, the encoding and the speaker, and each clip line is split,
 * checked and converted under the settings in force at that point. The first bad line ends the
 * parse with a message giving the table name and line number.
 */
#include "tools/voicepack/cliptable.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace voicepack {

namespace {

// Unicode code points of the bytes 128-159; 0 marks the unassigned ones.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so cp must stay below 0x10000; the one caller passes single bytes or
// values from kHighControls, which all fit. For example 0x20AC becomes E2 82 AC, and 0xE9 becomes
// C3 A9.
void appendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// Changes ASCII letters only, whatever the locale, so bytes of accented letters in either encoding
// pass through untouched.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Returns false in every case, so a caller can set the message and leave in one return statement.
bool fail(std::string& error, const std::string& name, int line, const std::string& what) {
    error = name + ":" + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool isValidClipKey(std::string_view key) {
    if (key.empty() || key.size() > 40) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '#';
        if (!ok) return false;
    }
    return true;
}

// Bytes below 0x80 and from 0xA0 up have the same number in Unicode, so only the 32 between them
// need the table. On failure out keeps the part converted before the bad byte.
bool cp1252ToUtf8(std::string_view text, std::string& out) {
    out.clear();
    for (char ch : text) {
        auto b = static_cast<uint8_t>(ch);
        uint32_t cp = b;
        if (b >= 0x80 && b < 0xA0) {
            cp = kHighControls[b - 0x80];
            if (cp == 0) return false;
        }
        appendUtf8(cp, out);
    }
    return true;
}

// Works by reading the lead byte for the number of continuation bytes, gathering six bits from
// each of those, then checking the finished code point. An empty text passes.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        int extra;
        uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;  // sequence cut short
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code point that needs that
        // length. C0 80 decodes to 0, which is below 0x80, so it is refused as overlong; F5 80 80
        // 80 decodes to 0x140000 and fails the upper limit.
        constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool parseClipTable(std::string_view content, const std::string& name,
                    std::vector<ClipEntry>& entries, std::string& error) {
    // On failure the entries gathered before the bad line stay in the vector, so a caller must go
    // by the return value.
    entries.clear();
    bool utf8 = false;
    Speaker speaker = Speaker::Br4;
    std::set<std::string> seen;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        // When the last line has no newline, end is the content size, so pos moves one past it and
        // the loop stops.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trim(line).empty()) continue;
        // Only a "#" in the first column makes a comment, so a clip key can hold "#" but cannot
        // begin with it. The directive is lowercased first, which lets "# Encoding: UTF-8" match.
        if (line.front() == '#') {
            std::string comment = lower(trim(line.substr(1)));
            if (comment.rfind("encoding:", 0) == 0) {
                // Earlier clips have already been converted under the old setting, so a later
                // change would leave one table read in two encodings.
                if (!entries.empty())
                    return fail(error, name, lineNo,
                                "the encoding must be named before the first clip");
                std::string enc = trim(comment.substr(9));
                if (enc == "cp1252" || enc == "windows-1252")
                    utf8 = false;
                else if (enc == "utf-8" || enc == "utf8")
                    utf8 = true;
                else
                    return fail(error, name, lineNo, "unknown encoding \"" + enc + "\"");
            } else if (comment.rfind("voice:", 0) == 0) {
                // Unlike the encoding, the speaker may change anywhere in the table; it holds
                // until the next voice line.
                std::string who = trim(comment.substr(6));
                if (who == "br4")
                    speaker = Speaker::Br4;
                else if (who == "leticia")
                    speaker = Speaker::Leticia;
                else
                    return fail(error, name, lineNo, "unknown voice \"" + who + "\"");
            }
            continue;
        }
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return fail(error, name, lineNo, "expected a key, a tab and the text");
        std::string key(line.substr(0, tab));
        std::string_view rest = line.substr(tab + 1);
        size_t noteTab = rest.find('\t');
        // With no second tab noteTab is npos and substr takes the whole rest. The text is trimmed
        // but the key is not, so a space beside the key fails the key check.
        std::string raw = trim(rest.substr(0, noteTab));
        if (!isValidClipKey(key)) return fail(error, name, lineNo, "bad clip key \"" + key + "\"");
        if (key.rfind("dtmf_", 0) == 0)
            return fail(error, name, lineNo, "the telephone tones are computed, not spoken");
        if (raw.empty()) return fail(error, name, lineNo, "clip \"" + key + "\" has no text");
        for (char c : raw)
            if (static_cast<uint8_t>(c) < 32)
                return fail(error, name, lineNo,
                            "control character in the text of \"" + key + "\"");
        std::string text;
        if (utf8) {
            if (!isValidUtf8(raw)) return fail(error, name, lineNo, "text is not valid UTF-8");
            text = raw;
        } else if (!cp1252ToUtf8(raw, text)) {
            return fail(error, name, lineNo, "byte unassigned in Windows-1252");
        }
        // Keys become file names, so a second clip with the same key would claim the same file.
        // The comparison is case-sensitive.
        if (!seen.insert(key).second)
            return fail(error, name, lineNo, "clip \"" + key + "\" appears twice");
        entries.push_back({key, text, lineNo, speaker});
    }
    if (entries.empty()) {
        error = name + ": no clips in the table";
        return false;
    }
    return true;
}

bool loadClipTable(const std::string& path, std::vector<ClipEntry>& entries, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the table";
        return false;
    }
    std::ostringstream content;
    // An empty file puts nothing in the stream; the parser then gets an empty string and reports
    // that the table has no clips.
    content << in.rdbuf();
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    return parseClipTable(content.str(), path, entries, error);
}

}  // namespace voicepack
