// The unit database's index: 15-byte records (name length, 8 name bytes, 16-bit
// sample count, 32-bit offset, little-endian), sorted by name as length-prefixed
// byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diphone {

struct DiphoneIndexEntry {
    std::string name;     // upper case, at most 8 characters
    uint16_t length = 0;  // sample bytes
    uint32_t offset = 0;  // first sample byte in the sample file
};

constexpr size_t kDiphoneIndexRecord = 15;
constexpr size_t kDiphoneNameMax = 8;

// Byte order of names: character by character, a prefix sorting first.
bool diphoneNameLess(std::string_view a, std::string_view b);

std::string encodeDiphoneIndex(const std::vector<DiphoneIndexEntry>& entries);
// Decodes whole records; a remainder shorter than a record is ignored.
std::vector<DiphoneIndexEntry> decodeDiphoneIndex(std::string_view bytes);

// Reads a whole index file; false when it cannot be read or holds no whole
// record (error names the file). Bytes after the last whole record are
// ignored; when `remainder` is given it then says so, naming the file and the
// record they follow, and is empty otherwise.
bool readDiphoneIndex(const std::string& path, std::vector<DiphoneIndexEntry>& entries,
                      std::string& error, std::string* remainder = nullptr);

// Bisection over a sorted index; nullptr when the name is absent.
const DiphoneIndexEntry* findDiphone(const std::vector<DiphoneIndexEntry>& sorted,
                                     std::string_view name);

}  // namespace diphone
