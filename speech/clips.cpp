#include "speech/clips.h"

#include <string>

#include "console/keyboard.h"
#include "platform/paths.h"
#include "platform/transcript.h"
#include "sound/wavplay.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"
#include "text/cp1252.h"

namespace speech {

namespace {

std::string clipPath(const std::string& key) {
    const SpeechSettings& k = speechSettings();
    return (!key.empty() && key[0] == '_' ? k.lettersFolder : k.programSoundFolder) + key + ".wav";
}

}  // namespace

void playClip(const std::string& key) {
    waitForPendingSpeech();
    platform::transcriptEvent("clip", key);
    sound::playWavFile(clipPath(key));
}

bool clipExists(const std::string& key) {
    return platform::fileExists(text::cp1252ToUtf8(clipPath(key)));
}

void speakChar(uint8_t c) {
    waitForPendingSpeech();
    if ((c >= 1 && c <= 11) || (c >= 13 && c <= 31)) return;
    platform::transcriptEvent("char", std::to_string(c));
    const std::string& folder = speech::letterClipFolder();
    std::string path = folder + "_" + std::to_string(c) + ".wav";
    if (!platform::fileExists(text::cp1252ToUtf8(path))) path = folder + "_unknown.wav";
    sound::playWavFile(path);
}

void spellText(const std::string& text) {
    platform::transcriptEvent("spell", text);
    for (char ch : text) {
        if (console::keyPressed()) return;
        if (ch == 9)
            playClip("_FON9");
        else
            speakChar(static_cast<uint8_t>(ch));
    }
}

}  // namespace speech
