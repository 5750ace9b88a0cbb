/*
 * Converts the unit index between its packed 15-byte records and a vector of entries, and looks
 * names up in that vector. Reading a file goes through the whole-record decoder, and lookup then
 * bisects the result. Neither encoding nor decoding sorts or checks order, so the entries must
 * already follow diphoneNameLess for a lookup to work.
 */
#include "diphone/unit_index.h"

#include <algorithm>
#include <cstring>

#include "diphone/rule_file.h"

namespace diphone {

bool diphoneNameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string encodeDiphoneIndex(const std::vector<DiphoneIndexEntry>& entries) {
    std::string bytes;
    bytes.reserve(entries.size() * kDiphoneIndexRecord);
    for (const DiphoneIndexEntry& e : entries) {
        // Zero filling pads a name shorter than eight bytes, so equal entries encode to equal
        // bytes.
        char record[kDiphoneIndexRecord] = {};
        const size_t n = std::min(e.name.size(), kDiphoneNameMax);
        record[0] = static_cast<char>(n);
        std::memcpy(record + 1, e.name.data(), n);
        // Low byte first: a length of 300 (0x012C) is stored as 0x2C, 0x01.
        record[9] = static_cast<char>(e.length & 0xFF);
        record[10] = static_cast<char>(e.length >> 8);
        for (int i = 0; i < 4; ++i)
            record[11 + i] = static_cast<char>((e.offset >> (8 * i)) & 0xFF);
        bytes.append(record, kDiphoneIndexRecord);
    }
    return bytes;
}

std::vector<DiphoneIndexEntry> decodeDiphoneIndex(std::string_view bytes) {
    std::vector<DiphoneIndexEntry> entries;
    const size_t count = bytes.size() / kDiphoneIndexRecord;
    entries.reserve(count);
    for (size_t r = 0; r < count; ++r) {
        const auto* p =
            reinterpret_cast<const unsigned char*>(bytes.data() + r * kDiphoneIndexRecord);
        DiphoneIndexEntry e;
        // Capping the stored count at eight keeps the name from running into the length field at
        // byte 9.
        const size_t n = std::min<size_t>(p[0], kDiphoneNameMax);
        e.name.assign(reinterpret_cast<const char*>(p + 1), n);
        e.length = static_cast<uint16_t>(p[9] | (p[10] << 8));
        // Widened before shifting, since a byte promoted to int could reach the sign bit at << 24.
        e.offset = static_cast<uint32_t>(p[11]) | (static_cast<uint32_t>(p[12]) << 8) |
                   (static_cast<uint32_t>(p[13]) << 16) | (static_cast<uint32_t>(p[14]) << 24);
        entries.push_back(std::move(e));
    }
    return entries;
}

bool readDiphoneIndex(const std::string& path, std::vector<DiphoneIndexEntry>& entries,
                      std::string& error, std::string* remainder) {
    if (remainder) remainder->clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error)) return false;
    const size_t records = bytes.size() / kDiphoneIndexRecord;
    // Failing here leaves the caller's entries as they were.
    if (records == 0) {
        error = path + ": " +
                (bytes.empty() ? std::string("empty") : "shorter than one record of 15 bytes");
        return false;
    }
    // The units of the whole records still play; the rest is told.
    const size_t extra = bytes.size() % kDiphoneIndexRecord;
    // For example, 47 bytes give 3 records and 2 extra bytes.
    if (extra != 0 && remainder)
        *remainder = path + ": " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
                     " after record " + std::to_string(records) + ", the last whole one, ignored";
    entries = decodeDiphoneIndex(bytes);
    return true;
}

const DiphoneIndexEntry* findDiphone(const std::vector<DiphoneIndexEntry>& sorted,
                                     std::string_view name) {
    auto it = std::lower_bound(
        sorted.begin(), sorted.end(), name,
        [](const DiphoneIndexEntry& e, std::string_view n) { return diphoneNameLess(e.name, n); });
    // The bisection stops at the first name not less than the wanted one, which may be a different
    // name. The pointer refers into the caller's vector and lasts only while its elements stay
    // put.
    if (it != sorted.end() && it->name == name) return &*it;
    return nullptr;
}

}  // namespace diphone
