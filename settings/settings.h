// The family settings file Kirano.ini: where it is, reading values with the path
// macros, writing values. Every call looks the files up again.
//
// Two files: the player's own ($XDG_CONFIG_HOME/Kirano/Kirano.ini) and the
// installation's, in the data root (the "Windows folder"). The player's file
// need only hold what the player changed: a key it lacks, or leaves empty, is
// read from the installation's, which holds every default and is never
// written. Every write goes to the player's file, created when missing.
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

// Folder of the settings file in use, without a trailing "/": the player's
// when the player has one, else the data root when it holds one, else the
// player's (where a write creates it).
std::string settingsFolder();

// The expanded value; empty when the key is absent.
std::string readSetting(const std::string& section, const std::string& key);

// The value with blanks trimmed from both ends; when that is empty, defaultValue,
// returned as given (neither expanded nor trimmed) and written to the player's
// file unless the installation's file has the key (empty or not).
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
// readSettingOr (a missing value may be written back, as there), then saysYes.
bool readYesOr(const std::string& section, const std::string& key, const std::string& defaultValue);

// Writes the value to the player's file, creating the folder and the file when
// missing (never to the installation's). Failures are silent.
void writeSetting(const std::string& section, const std::string& key, const std::string& value);

// 1-based position of the last c in text, 0 when there is none.
std::size_t lastCharPos(char c, const std::string& text);

// Back to the start-up state (no file kept in memory), for tests.
void resetSettings();

}  // namespace settings
