#include "speech/speech.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/output.h"
#include "console/window.h"
#include "diphone/translator.h"
#include "platform/folders.h"
#include "platform/platform.h"
#include "platform/transcript.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/answers.h"
#include "speech/clips.h"
#include "speech/engines.h"
#include "speech/numbers.h"
#include "speech/replay.h"
#include "speech/settings_appliers.h"
#include "speech/unit_assembly.h"
#include "speech/unit_voice.h"
#include "text/chars.h"
#include "text/noun_gender.h"
#include "text/number_words.h"
#include "text/units.h"

namespace speech {

namespace {

// Peak swings of the beep and the click, in 8-bit levels, that put them at the
// clips' speech level.
constexpr double kBeepSwing = 27.0;
constexpr double kClickSwing = 62.0;

constexpr size_t phrasePieceLimit = 999;

struct State {
    bool started = false;
    SpeechSettings settings;
    bool stopRequested = false;
    bool waitBeforeClip = true;
    std::vector<uint8_t> clickSound;  // up to 256 samples of the pack's format
    std::string silentCharacters;     // CARACTERESNAOFALAR, read by speechInit
    bool engineLater = false;         // speechInit left the engine's start for later
};

State& st() {
    static State s;
    return s;
}

// A key silences whatever sounds the moment it arrives, whoever reads it: a
// reader that takes it at once (the play loop) must not leave an engine's
// queued sound playing for the next answer to wait on.
void silenceForKey() {
    if (!sound::wavOptions().stopOnKey) return;
    const bool engineSounding = st().settings.engineActive && engineBusy(BusyMode::queuedOrPlaying);
    if (sound::queuedBlocks() > 0 || engineSounding) stopSpeech();
}

// Module start: the behaviour settings and the click, drawn once per run.
void ensureStarted() {
    State& s = st();
    if (s.started) return;
    s.started = true;
    console::onKeyArrival(silenceForKey);
    SpeechSettings& k = s.settings;
    k.echoTyping = settings::readYesOr("KIRANO", "FALANDO", "Sim");
    k.echoKeys = settings::readYesOr("KIRANO", "ECOAROPCAO", "Sim");
    k.sayEverything = settings::readYesOr("KIRANO", "FALARTUDO", "Sim");
    k.beepDivisor = settings::readYesOr("KIRANO", "BIPSCLECSCURTOS", "NAO") ? 2 : 1;
    std::random_device seed;
    std::mt19937 random(seed());
    size_t n = 256 / static_cast<size_t>(k.beepDivisor);
    s.clickSound.assign(n, 128);
    // A burst of noise about either side of the zero line, 16 ms long, that
    // swells and dies away over 6 ms each way, so it ticks without a step.
    std::uniform_real_distribution<double> noise(-kClickSwing, kClickSwing);
    const size_t burst = std::min<size_t>(n, 176), edge = std::min(kSilenceEdgeSamples, burst / 2);
    for (size_t i = 0; i < burst; ++i) {
        const double g = i < edge            ? silenceEdgeGain(i, edge)
                         : i >= burst - edge ? silenceEdgeGain(burst - 1 - i, edge)
                                             : 1.0;
        s.clickSound[i] = static_cast<uint8_t>(std::lround(128 + g * noise(random)));
    }
    s.waitBeforeClip = true;
    k.engineActive = false;
}

// While sounds are set not to stop on a key, speech does not look for one
// either (nor open the console's window to ask).
bool keyWaiting() {
    return sound::wavOptions().stopOnKey && console::keyPressed();
}

using text::isDigit;
using text::isWordByte;
// A run of these goes out as one phrase: words and the blanks between them.
bool isPhraseChar(uint8_t c) {
    return c == ' ' || isWordByte(c);
}

// Says the sign at the front of text, which must not be empty, and pauses according to what
// follows: the comma in "a, b" pauses, the one in "a,b" does not. The blank that speakBuiltIn()
// adds lets a full stop at the very end pause too.
void speakPunctuation(const std::string& text) {
    if (keyWaiting()) return;
    waitForSpeechEnd();
    uint8_t c = static_cast<uint8_t>(text[0]);
    speakChar(c);
    const SpeechSettings& k = st().settings;
    bool blankNext = text.size() > 1 && text[1] == ' ';
    if (c == '(' || c == ')' || c == ':' || c == ';')
        pauseMs(k.pauseColonMs);
    else if ((c == ',' || c == '-') && blankNext)
        pauseMs(k.pauseCommaMs);
    else if (c == '.' && blankNext)
        pauseMs(k.pausePeriodMs);
}

// A long phrase is spoken in pieces at blanks, so nothing of it is lost.
void speakPhrase(const std::string& phrase) {
    for (size_t at = 0; at < phrase.size();) {
        size_t n = std::min(phrasePieceLimit, phrase.size() - at);
        if (at + n < phrase.size()) {
            size_t blank = phrase.rfind(' ', at + n);
            // The cut falls after the last blank within reach: in a phrase of 1500 with that blank
            // at index 990, the first piece has 991 characters. Without a blank after the piece's
            // start the cut is made at 999, so the loop still moves on.
            if (blank != std::string::npos && blank > at) n = blank - at + 1;
        }
        speech::speakPhonetic(diphone::translateToPhonetic(phrase.substr(at, n)));
        at += n;
        if (st().stopRequested || keyWaiting()) return;
    }
}

// "14h30", "9h", "12h15min" after the digits of a number: the words of the
// hours and minutes, all of them number-word clips, taken from `rest`; "" when
// the number is not an hour.
std::string hoursAfter(long long hour, size_t digits, std::string& rest) {
    if (digits > 2 || hour > 24 || rest.empty() || rest[0] != 'h') return {};
    size_t end = 1;
    while (end < rest.size() && end < 4 && isDigit(static_cast<uint8_t>(rest[end]))) ++end;
    const size_t minuteDigits = end - 1;
    if (minuteDigits != 0 && minuteDigits != 2) return {};
    const int minute = minuteDigits ? std::stoi(rest.substr(1, 2)) : 0;
    if (minuteDigits && rest.compare(end, 3, "min") == 0) end += 3;
    if (minute > 59 || (end < rest.size() && (isWordByte(static_cast<uint8_t>(rest[end])) ||
                                              isDigit(static_cast<uint8_t>(rest[end])))))
        return {};
    std::string words = numberToWords(hour, true) + (hour == 1 ? " hora" : " horas");
    if (minute != 0) {
        words += " e " + numberToWords(minute);
        words += minute == 1 ? " minuto" : " minutos";
    }
    rest.erase(0, end);
    return words;
}

// A phrase that ends in a single capital before " - " names a menu's key:
// "E - estat\xedstica" is the letter E, not the conjunction. Returns the letter
// and leaves the phrase without it; 0 for any other phrase.
uint8_t menuLetter(std::string& phrase, const std::string& rest) {
    if (rest.size() < 2 || rest[0] != '-' || rest[1] != ' ') return 0;
    size_t end = phrase.size();
    while (end > 0 && phrase[end - 1] == ' ') --end;
    if (end == 0 || end == phrase.size()) return 0;
    const auto letter = static_cast<uint8_t>(phrase[end - 1]);
    if (letter < 'A' || letter > 'Z' || (end >= 2 && phrase[end - 2] != ' ')) return 0;
    phrase.resize(end - 1);
    return letter;
}

void speakBuiltIn(std::string text, bool feminineNumbers = false) {
    State& s = st();
    text += ' ';
    s.stopRequested = false;
    int repeats = 0;
    uint8_t last = ' ';
    while (!s.stopRequested && !text.empty()) {
        if (keyWaiting()) {
            stopSpeech();
            return;
        }
        while (!text.empty() && text[0] == '0') {
            playClip("_zero");
            text.erase(0, 1);
        }
        if (text.empty()) break;
        uint8_t c = static_cast<uint8_t>(text[0]);
        if (c >= '1' && c <= '9') {
            size_t n = 0;
            while (n < text.size() && (isDigit(static_cast<uint8_t>(text[n])) || text[n] == '-'))
                ++n;
            std::string number = text.substr(0, n);
            text.erase(0, n);
            if (number.find('-') != std::string::npos || number.size() >= 7) {
                spellText(number);
                continue;
            }
            const long long value = std::stoll(number);
            std::string words = hoursAfter(value, number.size(), text);
            size_t unitLength = 0;
            const text::UnitName* unit = words.empty() ? text::unitAt(text, unitLength) : nullptr;
            // A sign in the unit ("\xb0", "km/h") is still read by its clip.
            if (unit && !std::all_of(unit->sign.begin(), unit->sign.end(), [](char ch) {
                    return text::isAsciiLetter(static_cast<uint8_t>(ch));
                }))
                unit = nullptr;
            if (words.empty())
                words = numberToWords(
                    value, feminineNumbers || text::feminineNounFollows(text, value == 1));
            speakNumberWords(words, false);
            if (unit) {
                text.erase(0, unitLength);
                if (!keyWaiting()) speakPhrase(value == 1 ? unit->one : unit->many);
            }
            continue;
        }
        if (isPhraseChar(c)) {
            size_t n = 0;
            while (n < text.size() && isPhraseChar(static_cast<uint8_t>(text[n]))) ++n;
            std::string phrase = text.substr(0, n);
            text.erase(0, n);
            const uint8_t letter = menuLetter(phrase, text);
            if (text::upperCp1252(phrase) == "WWW")
                spellText(phrase);
            else if (letter == 0 || phrase.find_first_not_of(' ') != std::string::npos)
                speakPhrase(phrase);
            if (letter != 0 && !keyWaiting()) speakChar(letter);
            // A hyphen between two words is not spoken.
            if (text.size() >= 2 && text[0] == '-' && isWordByte(static_cast<uint8_t>(text[1])))
                text.erase(0, 1);
            continue;
        }
        uint8_t choice = c;
        if (c == last) {
            if (++repeats > 3) {
                playClick();
                choice = ' ';
            }
        } else {
            repeats = 0;
            last = c;
        }
        if (c == '-') {
            uint8_t next = text.size() < 3 ? ' ' : static_cast<uint8_t>(text[1]);
            if (next == ' ' || next == '-')
                speakPunctuation(text);
            else if (isDigit(next))
                playClip("_MENOS");
            else
                speakChar('-');
        } else if (text.compare(0, 3, "://") == 0) {
            spellText(":");
        } else if (std::strchr("(),.:;", choice) && choice != 0) {
            speakPunctuation(text);
        } else if (choice == 9) {
            playClip("_FON9");
        } else if (choice != ' ' && choice != 13 && choice != 10) {
            if (!keyWaiting()) speakChar(choice);
        }
        text.erase(0, 1);
    }
}

// Waits for an engine's queued speech as well as for samples, because isSpeaking() covers both. A
// waiting key ends the wait when sounds are set to stop on a key.
void waitForWavEnd() {
    while (isSpeaking()) console::waitAndPump(50);
}

}  // namespace

const SpeechSettings& speechSettings() {
    ensureStarted();
    return st().settings;
}

void setSpeed(int speed) {
    ensureStarted();
    if (speed < 1 || speed > 5) speed = 3;
    const SpeedSettings tuning = readSpeedSettings(speed);
    SpeechSettings& k = st().settings;
    k.currentSpeed = speed;
    speech::setDiphoneTiming(tuning.unitCut, tuning.unitKept, tuning.wordGap);
    sound::setSpeedModes(tuning.fastMode, tuning.rateBoost);
    k.pausePeriodMs = tuning.pausePeriodMs;
    k.pauseCommaMs = tuning.pauseCommaMs;
    k.pauseColonMs = tuning.pauseColonMs;
}

void setEchoTyping(bool on) {
    ensureStarted();
    st().settings.echoTyping = on;
}

void speechInit(int speed, const std::string& programSoundFolder, EngineStart engine) {
    ensureStarted();
    State& s = st();
    applyLowVisionSettings();
    if (speed <= 0) speed = settings::readNumber("TRADUTOR", "VELOCIDADE", 3, 1, 5);
    setSpeed(speed);
    if (int code = speech::initDiphoneSynth(); code != 0) {
        console::writeLn("Erro de inicializa\xe7\xe3o: " + std::to_string(code));
        console::writeLn(std::string("Banco de dados de voz: ") + speech::databaseBaseName());
        speech::closeDiphoneSynth();
        console::readLineText();
        console::closeConsole(1);
    }
    // The voice speaks from the data root's folders: two beeps say that the
    // settings named a folder that is not there.
    if (speech::diphoneFoldersFellBack()) {
        beep();
        pauseMs(150);
        beep();
    }
    s.settings.programSoundFolder = platform::withTrailingSlash(programSoundFolder);
    // Read here, once, rather than for every phrase.
    s.silentCharacters = settings::readSettingOr("KIRANO", "CARACTERESNAOFALAR", "");
    // A player who reads everything on a braille display may turn the voice off.
    setSpeechMuted(settings::readSwitch("BRAILLE", "MUDO"));
    s.settings.engineActive = false;
    s.engineLater = engine == EngineStart::later;
    if (!s.engineLater) s.settings.engineActive = startConfiguredEngine();
}

void startConfiguredEngineLater() {
    State& s = st();
    if (!s.engineLater) return;
    s.engineLater = false;
    s.settings.engineActive = startConfiguredEngine();
}

// Lets the speech finish before closing. stopSpeech() silences an engine only while engineActive
// is set, so the flag is cleared after it.
void speechDone() {
    State& s = st();
    waitForWavEnd();
    stopSpeech();
    if (s.settings.engineActive) {
        engineDone();
        s.settings.engineActive = false;
    }
    speech::closeDiphoneSynth();
}

namespace {

void speakTextAs(const std::string& original, bool feminineNumbers) {
    replay::Recorded said(replay::Kind::text, original);
    ensureStarted();
    State& s = st();
    std::string text = original;
    if (text.size() >= 2)
        for (char c : s.silentCharacters) std::replace(text.begin(), text.end(), c, ' ');
    platform::transcriptEvent("say", text);
    if (s.settings.engineActive && !engineLost()) {
        waitForSpeechEnd();
        // The wait may find the back end gone (a service that stopped
        // answering): then this text takes the built-in path.
        if (!engineLost()) {
            if (!keyWaiting() && !speechMuted()) {
                // An engine reads digits in the masculine: it is given the words.
                engineSpeak(feminineNumbers && !text.empty() && text::isDigit(text[0])
                                ? text::numberWords(std::stoull(text), text::kPortugueseNumberWords,
                                                    text::kPortugueseFeminineNumberWords)
                                : text);
                s.waitBeforeClip = true;
            }
            // Given up while it took this text: the built-in path speaks it.
            if (!engineLost()) return;
        }
    }
    speakBuiltIn(text, feminineNumbers);
}

}  // namespace

void speakText(const std::string& original) {
    speakTextAs(original, false);
}

void writeAndSpeak(const std::string& text) {
    console::write(text);
    speakText(text);
}

void writelnAndSpeak(const std::string& text) {
    writeAndSpeak(text);
    console::writeLn();
}

void writeAndSpeakNumber(long long n) {
    writeAndSpeak(std::to_string(n));
}

void writeAndSpeakFeminineNumber(long long n) {
    const std::string digits = std::to_string(n);
    console::write(digits);
    speakTextAs(digits, true);
}

// More than a question: a waiting key makes it stop the speech and answer false. The key itself
// stays unread.
bool isSpeaking() {
    ensureStarted();
    if (keyWaiting()) {
        stopSpeech();
        return false;
    }
    if (sound::wavPlaying()) return true;
    return st().settings.engineActive && engineBusy(BusyMode::queuedOrPlaying);
}

void stopSpeech() {
    State& s = st();
    sound::stopWav();
    s.stopRequested = true;
    if (s.settings.engineActive) engineSilence();
    platform::postWakeUp();
}

void waitForSpeechEnd() {
    waitForWavEnd();
}

// A wait made once: several clicks in a row after a text wait for that text at the first of them.
void waitForPendingSpeech() {
    ensureStarted();
    State& s = st();
    if (!s.waitBeforeClip) return;
    waitForWavEnd();
    s.waitBeforeClip = false;
}

void playClick() {
    replay::Recorded said(replay::Kind::click);
    waitForPendingSpeech();
    State& s = st();
    platform::transcriptEvent("click");
    sound::WavOverride whole;  // a click is never compressed
    whole.fastMode(false);
    sound::playSamples(s.clickSound.data(), s.clickSound.size(), wav::packFormat);
    waitForWavEnd();
}

void beep() {
    replay::Recorded said(replay::Kind::beep);
    waitForPendingSpeech();
    flushKeys();
    platform::transcriptEvent("beep");
    size_t n = 512 / static_cast<size_t>(st().settings.beepDivisor);
    // A tone of an eighth of the rate about the zero line, at the speech's
    // level, fading in and out over 6 ms.
    const size_t edge = std::min<size_t>(kSilenceEdgeSamples, n / 2);
    std::vector<uint8_t> samples(n);
    for (size_t i = 0; i < n; ++i) {
        const double g = i < edge        ? silenceEdgeGain(i, edge)
                         : i >= n - edge ? silenceEdgeGain(n - 1 - i, edge)
                                         : 1.0;
        samples[i] = static_cast<uint8_t>(
            std::lround(128 + g * kBeepSwing * std::sin(2 * std::numbers::pi * double(i) / 8)));
    }
    sound::playSamples(samples.data(), samples.size(), wav::packFormat);
    waitForWavEnd();
}

void pauseMs(int milliseconds) {
    replay::Recorded said(replay::Kind::pause, {}, milliseconds);
    // Waits in steps of 50 ms: 250 gives five steps, 149 gives two, and less than 50 no pause.
    // Once a key waits, the remaining steps pass without delay.
    for (int i = 0; i < milliseconds / 50; ++i)
        if (!keyWaiting()) console::delayMs(50);
}

void flushKeys() {
    while (console::keyPressed()) console::readKey();
}

const console::HotKeys& clockHotKeys() {
    static constexpr console::HotKey keys[] = {
        {console::key::f8, 0, speakTime},
        {console::key::ctrlF8, 0, speakDate},
    };
    static constexpr console::HotKeys table{keys};
    return table;
}

void readKeyWithEcho(uint8_t& key, uint8_t& ext) {
    ensureStarted();
    console::Key k;
    do {
        waitForWavEnd();
        k = console::readWholeKey({.altPrefix = true, .hotKeys = &clockHotKeys()});
    } while (k.served || k.isChar(console::key::readAll) || k.isChar(console::key::waitForKey));
    key = k.extended ? console::key::extendedPrefix : k.code;
    ext = k.extended ? k.code : ' ';
    if (key >= console::key::space) {
        console::write(std::string(1, static_cast<char>(key)));
        if (st().settings.echoKeys) speakChar(key);
    }
}

uint8_t readKeyAndSay() {
    uint8_t key = console::readKey();
    stopSpeech();
    speakChar(key);
    return key;
}

std::string upperNoAccents(const std::string& text) {
    // Upper halves of code page 850 and Latin-1 to plain capitals; 254 for the rest.
    static const uint8_t table[128] = {
        'C', 'U', 'E', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'I', 'I', 'I', 'A', 'A',  // 128
        'E', 254, 254, 'O', 'O', 'O', 'U', 'U', 'Y', 'O', 'U', 254, 254, 254, 254, 254,  // 144
        'A', 'I', 'O', 'U', 'N', 'N', 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,  // 160
        254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,  // 176
        'A', 'A', 'A', 'A', 'A', 'A', 145, 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // 192
        254, 'N', 'O', 'O', 'O', 'O', 'O', 'X', 254, 'U', 'U', 'U', 'U', 'Y', 254, 254,  // 208
        'A', 'A', 'A', 'A', 'A', 'A', 145, 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // 224
        254, 'N', 'O', 'O', 'O', 'O', 'O', 'X', 254, 'U', 'U', 'U', 'U', 'Y', 254, 254,  // 240
    };
    std::string out = text;
    for (char& ch : out) {
        // The table starts at byte 128, so 128 reads entry 0 and 255 entry 127. Bytes below 128
        // other than a to z stay as they are.
        auto c = static_cast<uint8_t>(ch);
        if (c >= 'a' && c <= 'z')
            ch = static_cast<char>(c - 32);
        else if (c >= 128)
            ch = static_cast<char>(table[c - 128]);
    }
    return out;
}

void playSamplesAndWait(const uint8_t* samples, size_t bytes, const wav::Format& format) {
    // The voice's own samples (units, number words): none while it is off.
    if (speechMuted()) return;
    waitForPendingSpeech();
    sound::playSamples(samples, bytes, format);
    waitForWavEnd();
}

void resetSpeech() {
    st() = State{};
    resetAnswers();
}

}  // namespace speech
