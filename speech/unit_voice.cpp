#include "speech/unit_voice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "diphone/phonetic_tokens.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "platform/paths.h"
#include "platform/transcript.h"
#include "settings/settings.h"
#include "sound/wav.h"
#include "speech/speech.h"
#include "text/cp1252.h"

namespace speech {

namespace {

// Samples gathered before the buffer is played.
constexpr size_t bufferSize = 63956;

struct Timing {
    int cut = 400;
    int minimumKept = 0;
    int wordGap = 100;
};

struct State {
    std::string letters, difones;
    std::vector<diphone::DiphoneIndexEntry> index;
    FILE* samples = nullptr;
    std::vector<uint8_t> buffer;
    size_t fill = 0;
    std::vector<std::string> flushedNames;  // the units of the buffer, for the transcript
    Timing timing;
    std::mt19937 random{12345};
};

State& st() {
    static State s;
    return s;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A folder of section TRADUTOR, read with the "@" macros as every folder
// setting is (the default Kirano.ini writes its folders that way).
std::string folderSetting(const char* key) {
    return settings::readSetting("TRADUTOR", key);
}

bool folderExists(const std::string& cp1252Folder) {
    return platform::directoryExists(text::cp1252ToUtf8(cp1252Folder));
}

bool openDiphoneDatabase() {
    State& s = st();
    std::string letters = folderSetting("DIRLETRAS");
    if (letters.empty()) letters = text::utf8ToCp1252(platform::dataRoot()) + "/som/letras";
    if (!folderExists(letters)) return false;
    s.letters = withSlash(letters);
    std::string difones = folderSetting("DIRDIFONES");
    if (difones.empty()) difones = text::utf8ToCp1252(platform::dataRoot()) + "/som/difones";
    if (!folderExists(difones)) return false;
    s.difones = withSlash(difones);
    std::string error;
    if (!diphone::readDiphoneIndex(text::cp1252ToUtf8(s.difones + "DIFONES2.IND"), s.index, error))
        return false;
    std::sort(s.index.begin(), s.index.end(),
              [](const diphone::DiphoneIndexEntry& a, const diphone::DiphoneIndexEntry& b) {
                  return diphone::diphoneNameLess(a.name, b.name);
              });
    s.samples = std::fopen(text::cp1252ToUtf8(s.difones + "DIFONES2.DIF").c_str(), "rb");
    return s.samples != nullptr;
}

void flushSampleBuffer() {
    State& s = st();
    if (s.fill == 0) return;
    std::string names;
    for (const auto& n : s.flushedNames) names += (names.empty() ? "" : " ") + n;
    platform::transcriptEvent("units", names);
    speech::playSamplesAndWait(s.buffer.data(), s.fill, wav::packFormat);
    s.fill = 0;
    s.flushedNames.clear();
}

void ensureBufferRoom(size_t n) {
    if (st().fill + n >= bufferSize) {
        flushSampleBuffer();
        speech::waitForSpeechEnd();
    }
}

void append(const uint8_t* data, size_t n) {
    State& s = st();
    n = std::min(n, bufferSize - 1);  // more than a whole buffer is cut to one
    ensureBufferRoom(n);
    std::memcpy(s.buffer.data() + s.fill, data, n);
    s.fill += n;
}

void appendSilence(int bytes) {
    static const std::vector<uint8_t> silence(100, 128);
    for (int i = 0; i < bytes / 100; ++i) append(silence.data(), 100);
}

void appendNoise() {
    State& s = st();
    std::uniform_int_distribution<int> noise(0, 79);
    uint8_t burst[300];
    for (uint8_t& b : burst) b = static_cast<uint8_t>(88 + noise(s.random));
    append(burst, sizeof burst);
    s.flushedNames.push_back("*");
}

// A letter clip's samples; only clips of the buffer's format are joined into it.
bool readLetterClip(const std::string& name, std::vector<uint8_t>& samples) {
    wav::Format format;
    std::string error;
    return wav::readFile(text::cp1252ToUtf8(st().letters + name + ".wav"), format, samples,
                         error) &&
           format.bits == wav::packFormat.bits && format.channels == wav::packFormat.channels &&
           !samples.empty();
}

bool appendLetterClip(const std::string& name) {
    std::vector<uint8_t> data;
    if (!readLetterClip(name, data)) return false;
    append(data.data(), std::min(data.size(), bufferSize));
    st().flushedNames.push_back(name);
    return true;
}

bool letterClipPlayable(const std::string& name) {
    wav::Layout layout;
    std::string error;
    return wav::readFileLayout(text::cp1252ToUtf8(st().letters + name + ".wav"), layout, error) &&
           layout.format.bits == wav::packFormat.bits &&
           layout.format.channels == wav::packFormat.channels && layout.dataBytes > 0;
}

bool appendDiphone(const std::string& name, bool stressed, double factor) {
    State& s = st();
    const diphone::DiphoneIndexEntry* e = diphone::findDiphone(s.index, diphone::unitKey(name));
    if (!e) return false;
    int length = e->length;
    if (!stressed && diphone::unitKey(name).size() > 2) {
        length = e->length - s.timing.cut;
        if (length < s.timing.minimumKept) length = std::min<int>(e->length, s.timing.minimumKept);
    }
    int bytes = static_cast<int>(std::max(0, length) * factor);
    if (bytes <= 0) return true;
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    size_t got = 0;
    if (std::fseek(s.samples, static_cast<long>(e->offset), SEEK_SET) == 0)
        got = std::fread(data.data(), 1, data.size(), s.samples);
    if (got > 0) append(data.data(), got);
    s.flushedNames.push_back(diphone::unitKey(name));
    return true;
}

void playUnits(const std::vector<diphone::PlannedUnit>& planned) {
    State& s = st();
    auto exists = [&](const std::string& name) {
        return name[0] == '_' ? letterClipPlayable(name)
                              : diphone::findDiphone(s.index, diphone::unitKey(name)) != nullptr;
    };
    std::vector<diphone::ResolvedUnit> resolved;
    for (const diphone::PlannedUnit& u : planned) {
        resolved.clear();
        diphone::resolveUnit(u.name, u.stressed, u.factor, exists, resolved);
        for (const diphone::ResolvedUnit& r : resolved) {
            if (r.kind == diphone::ResolvedUnit::Noise)
                appendNoise();
            else if (r.kind == diphone::ResolvedUnit::Found && r.name[0] == '_')
                appendLetterClip(r.name);
            else if (r.kind == diphone::ResolvedUnit::Found)
                appendDiphone(r.name, r.stressed, r.factor);
        }
    }
}

int pauseFor(char mark) {
    switch (mark) {
        case ',':
            return 4000;
        case '.':
            return 8000;
        case ';':
            return 6000;
        case ':':
            return 8000;
        default:
            return 0;
    }
}

}  // namespace

int initDiphoneSynth() {
    State& s = st();
    closeDiphoneSynth();
    if (!openDiphoneDatabase()) return 1;
    if (!diphone::loadTranslationRules(text::cp1252ToUtf8(s.difones + "regras.rgr")) ||
        !diphone::loadExceptionWords(text::cp1252ToUtf8(s.difones + "portug.exc")))
        return 2;
    s.buffer.assign(bufferSize, 128);
    s.fill = 0;
    return 0;
}

void closeDiphoneSynth() {
    State& s = st();
    s.buffer.clear();
    s.buffer.shrink_to_fit();
    diphone::freeTranslationRules();
    if (s.samples) std::fclose(s.samples);
    s.samples = nullptr;
    s.index.clear();
}

void setDiphoneTiming(int cut, int minimumKept, int wordGap) {
    st().timing = {cut, minimumKept, wordGap};
}

void speakPhonetic(std::string_view phonetic) {
    State& s = st();
    if (s.buffer.empty() || !s.samples) return;
    s.fill = 0;
    s.flushedNames.clear();
    bool stressed = false;
    std::vector<diphone::PlannedUnit> planned;
    for (size_t pos = 0; pos < phonetic.size();) {
        diphone::PhoneticToken token = diphone::nextPhoneticToken(phonetic, pos);
        if (token.opensGroup) stressed = false;
        if (token.pauseMark) {
            appendSilence(pauseFor(token.pauseMark));
        } else {
            planned.clear();
            diphone::planToken(token.text, 1.0, stressed, planned);
            playUnits(planned);
        }
        if (pos < phonetic.size() && phonetic[pos - 1] != ' ') appendSilence(s.timing.wordGap);
    }
    flushSampleBuffer();
}

const std::string& letterClipFolder() {
    return st().letters;
}
const std::string& diphoneFolder() {
    return st().difones;
}
const char* databaseBaseName() {
    return "DIFONES2";
}

}  // namespace speech
