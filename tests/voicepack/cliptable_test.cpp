/*
 * Parses small in-memory clip tables and checks either the entries that come back or the exact
 * start of the error message. Each table line gives a key and a text separated by a tab, while
 * comment lines can set the encoding or the speaker for what follows. Texts come out as UTF-8
 * whatever the table's encoding, and the last test checks the cp1252 conversion on its own.
 */
#include "tools/voicepack/cliptable.h"

#include <gtest/gtest.h>

using namespace voicepack;

TEST(ClipTable, ReadsEntriesCommentsAndNotes) {
    // cp1252 by default: "\xe7" is "ç", "\x80" is the euro sign.
    const std::string table =
        "# a comment\n"
        "\n"
        "_231\tc\xea cedilha\t\xe7\r\n"
        "_128\teuro\n"
        "   \n"
        "_EHORA\t i \n";
    std::vector<ClipEntry> entries;
    std::string error;
    ASSERT_TRUE(parseClipTable(table, "t.tsv", entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "_231");
    EXPECT_EQ(entries[0].text, "c\xc3\xaa cedilha");  // UTF-8 for the synthesizer
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[1].text, "euro");
    EXPECT_EQ(entries[2].key, "_EHORA");
    EXPECT_EQ(entries[2].text, "i");
    EXPECT_EQ(entries[2].line, 6);
}

// The same word as two UTF-8 bytes for the accented letter or as the single cp1252 byte must give
// identical text.
TEST(ClipTable, EncodingComment) {
    std::vector<ClipEntry> entries;
    std::string error;
    ASSERT_TRUE(parseClipTable("# Encoding: UTF-8\n_1\tn\xc3\xa3o\n", "t", entries, error))
        << error;
    EXPECT_EQ(entries[0].text, "n\xc3\xa3o");
    ASSERT_TRUE(parseClipTable("# encoding: cp1252\n_1\tn\xe3o\n", "t", entries, error)) << error;
    EXPECT_EQ(entries[0].text, "n\xc3\xa3o");
}

// A voice holds until the next voice comment: _1 has none above it and gets Br4, _2 and _3 get
// Leticia, _4 is back to Br4.
TEST(ClipTable, VoiceCommentChoosesTheSpeakerOfTheClipsBelow) {
    std::vector<ClipEntry> entries;
    std::string error;
    ASSERT_TRUE(
        parseClipTable("_1\tum\n# Voice: Leticia\n_2\tdois\n_3\ttr\xeas\n# voice: br4\n_4\tq\n",
                       "t", entries, error))
        << error;
    ASSERT_EQ(entries.size(), 4u);
    const Speaker expected[] = {Speaker::Br4, Speaker::Leticia, Speaker::Leticia, Speaker::Br4};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i].speaker, expected[i]) << entries[i].key;
}

TEST(ClipTable, BadTablesNameTheLine) {
    struct Case {
        const char* label;
        std::string table;
        // A leading number is the line at fault; "no clips" concerns the whole table, so it
        // follows the colon with a blank and no number.
        std::string expected;  // part of the message, after "t.tsv:"
    };
    const Case cases[] = {
        {"no tab", "_1\tum\n_2 dois\n", "2: expected a key"},
        {"empty text", "_1\t  \n", "1: clip \"_1\" has no text"},
        {"text only in the note column", "_1\t\tum\n", "1: clip \"_1\" has no text"},
        {"twice", "_1\tum\n# x\n_1\toutro\n", "3: clip \"_1\" appears twice"},
        {"key with a slash", "../x\tum\n", "1: bad clip key"},
        {"key with a blank", "_a b\tum\n", "1: bad clip key"},
        {"empty key", "\tum\n", "1: bad clip key"},
        {"key too long", std::string(41, 'k') + "\tum\n", "1: bad clip key"},
        {"tone key", "dtmf_1\tum\n", "1: the telephone tones are computed"},
        {"unassigned cp1252 byte", "_1\tum\x81\n", "1: byte unassigned"},
        {"control character", "_1\tum\x01x\n", "1: control character"},
        {"bad UTF-8", "# encoding: utf-8\n_1\tn\xe3o\n", "2: text is not valid UTF-8"},
        {"cut UTF-8", "# encoding: utf-8\n_1\tn\xc3\n", "2: text is not valid UTF-8"},
        {"overlong UTF-8", "# encoding: utf-8\n_1\t\xc0\xafx\n", "2: text is not valid UTF-8"},
        {"unknown encoding", "# encoding: latin-9\n_1\tum\n", "1: unknown encoding"},
        {"unknown voice", "_1\tum\n# voice: br3\n_2\tdois\n", "2: unknown voice \"br3\""},
        {"late encoding", "_1\tum\n# encoding: utf-8\n", "2: the encoding must be named"},
        {"no clips", "# nothing\n\n", " no clips"},
        {"empty", "", " no clips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<ClipEntry> entries;
        std::string error;
        EXPECT_FALSE(parseClipTable(c.table, "t.tsv", entries, error));
        // Searching backwards from position 0 can match only at the start, so the message may
        // continue after the expected part.
        EXPECT_EQ(error.rfind("t.tsv:" + c.expected, 0), 0u) << error;
    }
}

TEST(ClipTable, MissingFile) {
    std::vector<ClipEntry> entries;
    std::string error;
    EXPECT_FALSE(loadClipTable("/nonexistent/clips.tsv", entries, error));
    EXPECT_NE(error.find("/nonexistent/clips.tsv"), std::string::npos);
}

TEST(Cp1252, HighBytesBecomeTheirCharacters) {
    struct Case {
        std::string in, out;
    };
    // From 0xA0 up a byte equals its code point, so 0xFF becomes U+00FF, two bytes in UTF-8; 0x80
    // maps to U+20AC, which takes three.
    for (const Case& c : {Case{"\x80", "\xe2\x82\xac"}, Case{"\x9f", "\xc5\xb8"},
                          Case{"\xa0", "\xc2\xa0"}, Case{"\xff", "\xc3\xbf"}, Case{"abc", "abc"}}) {
        std::string out;
        ASSERT_TRUE(cp1252ToUtf8(c.in, out));
        EXPECT_EQ(out, c.out);
    }
    std::string out;
    // These five bytes have no character in cp1252, so the conversion must report failure.
    for (char b : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'})
        EXPECT_FALSE(cp1252ToUtf8(std::string(1, b), out)) << int(static_cast<uint8_t>(b));
}
