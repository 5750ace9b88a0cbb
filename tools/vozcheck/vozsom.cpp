// Listens with numbers: renders the game's texts through the unit voice's own
// assembly at every speed of a Kirano.ini's SINTETIZADOR section and prints
// the worst step where two pieces of sound meet, the median pitch of the voiced
// stretches and the syllable rate, next to espeak-ng's mb-br4 on one phrase.
//
//   vozsom [--data ROOT] [--ini FILE] [--texts FILE] [--phrase TEXT]
//          [--espeak PROGRAM] [--wav DIR] [--ramp 0]
// ROOT is a data root (som/difones, som/letras). With --wav the phrase is also
// written as speedN.wav and espeak.wav, for listening and spectrograms.
// --ramp 0 leaves out the player's fade at shortened ends, to hear what it mends.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "diphone/rule_file.h"
#include "diphone/translator.h"
#include "platform/pipe_process.h"
#include "sound/wav.h"
#include "speech/unit_assembly.h"
#include "text/cp1252.h"
#include "tools/vozcheck/sound_measures.h"

namespace {

// The rate at which rendered samples are counted and measured: pause lengths, speaking time and
// pitch all rest on it.
constexpr int kRate = 11025;

struct Options {
    std::string data = KIRANO_DATA_ROOT_DIR;
    std::string ini = KIRANO_DEFAULT_INI;
    std::string texts = KIRANO_GAME_TEXTS;
    std::string phrase = "Linha 3, coluna 5. Parab\xc3\xa9ns";
    std::string espeak = "espeak-ng";
    std::string wavDir;
    bool ramp = true;
};

// The SINTETIZADOR keys of an INI file, upper case.
std::map<std::string, std::string> synthesizerSection(const std::string& path) {
    // Keys are upper-cased, values keep the case they have in the file. A file that cannot be
    // opened gives an empty map, the same as one without the section.
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::string upper = line;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper[0] == '[') {
            // Any other header ends the section; if the section comes twice, both parts go into
            // the same map.
            inSection = upper == "[SINTETIZADOR]";
        } else if (inSection) {
            const size_t eq = upper.find('=');
            // Blanks around the '=' are kept, so a key is found only when written right against
            // it. A repeated key keeps its last value.
            if (eq != std::string::npos) keys[upper.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return keys;
}

struct Speed {
    speech::UnitTiming timing;
    int commaMs = 150, periodMs = 250, colonMs = 200;
    bool soundOptions = false;  // CORTAFALA or RAPIDINHO: done by the sound layer, not here
};

Speed speedOf(const std::map<std::string, std::string>& keys, int n) {
    // Looks up the key with the speed's number appended, such as CORTEFON3 for speed 3. A missing
    // key, an empty or non-numeric value and one too large for an int all give the fallback, the
    // latter ones because std::stoi throws.
    auto number = [&](const std::string& key, int fallback) {
        const auto it = keys.find(key + std::to_string(n));
        if (it == keys.end()) return fallback;
        try {
            return std::stoi(it->second);
        } catch (const std::exception&) {
            return fallback;
        }
    };
    Speed s;
    // Filled by position, so the three keys must stay in the order of UnitTiming's members.
    s.timing = {number("CORTEFON", 0), number("SOBRAFON", 0), number("INTERPAL", 0)};
    s.commaMs = number("PAUSAVIRG", 150);
    s.periodMs = number("PAUSAPONTO", 250);
    s.colonMs = number("PAUSADOISPONTOS", 200);
    for (const char* key : {"CORTAFALA", "RAPIDINHO"}) {
        const auto it = keys.find(key + std::to_string(n));
        // Only the first letter counts, in either case: "S", "s" and "Sim" all switch the option
        // on.
        if (it != keys.end() && !it->second.empty() && std::toupper(it->second[0]) == 'S')
            s.soundOptions = true;
    }
    return s;
}

// One text as the speech service speaks it with the unit voice: letter runs to
// the player, digits as their number-word clips, punctuation as the mark's clip
// and a pause.
struct Rendering {
    std::vector<uint8_t> samples;
    // Indexes into samples where one piece of sound or silence meets the next; worstJoinStep looks
    // at these places.
    std::vector<size_t> joins;
    int syllables = 0;
    int markSyllables = 0;  // of those, the ones of spoken marks, which espeak-ng does not say
    // Seconds from the first sound to the last, pauses between pieces included,
    // as a listener times it.
    double seconds() const { return speakingSeconds(samples, kRate); }
};

class Renderer {
  public:
    explicit Renderer(const Options& o) : o_(o) {}
    bool open() {
        assembler_.setEdgeRamp(o_.ramp ? speech::kEdgeRampSamples : 0);
        return assembler_.open(speech::lettersFolderIn(o_.data), speech::unitFolderIn(o_.data));
    }

    Rendering render(const std::string& cp1252, const Speed& speed) {
        Rendering r;
        assembler_.setTiming(speed.timing);
        // The added blank lets a mark at the very end pass the blankNext test, so a closing period
        // gets its pause like one inside the text.
        const std::string text = cp1252 + " ";
        for (size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            // A comma or period without a blank after it, as in "3,5", is said but brings no
            // pause.
            const bool blankNext = i + 1 < text.size() && text[i + 1] == ' ';
            // Accented cp1252 letters lie from 0xC0 up and need their own test, since isalpha
            // knows only ASCII in the default C locale. A blank opens a run only right before an
            // ASCII letter; other blanks fall to the last branch and make no sound.
            if (std::isalpha(c) || c >= 0xC0 ||
                (c == ' ' && i + 1 < text.size() &&
                 std::isalpha(static_cast<unsigned char>(text[i + 1])))) {
                size_t n = 0;
                // Blanks inside and after the words stay in the run, so neighbouring words reach
                // the translator together. In "Linha 3, coluna 5." the runs are "Linha " and "
                // coluna ". The run holds at least the character that opened it, so the outer loop
                // moves on.
                while (i + n < text.size() &&
                       (std::isalpha(static_cast<unsigned char>(text[i + n])) ||
                        static_cast<unsigned char>(text[i + n]) >= 0xC0 || text[i + n] == ' '))
                    ++n;
                const std::string phonetic = diphone::translateToPhonetic(text.substr(i, n));
                std::vector<uint8_t> piece;
                // The assembler hands out its sound in portions, gathered here into one piece. Its
                // joins are read only after this call and count from the start of that piece.
                assembler_.assemble(phonetic,
                                    [&](const uint8_t* s, size_t k, const std::vector<std::string>&,
                                        bool) { piece.insert(piece.end(), s, s + k); });
                add(r, piece, assembler_.joins(), syllablesOf(phonetic));
                i += n;
            } else if (c >= '0' && c <= '9') {
                // Digits are said one by one: "10" plays the clips for one and zero and counts 1 +
                // 2 = 3 syllables.
                add(r, digitClip(c - '0'), {}, kDigitSyllables[c - '0']);
                ++i;
            } else if (std::string_view("(),.:;").find(static_cast<char>(c)) !=
                       std::string_view::npos) {
                // The service says the mark's clip, then pauses after it.
                const int said = markSyllables(static_cast<char>(c));
                // The clip is named after the character's code: a comma, code 44, plays "_44".
                add(r, clip("_" + std::to_string(c)), {}, said);
                r.markSyllables += said;
                // Comma and period pause only before a blank; the other marks, parentheses
                // included, pause for the colon's time wherever they stand.
                if (c == ',' && blankNext)
                    pause(r, speed.commaMs);
                else if (c == '.' && blankNext)
                    pause(r, speed.periodMs);
                else if (c != ',' && c != '.')
                    pause(r, speed.colonMs);
                ++i;
            } else {
                ++i;
            }
        }
        return r;
    }

  private:
    // Indexed by the digit itself, in the same order as the clip names in digitClip.
    static constexpr int kDigitSyllables[10] = {2, 1, 1, 1, 2, 2, 1, 2, 2, 2};

    // Syllables of the clip that names a mark: "vírgula", "ponto", "dois pontos",
    // "ponto e vírgula", "abre parênteses", "fecha parênteses".
    static int markSyllables(char mark) {
        switch (mark) {
            case ',':
                return 3;
            case '.':
                return 2;
            case ':':
                return 3;
            case ';':
                return 5;
            default:
                return 5;
        }
    }

    std::vector<uint8_t> digitClip(int digit) {
        static const char* const names[10] = {"_zero",  "_um",   "_dois", "_tres", "_quatro",
                                              "_cinco", "_seis", "_sete", "_oito", "_nove"};
        return clip(names[digit]);
    }

    // A clip that cannot be read is reported on stderr and the rendering goes on. The name is
    // appended straight to the folder, with no separator put between them.
    std::vector<uint8_t> clip(const std::string& name) {
        wav::Format format;
        std::vector<uint8_t> samples;
        std::string error;
        if (!wav::readFile(speech::lettersFolderIn(o_.data) + name + ".wav", format, samples,
                           error))
            std::fprintf(stderr, "vozsom: %s\n", error.c_str());
        // Clips must be brought to the assembler's sample format before they can share one buffer
        // with its output.
        return speech::toUnitFormat(format, samples);
    }

    // Appends a piece and moves its inner joins to their place in the whole: a join at 300 in a
    // piece laid down at 5000 becomes 5300. The start of the piece is itself a join, unless
    // nothing comes before it.
    static void add(Rendering& r, const std::vector<uint8_t>& piece,
                    const std::vector<size_t>& inner, int syllables) {
        // Leaving here also skips the syllable count, so text that gave no sound does not raise
        // the rate.
        if (piece.empty()) return;
        const size_t at = r.samples.size();
        if (at > 0) r.joins.push_back(at);
        for (const size_t j : inner) r.joins.push_back(at + j);
        r.samples.insert(r.samples.end(), piece.begin(), piece.end());
        r.syllables += syllables;
    }

    static void pause(Rendering& r, int ms) {
        // Must come before the insert, while the size still marks where sound ends and silence
        // begins. The next add() marks the other end of the pause.
        if (!r.samples.empty()) r.joins.push_back(r.samples.size());
        // 128 is the silent middle of unsigned 8-bit samples. Multiplying before dividing keeps
        // the precision: 250 ms gives 2756250 / 1000 = 2756 samples.
        r.samples.insert(r.samples.end(), static_cast<size_t>(ms) * kRate / 1000, 128);
    }

    const Options& o_;
    speech::UnitAssembler assembler_;
};

bool parse(int argc, char** argv, Options& o) {
    // Options come strictly in pairs. The value is taken as it stands even if it looks like an
    // option, and a last argument without a partner is refused before its name is looked at.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vozsom: missing value after %s\n", a.c_str());
            return false;
        }
        const std::string v = argv[++i];
        if (a == "--data")
            o.data = v;
        else if (a == "--ini")
            o.ini = v;
        else if (a == "--texts")
            o.texts = v;
        else if (a == "--phrase")
            o.phrase = v;
        else if (a == "--espeak")
            o.espeak = v;
        else if (a == "--wav")
            o.wavDir = v;
        else if (a == "--ramp")
            o.ramp = v != "0";
        else {
            std::fprintf(stderr, "vozsom: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

// espeak-ng's mb-br4 voice saying the phrase, as 8-bit samples at its own rate.
bool espeakPhrase(const Options& o, std::vector<uint8_t>& samples, int& rate) {
    // The process number keeps two runs at the same time from writing to one file.
    const std::string path = "/tmp/vozsom-espeak-" + std::to_string(getpid()) + ".wav";
    platform::PipedRun r;
    std::string error;
    if (!platform::runPiped({o.espeak, "-v", "mb-br4", "-w", path, o.phrase}, "", r, error) ||
        r.exitStatus != 0) {
        // With no error from starting the program, the failure was its exit status, and its own
        // stderr tells why.
        std::fprintf(stderr, "vozsom: espeak-ng: %s\n",
                     error.empty() ? r.err.c_str() : error.c_str());
        return false;
    }
    wav::Format format;
    std::vector<uint8_t> raw;
    const bool ok = wav::readFile(path, format, raw, error);
    unlink(path.c_str());
    if (!ok || format.channels != 1) {
        std::fprintf(stderr, "vozsom: %s\n", error.c_str());
        return false;
    }
    rate = format.rate;
    if (format.bits == 8) {
        samples = raw;
    } else {
        // Any depth other than 8 is read as 16-bit, low byte first: the bytes 0x34 0x12 make
        // 0x1234. Reducing to 8 bits lets the same measures serve both voices.
        std::vector<int16_t> wide(raw.size() / 2);
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        samples = eightBitFrom16(wide);
    }
    return true;
}

}  // namespace

// Exits with 2 for a bad command line and 1 when the voice's data or the texts cannot be loaded. A
// failing espeak-ng only drops the comparison and still ends in 0.
int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    const std::string difones = o.data + "/som/difones/";
    if (!diphone::loadTranslationRules(difones + "regras.rgr") ||
        !diphone::loadExceptionWords(difones + "portug.exc")) {
        std::fprintf(stderr, "vozsom: %s\n", diphone::translatorError().c_str());
        return 1;
    }
    Renderer renderer(o);
    if (!renderer.open()) {
        std::fprintf(stderr, "vozsom: cannot open the unit database in %s\n", difones.c_str());
        return 1;
    }
    std::vector<diphone::DataLine> lines;
    std::string error;
    if (!diphone::readDataLines(o.texts, lines, error)) {
        std::fprintf(stderr, "vozsom: %s\n", error.c_str());
        return 1;
    }
    const auto keys = synthesizerSection(o.ini);
    // render() works on single cp1252 bytes. In UTF-8 the é is 0xC3 0xA9, and the second byte,
    // below 0xC0, would cut the word in two.
    const std::string phrase = text::utf8ToCp1252(o.phrase);

    std::vector<uint8_t> espeak;
    int espeakRate = 0;
    double espeakSyllableRate = 0;
    Rendering phraseAt3;
    std::vector<double> allPitches;
    int worstOverall = 0;
    std::printf("%s: %s\n", o.ini.c_str(),
                keys.empty() ? "no SINTETIZADOR section" : "SINTETIZADOR");
    for (int n = 1; n <= 5; ++n) {
        const Speed speed = speedOf(keys, n);
        int worst = 0, syllables = 0;
        double seconds = 0;
        for (const diphone::DataLine& line : lines) {
            // Lines opening with ';' are not spoken, which also leaves out an end mark such as
            // ";FIM".
            if (line.text.empty() || line.text[0] == ';') continue;
            const Rendering r = renderer.render(line.text, speed);
            worst = std::max(worst, worstJoinStep(r.samples, r.joins));
            syllables += r.syllables;
            seconds += r.seconds();
            // Pitch is gathered at speed 3 only, and over all lines together, so the final median
            // is taken over single pitch values and not over medians of lines.
            if (n == 3) {
                const std::vector<double> p = voicedPitches(r.samples, kRate);
                allPitches.insert(allPitches.end(), p.begin(), p.end());
            }
        }
        // The phrase adds to neither the catalogue's rate nor the worst join step.
        const Rendering p = renderer.render(phrase, speed);
        if (n == 3) phraseAt3 = p;
        worstOverall = std::max(worstOverall, worst);
        std::printf(
            "speed %d (cut %d, kept %d, gap %d%s): catalogue %.2f syllables/s, worst join step "
            "%d; phrase %.2f syllables/s\n",
            n, speed.timing.cut, speed.timing.minimumKept, speed.timing.wordGap,
            speed.soundOptions ? ", sound-layer options not rendered" : "",
            seconds > 0 ? syllables / seconds : 0.0, worst,
            p.seconds() > 0 ? p.syllables / p.seconds() : 0.0);
        if (!o.wavDir.empty())
            wav::writeFile(o.wavDir + "/speed" + std::to_string(n) + ".wav", wav::packFormat,
                           p.samples, error);
    }
    if (espeakPhrase(o, espeak, espeakRate)) {
        const double s = speakingSeconds(espeak, espeakRate);
        // Spoken marks are taken off because espeak-ng did not say them: the default phrase has a
        // comma and a period, so 3 + 2 = 5 syllables go.
        espeakSyllableRate = s > 0 ? (phraseAt3.syllables - phraseAt3.markSyllables) / s : 0;
        std::printf("espeak-ng mb-br4 phrase: %.2f syllables/s, median pitch %.0f Hz\n",
                    espeakSyllableRate, median(voicedPitches(espeak, espeakRate)));
        if (!o.wavDir.empty())
            wav::writeFile(o.wavDir + "/espeak.wav", {espeakRate, 8, 1}, espeak, error);
    }
    // Here the marks count, since the unit voice's time includes saying them. A result above 1
    // means that speed 3 is faster than espeak-ng.
    if (espeakSyllableRate > 0 && phraseAt3.seconds() > 0)
        std::printf("speed 3 against espeak-ng: %.2f\n",
                    phraseAt3.syllables / phraseAt3.seconds() / espeakSyllableRate);
    std::printf("worst join step: %d\n", worstOverall);
    std::printf("median pitch: %.0f Hz\n", median(allPitches));
    return 0;
}
