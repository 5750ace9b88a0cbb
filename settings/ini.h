// Profile-string (INI) files with the Windows rules: "[SECTION]" headers and
// "key=value" lines, names compared without regard to ASCII case, blanks around
// names and values ignored, the first matching section and key win, lines
// starting with ";" are comments and a missing file reads as empty.
//
// Text is cp1252, file names included; a file name without "/" names a file in
// the data root (the "Windows folder" of the settings family). A file may be in
// cp1252, as the family writes it, or in UTF-8, as a desktop editor does: a
// value (or name) that is well-formed UTF-8 with bytes beyond ASCII is read as
// UTF-8 and given in cp1252 (a character cp1252 lacks becomes "?"); any other
// is taken as the cp1252 it is. A write keeps the file's encoding: UTF-8 for a
// file with a byte-order mark or whose bytes beyond ASCII all read as UTF-8,
// cp1252 for any other (a new file and one of ASCII alone included).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace settings {

// Values are read into a buffer of this many bytes, terminating zero included,
// so a value keeps at most iniValueBufferSize - 1 bytes.
inline constexpr std::size_t iniValueBufferSize = 50000;

// At most this many bytes of a file are read: a longer file is read up to
// its last whole line within them, told once on standard error, and refused
// for writing, so that what was not read is kept.
inline constexpr std::size_t iniFileReadLimit = 1 << 20;

// The value of key in section, or nothing when the file, the section or the key
// is absent. A value enclosed in a pair of equal quotes (' or ") loses them.
std::optional<std::string> findIniValue(const std::string& section, const std::string& key,
                                        const std::string& file);
// findIniValue, or defaultValue when that finds nothing.
std::string readIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file);

// Sets key in section to value (cp1252, written in the file's encoding):
// replaces the value of the first matching key, or adds the key after the last
// key of the section, or appends the section. Every other byte of the file is
// kept. The file is replaced through a temporary
// file in the same folder, so a failed write leaves the old file whole. The file
// is created when absent; its folder is not. False when the names or the value
// cannot be written as an INI line or the file cannot be read or replaced.
bool writeIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);

// A file read once is not read again while its size and times stay the same
// (and only if it had been left alone for a second when it was read), and is
// parsed again only when its bytes changed. These count the files actually
// read from disk and parsed, and drop what was kept.
std::size_t iniFileLoads();
std::size_t iniFileParses();
void forgetIniFiles();

}  // namespace settings
