// Builds the unit voice's database (DIFONES2.IND and DIFONES2.DIF) from the
// letter-to-sound rules: every unit the rules can produce is synthesized with
// MBROLA and the br4 voice, cut from its silence and stored as 11025 Hz 8-bit.
//
//   difones --rules regras.rgr --exceptions portug.exc --texts textos-jogo.txt
//           --out DIR [--mbrola PROGRAM] [--voice FILE] [--units $KA,$S] [--list]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diphone/phonetic_tokens.h"
#include "diphone/rule_file.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "platform/pipe_process.h"
#include "sound/resample.h"
#include "tools/difones/audio_convert.h"
#include "tools/difones/unit_inventory.h"

using namespace diphone;

namespace {

constexpr int kVoiceRate = 16000;
constexpr int kUnitRate = 11025;
// br4's own pitch, 11025 / 50: a period of exactly 50 samples, so every unit
// ends between two periods and cuts in whole hundreds of bytes do too.
constexpr double kPitchHz = 220.5;
constexpr size_t kPeriod = 50;
// Where a unit that ends a word falls to: a gentle 10 %.
constexpr double kFallHz = 198.5;
constexpr float kPeakLevel = 118.0f;
constexpr size_t kFrame = kUnitRate / 100;  // 10 ms
constexpr float kMaxLift = 2.0f;            // 6 dB
// Below this share of a vowel's level a frame is a closure or silence: never lifted.
constexpr float kQuietFloor = 1.0f / 20;

struct Options {
    std::string rules, exceptions, texts, out;
    std::string mbrola = "mbrola";
    std::string voice = "/usr/share/mbrola/br4/br4";
    std::vector<std::string> units;
    bool list = false;
};

// The value below which the share q of the values lies.
float quantile(std::vector<float> values, double q) {
    if (values.empty()) return 0;
    const size_t k =
        std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "difones: %s\n", message.c_str());
    return false;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return fail("missing value after " + a);
            into = argv[++i];
            return true;
        };
        if (a == "--list") {
            o.list = true;
        } else if (a == "--units") {
            std::string all;
            if (!value(all)) return false;
            for (size_t start = 0; start <= all.size();) {
                const size_t comma = std::min(all.find(',', start), all.size());
                if (comma > start) o.units.push_back(all.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (a == "--rules") {
            if (!value(o.rules)) return false;
        } else if (a == "--exceptions") {
            if (!value(o.exceptions)) return false;
        } else if (a == "--texts") {
            if (!value(o.texts)) return false;
        } else if (a == "--out") {
            if (!value(o.out)) return false;
        } else if (a == "--mbrola") {
            if (!value(o.mbrola)) return false;
        } else if (a == "--voice") {
            if (!value(o.voice)) return false;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (o.rules.empty() || o.exceptions.empty())
        return fail("--rules and --exceptions are required");
    if (!o.list && o.out.empty()) return fail("--out is required");
    return true;
}

bool readTexts(const std::string& path, std::vector<std::string>& texts) {
    std::vector<DataLine> lines;
    std::string error;
    if (!readDataLines(path, lines, error)) return fail(error);
    for (const DataLine& line : lines)
        if (!line.text.empty() && line.text[0] != ';') texts.push_back(line.text);
    return true;
}

// Asks the voice itself which diphones it lacks: one pass through every pair,
// with unknown diphones reported instead of fatal.
bool probeMissingDiphones(const Options& o, DiphoneSet& missing) {
    std::string pho;
    for (const std::string& p : everyPairSequence(kBr4Phonemes)) pho += p + " 40\n";
    pho += "#\n";
    platform::PipedRun r;
    std::string error;
    if (!platform::runPiped({o.mbrola, "-e", o.voice, "-", "-"}, pho, r, error)) return fail(error);
    if (r.exitStatus != 0) return fail(o.mbrola + " could not probe " + o.voice + ": " + r.err);
    const std::string tag = "Warning: ";
    for (size_t pos = r.err.find(tag); pos != std::string::npos; pos = r.err.find(tag, pos + 1)) {
        const size_t start = pos + tag.size();
        const size_t space = r.err.find(' ', start);
        if (space != std::string::npos && r.err.compare(space, 8, " unknown") == 0)
            missing.insert(r.err.substr(start, space - start));
    }
    return true;
}

// One unit's samples at the unit rate, cut to its own phonemes.
bool synthesizeUnit(const Options& o, const std::string& name, const PhonePlan& plan,
                    std::vector<float>& unit) {
    platform::PipedRun r;
    std::string error;
    std::string pho;
    // MBROLA gives up ("check your pitch") on a few diphones at a few exact
    // pitches; a fall a fraction of a hertz away sounds the same.
    for (int attempt = 0; attempt < 4; ++attempt) {
        pho = phoText(plan, kPitchHz, endsAWord(name) ? kFallHz + 0.5 * attempt : 0);
        if (!platform::runPiped({o.mbrola, o.voice, "-", "-"}, pho, r, error)) return fail(error);
        if (r.exitStatus == 0 || !endsAWord(name)) break;
    }
    if (r.exitStatus != 0)
        return fail(o.mbrola + " failed (status " + std::to_string(r.exitStatus) + "): " + r.err +
                    "input:\n" + pho);
    const std::vector<float> wave = resample::convert(samplesFromS16(r.out), kVoiceRate, kUnitRate);
    int beginMs = 0, endMs = 0;
    for (size_t i = 0; i < plan.last; ++i) {
        if (i < plan.first) beginMs += plan.durationsMs[i];
        endMs += plan.durationsMs[i];
    }
    const size_t begin = static_cast<size_t>(beginMs) * kUnitRate / 1000;
    size_t end = std::min(static_cast<size_t>(endMs) * kUnitRate / 1000, wave.size());
    if (end <= begin) return fail("empty unit");
    end = endAtZeroCrossing(wave, begin, end, kPeriod + 2);
    unit.assign(wave.begin() + static_cast<long>(begin), wave.begin() + static_cast<long>(end));
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return fail("cannot write " + temporary + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) return fail("cannot write " + temporary);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot rename " + temporary + " to " + path);
    return true;
}

bool run(const Options& o) {
    if (!loadTranslationRules(o.rules)) return fail(translatorError());
    if (!loadExceptionWords(o.exceptions)) return fail(translatorError());
    // The game goes on past a line at fault; the database is built only from
    // files without one, so the shipped data never holds such a line.
    if (!translatorWarnings().empty()) {
        for (const std::string& warning : translatorWarnings()) fail(warning);
        return false;
    }
    std::vector<std::string> texts;
    if (!o.texts.empty() && !readTexts(o.texts, texts)) return false;
    std::vector<std::string> names = o.units.empty() ? listUnitNames(texts) : o.units;
    if (o.list) {
        for (const std::string& n : names) std::printf("%s\n", n.c_str());
        return true;
    }
    // Units the game's own texts need must all be built.
    std::set<std::string> needed;
    for (const std::string& text : texts)
        for (const PlannedUnit& u : planPhonetic(translateToPhonetic(text)))
            if (u.name[0] == '$') needed.insert(unitKey(u.name));

    DiphoneSet missing;
    if (!probeMissingDiphones(o, missing)) return false;
    std::map<std::string, std::vector<float>, bool (*)(std::string_view, std::string_view)> units(
        diphoneNameLess);
    int skipped = 0;
    for (const std::string& name : names) {
        PhonePlan plan;
        std::string why;
        if (name.size() > kDiphoneNameMax || !planUnitPhones(name, missing, plan, why)) {
            if (why.empty()) why = "longer than " + std::to_string(kDiphoneNameMax) + " characters";
            if (needed.count(name))
                return fail(name + " is needed by the game's texts but cannot be built: " + why);
            std::fprintf(stderr, "difones: skipping %s: %s\n", name.c_str(), why.c_str());
            ++skipped;
            continue;
        }
        std::vector<float> samples;
        if (!synthesizeUnit(o, name, plan, samples)) return fail("while synthesizing " + name);
        units.emplace(name, std::move(samples));
    }
    // Soft parts are lifted a little against the level of a vowel, quiet ones not
    // at all; then one gain for every unit keeps their loudness in proportion and
    // puts the loudest sample of all just below full scale, so nothing clips.
    std::vector<float> levels;
    for (const auto& entry : units) {
        const std::vector<float> unitLevels = frameLevels(entry.second, kFrame);
        levels.insert(levels.end(), unitLevels.begin(), unitLevels.end());
    }
    const float reference = quantile(levels, 0.9);
    std::vector<float> magnitudes;
    for (auto& entry : units) {
        entry.second =
            liftSoftParts(entry.second, reference, kMaxLift, reference * kQuietFloor, kFrame);
        for (const float s : entry.second) magnitudes.push_back(std::abs(s));
    }
    const float gain = kPeakLevel / std::max(1.0f, quantile(magnitudes, 1.0));
    std::string samples;
    std::vector<DiphoneIndexEntry> index;
    for (const auto& [name, wave] : units) {
        const std::string bytes = toUnsigned8(wave, gain, 8, 24);
        if (bytes.size() > 0xFFFF) return fail(name + " is too long for the index");
        index.push_back(
            {name, static_cast<uint16_t>(bytes.size()), static_cast<uint32_t>(samples.size())});
        samples += bytes;
    }
    if (!writeFile(o.out + "/DIFONES2.DIF", samples)) return false;
    if (!writeFile(o.out + "/DIFONES2.IND", encodeDiphoneIndex(index))) return false;
    std::printf("difones: %zu units, %zu sample bytes, %d skipped\n", index.size(), samples.size(),
                skipped);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    return run(options) ? 0 : 1;
}
