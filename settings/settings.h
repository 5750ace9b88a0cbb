// The family settings file Kirano.ini: where it is, reading values with the path
// macros, writing values. Every call looks the file up again; nothing is cached.
//
// The file lives in the user folder ($XDG_CONFIG_HOME/Kirano) when it exists
// there, else in the data root (the "Windows folder", which also holds the legacy
// copy), else the user folder is where a write creates it.
//
// Macros in values read by readSetting:
//   "@" (the whole value)  the folder of the running program
//   "@@\" or "@@/"         settingsFolder() followed by "/"
//   "@\" or "@/"           the family's program folder, KIRANO/PGMKIRANO (itself
//                          expanded, its own "@\" standing for the program's
//                          folder), or the program's folder when that setting is
//                          empty or begins with "@"; followed by "/"
// A value in which a macro was expanded is a path: its "\" become "/".
#pragma once

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

inline constexpr const char* settingsFileName = "Kirano.ini";

// Folder of the settings file, without a trailing "/".
std::string settingsFolder();

// The expanded value; empty when the key is absent.
std::string readSetting(const std::string& section, const std::string& key);

// The value with blanks trimmed from both ends; when that is empty, defaultValue,
// which is then written to the settings file and returned as given (neither
// expanded nor trimmed).
std::string readSettingOr(const std::string& section, const std::string& key,
                          const std::string& defaultValue);

// Typed reads. A whole number is written as an optional "-" and 1 to 9 digits,
// with blanks around allowed; anything else (empty, a "+", a sign alone, more
// digits, other characters) is not one.
std::optional<int> parseWholeNumber(std::string_view value);
// The number when it is one and lies in [lowest, highest]; otherwise fallback.
int wholeNumberOr(std::string_view value, int fallback, int lowest = INT_MIN,
                  int highest = INT_MAX);
// An on/off switch is on when its value is not empty and does not begin with "N" or "n".
bool switchOn(std::string_view value);
// A yes-answer begins with "S" or "s" (Sim); anything else, empty included, is no.
bool saysYes(std::string_view value);

// readSetting through the typed reads above.
int readNumber(const std::string& section, const std::string& key, int fallback,
               int lowest = INT_MIN, int highest = INT_MAX);
bool readSwitch(const std::string& section, const std::string& key);
// readSettingOr (a missing value is written back with defaultValue), then saysYes.
bool readYesOr(const std::string& section, const std::string& key, const std::string& defaultValue);

// Writes the value to the settings file, creating the user folder when that is
// where the file goes; also to the legacy copy when the fallback is on and the
// copy exists. Failures are silent.
void writeSetting(const std::string& section, const std::string& key, const std::string& value);

// 1-based position of the last c in text, 0 when there is none.
std::size_t lastCharPos(char c, const std::string& text);

// The fallback to the legacy copy in the data root (setting KIRANO/LEGADO, read
// by the speech core at start-up). Off until set.
void setLegacyFallback(bool on);
bool legacyFallback();

// Back to the start-up state (fallback off, no file kept in memory), for tests.
void resetSettings();

}  // namespace settings
