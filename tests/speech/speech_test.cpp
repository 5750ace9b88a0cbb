/*
 * Speaks texts and signals through the speech service on the headless platform and compares the
 * transcript it leaves with tables of expected events. Most tests share one path: start the
 * service, clear the transcript, call one speech function, then filter the events by their first
 * word. The pause and key tests also rely on the platform's clock and key script, and the beep
 * test looks at the samples of the blocks played. Settings have to be written before the start,
 * because the start is when they are read.
 */
#include <algorithm>
#include <cmath>

#include "speech/clips.h"
#include "speech_fixture.h"

namespace {

// Only what is heard: clips, characters, number words, spelling marks, clicks and unit buffers.
std::vector<std::string> heard(const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const auto& e : all) {
        // A "say" event repeats the text handed over and is not a sound of its own. Unit buffers
        // are reduced to the bare word "units", so the tables do not depend on which units the
        // database holds for a word.
        if (e.rfind("say ", 0) == 0) continue;
        out.push_back(e.rfind("units ", 0) == 0 ? "units" : e);
    }
    return out;
}

class SpeakText : public SpeechTest {};

// How a text is split and which kind of sound each piece gets. Up to six digits are read as a
// number, seven are spelled, and leading zeros are said one by one: 007 is zero, zero, sete. A
// repeated sign is named four times; after that each further star is only a click, and each
// further dash is a click followed by its name. The numbers after "char" are character codes, so
// 49 is the digit 1.
TEST_F(SpeakText, TokenTable) {
    start();
    const struct {
        std::string text;
        std::vector<std::string> heard;
    } cases[] = {
        {"007", {"clip _zero", "clip _zero", "numwords _sete"}},
        {"1234567",
         {"spell 1234567", "char 49", "char 50", "char 51", "char 52", "char 53", "char 54",
          "char 55"}},
        {"123456", {"numwords _cento _e _vinte _e _tres _mil _quatroc _e _cinquen _e _seis"}},
        {"12-34", {"spell 12-34", "char 49", "char 50", "char 45", "char 51", "char 52"}},
        {"-5", {"clip _MENOS", "numwords _cinco"}},
        {"a - b", {"units", "char 45", "units"}},
        {"guarda-chuva", {"units", "units"}},
        {"www.", {"spell www", "char 119", "char 119", "char 119", "char 46"}},
        {"abc://x", {"units", "spell :", "char 58", "char 47", "char 47", "units"}},
        {"*******", {"char 42", "char 42", "char 42", "char 42", "click", "click", "click"}},
        {"-------",
         {"char 45", "char 45", "char 45", "char 45", "click", "char 45", "click", "char 45",
          "click", "char 45"}},
        {"\t", {"clip _FON9"}},
        {"(", {"char 40"}},
        {"\r\n", {}},
    };
    for (const auto& c : cases) {
        // The transcript grows with each call, so it is emptied for each row; otherwise a row
        // would be compared with the events of all rows before it.
        clearTranscript();
        speech::speakText(c.text);
        EXPECT_EQ(heard(events()), c.heard) << c.text;
    }
}

// The number words of a text: a number agrees with a feminine noun after it.
TEST_F(SpeakText, NumbersAgreeWithTheNounAfterThem) {
    start();
    const struct {
        std::string text;
        std::vector<std::string> numbers;
    } cases[] = {
        {"2 colunas", {"numwords _duas"}},
        {"21 linhas", {"numwords _vinte _e _uma"}},
        {"200 casas", {"numwords _duzentas"}},
        {"322 vezes", {"numwords _trezentas _e _vinte _e _duas"}},
        {"2 mil pessoas", {"numwords _duas"}},
        {"2 dias", {"numwords _dois"}},
        {"de 1 a 9", {"numwords _um", "numwords _nove"}},
        {"2, casas", {"numwords _dois"}},
        {"1200 casas", {"numwords _mil _e _duzentas"}},
        {"1234 casas", {"numwords _mil _duzentas _e _trinta _e _quatro"}},
        {"1234 dias", {"numwords _mil _duzento _e _trinta _e _quatro"}},
        {"linha 2 coluna 3", {"numwords _dois", "numwords _tres"}},
        {"linha 1 coluna 2", {"numwords _um", "numwords _dois"}},
        {"1 coluna", {"numwords _uma"}},
    };
    for (const auto& c : cases) {
        clearTranscript();
        speech::speakText(c.text);
        EXPECT_EQ(eventsOf({"numwords"}), c.numbers) << c.text;
    }
}

// Hours written with "h" are all number-word clips; a unit after a number is
// its name, in the unit voice.
TEST_F(SpeakText, HoursAndUnitsAfterANumber) {
    start();
    const struct {
        std::string text;
        std::vector<std::string> heard;
    } cases[] = {
        {"14h30", {"numwords _quatorz _horas _e _trinta _minutos"}},
        {"9h", {"numwords _nove _horas"}},
        {"1h", {"numwords _uma _hora"}},
        {"2h05", {"numwords _duas _horas _e _cinco _minutos"}},
        {"12h15min", {"numwords _doze _horas _e _quinze _minutos"}},
        {"8h01", {"numwords _oito _horas _e _um _minuto"}},
        {"14h61", {"numwords _quatorz", "units", "numwords _sessent _e _um"}},  // no minute 61
        {"5 km", {"numwords _cinco", "units"}},
        {"5 mesas", {"numwords _cinco", "units"}},
        {"80 km/h", {"numwords _oitenta", "units", "char 47", "units"}},  // a sign keeps its clip
    };
    for (const auto& c : cases) {
        clearTranscript();
        speech::speakText(c.text);
        EXPECT_EQ(heard(events()), c.heard) << c.text;
    }
    // The unit's name goes to the unit voice: the same units as the word said.
    clearTranscript();
    speech::speakText("5 km");
    const std::vector<std::string> withUnit = eventsOf({"units"});
    clearTranscript();
    // The escape is the cp1252 o with circumflex; it ends before the "m", which is no hexadecimal
    // digit. Equal unit lists show that "km" was replaced by this word before it reached the
    // voice.
    speech::speakText("5 quil\xf4metros");
    EXPECT_EQ(withUnit, eventsOf({"units"}));
    clearTranscript();
    speech::speakText("5 km");
    const std::vector<std::string> again = eventsOf({"units"});
    clearTranscript();
    // Here the lists must differ. Without this the equality above could also come from a voice
    // that gives the same units for whatever follows the number.
    speech::speakText("5 kms");
    EXPECT_NE(again, eventsOf({"units"})) << "kms is no unit";
}

// Numbers said without a noun but in the feminine form. Words with no feminine, such as _seis,
// stay as they are.
TEST_F(SpeakText, FeminineNumberOfTheStatistics) {
    start();
    const struct {
        long long n;
        std::string words;
    } cases[] = {
        {2, "numwords _duas"},
        {22, "numwords _vinte _e _duas"},
        {46, "numwords _quarent _e _seis"},
        {1, "numwords _uma"},
        {0, "clip _zero"},
    };
    for (const auto& c : cases) {
        clearTranscript();
        speech::writeAndSpeakFeminineNumber(c.n);
        // Zero is played as a single clip and the others as number words, so both kinds of event
        // are collected for one comparison.
        EXPECT_EQ(eventsOf({"numwords", "clip"}), std::vector<std::string>{c.words}) << c.n;
    }
}

// A capital alone before " - " is a menu's key: its name, not a word.
TEST_F(SpeakText, MenuLetterBeforeADashIsNamed) {
    start();
    const struct {
        std::string text;
        std::vector<std::string> heard;
    } cases[] = {
        {"E - sair", {"char 69", "char 45", "units"}},
        {"tecle E - sair", {"units", "char 69", "char 45", "units"}},
        {"a - b", {"units", "char 45", "units"}},      // lower case: a word
        {"PE - sair", {"units", "char 45", "units"}},  // two letters: a word
        {"E-mail", {"units", "units"}},                // no blank after the dash
    };
    for (const auto& c : cases) {
        clearTranscript();
        speech::speakText(c.text);
        EXPECT_EQ(heard(events()), c.heard) << c.text;
    }
}

// The pause is measured, not read from an event: the time that passed on the platform's clock,
// less the time in which blocks were sounding. If the blocks of "x. y" last S ms, the clock has to
// move on by S + 250. A comma or full stop inside a token, as in "x,y" and "3.5", gives no pause.
TEST_F(SpeakText, PausesFollowPunctuationByTheSettings) {
    start();
    const struct {
        std::string text;
        uint64_t pauseMs;
    } cases[] = {
        {"a - b", 150}, {"x. y", 250}, {"3.5", 0}, {"x: y", 200},
        {"(", 200},     {"x, y", 150}, {"x,y", 0},
    };
    for (const auto& c : cases) {
        clearTranscript();
        // Blocks that started before this moment are left out of the sum, since their time is not
        // part of the span measured.
        uint64_t before = platform::nowMs();
        speech::speakText(c.text);
        uint64_t sounding = 0;
        for (const auto& b : platform::headless::playedBlocks())
            if (b.startMs >= before) sounding += b.endMs - b.startMs;
        platform::headless::clearPlayedBlocks();
        // The difference is taken in unsigned numbers before the cast, so more sounding time than
        // elapsed time would wrap to a huge value and fail the check.
        EXPECT_NEAR(static_cast<double>(platform::nowMs() - before - sounding),
                    static_cast<double>(c.pauseMs), 3.0)
            << c.text;
    }
}

// The filtered character vanishes when it stands in a longer text, but a text that consists of it
// alone is still named, so a user can hear which character it is.
TEST_F(SpeakText, CharactersNotToSpeak) {
    settings("[KIRANO]\nCARACTERESNAOFALAR=#\n");
    start();
    speech::speakText("#1");
    EXPECT_EQ(heard(events()), std::vector<std::string>{"numwords _um"});
    clearTranscript();
    speech::speakText("#");
    EXPECT_EQ(heard(events()), std::vector<std::string>{"char 35"})
        << "a single character is not filtered";
}

// The scripted key comes 5 ms after the start, while the first tokens are being spoken. Speaking
// stops without taking the key, which the program then reads as its next command.
TEST_F(SpeakText, KeyStopsALongTextBeforeTheNextToken) {
    start();
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 5\nq\n", script, error));
    platform::headless::setScript(script);
    speech::speakText("1, 2, 3, 4, 5, 6, 7, 8, 9");
    auto spoken = eventsOf({"numwords", "char"});
    // The text has nine numbers; the bound leaves room for the token already under way and those
    // just behind it, and still rules out that the text was spoken through.
    EXPECT_LT(spoken.size(), 4u) << "stopped after the first tokens";
    EXPECT_EQ(console::readKey(), 'q') << "the key is the program's next command";
}

TEST_F(SpeakText, KeyWaitingBeforehandSpeaksNothing) {
    start();
    press("k");
    speech::speakText("guarda chuva");
    EXPECT_TRUE(eventsOf({"units", "char", "clip"}).empty());
    // The key that silenced the text is still in the queue: speakText looks at it but does not
    // read it.
    EXPECT_EQ(console::keyCount(), 1);
}

// "guarda chuva " has 13 characters, so the loop stops after 193 copies, at 2509 characters.
TEST_F(SpeakText, LongPhraseIsSpokenInPiecesNotCut) {
    start();
    std::string phrase;
    while (phrase.size() < 2500) phrase += "guarda chuva ";
    speech::speakText(phrase);
    size_t units = 0;
    // Each unit name in the event has one blank before it, so the number of blanks is the number
    // of units. Adding them up over all events makes the count independent of where the text was
    // divided.
    for (const auto& e : events())
        if (e.rfind("units ", 0) == 0)
            units += static_cast<size_t>(std::count(e.begin(), e.end(), ' '));
    // Each "guarda chuva" has the same units; a cut at 999 characters would lose about 60%.
    clearTranscript();
    speech::speakText("guarda chuva");
    size_t one = 0;
    for (const auto& e : events())
        if (e.rfind("units ", 0) == 0)
            one += static_cast<size_t>(std::count(e.begin(), e.end(), ' '));
    // 2500 / 13 is 192 in whole numbers, one less than the 193 copies spoken.
    EXPECT_GE(units, one * (2500 / 13));
}

class Signals : public SpeechTest {};

// BIPSCLECSCURTOS halves both signals, the beep from 512 to 256 bytes and the click from 256 to
// 128. The numbers of a "sound" event are data bytes, sample rate, bits and channels.
TEST_F(Signals, ShortBeepsAndClicks) {
    const struct {
        const char* ini;
        const char* beepSound;
        const char* clickSound;
    } cases[] = {
        {"", "sound 512 11025 8 1", "sound 256 11025 8 1"},
        {"[KIRANO]\nBIPSCLECSCURTOS=S\n", "sound 256 11025 8 1", "sound 128 11025 8 1"},
    };
    for (const auto& c : cases) {
        // The service is reset for each row, since the length of the signals comes from a setting
        // it would otherwise keep from the row before.
        speech::resetSpeech();
        settings(c.ini);
        start();
        speech::beep();
        speech::playClick();
        EXPECT_EQ(eventsOf({"sound", "beep", "click"}),
                  (std::vector<std::string>{"beep", c.beepSound, "click", c.clickSound}))
            << c.ini;
    }
}

// Keys typed before a beep were meant for a state the program has since left, so the beep empties
// the whole queue, not just its first key.
TEST_F(Signals, BeepDiscardsTypeAhead) {
    start();
    press("a");
    press("b");
    speech::beep();
    EXPECT_EQ(console::keyCount(), 0);
}

// The beep and the click as played: about the zero line, swelling from and
// dying into silence (no millisecond at either end within 24 dB of the
// sound's peak), and as loud as the recorded clips' speech (-17 dBFS, the
// voice pack's level, over 20 ms frames within 25 dB of the loudest).
TEST_F(Signals, BeepAndClickAreSymmetricFadedAndAtTheClipsLevel) {
    start();
    const struct {
        const char* what;
        void (*play)();
        // The click sounds for 176 of its 256 samples and the beep for the whole of its 512, so
        // the beep has no silent tail to check.
        size_t sounding;  // samples before the silence that ends the block
    } cases[] = {
        {"beep", speech::beep, 512},
        {"click", speech::playClick, 176},
    };
    for (const auto& c : cases) {
        platform::headless::clearPlayedBlocks();
        c.play();
        const std::vector<uint8_t> s = platform::headless::playedBlocks().back().data;
        ASSERT_GE(s.size(), c.sounding) << c.what;
        // In unsigned 8-bit sound 128 is silence; the tail has to be exactly that, not merely
        // quiet.
        for (size_t i = c.sounding; i < s.size(); ++i) ASSERT_EQ(s[i], 128) << c.what << " " << i;
        auto swing = [&](size_t i) { return std::abs(static_cast<int>(s[i]) - 128); };
        double sum = 0;
        int peak = 0;
        // Start values chosen so that a block of pure silence leaves first above last. The fatal
        // check below then ends the test before the peak of zero is used as a divisor.
        size_t first = s.size(), last = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // The mean covers the sounding part only; the silent tail is exactly 128 and would
            // pull an off-centre sound towards the zero line.
            if (i < c.sounding) sum += s[i];
            peak = std::max(peak, swing(i));
            if (swing(i) > 0) {
                first = std::min(first, i);
                last = i;
            }
        }
        EXPECT_NEAR(sum / static_cast<double>(c.sounding), 128.0, 6.0)
            << c.what << " sits off the zero line";
        ASSERT_LT(first, last) << c.what;
        int edge = 0;
        // Eleven samples at 11025 Hz are about one millisecond. They are counted inwards from the
        // first and the last sample that leave the zero line, so silence around the sound does not
        // pass for a fade. With a peak of 64 the edge may reach 4 (-24.1 dB), but not 5 (-22.1
        // dB).
        for (size_t i = 0; i < 11; ++i) edge = std::max({edge, swing(first + i), swing(last - i)});
        EXPECT_LE(20 * std::log10(double(edge) / peak), -24.0)
            << c.what << " starts or ends on a step";
        std::vector<double> powers;
        // 220 samples are about 20 ms. An incomplete frame at the end is dropped: 512 samples give
        // two frames and 256 give one.
        for (size_t at = 0; at + 220 <= s.size(); at += 220) {
            double p = 0;
            for (size_t i = at; i < at + 220; ++i) p += std::pow((s[i] - 128.0) / 128.0, 2);
            powers.push_back(p / 220);
        }
        const double loudest = *std::max_element(powers.begin(), powers.end());
        double active = 0;
        int frames = 0;
        for (double p : powers)
            if (p >= loudest / 316.2) {
                active += p;
                ++frames;
            }
        // A mean power of about 0.02 of full scale is -17 dB. The powers are averaged first and
        // turned into decibels once, as averaging decibels would give another result.
        EXPECT_NEAR(10 * std::log10(active / frames), -17.0, 1.5) << c.what;
    }
}

class ReadKeys : public SpeechTest {};

// Neither F8 nor Ctrl+F8 ends the wait: both are answered by voice and only the "z" is returned,
// echoed and written.
TEST_F(ReadKeys, F8SaysTheTimeAndWaitsForAnotherKey) {
    start();
    // The first of March 2026 is a Sunday, which is why the date below has to begin with _Domingo.
    platform::headless::setWallClock(2026, 3, 1, 14, 5, 0, 0);
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("F8\nCtrl+F8\nz\n", script, error));
    platform::headless::setScript(script);
    uint8_t key, ext;
    speech::readKeyWithEcho(key, ext);
    EXPECT_EQ(key, 'z');
    EXPECT_EQ(ext, 32);
    auto said = eventsOf({"numwords", "clip", "char"});
    ASSERT_GE(said.size(), 4u);
    EXPECT_EQ(said[0], "numwords _quatorz");
    EXPECT_EQ(said[1], "clip _horas");
    EXPECT_EQ(said[3], "clip _minutos");
    EXPECT_EQ(said[4], "clip _Domingo") << "Ctrl+F8 says the date";
    EXPECT_EQ(said.back(), "char 122") << "the key is echoed";
    EXPECT_EQ(trimmedRow(1), "z");
}

// An extended key comes back with key 0 and its scan code in ext, 72 for the up arrow. There is no
// character to name, so nothing is echoed.
TEST_F(ReadKeys, ExtendedKeysAreNotEchoed) {
    start();
    press("Up");
    uint8_t key, ext;
    speech::readKeyWithEcho(key, ext);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(ext, 72);
    EXPECT_TRUE(eventsOf({"char"}).empty());
}

// ECOAROPCAO governs the voice alone; the character still appears on the screen.
TEST_F(ReadKeys, EchoOffWritesButDoesNotSpeak) {
    settings("[KIRANO]\nECOAROPCAO=Nao\n");
    start();
    press("s");
    uint8_t key, ext;
    speech::readKeyWithEcho(key, ext);
    EXPECT_EQ(key, 's');
    EXPECT_TRUE(eventsOf({"char"}).empty());
    EXPECT_EQ(trimmedRow(1), "s");
}

class Clips : public SpeechTest {};

// A name with a leading underscore is looked for among the letter clips, another name in
// som/quadrim. The new clip is given 300 bytes where the others have 100, so its sound event shows
// which file was played.
TEST_F(Clips, FoldersAndFallbacks) {
    start();
    std::filesystem::create_directories(root + "/som/quadrim");
    writeFile(root + "/som/quadrim/SUINIC.wav", testWav(300));
    // With its own clip removed, character 231 must still sound, from a substitute of 100 bytes.
    // Character 7 leaves no event at all, and a tab inside a spelled text is the clip _FON9.
    std::filesystem::remove(letters + "/_231.wav");
    EXPECT_TRUE(speech::clipExists("SUINIC"));
    EXPECT_FALSE(speech::clipExists("_SUINIC"));
    EXPECT_TRUE(speech::clipExists("_zero"));
    speech::playClip("SUINIC");
    speech::speakChar(7);
    speech::speakChar(12);
    speech::speakChar(231);
    speech::spellText("a\tb");
    EXPECT_EQ(eventsOf({"clip", "char", "sound"}),
              (std::vector<std::string>{"clip SUINIC", "sound 300 11025 8 1", "char 12",
                                        "sound 100 11025 8 1", "char 231", "sound 100 11025 8 1",
                                        "char 97", "sound 100 11025 8 1", "clip _FON9",
                                        "sound 100 11025 8 1", "char 98", "sound 100 11025 8 1"}));
}

// The cp1252 case itself is text/chars.h's (tests/text).
TEST(TextCase, UpperNoAccents) {
    const struct {
        std::string in, noAccents;
    } cases[] = {
        {"abc XYZ 1", "ABC XYZ 1"},       {"\xe1\xe9\xed\xf3\xfa\xe7\xe3\xf5", "AEIOUCAO"},
        {"\xc0\xd1\xfd\xd7", "ANYX"},     {"\x87\x82\xa4", "CEN"},
        {"\xe6\xff\xb0", "\x91\xfe\xfe"},
    };
    for (const auto& c : cases) EXPECT_EQ(speech::upperNoAccents(c.in), c.noAccents) << c.in;
}

}  // namespace
