// The unit index: 15-byte little-endian records sorted as length-prefixed names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "diphone/unit_index.h"

using namespace diphone;

namespace {

TEST(UnitIndex, RecordLayout) {
    const std::string bytes = encodeDiphoneIndex({{"$KA", 0x1234, 0x89ABCDEF}});
    ASSERT_EQ(bytes.size(), kDiphoneIndexRecord);
    // One length byte, 8 name bytes padded with zeros, a 2-byte length and a 4-byte offset. The
    // explicit 15 is needed because the text contains zeros.
    const std::string expected("\x03$KA\0\0\0\0\0\x34\x12\xEF\xCD\xAB\x89", 15);
    EXPECT_EQ(bytes, expected);
}

TEST(UnitIndex, RoundTripAndRemainder) {
    // Each offset is the sum of the lengths before it. The middle entry has the largest 16-bit
    // length, which pushes the last offset to 65545, beyond 16 bits.
    const std::vector<DiphoneIndexEntry> entries = {
        {"$A", 10, 0}, {"$KACIRC", 65535, 10}, {"$TCHITIL", 1, 65545}};
    std::string bytes = encodeDiphoneIndex(entries);
    bytes += "xyz";  // a partial record is ignored
    const std::vector<DiphoneIndexEntry> back = decodeDiphoneIndex(bytes);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].name, entries[i].name);
        EXPECT_EQ(back[i].length, entries[i].length);
        EXPECT_EQ(back[i].offset, entries[i].offset);
    }
    // Names are cut to 8 bytes; a length byte above 8 reads as 8.
    EXPECT_EQ(decodeDiphoneIndex(encodeDiphoneIndex({{"$ABCDEFGHIJ", 1, 2}}))[0].name, "$ABCDEFG");
    std::string odd = encodeDiphoneIndex({{"$B", 1, 2}});
    // Reading 8 bytes takes in the zero padding too, so the name comes back as "$B" followed by
    // six zeros.
    odd[0] = 12;
    EXPECT_EQ(decodeDiphoneIndex(odd)[0].name.size(), 8u);
}

// Bytes after the last whole record are ignored and told; a file without a
// whole record is no index.
TEST(UnitIndex, AFileKeepsItsWholeRecords) {
    const std::string three =
        encodeDiphoneIndex({{"$A", 10, 0}, {"$KA", 20, 10}, {"$TCHITIL", 30, 30}});
    const std::string path =
        testing::TempDir() + "index_" + std::to_string(getpid()) + "_DIFONES2.IND";
    const struct {
        const char* label;
        std::string bytes;
        bool read;
        size_t records;
        std::string message;  // the remainder's note, or the error, after "path: "
    } cases[] = {
        {"whole records", three, true, 3, ""},
        {"one byte more", three + "x", true, 3,
         "1 byte after record 3, the last whole one, ignored"},
        {"a record but one byte", three + three.substr(0, 14), true, 3,
         "14 bytes after record 3, the last whole one, ignored"},
        {"empty", "", false, 0, "empty"},
        {"no whole record", three.substr(0, 14), false, 0, "shorter than one record of 15 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The temporary stream truncates the file left by the previous row and closes at the end
        // of the statement, so the read below sees all the bytes.
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::vector<DiphoneIndexEntry> entries;
        // Starts non-empty to prove that a file of whole records clears the note.
        std::string error, remainder = "stale";
        // Stops the test on a mismatch, since entries.back() below needs at least one record.
        ASSERT_EQ(readDiphoneIndex(path, entries, error, &remainder), c.read) << error;
        if (c.read) {
            EXPECT_EQ(entries.size(), c.records);
            EXPECT_EQ(entries.back().name, "$TCHITIL");
            EXPECT_EQ(remainder, c.message.empty() ? "" : path + ": " + c.message);
        } else {
            EXPECT_EQ(error, path + ": " + c.message);
        }
    }
}

// Characters decide before length: "$AZ" comes before the shorter "$B". Length counts only when
// one name begins the other, as "$A" does "$AB".
TEST(UnitIndex, NamesSortAsLengthPrefixedBytes) {
    EXPECT_TRUE(diphoneNameLess("$A", "$AB"));
    EXPECT_FALSE(diphoneNameLess("$AB", "$A"));
    EXPECT_TRUE(diphoneNameLess("$AZ", "$B"));
    EXPECT_TRUE(diphoneNameLess("$Z", "$\xC0"));  // bytes compare unsigned
    EXPECT_FALSE(diphoneNameLess("$A", "$A"));
    // Already in the order checked above; "_98" is last because '_' (0x5F) is above '$' (0x24).
    const std::vector<DiphoneIndexEntry> sorted = {
        {"$A", 1, 0}, {"$AB", 1, 1}, {"$B", 1, 2}, {"_98", 1, 3}};
    EXPECT_EQ(findDiphone(sorted, "$AB")->offset, 1u);
    EXPECT_EQ(findDiphone(sorted, "_98")->offset, 3u);
    // An absent name gives null, not a neighbour: "$ABC" would belong between "$AB" and "$B", and
    // "$" before the first entry.
    EXPECT_EQ(findDiphone(sorted, "$ABC"), nullptr);
    EXPECT_EQ(findDiphone(sorted, "$"), nullptr);
    EXPECT_EQ(findDiphone({}, "$A"), nullptr);
}

}  // namespace
