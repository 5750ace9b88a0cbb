/*
 * Turns message keys and character codes into WAV paths and plays them. Spelling passes its text
 * one character at a time to the two single-clip players, which wait for pending speech before
 * they play. Playing by key does not check the file first, so a caller that wants a fallback has
 * to ask whether the clip exists.
 */
#include "speech/clips.h"

#include <string>

#include "console/keyboard.h"
#include "platform/paths.h"
#include "platform/transcript.h"
#include "sound/wav.h"
#include "sound/wavplay.h"
#include "speech/answers.h"
#include "speech/data_errors.h"
#include "speech/replay.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"
#include "text/cp1252.h"

namespace speech {

namespace {

std::string clipPath(const std::string& key) {
    const bool letterClip = !key.empty() && key[0] == '_';
    return (letterClip ? letterClipFolder() : speechSettings().programSoundFolder) + key + ".wav";
}

// A clip file that is there and can be played. One that is not a sound file
// counts as missing, so its text is spoken by the synthesizer instead of
// nothing; it and one cut short are reported.
bool playableClip(const std::string& path) {
    const std::string file = text::cp1252ToUtf8(path);
    if (!platform::fileExists(file)) return false;
    wav::Layout layout;
    std::string error;
    if (!wav::readFileLayout(file, layout, error)) {
        reportDataError(error);
        return false;
    }
    if (layout.truncated) reportDataError(file + ": cut short");
    return true;
}

}  // namespace

void playClip(const std::string& key) {
    replay::Recorded said(replay::Kind::clip, key);
    waitForPendingSpeech();
    // Logged before the mute check, so a muted run still leaves the event in the transcript.
    platform::transcriptEvent("clip", key);
    if (speechMuted()) return;
    sound::playWavFile(clipPath(key));
}

bool clipExists(const std::string& key) {
    return playableClip(clipPath(key));
}

void speakChar(uint8_t c) {
    waitForPendingSpeech();
    // Code 12 falls between the two ranges and is voiced, as is 0; silent codes still wait for
    // pending speech but are not logged.
    if ((c >= 1 && c <= 11) || (c >= 13 && c <= 31)) return;
    replay::Recorded said(replay::Kind::character, {}, c);
    platform::transcriptEvent("char", std::to_string(c));
    if (speechMuted()) return;
    const std::string& folder = speech::letterClipFolder();
    std::string path = folder + "_" + std::to_string(c) + ".wav";
    if (!playableClip(path)) path = folder + "_unknown.wav";
    sound::playWavFile(path);
}

void spellText(const std::string& text) {
    replay::Recorded said(replay::Kind::spelled, text);
    platform::transcriptEvent("spell", text);
    for (char ch : text) {
        // Asked before each character, so a waiting key drops the rest, though the whole text is
        // already logged.
        if (console::keyPressed()) return;
        // Tab needs its own clip because speakChar is silent for code 9.
        if (ch == 9)
            playClip("_FON9");
        else
            speakChar(static_cast<uint8_t>(ch));
    }
}

}  // namespace speech
