#include "speech/unit_voice.h"

#include "diphone/translator.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/transcript.h"
#include "settings/settings.h"
#include "sound/wav.h"
#include "speech/data_errors.h"
#include "speech/speech.h"
#include "speech/unit_assembly.h"
#include "text/cp1252.h"

namespace speech {

namespace {

struct State {
    std::string letters, difones;
    bool fellBack = false;  // a folder setting named no folder
    UnitAssembler assembler;
};

// Built on first use and kept until the program ends, so closing and starting again reuses the
// same assembler.
State& st() {
    static State s;
    return s;
}

// A folder of section TRADUTOR, read with the "@" macros as every folder
// setting is (the default Kirano.ini writes its folders that way).
std::string folderSetting(const char* key) {
    return settings::readSetting("TRADUTOR", key);
}

bool folderExists(const std::string& cp1252Folder) {
    return platform::directoryExists(text::cp1252ToUtf8(cp1252Folder));
}

// The folder a setting names, or the data root's own when it names none or
// one that is not there: a mistyped folder must not leave the player with no
// voice at all. The fall-back is told in writing here and by beeps at start.
std::string folderOr(const char* key, const std::string& shipped) {
    std::string folder = folderSetting(key);
    if (folder.empty()) return shipped;
    if (folderExists(folder) || !folderExists(shipped)) return folder;
    reportDataError(std::string("TRADUTOR ") + key + ": no folder " + text::cp1252ToUtf8(folder) +
                    "; using " + text::cp1252ToUtf8(shipped));
    st().fellBack = true;
    return shipped;
}

bool openDiphoneDatabase() {
    State& s = st();
    const std::string root = text::utf8ToCp1252(platform::dataRoot());
    s.fellBack = false;
    std::string letters = folderOr("DIRLETRAS", lettersFolderIn(root));
    if (!folderExists(letters)) return false;
    s.letters = platform::withTrailingSlash(letters);
    std::string difones = folderOr("DIRDIFONES", unitFolderIn(root));
    if (!folderExists(difones)) return false;
    s.difones = platform::withTrailingSlash(difones);
    s.assembler.setWideOutput(true);
    return s.assembler.open(text::cp1252ToUtf8(s.letters), text::cp1252ToUtf8(s.difones));
}

// Plays one buffer of the phrase; a full buffer is heard out before the next.
void playBuffer(const uint8_t* samples, size_t n, const std::vector<std::string>& names,
                bool more) {
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
    platform::transcriptEvent("units", joined);
    speech::playSamplesAndWait(samples, n, wideFormat);
    if (more) speech::waitForSpeechEnd();
}

}  // namespace

int initDiphoneSynth() {
    State& s = st();
    closeDiphoneSynth();
    if (!openDiphoneDatabase()) {
        reportDataError(s.assembler.openError());
        return 1;
    }
    if (!diphone::loadTranslationRules(text::cp1252ToUtf8(s.difones + "regras.rgr")) ||
        !diphone::loadExceptionWords(text::cp1252ToUtf8(s.difones + "portug.exc"))) {
        reportDataError(diphone::translatorError());
        s.assembler.close();
        return 2;
    }
    // A cut file still speaks with the lines it kept; the player is told.
    for (const std::string& warning : s.assembler.openWarnings()) reportDataError(warning);
    for (const std::string& warning : diphone::translatorWarnings()) reportDataError(warning);
    return 0;
}

void closeDiphoneSynth() {
    diphone::freeTranslationRules();
    st().assembler.close();
}

// The values follow the field order of UnitTiming. They outlast closing and restarting the voice.
void setDiphoneTiming(int cut, int minimumKept, int wordGap) {
    st().assembler.setTiming({cut, minimumKept, wordGap});
}

// Returns at once, without a sound, while no database is open.
void speakPhonetic(std::string_view phonetic) {
    st().assembler.assemble(phonetic, playBuffer);
}

const std::string& letterClipFolder() {
    return st().letters;
}
const std::string& diphoneFolder() {
    return st().difones;
}
bool diphoneFoldersFellBack() {
    return st().fellBack;
}
const char* databaseBaseName() {
    return "DIFONES2";
}

}  // namespace speech
