// The unit voice's player: turns a phonetic string into units of the recorded
// database (DIFONES2.IND / DIFONES2.DIF), with letter clips, silences and
// fallbacks, assembles them in one 8-bit 11025 Hz buffer and plays it.
#pragma once

#include <string>
#include <string_view>

namespace speech {

// 0: ready; 1: the database (or its folders) could not be opened; 2: the rules
// or the exception list could not be read.
int initDiphoneSynth();
void closeDiphoneSynth();
void setDiphoneTiming(int cut, int minimumKept, int wordGap);
// Plays the phonetic string and returns when it has been heard or cut short.
void speakPhonetic(std::string_view phonetic);

// Folders read by initDiphoneSynth (TRADUTOR's DIRLETRAS and DIRDIFONES, else
// the data root's, also in place of a setting's folder that is not there), cp1252, each ending with
// "/". Every letter clip is looked for in the first.
const std::string& letterClipFolder();
const std::string& diphoneFolder();
const char* databaseBaseName();  // "DIFONES2"
// Whether the last initDiphoneSynth took a data root's folder in place of a
// setting's folder that is not there.
bool diphoneFoldersFellBack();

}  // namespace speech
