// The game's recorded messages: the voice pack's table of prepared texts
// against the game's catalogue, and the clips the build leaves in the sound folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "game/sumsg.h"
#include "text/cp1252.h"
#include "tools/voicepack/cliptable.h"

using namespace voicepack;
namespace fs = std::filesystem;

namespace {

// The table is read from the source tree and the clips from the build tree, so the text checks run
// before any clip is built; only the last test needs this second folder.
const std::string kTable = std::string(KIRANO_SOURCE_DIR) + "/data/mensagens.tsv";
const std::string kGame = std::string(KIRANO_BUILD_DATA_ROOT) + "/som/quadrim";

// The invalid-key text the catalogue gives for a key it lacks.
bool inCatalogue(const std::string& key) {
    // rfind with position 0 can match only at the start, so this is a "starts with" test: a text
    // holding an arrow further in still counts as a catalogue message.
    return sumsg::messageText(key).rfind("--> ", 0) != 0;
}

// Reads the table afresh on each call and returns it by value, so no test can disturb another. A
// load error is recorded without stopping the caller, which then works on the rows that arrived.
// Should a key come twice, the later row wins, so the map's size counts distinct keys.
std::map<std::string, ClipEntry> loadTable() {
    std::vector<ClipEntry> entries;
    std::string error;
    EXPECT_TRUE(loadClipTable(kTable, entries, error)) << error;
    std::map<std::string, ClipEntry> byKey;
    for (const ClipEntry& e : entries) byKey[e.key] = e;
    return byKey;
}

// Lower case without accents, cp1252 in; letters and digits kept, every other
// character a blank.
std::string folded(const std::string& cp1252) {
    // In UTF-8 the accented letters become two bytes led by 0xC3, while plain letters and digits
    // stay single bytes that isalnum can judge.
    const std::string plain = text::cp1252ToUtf8(cp1252);
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        // The second byte is consumed here, so the loop doesn't see it again as a character of its
        // own. Setting bit 0x20 joins the two cases: a capital E acute is C3 89, 89 becomes A9,
        // which is at index 5 below and gives 'e'.
        if (c == 0xC3 && i + 1 < plain.size()) {
            // The Portuguese accented letters of U+00C0-U+00FF.
            const unsigned char d = static_cast<unsigned char>(plain[++i]) | 0x20;
            // The two strings run in parallel, one plain letter in `to` for each byte in `from`;
            // an entry added to one needs its partner at the same index in the other.
            static const std::string from = "\xa0\xa1\xa2\xa3\xa7\xa9\xaa\xad\xb3\xb4\xb5\xba\xbc";
            static const std::string to = "aaaaceeiooouu";
            const size_t at = from.find(static_cast<char>(d));
            // An accented letter outside the list turns into a blank and so splits its word in
            // two.
            out += at == std::string::npos ? ' ' : to[at];
        } else if (std::isalnum(c)) {
            out += static_cast<char>(std::tolower(c));
        } else {
            out += ' ';
        }
    }
    return out;
}

// Splits at blanks, and a run of them yields no empty word, so "x - y" folded gives just x and y.
// The blank added to the text flushes the last word, which would otherwise be lost.
std::vector<std::string> wordsOf(const std::string& foldedText) {
    std::vector<std::string> words;
    std::string w;
    for (char c : foldedText + " ") {
        if (c != ' ') {
            w += c;
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    return words;
}

}  // namespace

TEST(GameMessages, EveryFixedTextOfTheCatalogueHasAPreparedText) {
    const auto table = loadTable();
    int fixed = 0;
    for (const auto& [key, entry] : table) {
        EXPECT_TRUE(inCatalogue(key)) << key << " is not a message of the game";
        EXPECT_EQ(entry.speaker, Speaker::Leticia) << key;
        ++fixed;
    }
    // The catalogue's one message without a text is the gong, a computed sound.
    EXPECT_FALSE(table.count("GONG"));
    EXPECT_EQ(sumsg::messageText("GONG"), "");
    // The keys are distinct and each was found in the catalogue above, so equal counts prove that
    // no catalogue message lacks a row. The one added is the gong, which has no row.
    EXPECT_EQ(fixed + 1, sumsg::messageCount()) << "a message of the catalogue has no clip text";
}

// Nothing a synthesizer could read out as a sign: letters, blanks, a hyphen
// inside a word, and the pauses , . ? !
TEST(GameMessages, PreparedTextsHoldNoSignToReadAloud) {
    for (const auto& [key, entry] : loadTable()) {
        // One byte per character in cp1252, so the bytes beside position i are whole neighbouring
        // characters.
        const std::string t = text::utf8ToCp1252(entry.text);
        for (size_t i = 0; i < t.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            // Digits are not letters here, so a key such as F2 has to be spelled out in the table;
            // its "2" would fail.
            const bool letter = std::isalpha(c) || c >= 0xC0;
            const bool pause = c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
            // The index checks come first and keep both neighbour reads inside the text. A dash
            // with a blank on either side, as in "X - ", is refused.
            const bool innerHyphen = c == '-' && i > 0 && i + 1 < t.size() &&
                                     std::isalpha(static_cast<unsigned char>(t[i - 1])) &&
                                     std::isalpha(static_cast<unsigned char>(t[i + 1]));
            EXPECT_TRUE(letter || pause || innerHyphen)
                << key << ": \"" << t[i] << "\" in \"" << entry.text << "\"";
        }
    }
}

// The options menu's lines begin with the command's key: it is said by its
// name, the way a player names the key, not read as a word ("E" as "i", "A" as
// the article, "$" skipped).
TEST(GameMessages, KeyLettersAreSaidByTheirNames) {
    // The names are cp1252 bytes and are compared with their accents. Some literals are cut after
    // \xe9 because a hex escape takes in every hex digit that follows, and the f and e of "fe"
    // would be read as part of it.
    const std::map<std::string, std::string> names = {{"SUFUN_L", "\xe9le"},
                                                      {"SUFUN_C", "c\xea"},
                                                      {"SUFUN_G", "g\xea"},
                                                      {"SUFUN_F",
                                                       "\xe9"
                                                       "fe"},
                                                      {"SUFUN_A", "\xe1"},
                                                      {"SUFUN_I", "i"},
                                                      {"SUFUN_T", "t\xea"},
                                                      {"SUFUN_E", "\xe9"},
                                                      {"SUFUN_Z", "z\xea"},
                                                      {"SUFUN_DL", "cifr\xe3o"},
                                                      {"SUVBMENU", "v\xea"},
                                                      {"SUCTMENU", "xis"},
                                                      {"SUBFMENU", "contr\xf3l b\xea"},
                                                      {"SUPRMENU", "u"},
                                                      {"SUFUN_F2",
                                                       "\xe9"
                                                       "fe dois"},
                                                      {"SUFUN_F3",
                                                       "\xe9"
                                                       "fe tr\xeas"},
                                                      {"SUFUN_CL", "contr\xf3l \xe9le"},
                                                      {"SUFUN_CC", "contr\xf3l c\xea"},
                                                      {"SUFUN_CG", "contr\xf3l g\xea"},
                                                      {"SUFUN_F5",
                                                       "\xe9"
                                                       "fe cinco"},
                                                      {"SUFUN_CF5",
                                                       "contr\xf3l \xe9"
                                                       "fe cinco"},
                                                      {"SUFUN_D", "d\xea"},
                                                      {"SUFUN_N", "\xe9ne"},
                                                      {"SUFUN_M", "\xeame"},
                                                      {"SUFUN_CZ", "contr\xf3l z\xea"},
                                                      {"SUFUN_CY", "contr\xf3l \xedpsilon"},
                                                      {"SUFUN_R", "\xe9rre"},
                                                      {"SUFUN_F8",
                                                       "\xe9"
                                                       "fe oito"},
                                                      {"SUFUN_CF8",
                                                       "contr\xf3l \xe9"
                                                       "fe oito"},
                                                      {"SUFUN_F1",
                                                       "\xe9"
                                                       "fe um"},
                                                      {"SUFUN_ESC", "\xe9squi"},
                                                      {"SUFUN_J", "j\xf3ta"},
                                                      {"SUFUN_B", "b\xea"},
                                                      {"SUFUN_K", "c\xe1"},
                                                      {"SUFUN_P", "p\xea"},
                                                      {"SUFUN_CN", "contr\xf3l \xe9ne"},
                                                      {"SUFUN_CA", "contr\xf3l \xe1"},
                                                      {"SUFUN_CT", "contr\xf3l t\xea"},
                                                      {"SUFUN_MAIS", "mais"}};
    const auto table = loadTable();
    for (const auto& [key, name] : names) {
        // Stops the test here because at() below throws on a key that isn't in the table.
        ASSERT_TRUE(table.count(key)) << key;
        const std::string said = text::utf8ToCp1252(table.at(key).text);
        const std::string shown = sumsg::messageText(key);
        // The two extra characters are the comma and blank after the name. For SUFUN_F2 the name
        // has 8 characters, so the first 10 of the text must be the name and ", ".
        EXPECT_EQ(said.substr(0, name.size() + 2), name + ", ") << key << ": " << said;
        // The rest is the line after its "X - ".
        EXPECT_EQ(wordsOf(folded(said.substr(name.size()))),
                  wordsOf(folded(shown.substr(shown.find(" - ") + 3))))
            << key;
    }
}

// Every word of a message is said, in its order; only digits, key names and
// the letters of keys are written out as words in the prepared text.
TEST(GameMessages, PreparedTextsSayEveryWordOfTheMessage) {
    // Entries are in folded form, lower case without accents, since they are looked up after
    // folding. A word listed here is not searched for at all.
    const std::set<std::string> respelled = {
        "benvindo", "enter", "f1",   "f2",  "f3",   "f5", "f8",   "f9",   "f11", "f12",  "1",
        "3",        "9",     "home", "end", "page", "up", "down", "ctrl", "esc", "shift"};
    for (const auto& [key, entry] : loadTable()) {
        const std::vector<std::string> said = wordsOf(folded(text::utf8ToCp1252(entry.text)));
        // Index in `said` where the next search begins. Moving it past each match enforces the
        // order and makes a repeated word be said twice: for "jogo novo" against "novo jogo", jogo
        // matches at 1, the search resumes at 2 and novo is not found. Extra spoken words are
        // allowed.
        size_t at = 0;
        for (const std::string& w : wordsOf(folded(sumsg::messageText(key)))) {
            if (respelled.count(w) || w.size() == 1) continue;  // key letters, "e", "a", "o"
            const auto found = std::find(said.begin() + long(at), said.end(), w);
            ASSERT_NE(found, said.end()) << key << ": \"" << w << "\" is not said";
            at = size_t(found - said.begin()) + 1;
        }
    }
}

// The clips the build made from the table, at both rates.
TEST(GameMessages, EveryPreparedTextHasASoundingClip) {
    // Clips are a build product, so without their folder the test is skipped rather than failed.
    if (!fs::is_directory(kGame)) GTEST_SKIP() << kGame << " not built";
    for (const auto& [key, entry] : loadTable()) {
        // The fast clips have the same file names as the normal ones, in a subfolder.
        for (const std::string& folder : {kGame, kGame + "/rapido"}) {
            const std::string path = folder + "/" + key + ".wav";
            std::ifstream in(path, std::ios::binary);
            const std::vector<unsigned char> b(std::istreambuf_iterator<char>(in), {});
            // A file that can't be opened reads as empty and fails here too. The 44 bytes are the
            // WAV header; 441 one-byte samples at 11025 Hz last 40 ms.
            ASSERT_GT(b.size(), 44u + 441u) << path << ": missing or under 40 ms";
            int peak = 0;
            // Unsigned 8-bit sound rests at 128, so the distance from it is the loudness. A peak
            // of 40 means some sample reaches 168 or 88, nearly a third of full scale.
            for (size_t i = 44; i < b.size(); ++i) peak = std::max(peak, std::abs(b[i] - 128));
            EXPECT_GE(peak, 40) << path << " is almost silent";
        }
    }
    // An instruction page is long; its fast version is clearly shorter.
    EXPECT_LT(fs::file_size(kGame + "/rapido/SUINSTR1.wav"),
              fs::file_size(kGame + "/SUINSTR1.wav") * 3 / 4);
}
