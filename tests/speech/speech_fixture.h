// A headless console with a small data root of its own: a letters folder with a
// short clip for every key the speech service plays, and a unit database built
// from the real rules that holds every unit of the phrases a test speaks.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include "diphone/phonetic_tokens.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "platform/transcript.h"
#include "sound/wav.h"
#include "sound/wavplay.h"
#include "speech/engines.h"
#include "speech/settings_appliers.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"
#include "tests/console/console_fixture.h"

// Makes a WAV image of one constant value at one byte per sample. The default 150 differs from
// 128, the silence of 8-bit sound, so it can be told from padding.
inline std::vector<uint8_t> testWav(size_t samples, uint8_t value = 150) {
    return wav::image(wav::packFormat, std::vector<uint8_t>(samples, value));
}

// SetUp prepares the files and resets the shared state but does not start the speech service. A
// test first writes its settings, clips or engines and then calls start() or speechInit.
class SpeechTest : public ConsoleTest {
  protected:
    // Phrases whose units the database holds.
    virtual std::vector<std::string> phrases() {
        // A derived fixture can override this to add units. It is called from SetUp, not from a
        // constructor, so the override takes effect.
        return {"guarda", "chuva", "a", "b", "abc", "x", "ol\xe1"};
    }

    void SetUp() override {
        ConsoleTest::SetUp();
        root = base + "/root";
        letters = root + "/som/letras";
        difones = root + "/som/difones";
        std::filesystem::create_directories(letters);
        std::filesystem::create_directories(difones);
        // One clip for each byte value, named by its decimal code: the letter a is _97.wav.
        for (int c = 0; c < 256; ++c)
            writeFile(letters + "/_" + std::to_string(c) + ".wav", testWav(100));
        // Only these words have clips: _trilhao and the feminine hundreds, for instance, do not. A
        // test that speaks such a word has to write its clip first.
        for (const char* key :
             {"_unknown", "_zero",    "_MENOS",   "_FON9",    "_primeir", "_de",      "_hora",
              "_horas",   "_EHORA",   "_minuto",  "_minutos", "_Domingo", "_Marco",   "_um",
              "_uma",     "_dois",    "_duas",    "_tres",    "_quatro",  "_cinco",   "_seis",
              "_sete",    "_oito",    "_nove",    "_dez",     "_onze",    "_doze",    "_treze",
              "_quatorz", "_quinze",  "_dezesse", "_dezeset", "_dezoito", "_dezenov", "_vinte",
              "_trinta",  "_quarent", "_cinquen", "_sessent", "_setenta", "_oitenta", "_noventa",
              "_cem",     "_cento",   "_duzento", "_trezent", "_quatroc", "_quinhen", "_seiscen",
              "_setecen", "_oitocen", "_novecen", "_e",       "_mil",     "_milhao",  "_milhoes"})
            writeFile(letters + std::string("/") + key + ".wav", testWav(100));
        std::filesystem::copy_file(KIRANO_SOURCE_DIR "/data/regras.rgr", difones + "/regras.rgr");
        std::filesystem::copy_file(KIRANO_SOURCE_DIR "/data/portug.exc", difones + "/portug.exc");
        // An assertion that fails in there leaves only buildDatabase; SetUp itself goes on.
        buildDatabase();
        sound::resetSound();
        speech::resetSpeech();
        speech::resetEngines();
        transcriptPath = base + "/transcript.txt";
        ASSERT_TRUE(platform::transcriptOpen(transcriptPath));
    }

    void TearDown() override {
        // Closed first, so that the shutdown below leaves no events in the transcript.
        platform::transcriptClose();
        speech::closeDiphoneSynth();
        diphone::resetTranslator();
        speech::resetSpeech();
        sound::resetSound();
        ConsoleTest::TearDown();
    }

    // The stream is a temporary, so the file is closed and complete when this returns. An existing
    // file is replaced; the folder must already exist.
    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // Every unit of the phrases, 500 bytes each; a unit's samples are its index + 1.
    void buildDatabase() {
        ASSERT_TRUE(diphone::loadTranslationRules(difones + "/regras.rgr"))
            << diphone::translatorError();
        ASSERT_TRUE(diphone::loadExceptionWords(difones + "/portug.exc"))
            << diphone::translatorError();
        // A set, because phrases share units and each one may enter the index only once. Names
        // that begin with an underscore are skipped.
        std::set<std::string> names;
        for (const auto& p : phrases())
            for (const auto& u : diphone::planPhonetic(diphone::translateToPhonetic(p)))
                if (u.name[0] != '_') names.insert(diphone::unitKey(u.name));
        std::vector<diphone::DiphoneIndexEntry> entries;
        std::string samples;
        for (const auto& n : names) {
            if (n.size() > diphone::kDiphoneNameMax) continue;
            // The offset is the length of the samples so far, so it is taken before the unit's own
            // bytes are added: 0 for the first, 500 for the second.
            entries.push_back({n, 500, static_cast<uint32_t>(samples.size())});
            // The entry is already in the list, so the first unit is filled with 1 + 20 = 21. The
            // values stay between 20 and 219 and start to repeat after 200 units.
            samples += std::string(500, static_cast<char>(entries.size() % 200 + 20));
        }
        // The set's order is not that of the index. Sorting after the offsets are given is fine,
        // since each entry carries its own offset and the samples stay where they are.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return diphone::diphoneNameLess(a.name, b.name);
        });
        std::ofstream(difones + "/DIFONES2.IND", std::ios::binary)
            << diphone::encodeDiphoneIndex(entries);
        std::ofstream(difones + "/DIFONES2.DIF", std::ios::binary) << samples;
        // The rules were loaded here only to plan the units; the test starts with an empty
        // translator.
        diphone::resetTranslator();
    }

    // The transcript so far without time stamps (the 25 rows after "screen" have
    // none), leaving out sound events unless asked.
    std::vector<std::string> events(bool withSound = false) {
        std::ifstream in(transcriptPath);
        std::vector<std::string> out;
        int screenRows = 0;
        for (std::string line; std::getline(in, line);) {
            // Screen rows are taken whole before the time stamp is cut, as they have none and a
            // space in them belongs to the text.
            if (screenRows > 0) {
                --screenRows;
                out.push_back(line);
                continue;
            }
            // A line without a space is kept whole: find then returns npos, and adding 1 wraps to
            // 0.
            std::string event = line.substr(line.find(' ') + 1);
            if (event == "screen") screenRows = 25;
            if (!withSound && (event.rfind("sound ", 0) == 0 || event == "stop")) continue;
            out.push_back(event);
        }
        return out;
    }

    // Events of the kinds given (e.g. "clip", "char").
    std::vector<std::string> eventsOf(std::initializer_list<const char*> kinds) {
        std::vector<std::string> out;
        // Asks for the sound events too, or "sound" and "stop" could never match. A kind matches
        // as a whole word, and the results keep the order of the transcript, not of the kinds.
        for (const auto& e : events(true))
            for (const char* k : kinds)
                if (e.rfind(std::string(k) + " ", 0) == 0 || e == k) out.push_back(e);
        return out;
    }

    void clearTranscript() {
        platform::transcriptClose();
        ASSERT_TRUE(platform::transcriptOpen(transcriptPath));
    }

    // What a phrase sounds like: each block's device format and length, and
    // the virtual time the whole phrase takes.
    struct PhraseSound {
        // Each entry reads rate/bits and then the length in bytes, such as 11025/8 300.
        std::vector<std::string> blocks;
        uint64_t ms = 0;
        // Compares the blocks and the time together, so two phrases are equal only if both agree.
        bool operator==(const PhraseSound&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const PhraseSound& p) {
            out << p.ms << " ms:";
            for (const auto& b : p.blocks) out << " [" << b << "]";
            return out;
        }
    };
    static PhraseSound phraseSound(const std::string& text) {
        platform::headless::clearPlayedBlocks();
        const uint64_t from = platform::nowMs();
        speech::speakText(text);
        // The time is read after this wait, so it covers the playing as well as the call to
        // speakText.
        speech::waitForSpeechEnd();
        PhraseSound out;
        out.ms = platform::nowMs() - from;
        for (const auto& b : platform::headless::playedBlocks())
            out.blocks.push_back(std::to_string(b.format.rate) + "/" +
                                 std::to_string(b.format.bits) + " " +
                                 std::to_string(b.data.size()));
        return out;
    }

    // Settings, engines and changes to the database must come before this call. The transcript is
    // cleared afterwards, so the tests do not see the events of the start.
    void start(int speed = 0) {
        speech::speechInit(speed, root + "/som/quadrim");
        clearTranscript();
    }

    std::string root, letters, difones, transcriptPath;
};
