#include "speech/numbers.h"

#include <algorithm>
#include <vector>

#include "console/window.h"
#include "platform/transcript.h"
#include "sound/wav.h"
#include "sound/wavplay.h"
#include "speech/clips.h"
#include "speech/replay.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"
#include "text/cp1252.h"
#include "text/number_words.h"

namespace speech {

namespace {

// The words joined into one buffer last at most as long as 30000 samples at
// 11025 Hz, in bytes of the clips' own format.
size_t wordBufferBytes(const wav::Format& f) {
    return size_t{30000} * static_cast<size_t>(f.rate) / 11025 * static_cast<size_t>(f.bits / 8) *
           static_cast<size_t>(f.channels);
}

// The built-in voice's number words name its clips: "tres" is the clip _tres.
const text::NumberWordTable numberWordTable = [] {
    text::NumberWordTable words = text::kPortugueseNumberWords;
    words.units[3] = "tres";
    return words;
}();

std::string wordKey(std::string word) {
    for (char& c : word) {
        if (static_cast<uint8_t>(c) == 0xE3)
            c = 'a';
        else if (static_cast<uint8_t>(c) == 0xF5)
            c = 'o';
    }
    if (word == "dezessete") word = "dezeset";
    // The feminine hundreds would lose their ending to the cut ("_trezent"
    // is trezentos): their clips are named by the whole word.
    if (word.size() > 5 && word.ends_with("entas")) return "_" + word;
    return ("_" + word).substr(0, 8);
}

const char* const weekdays[] = {"Domingo", "Segunda", "Terca", "Quarta",
                                "Quinta",  "Sexta",   "Sabado"};
const char* const months[] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                              "Maio",     "Junho",     "Julho",    "Agosto",
                              "Setembro", "Outubro",   "Novembro", "Dezembro"};

void playWords(const std::vector<uint8_t>& buffer, const wav::Format& format) {
    playSamplesAndWait(buffer.data(), buffer.size(), format);
    waitForSpeechEnd();
}

}  // namespace

std::string numberToWords(long long n, bool feminine) {
    const uint64_t value = n <= 0 ? 0 : static_cast<uint64_t>(n);
    return feminine
               ? text::numberWords(value, numberWordTable, text::kPortugueseFeminineNumberWords)
               : text::numberWords(value, numberWordTable);
}

std::vector<std::string> numberWordKeys(const std::string& words, bool feminine) {
    std::vector<std::string> keys;
    size_t pos = 0;
    while (pos < words.size()) {
        size_t end = words.find(' ', pos);
        if (end == std::string::npos) end = words.size();
        if (end > pos) keys.push_back(wordKey(words.substr(pos, end - pos)));
        pos = end + 1;
    }
    // Only the final word changes gender, so 21 becomes "_vinte _e _uma".
    if (feminine && !keys.empty()) {
        if (keys.back() == "_um")
            keys.back() = "_uma";
        else if (keys.back() == "_dois")
            keys.back() = "_duas";
    }
    return keys;
}

void speakNumberWords(const std::string& words, bool feminine) {
    replay::Recorded said(replay::Kind::number, words, feminine ? 1 : 0);
    std::vector<std::string> keys = numberWordKeys(words, feminine);
    std::string list;
    for (const auto& k : keys) list += (list.empty() ? "" : " ") + k;
    platform::transcriptEvent("numwords", list);
    // The word clips are joined into one buffer so that they sound as one
    // phrase; a clip of another format starts a buffer of its own.
    // In the fast mode the words' fast recordings are joined instead, when
    // every word has one, and played as they are.
    std::vector<std::string> paths, fast;
    for (const auto& key : keys) {
        paths.push_back(speech::letterClipFolder() + key + ".wav");
        fast.push_back(sound::fastVersionOf(paths.back()));
    }
    const bool recorded =
        !keys.empty() && std::ranges::none_of(fast, [](const std::string& f) { return f.empty(); });
    sound::WavOverride asRecorded;
    if (recorded) asRecorded.fastMode(false);
    std::vector<uint8_t> buffer;
    wav::Format format = wav::packFormat;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = recorded ? fast[i] : paths[i];
        wav::Format clipFormat;
        std::vector<uint8_t> samples;
        std::string error;
        if (!wav::readFile(text::cp1252ToUtf8(path), clipFormat, samples, error)) continue;
        // A clip longer than the buffer is cut to it: the recordings are short words.
        const size_t limit = wordBufferBytes(clipFormat);
        if (samples.size() > limit) samples.resize(limit);
        if (!buffer.empty() && (clipFormat != format || buffer.size() + samples.size() > limit)) {
            playWords(buffer, format);
            buffer.clear();
        }
        format = clipFormat;
        buffer.insert(buffer.end(), samples.begin(), samples.end());
    }
    if (!buffer.empty()) playWords(buffer, format);
}

// With sayEverything, 14:30 is fourteen, "_horas", thirty, "_minutos"; otherwise it is fourteen,
// "_EHORA", thirty. A full hour ends after the hour clip in both modes, and hours 0 and 1 take the
// singular.
void speakTimeValue(int hour, int minute) {
    bool verbose = speechSettings().sayEverything;
    speakNumberWords(numberToWords(hour), true);
    if (!verbose && minute != 0)
        playClip("_EHORA");
    else
        playClip(hour < 2 ? "_hora" : "_horas");
    if (minute != 0) {
        speakNumberWords(numberToWords(minute), false);
        if (verbose) playClip(minute < 2 ? "_minuto" : "_minutos");
    }
}

void speakDateValue(int day, int month, int year) {
    playClip(std::string("_") + weekdays[weekdayOf(day, month, year)]);
    if (day == 1)
        playClip("_primeir");
    else
        speakNumberWords(numberToWords(day), false);
    playClip("_de");
    // Cut to eight characters like wordKey's names: "Fevereiro" plays "_Feverei". A month outside
    // 1 to 12 is passed over, which also guards the table index.
    if (month >= 1 && month <= 12) playClip(("_" + std::string(months[month - 1])).substr(0, 8));
    playClip("_de");
    speakNumberWords(numberToWords(year), false);
}

void speakTime() {
    uint16_t h, m, s, cs;
    console::getTime(h, m, s, cs);
    speakTimeValue(h, m);
}

void speakDate() {
    uint16_t y, m, d, dow;
    console::getDate(y, m, d, dow);
    speakDateValue(d, m, y);
}

int weekdayOf(int day, int month, int year) {
    // Sakamoto's method for the Gregorian calendar.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    // January and February count as months of the previous year, so that a leap day comes last.
    // For 1 January 2000 the sum is 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 = 6,
    // Saturday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

}  // namespace speech
