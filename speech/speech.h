// The speech service: every word the system says goes through here. A text is
// handed whole to an engine back end when one is active; otherwise it is cut
// into tokens: letters go to the unit voice, numbers to number-word clips,
// signs to character clips. A waiting key stops all speech at once and stays
// in the key buffer as the program's next command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/wav.h"

namespace console {
struct HotKeys;
}

namespace speech {

// Starts speech: large print, speed settings, the unit voice (a failure to start
// it is fatal: reported on the console, then the program ends), the clip folders
// and, when configured, an engine back end. speed <= 0: as configured. With
// EngineStart::later the back end waits for startConfiguredEngineLater, so a
// program's first sound (a clip) need not wait for an engine to start.
enum class EngineStart { now, later };
void speechInit(int speed, const std::string& programSoundFolder,
                EngineStart engine = EngineStart::now);
// The engine speechInit left for later; nothing when it started it itself.
void startConfiguredEngineLater();
void speechDone();

void speakText(const std::string& text);
void writeAndSpeak(const std::string& text);
void writelnAndSpeak(const std::string& text);
void writeAndSpeakNumber(long long n);
// The same, agreeing with the feminine noun that the caller says next: "duas"
// before "c\xe9lulas vazias".
void writeAndSpeakFeminineNumber(long long n);

bool isSpeaking();
void stopSpeech();
// Waits while isSpeaking(); a key press ends the wait.
void waitForSpeechEnd();
void waitForPendingSpeech();

void playClick();
void beep();
void pauseMs(int milliseconds);
void flushKeys();
// The hot keys of every reader that serves any: F8 says the time, Ctrl+F8 the date.
const console::HotKeys& clockHotKeys();
// Waits for speech to end, reads a key (two bytes for extended keys: key 0 and
// the code in ext, else ext = 32), serves F8 (time) and Ctrl+F8 (date), echoes it.
void readKeyWithEcho(uint8_t& key, uint8_t& ext);
uint8_t readKeyAndSay();

std::string upperNoAccents(const std::string& text);

// Waits for pending speech, plays the samples and waits for their end (or a key).
void playSamplesAndWait(const uint8_t* samples, size_t bytes, const wav::Format& format);

// The speech service's settings, read when it starts. Other modules read them;
// they change only through the operations below, which apply everything tied to
// the change.
struct SpeechSettings {
    bool echoTyping = true;     // FALANDO
    bool echoKeys = true;       // ECOAROPCAO
    bool sayEverything = true;  // FALARTUDO
    int beepDivisor = 1;        // BIPSCLECSCURTOS: 2 halves beeps and clicks
    int currentSpeed = 3;
    int pausePeriodMs = 250, pauseCommaMs = 150, pauseColonMs = 200;
    std::string programSoundFolder;  // ends with "/" when not empty
    bool engineActive = false;
};
const SpeechSettings& speechSettings();
// The speed, 1 to 5 (another value: 3), with what the settings file ties to it:
// the unit timing, the pauses and the sound's speed modes.
void setSpeed(int speed);
// Whether typed characters are said (F4 switches it while the program runs).
void setEchoTyping(bool on);

// Back to the state before the module started (tests).
void resetSpeech();

}  // namespace speech
