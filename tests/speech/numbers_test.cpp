/*
 * Checks how numbers become Portuguese words, how the words become clip keys, and how the clips
 * are joined into sound. The table tests call the word builder, the noun-gender rules and the key
 * mapping directly, with no console. The TimeAndDate tests run on the speech fixture: they start
 * the service, speak a value and read the transcript, where numwords and clip events show the keys
 * chosen and sound events the length of each joined buffer. Tests with clips of their own write
 * them after start() and before speaking. Accented letters are single bytes, as in Latin-1.
 */
#include "speech/numbers.h"

#include <filesystem>

#include "sound/wavplay.h"
#include "speech_fixture.h"
#include "text/noun_gender.h"
#include "text/number_words.h"

namespace {

// The builder both voices share, with a word table of the test's own: the
// words, the joining word and the scale words all come from the table.
TEST(NumberWords, SharedBuilderGoldenTable) {
    // Each made-up word names its slot: u for units, t for 10 to 19, d for tens, c for hundreds,
    // then the scales in singular and plural. The first two tens are empty because 10 to 19 come
    // from the t row. C stands for exactly 100, c1 for a hundred with something after it.
    const text::NumberWordTable words = {
        {"Z", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"},
        {"t10", "t11", "t12", "t13", "t14", "t15", "t16", "t17", "t18", "t19"},
        {"", "", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"},
        {"", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
        "C",
        {"T", "B", "M", "K"},
        {"Ts", "Bs", "Ms", "Ks"},
        "&"};
    // The joining word depends on the last group that is not zero, whichever scale it has. 1200000
    // ends in 200 thousand, a round hundred, and gives "u1 M & c2 Ks "; 1250000 ends in 250
    // thousand and gets no joining word after M. A scale word keeps its trailing space when
    // nothing follows, so "K " and "u2 Ks " are exact results.
    const struct {
        uint64_t n;
        const char* words;
    } cases[] = {
        {0, "Z"},
        {1, "u1"},
        {9, "u9"},
        {10, "t10"},
        {11, "t11"},
        {12, "t12"},
        {13, "t13"},
        {14, "t14"},
        {15, "t15"},
        {16, "t16"},
        {17, "t17"},
        {18, "t18"},
        {19, "t19"},
        {20, "d2"},
        {21, "d2 & u1"},
        {100, "C"},  // a hundred alone: "cem"
        {101, "c1 & u1"},
        {110, "c1 & t10"},
        {200, "c2"},
        {999, "c9 & d9 & u9"},
        {1000, "K "},  // a thousand at the head is "mil"
        {1001, "K & u1"},
        {1100, "K & C"},
        {1020, "K & d2"},          // the joining word before a last group below 100
        {1200, "K & c2"},          // or a round hundred
        {1234, "K c2 & d3 & u4"},  // and before no other
        {2500, "u2 Ks & c5"},
        {2000, "u2 Ks "},
        {21000, "d2 & u1 Ks "},
        {100000, "C Ks "},
        {1000000, "u1 M "},  // "um" stays before the larger scales
        {1000001, "u1 M & u1"},
        {1001000, "u1 M & K "},  // a thousand is "mil" anywhere
        {1002003, "u1 M u2 Ks & u3"},
        {1200000, "u1 M & c2 Ks "},
        {1250000, "u1 M c2 & d5 Ks "},
        {1000100, "u1 M & C"},
        {1200100, "u1 M c2 Ks & C"},
        {2000000, "u2 Ms "},
        {123456789, "c1 & d2 & u3 Ms c4 & d5 & u6 Ks c7 & d8 & u9"},
        {1000000000, "u1 B "},
        {2000000000000, "u2 Ts "},
        {999999999999999,
         "c9 & d9 & u9 Ts c9 & d9 & u9 Bs c9 & d9 & u9 Ms c9 & d9 & u9 Ks c9 & d9 & u9"},
        {text::kNumberWordsLimit, ""},  // 16 digits have no words
        {UINT64_MAX, ""},
    };
    // The last rows fix the upper edge: 999999999999999 still has words, while the limit itself
    // and UINT64_MAX give an empty string, not a shortened number.
    for (const auto& c : cases) EXPECT_EQ(text::numberWords(c.n, words), c.words) << c.n;
}

// The feminine words agree in the thousands and the units only.
TEST(NumberWords, SharedBuilderFeminine) {
    // The same words as in the test above, so any difference in the results comes from the
    // feminine words alone.
    const text::NumberWordTable words = {
        {"Z", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"},
        {"t10", "t11", "t12", "t13", "t14", "t15", "t16", "t17", "t18", "t19"},
        {"", "", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"},
        {"", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
        "C",
        {"T", "B", "M", "K"},
        {"Ts", "Bs", "Ms", "Ks"},
        "&"};
    // F1 and F2 replace the units one and two; the row holds the hundreds. Its first two entries
    // are empty because 100 to 199 have no feminine form: 101 is "c1 & F1", with only the unit
    // changed.
    const text::FeminineNumberWords feminine = {
        "F1", "F2", {"", "", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"}};
    const struct {
        uint64_t n;
        const char* words;
    } cases[] = {
        {0, "Z"},
        {1, "F1"},
        {2, "F2"},
        {3, "u3"},
        {12, "t12"},  // the teens do not change
        {21, "d2 & F1"},
        {100, "C"},
        {101, "c1 & F1"},
        {200, "f2"},
        {352, "f3 & d5 & F2"},
        {1000, "K "},
        {1001, "K & F1"},
        {2000, "F2 Ks "},
        {201000, "f2 & F1 Ks "},
        {1001000, "u1 M & K "},
        {2000000, "u2 Ms "},  // the millions stay masculine
        {200000000, "c2 Ms "},
        {2002002, "u2 Ms F2 Ks & F2"},
    };
    // 2002002 shows the rule in one number: the same digit 2 is u2 before the millions, then F2
    // before the thousands and F2 again in the units.
    for (const auto& c : cases) EXPECT_EQ(text::numberWords(c.n, words, feminine), c.words) << c.n;
}

TEST(NumberWords, FeminineTable) {
    // The literal for two million is split before "es" because a hex escape takes every hex digit
    // that follows: written together, the e would become part of the escape.
    const struct {
        long long n;
        const char* words;
    } cases[] = {
        {1, "uma"},
        {2, "duas"},
        {22, "vinte e duas"},
        {200, "duzentas"},
        {1001, "mil e uma"},
        {2200, "duas mil e duzentas"},
        {2000000,
         "dois milh\xf5"
         "es "},
    };
    for (const auto& c : cases) EXPECT_EQ(speech::numberToWords(c.n, true), c.words) << c.n;
}

TEST(NounGender, FeminineNounsByEndingAndList) {
    // The ending alone does not decide: dias, problema and gramas look feminine and are not, while
    // maos is feminine in spite of its -os. The bare a and as and the empty word must give false.
    // In the word for options the e is written as an escape, so that the escape before it cannot
    // swallow it.
    const struct {
        const char* word;
        bool feminine;
    } cases[] = {
        {"colunas", true},         {"Linha", true},   {"C\xc9LULAS", true},  // any case
        {"op\xe7\xf5\x65s", true}, {"cidade", true},  {"imagens", true},
        {"vezes", true},           {"m\xe3os", true}, {"dias", false},  // masculine in -a
        {"problema", false},       {"para", false},   {"agora", false},
        {"estava", false},         {"a", false},      {"as", false},
        {"casos", false},          {"", false},       {"gramas", false},  // the unit
        {"quilogramas", false},
    };
    for (const auto& c : cases) EXPECT_EQ(text::isFeminineNoun(c.word), c.feminine) << c.word;
}

TEST(NounGender, OnlyANounThatIsCounted) {
    // The rest is the text right after the number, leading space included, and one says whether
    // that number was 1. The noun has to agree in number: " colunas" counts after 2 but not after
    // 1, and " coluna" counts after 1 only when no number follows it. A comma before the noun
    // breaks the link.
    const struct {
        const char* rest;
        bool one;
        bool feminine;
    } cases[] = {
        {" colunas", false, true},   {" coluna 3", false, false},  // "linha 2 coluna 3": a label
        {" coluna", true, true},     {" coluna 2", true, false},  {" colunas", true, false},
        {" mil casas", false, true}, {" mil casas", true, true},  // "1 mil casas" counts thousands
        {", casas", false, false},   {"", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::feminineNounFollows(c.rest, c.one), c.feminine) << c.rest << " " << c.one;
}

TEST(NumberWords, Table) {
    // Two edges return no error: a negative number reads as "zero", and a number of 16 digits
    // gives an empty string. Compare 1500, "mil e quinhentos", with 1550, "mil quinhentos e
    // cinquenta": only a round hundred is joined to the thousand.
    const struct {
        long long n;
        const char* words;
    } cases[] = {
        {0, "zero"},
        {7, "sete"},
        {16, "dezesseis"},
        {17, "dezessete"},
        {21, "vinte e um"},
        {100, "cem"},
        {101, "cento e um"},
        {120, "cento e vinte"},
        {1000, "mil "},
        {1001, "mil e um"},
        {1500, "mil e quinhentos"},
        {1550, "mil quinhentos e cinquenta"},
        {2024, "dois mil e vinte e quatro"},
        {100000, "cem mil "},
        {1000000, "um milh\xe3o "},
        {1000001, "um milh\xe3o e um"},
        {2000000,
         "dois milh\xf5"
         "es "},
        {999999999999999LL,
         "novecentos e noventa e nove trilh\xf5"
         "es novecentos e noventa e nove bilh\xf5"
         "es novecentos e noventa e nove milh\xf5"
         "es novecentos e noventa e nove mil "
         "novecentos e noventa e nove"},
        {1000000000000000LL, ""},
        {-1, "zero"},
    };
    for (const auto& c : cases) EXPECT_EQ(speech::numberToWords(c.n), c.words) << c.n;
}

TEST(NumberWords, ClipKeys) {
    // Keys lose their accents and many are cut to seven letters: quatrocentos becomes _quatroc.
    // Cutting dezessete would give the _dezesse of dezesseis, so it has _dezeset instead. Feminine
    // hundreds keep their full names, as the cut ones are taken by the masculine. The feminine
    // flag turns um and dois into _uma and _duas but leaves duzentos alone.
    const struct {
        const char* words;
        bool feminine;
        std::vector<std::string> keys;
    } cases[] = {
        {"dezessete", false, {"_dezeset"}},
        {"dezesseis", false, {"_dezesse"}},
        {"um milh\xe3o e um", false, {"_um", "_milhao", "_e", "_um"}},
        {"dois milh\xf5"
         "es ",
         false,
         {"_dois", "_milhoes"}},
        {"vinte e um", true, {"_vinte", "_e", "_uma"}},
        {"dois", true, {"_duas"}},
        {"duzentos", true, {"_duzento"}},
        {"duzentas", false, {"_duzentas"}},  // the cut key belongs to duzentos
        {"trezentas e duas", false, {"_trezentas", "_e", "_duas"}},
        {"novecentas", false, {"_novecentas"}},
        {"quatrocentos e cinquenta", false, {"_quatroc", "_e", "_cinquen"}},
        {"um trilh\xe3o ", false, {"_um", "_trilhao"}},
        {"dois trilh\xf5"
         "es ",
         false,
         {"_dois", "_trilhoe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speech::numberWordKeys(c.words, c.feminine), c.keys) << c.words;
}

TEST(NumberWords, Weekdays) {
    // Days count from Sunday as 0 up to Saturday as 6; the rows include a leap day and both sides
    // of the turn to 2000.
    const struct {
        int d, m, y, weekday;
    } cases[] = {
        {1, 3, 2026, 0}, {15, 12, 2026, 2}, {29, 2, 2024, 4}, {1, 1, 2000, 6}, {31, 12, 1999, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(speech::weekdayOf(c.d, c.m, c.y), c.weekday) << c.d << "/" << c.m;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class TimeAndDate : public SpeechTest {};

TEST_F(TimeAndDate, TimeTable) {
    // Hours are feminine and minutes masculine, so 21:01 uses _uma for the hour and _um for the
    // minute. Hour 0 takes the singular _hora, and a minute of 0 is not spoken. With FALARTUDO=N,
    // _EHORA takes the place of the hour word and the minute word is dropped, but 14:00 still ends
    // in _horas.
    const struct {
        const char* ini;
        int hour, minute;
        std::vector<std::string> said;
    } cases[] = {
        {"", 1, 0, {"numwords _uma", "clip _hora"}},
        {"", 2, 0, {"numwords _duas", "clip _horas"}},
        {"", 0, 30, {"numwords _zero", "clip _hora", "numwords _trinta", "clip _minutos"}},
        {"", 21, 1, {"numwords _vinte _e _uma", "clip _horas", "numwords _um", "clip _minuto"}},
        {"[KIRANO]\nFALARTUDO=N\n", 14, 5, {"numwords _quatorz", "clip _EHORA", "numwords _cinco"}},
        {"[KIRANO]\nFALARTUDO=N\n", 14, 0, {"numwords _quatorz", "clip _horas"}},
    };
    for (const auto& c : cases) {
        // Clears the state of the previous case, so a FALARTUDO setting cannot carry over into the
        // next one.
        speech::resetSpeech();
        settings(c.ini);
        start();
        speech::speakTimeValue(c.hour, c.minute);
        EXPECT_EQ(eventsOf({"numwords", "clip"}), c.said)
            << c.hour << ":" << c.minute << " " << c.ini;
    }
}

TEST_F(TimeAndDate, FirstOfMarch) {
    start();
    // Day 1 is the ordinal clip _primeir, not a number word. The weekday is worked out from the
    // date, and the year goes through the number words as one event.
    speech::speakDateValue(1, 3, 2026);
    EXPECT_EQ(eventsOf({"numwords", "clip"}),
              (std::vector<std::string>{"clip _Domingo", "clip _primeir", "clip _de", "clip _Marco",
                                        "clip _de", "numwords _dois _mil _e _vinte _e _seis"}));
}

TEST_F(TimeAndDate, WordsJoinIntoOneBufferUntil30000Bytes) {
    start();
    // Word clips of 12000 samples: two fit in a buffer, the third starts a new one.
    for (const char* key : {"_cento", "_e", "_vinte"})
        writeFile(letters + "/" + key + ".wav", testWav(12000));
    // The first two clips make 24000 bytes; the third would bring the buffer to 36000, over 30000,
    // so it is played as a block of 12000. No clip is split between buffers.
    speech::speakNumberWords("cento e vinte", false);
    EXPECT_EQ(eventsOf({"sound"}),
              (std::vector<std::string>{"sound 24000 11025 8 1", "sound 12000 11025 8 1"}));
}

TEST_F(TimeAndDate, ClipsWithExtraChunksJoinByTheirSamples) {
    start();
    // "vinte" carries a LIST chunk before its data, "um" an odd-sized chunk and
    // its pad byte after the format: only samples may reach the buffer.
    auto withChunk = [](const char* id, std::vector<uint8_t> body, uint8_t value) {
        std::vector<uint8_t> w = testWav(100, value);
        std::vector<uint8_t> c(id, id + 4);
        // The chunk size is little-endian and counts the body without the pad byte: 3 for the fact
        // chunk, although 4 bytes follow.
        for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        c.insert(c.end(), body.begin(), body.end());
        // RIFF chunks start on even offsets, so an odd body is followed by one zero byte. A reader
        // that skips only the stated size would look for the next chunk one byte too early.
        if (body.size() % 2) c.push_back(0);
        // Offset 36 is where the data chunk begins: 12 bytes of RIFF header and 24 of format chunk
        // come before it.
        w.insert(w.begin() + 36, c.begin(), c.end());
        // The RIFF size at offset 4 counts everything after the first 8 bytes and must be written
        // again. With the LIST chunk the file grows from 144 to 160 bytes, so the size is 152.
        const auto riffSize = static_cast<uint32_t>(w.size() - 8);
        for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
        return w;
    };
    writeFile(letters + "/_vinte.wav",
              withChunk("LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T'}, 140));
    writeFile(letters + "/_e.wav", testWav(100, 150));
    writeFile(letters + "/_um.wav", withChunk("fact", {1, 2, 3}, 160));
    platform::headless::clearPlayedBlocks();
    speech::speakNumberWords("vinte e um", false);
    EXPECT_EQ(eventsOf({"sound"}), std::vector<std::string>{"sound 300 11025 8 1"});
    std::vector<uint8_t> played;
    // The blocks are put end to end, so the check does not depend on how the device divides the
    // sound.
    for (const auto& b : platform::headless::playedBlocks())
        played.insert(played.end(), b.data.begin(), b.data.end());
    // Each resize only fills the new tail: 100 samples of 140, 100 of 150, then 99 of 160. The
    // closing 128, the midpoint of 8-bit sound, replaces the last sample, and the length stays
    // 300.
    std::vector<uint8_t> expected(100, 140);
    expected.resize(200, 150);
    expected.resize(299, 160);
    expected.push_back(128);  // a partial block ends on silence
    EXPECT_EQ(played, expected);
}

// In the fast mode the words' own fast recordings are joined, when every word
// has one; one word without its fast recording keeps the whole number on the
// ordinary clips, which the fast mode then compresses.
TEST_F(TimeAndDate, FastModeJoinsTheWordsFastRecordings) {
    // The lengths tell which recordings were used: three fast clips of 50 samples give 150, three
    // ordinary ones of 100 give 300. The second case lacks only the fast _e, and the third has all
    // three but not the fast mode.
    const struct {
        const char* ini;
        std::vector<const char*> fastWords;
        const char* sound;
    } cases[] = {
        {"[SINTETIZADOR]\nCORTAFALA3=Sim\n", {"_vinte", "_e", "_um"}, "sound 150 11025 8 1"},
        {"[SINTETIZADOR]\nCORTAFALA3=Sim\n", {"_vinte", "_um"}, "sound 300 11025 8 1"},
        {"", {"_vinte", "_e", "_um"}, "sound 300 11025 8 1"},
    };
    for (const auto& c : cases) {
        speech::resetSpeech();
        settings(c.ini);
        start();
        std::filesystem::create_directories(letters + "/rapido");
        for (const char* key : {"_vinte", "_e", "_um"}) {
            writeFile(letters + "/" + key + ".wav", testWav(100, 140));
            // The fast clips of the case before must go: the first case writes all three, and a
            // leftover _e would let the second one pass as complete. Removing an absent file does
            // no harm.
            std::filesystem::remove(letters + "/rapido/" + key + ".wav");
        }
        for (const char* key : c.fastWords)
            writeFile(letters + "/rapido/" + key + ".wav", testWav(50, 150));
        // Read after start(), when the settings have been applied, to be compared once the number
        // has been spoken.
        const bool fast = sound::wavOptions().fastMode;
        speech::speakNumberWords("vinte e um", false);
        EXPECT_EQ(eventsOf({"sound"}), std::vector<std::string>{c.sound}) << c.ini;
        EXPECT_EQ(sound::wavOptions().fastMode, fast) << "the speed's mode is back";
    }
}

TEST_F(TimeAndDate, MissingWordClipIsLeftOut) {
    start();
    std::filesystem::remove(letters + "/_e.wav");
    speech::speakNumberWords("vinte e um", false);
    // Two clips of 100 samples remain: a missing clip shortens the number but does not silence it.
    EXPECT_EQ(eventsOf({"sound"}), std::vector<std::string>{"sound 200 11025 8 1"});
}

}  // namespace
