// speaker_session: who speaks, where the player is. A whole game of Quadrim is
// played by a key script through the real SDL output (the disk audio driver,
// as bench/clicks/session_edges does) once at each speed 1-5 of the built-in
// path and once with each engine back end that plays through the game's own
// sound output (Velna, type 3; espeak-ng, type 4; the desktop speech service
// of the other types plays elsewhere and is not measured). The same sentences
// are also said by `espeak-ng -v mb-br4` and RHVoice's Letícia. For every
// speaker it prints the active level, the pitch median and its p10-p90 spread,
// the syllable rate, the rise of questions, the fall of statements and the
// speaker changes inside a sentence.
//
//   speaker_session [--keep DIR [--reuse]] [--only NAME]
//
// --keep DIR keeps every recording, transcript and WAV there, with each game's
// pieces listed in NAME/pieces.tsv; --reuse measures what DIR already holds
// instead of playing again. --only NAME plays one game (built-in-1..5,
// velna-3, espeak-3, and units-only-3, velna-only-3, espeak-only-3: the same
// with an empty sound folder, so that the game's messages are said by the
// voice that says the rest; cortafala-5 and rapidinho-5: speed 5 with one of
// the sound output's fast modes on).
//   speaker_session --play OUTDIR --speed N [--engine T] [--no-message-clips]
//                   [--fast CORTAFALA|RAPIDINHO]
//                                          (one game, used by the above)
//
// Where each piece of sound lies in the recording: the program runs on a copy
// of the SDL back end whose audio calls note, for every block queued, the
// device's frame count and how far the transcript had got; a block follows
// the one before it, or starts at the frame count when the device was idle,
// and a stop ends what was queued. The transcript's "sound" line before a
// block names its piece; the "units", "numwords", "char", "clip" and "engine"
// lines before that say which speaker it is and what it says, and "say",
// "clip", "spell", "engine" and "key" lines make the sentences.
//
// Method. Pitch: normalised autocorrelation of 40 ms windows every 10 ms (the
// signal averaged down to 16 kHz), 60-450 Hz, voiced where the best lag
// correlates by 0.6 or more and the window is above -45 dBFS; the shortest lag
// within 90% of the best one is taken, against octave errors. A speaker's
// median and p10/p90 are over all its voiced frames; the spread is p90 over
// p10 in semitones. Level: the power mean of the 10 ms frames above -45 dBFS.
// Syllables: vowel nuclei of the texts said (numbers spelled out first); the
// rate is syllables over active time (audible frames, pauses over 100 ms left
// out). Melody, on each sentence's main speaker (the one that says most of
// its syllables), the voiced span shared among the syllables in proportion:
// a question's rise is the highest median of the last word's stressed
// syllable (its next-to-last one) and those after it, over the sentence's
// median; every other sentence of two words or more is a statement, and its
// fall is the median of the other words' medians over the last word's. A
// speaker change: a piece of a sentence whose median differs by more than 3
// semitones from the piece before it, a cell's digit and unvoiced pieces
// passed over. A sentence: what the program says between two keys, up to a
// full stop, question mark or exclamation mark.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/sdl_idle_wait.h"
#include "bench/common/sdl_key_press.h"
#include "bench/speakers/speaker_analysis.h"
#include "console/window.h"
#include "game/suconfig.h"
#include "game/sucores.h"
#include "game/sufala.h"
#include "game/sujoga.h"
#include "game/suvars.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "platform/transcript.h"
#include "sound/wav.h"
#include "speech/numbers.h"
#include "text/cp1252.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- one game

std::string trimmed(std::string s);

// Keys pressed once the program has been silent a while: start-up to an easy
// game, moves over clues and empty cells, entries, the assistance commands,
// and the way out through its question.
const char* const kKeys[] = {"n",     "n",    "f",     "Down",   "Down", "Up", "Return", "Right",
                             "Right", "Down", "Right", "Right",  "Left", "5",  "9",      "i",
                             "l",     "c",    "g",     "f",      "e",    "t",  "h",      "w",
                             "Up",    "Up",   "F8",    "Escape", "s"};

constexpr auto kIdle = 800ms;
constexpr auto kGiveUp = 25s;

using Block = speakers::QueuedBlock;

struct Game {
    std::string out, dir, transcript;
    std::thread presser;
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::vector<Block> blocks;
    platform::AudioFormat format;
    platform::Backend backend;
    const platform::Backend* sdl = nullptr;
    std::atomic<int> rate{0};
};

Game& game() {
    static Game g;
    return g;
}

uint64_t transcriptSize() {
    std::error_code e;
    const auto n = std::filesystem::file_size(game().transcript, e);
    return e ? 0 : uint64_t(n);
}

int noteOpen(const platform::AudioFormat& f, const std::string& name) {
    {
        std::lock_guard<std::mutex> guard(game().lock);
        game().format = f;
    }
    return game().sdl->audioOpen(f, name);
}

bool noteQueue(const uint8_t* data, size_t bytes, uint32_t id) {
    Game& g = game();
    {
        std::lock_guard<std::mutex> guard(g.lock);
        const int frameBytes = std::max(1, g.format.bits / 8 * g.format.channels);
        g.blocks.push_back({transcriptSize(), platform::sdlAudioFigures().framesWritten,
                            bytes / size_t(frameBytes), g.format.rate});
    }
    return g.sdl->audioQueue(data, bytes, id);
}

void noteReset() {
    Game& g = game();
    g.sdl->audioReset();
    std::lock_guard<std::mutex> guard(g.lock);
    g.blocks.push_back({transcriptSize(), platform::sdlAudioFigures().framesWritten, 0, 0, true});
}

void playKeys() {
    Game& g = game();
    for (int i = 0; i < 1000 && platform::sdlAudioFigures().rate == 0; ++i)
        std::this_thread::sleep_for(10ms);
    g.rate = platform::sdlAudioFigures().rate;
    for (const char* key : kKeys) {
        if (g.finished) return;
        bench::waitForIdle(kIdle, kGiveUp, game().finished);
        bench::pressSdlKey(key);
    }
    bench::waitForIdle(kIdle, kGiveUp, game().finished);
    if (!g.finished) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

[[noreturn]] void gameOver(int) {
    Game& g = game();
    g.finished = true;
    if (g.presser.joinable()) g.presser.join();
    platform::transcriptClose();
    std::ofstream blocks(g.out + "/blocks.tsv");
    blocks << (g.rate.load() > 0 ? g.rate.load() : 48000) << "\n";
    for (const Block& b : g.blocks)
        blocks << b.transcriptBytes << '\t' << b.queuedAtFrame << '\t' << b.frames << '\t' << b.rate
               << '\t' << (b.reset ? 1 : 0) << '\n';
    blocks.close();
    std::error_code ignored;
    std::filesystem::remove_all(g.dir, ignored);
    std::_Exit(0);
}

// The settings file `from` with the keys of `own` in place of its own ones
// (sections it lacks are added at its end), written to `to` with CR LF lines.
void writeSettings(const std::string& from,
                   std::map<std::string, std::map<std::string, std::string>> own,
                   const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    std::string section;
    auto flush = [&] {
        for (const auto& [key, value] : own[section]) out << key << "=" << value << "\r\n";
        own.erase(section);
    };
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (!line.empty() && line[0] == '[') {
            flush();
            section = line.substr(1, line.find(']') - 1);
            out << line << "\r\n";
            continue;
        }
        const size_t eq = line.find('=');
        const auto mine = own.find(section);
        if (eq != std::string::npos && line[0] != ';' && mine != own.end() &&
            mine->second.count(line.substr(0, eq)))
            continue;
        out << line << "\r\n";
    }
    flush();
    for (const auto& [name, keys] : own) {
        out << "[" << name << "]\r\n";
        for (const auto& [key, value] : keys) out << key << "=" << value << "\r\n";
    }
}

// `fastKey`: CORTAFALA or RAPIDINHO, turned on at this speed; empty for none.
int playOneGame(const std::string& out, int speed, int engine, bool messageClips,
                const std::string& fastKey) {
    Game& g = game();
    g.out = out;
    std::filesystem::create_directories(out);
    g.dir = out + "/home";
    g.transcript = out + "/transcript.txt";
    std::filesystem::create_directories(g.dir + "/config/Kirano");
    // The shipped settings, as a player has them, with this game's own keys.
    std::map<std::string, std::map<std::string, std::string>> own;
    own["QUADRIM"]["ARQTRAB"] = g.dir + "/quadrim.tmp";
    // An empty sound folder: every message is said by the voice that says the rest.
    if (!messageClips) {
        std::filesystem::create_directories(g.dir + "/no-clips");
        own["QUADRIM"]["DIRQUADRIM"] = g.dir + "/no-clips/";
    }
    own["TRADUTOR"]["VELOCIDADE"] = std::to_string(speed);
    if (!fastKey.empty()) own["SINTETIZADOR"][fastKey + std::to_string(speed)] = "Sim";
    if (engine > 0) {
        own["TRADUTOR"]["SAPI"] = "Sim";
        own["SERVFALA"]["TIPOSAPI"] = std::to_string(engine);
    }
    writeSettings(KIRANO_SHIPPED_INI, own, g.dir + "/config/Kirano/Kirano.ini");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (out + "/device.raw").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (g.dir + "/config").c_str(), 1);
    g.sdl = platform::sdlBackend();
    g.backend = *g.sdl;
    g.backend.audioOpen = noteOpen;
    g.backend.audioQueue = noteQueue;
    g.backend.audioReset = noteReset;
    platform::useBackend(&g.backend);
    platform::transcriptOpen(g.transcript);
    console::setProgramExit(gameOver);
    g.presser = std::thread(playKeys);
    console::setWindowTitle("Quadrim");
    sucores::applyRememberedContrast();
    if (suconfig::startUp() && sufala::loadWithNotes(suvars::workFileName())) sujoga::playLoop();
    suconfig::endGame();
    console::closeConsole(0);
}

// ---------------------------------------------------------------- texts

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// key -> text (UTF-8) of a table "key<TAB>text[<TAB>note]" ("#" comments).
void readTable(const std::string& path, bool cp1252, std::map<std::string, std::string>& into) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const size_t end = line.find('\t', tab + 1);
        std::string text = line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1);
        into[line.substr(0, tab)] = cp1252 ? text::cp1252ToUtf8(text) : text;
    }
}

std::map<std::string, std::string>& clipTexts() {
    static std::map<std::string, std::string> t = [] {
        std::map<std::string, std::string> m;
        readTable(KIRANO_CLIP_TABLE, true, m);
        readTable(KIRANO_MESSAGE_TABLE, false, m);
        return m;
    }();
    return t;
}

// Words of a UTF-8 text, its numbers spelled out, in cp1252.
std::string spokenWords(const std::string& utf8) {
    const std::string text = text::utf8ToCp1252(utf8);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            long long n = 0;
            size_t j = i;
            while (j < text.size() && j - i < 12 &&
                   (std::isdigit(static_cast<unsigned char>(text[j])) ||
                    (text[j] == '.' && j + 1 < text.size() &&
                     std::isdigit(static_cast<unsigned char>(text[j + 1])))))
                if (text[j++] != '.') n = n * 10 + (text[j - 1] - '0');
            out += " " + speech::numberToWords(n) + " ";
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

int syllablesOfUtf8(const std::string& utf8) {
    return speakers::syllablesOf(spokenWords(utf8));
}

bool endsSentence(const std::string& utf8) {
    const std::string t = trimmed(utf8);
    return !t.empty() && (t.back() == '.' || t.back() == '?' || t.back() == '!');
}

// ---------------------------------------------------------------- pieces

enum class Speaker { messages, numbers, signs, units, velna, espeak, other, count };
const char* const kSpeakerNames[] = {"message clips", "number words", "signs/letters",
                                     "unit voice",    "Velna",        "espeak-ng (type 4)",
                                     "other"};

struct Piece {
    Speaker speaker = Speaker::other;
    std::string text;  // UTF-8, what this piece says
    int sentence = 0;
    bool cellDigit = false;
    uint64_t begin = 0, end = 0;  // device frames
    size_t source = 0;            // the transcript line that began it
};

struct Sentence {
    std::string text;
};

struct Recording {
    int rate = 48000;
    std::vector<float> samples;
    std::vector<Piece> pieces;
    std::vector<Sentence> sentences;
};

std::vector<float> readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t v;
        std::memcpy(&v, bytes.data() + 2 * i, 2);
        out[i] = float(v) / 32768.0f;
    }
    return out;
}

// The say text cut into what the built-in path plays: runs of words, numbers
// and signs, in order.
struct Token {
    char kind;  // 'w' words, 'n' a number, 's' a sign
    std::string text;
};
std::vector<Token> tokensOf(const std::string& utf8) {
    const std::string t = text::utf8ToCp1252(utf8);
    std::vector<Token> out;
    for (size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == ' ') {
            ++i;
        } else if (std::isdigit(c)) {
            size_t j = i;
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
            out.push_back({'n', t.substr(i, j - i)});
            i = j;
        } else if (std::isalpha(c) || c >= 0xC0) {
            size_t j = i;
            while (j < t.size() && (std::isalpha(static_cast<unsigned char>(t[j])) ||
                                    static_cast<unsigned char>(t[j]) >= 0xC0 ||
                                    (t[j] == ' ' && j + 1 < t.size() &&
                                     (std::isalpha(static_cast<unsigned char>(t[j + 1])) ||
                                      static_cast<unsigned char>(t[j + 1]) >= 0xC0))))
                ++j;
            out.push_back({'w', t.substr(i, j - i)});
            i = j;
        } else {
            out.push_back({'s', t.substr(i, 1)});
            ++i;
        }
    }
    for (Token& k : out) k.text = text::cp1252ToUtf8(k.text);
    return out;
}

Recording readGame(const std::string& dir) {
    Recording r;
    r.samples = readRaw(dir + "/device.raw");
    std::ifstream blocksIn(dir + "/blocks.tsv");
    blocksIn >> r.rate;
    std::vector<Block> blocks;
    for (Block b{}; blocksIn >> b.transcriptBytes >> b.queuedAtFrame >> b.frames >> b.rate;) {
        int reset = 0;
        blocksIn >> reset;
        b.reset = reset != 0;
        blocks.push_back(b);
    }
    // The transcript, line by line with where each begins.
    std::ifstream in(dir + "/transcript.txt", std::ios::binary);
    struct Line {
        uint64_t at;
        std::string kind, detail;
    };
    std::vector<Line> lines;
    uint64_t at = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string ms, kind;
        fields >> ms >> kind;
        std::string detail;
        std::getline(fields, detail);
        if (!detail.empty() && detail[0] == ' ') detail.erase(0, 1);
        lines.push_back({at, kind, detail});
        at += line.size() + 1;
    }
    // Utterances and their pieces, from the transcript alone.
    struct Said {
        std::string kind, text;
        std::vector<Token> tokens;
        size_t nextToken = 0;
        std::string key;  // a message clip's
    };
    std::vector<Piece> pieces;
    std::vector<size_t> pieceLine;  // the "sound" line of each piece
    std::vector<int> pieceUtterance;
    std::vector<Said> utterances;
    std::vector<size_t> utteranceKeyCount;  // keys seen before each utterance
    size_t keys = 0;
    Speaker speaker = Speaker::other;
    std::string pieceText;
    size_t sourceLine = 0;
    bool inSay = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        auto newUtterance = [&](const std::string& kind, const std::string& text) {
            utterances.push_back({kind, text, tokensOf(text), 0, {}});
            utteranceKeyCount.push_back(keys);
        };
        auto nextToken = [&](char kind) {
            if (utterances.empty()) return std::string();
            Said& s = utterances.back();
            while (s.nextToken < s.tokens.size() && s.tokens[s.nextToken].kind != kind)
                ++s.nextToken;
            return s.nextToken < s.tokens.size() ? s.tokens[s.nextToken++].text : std::string();
        };
        if (l.kind != "sound" && l.kind != "stop") sourceLine = i;
        if (l.kind == "key") {
            ++keys;
            inSay = false;
        } else if (l.kind == "say") {
            newUtterance("say", l.detail);
            inSay = true;
        } else if (l.kind == "spell") {
            newUtterance("spell", l.detail);
            inSay = true;
        } else if (l.kind == "engine") {
            const size_t space = l.detail.find(' ');
            const std::string type = l.detail.substr(0, space);
            speaker = type == "3" ? Speaker::velna : type == "4" ? Speaker::espeak : Speaker::other;
            pieceText = space == std::string::npos ? "" : l.detail.substr(space + 1);
            if (!utterances.empty()) utterances.back().kind = "engine";
        } else if (l.kind == "clip") {
            const auto t = clipTexts().find(l.detail);
            pieceText = t == clipTexts().end() ? "" : t->second;
            if (pieceText.empty()) {
                speaker = Speaker::other;  // a jingle, not words
            } else if (l.detail[0] == '_') {
                speaker = Speaker::signs;
                if (!inSay) newUtterance("clip", pieceText);
            } else {
                speaker = Speaker::messages;
                newUtterance("clip", pieceText);
                utterances.back().key = l.detail;
                inSay = false;
            }
        } else if (l.kind == "char") {
            const auto t = clipTexts().find("_" + l.detail);
            pieceText = t == clipTexts().end() ? "" : t->second;
            speaker = Speaker::signs;
            if (!inSay)
                newUtterance("char", pieceText);
            else
                nextToken('s');
        } else if (l.kind == "numwords") {
            speaker = Speaker::numbers;
            pieceText.clear();
            std::istringstream words(l.detail);
            for (std::string k; words >> k;) {
                const auto t = clipTexts().find(k);
                if (t != clipTexts().end()) pieceText += (pieceText.empty() ? "" : " ") + t->second;
            }
            nextToken('n');
        } else if (l.kind == "units") {
            speaker = Speaker::units;
            pieceText = nextToken('w');
        } else if (l.kind == "click" || l.kind == "beep" || l.kind == "tone") {
            speaker = Speaker::other;
        } else if (l.kind == "sound") {
            Piece p;
            p.speaker = utterances.empty() ? Speaker::other : speaker;
            p.text = pieceText;
            p.source = sourceLine;
            pieces.push_back(p);
            pieceLine.push_back(i);
            pieceUtterance.push_back(int(utterances.size()) - 1);
            // A number said in buffers of its own, or an engine's text in
            // many: the text goes with the first.
            pieceText.clear();
        }
    }
    // Sentences: utterances joined until a key or a sentence end. A cell's
    // digit is a lone digit said or spelled last before the next key, and
    // first after the key or after the refusal to change a clue.
    std::vector<int> sentenceOf(utterances.size(), 0);
    int sentence = -1;
    for (size_t u = 0; u < utterances.size(); ++u) {
        const bool fresh = u == 0 || utteranceKeyCount[u] != utteranceKeyCount[u - 1] ||
                           endsSentence(utterances[u - 1].text);
        if (fresh) {
            r.sentences.push_back({});
            ++sentence;
        }
        Sentence& s = r.sentences.back();
        s.text += (s.text.empty() ? "" : " ") + trimmed(utterances[u].text);
        sentenceOf[u] = sentence;
    }
    auto cellDigit = [&](size_t u) {
        const std::string& t = utterances[u].text;
        const bool lastBeforeKey =
            u + 1 == utterances.size() || utteranceKeyCount[u + 1] != utteranceKeyCount[u];
        const bool firstAfterKey = u == 0 || utteranceKeyCount[u - 1] != utteranceKeyCount[u];
        const bool afterRefusal =
            u > 0 && (utterances[u - 1].key == "SUNAOPOS" ||
                      text::utf8ToCp1252(utterances[u - 1].text) == "N\xe3o posso alterar pistas");
        return t.size() == 1 && t[0] >= '1' && t[0] <= '9' && lastBeforeKey &&
               (firstAfterKey || afterRefusal) &&
               (utterances[u].kind == "say" || utterances[u].kind == "spell" ||
                utterances[u].kind == "engine");
    };
    // Where each piece lies: its blocks in the order queued.
    std::vector<uint64_t> starts;
    for (size_t line : pieceLine) starts.push_back(lines[line].at);
    const std::vector<speakers::Span> spans = speakers::placePieces(starts, blocks, r.rate);
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (spans[k].begin > spans[k].end || pieceUtterance[k] < 0) continue;
        Piece p = pieces[k];
        p.begin = std::min<uint64_t>(spans[k].begin, r.samples.size());
        p.end = std::min<uint64_t>(spans[k].end, r.samples.size());
        p.sentence = sentenceOf[size_t(pieceUtterance[k])];
        p.cellDigit = cellDigit(size_t(pieceUtterance[k]));
        if (p.end <= p.begin || p.speaker == Speaker::other) continue;
        // An engine's text arrives in many buffers: one piece.
        const bool engine = p.speaker == Speaker::velna || p.speaker == Speaker::espeak;
        if (engine && !r.pieces.empty() && r.pieces.back().source == p.source) {
            r.pieces.back().end = std::max(r.pieces.back().end, p.end);
            continue;
        }
        r.pieces.push_back(p);
    }
    std::erase_if(r.pieces,
                  [&](const Piece& p) { return p.end < p.begin + uint64_t(r.rate) / 50; });
    return r;
}

// ---------------------------------------------------------------- figures

struct Figures {
    double levelPower = 0;
    size_t levelFrames = 0;
    std::vector<double> pitches;
    int syllables = 0;
    double seconds = 0;
    std::vector<double> rises, falls;
    int changes = 0;
};

struct Analysed {
    std::vector<double> track, levels;
};

Analysed analysePiece(const std::vector<float>& samples, uint64_t begin, uint64_t end, int rate) {
    std::vector<float> part(samples.begin() + long(begin), samples.begin() + long(end));
    return {speakers::pitchTrack(part, rate), speakers::frameLevels(part, rate)};
}

void addLevels(Figures& f, const std::vector<double>& levels) {
    for (double db : levels)
        if (db >= -45.0) {
            f.levelPower += std::pow(10.0, db / 10.0);
            ++f.levelFrames;
        }
}

// A sentence's melody, from the words `text` that `track` says; `question`:
// the sentence asks.
void addMelody(Figures& f, bool question, const std::string& text,
               const std::vector<double>& track) {
    const std::vector<int> bySyllable = speakers::wordSyllables(spokenWords(text));
    if (bySyllable.size() < 2) return;
    // What does not ask is a statement (the game's messages end without a stop).
    if (question)
        f.rises.push_back(speakers::questionRise(track, bySyllable));
    else
        f.falls.push_back(speakers::statementFall(track, bySyllable));
}

double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? NAN : s / double(v.size());
}

void printRow(const std::string& source, const std::string& speaker, const Figures& f) {
    const double level =
        f.levelFrames ? 10.0 * std::log10(f.levelPower / double(f.levelFrames)) : -120.0;
    const double p10 = speakers::percentile(f.pitches, 0.1),
                 p50 = speakers::percentile(f.pitches, 0.5),
                 p90 = speakers::percentile(f.pitches, 0.9);
    auto maybe = [](double v) {
        char b[32];
        if (std::isnan(v))
            std::snprintf(b, sizeof b, "%6s", "-");
        else
            std::snprintf(b, sizeof b, "%+6.1f", v);
        return std::string(b);
    };
    std::printf(
        "| %-14s | %-18s | %6.1f | %5.0f | %4.0f-%-4.0f | %5.1f | %5.1f | %5.0f | %s (%zu) | %s "
        "(%zu) | "
        "%3d |\n",
        source.c_str(), speaker.c_str(), level, p50, p10, p90, speakers::semitones(p90, p10),
        f.seconds > 0 ? f.syllables / f.seconds : 0.0, f.seconds, maybe(mean(f.rises)).c_str(),
        f.rises.size(), maybe(mean(f.falls)).c_str(), f.falls.size(), f.changes);
}

void printHeader() {
    std::printf(
        "| source         | speaker            | dBFS   | F0 Hz | p10-p90   | st    | syl/s | "
        "sec   | rise (n)   | fall (n)   | chg |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|\n");
}

// The game's figures, speaker by speaker; the sentences it said.
void reportGame(const std::string& source, const Recording& r, const std::string& listPath) {
    std::ofstream list(listPath);
    list << "begin s\tend s\tspeaker\tmedian Hz\tsentence\tcell digit\ttext\n";
    std::map<Speaker, Figures> bySpeaker;
    std::vector<speakers::Piece> order;
    // Each sentence's words and pitch by speaker: its melody is its main
    // speaker's, the one that says the most of it (not the sign clip that
    // says its question mark).
    struct Part {
        std::string text;
        std::vector<double> track;
        int syllables = 0;
    };
    std::map<int, std::map<Speaker, Part>> sentenceParts;
    for (const Piece& p : r.pieces) {
        const Analysed a = analysePiece(r.samples, p.begin, p.end, r.rate);
        Figures& f = bySpeaker[p.speaker];
        addLevels(f, a.levels);
        const std::vector<double> v = speakers::voiced(a.track);
        f.pitches.insert(f.pitches.end(), v.begin(), v.end());
        if (!p.text.empty()) {
            f.syllables += syllablesOfUtf8(p.text);
            f.seconds += speakers::activeSeconds(a.levels);
        }
        order.push_back({p.sentence, speakers::percentile(v, 0.5), p.cellDigit});
        list << double(p.begin) / r.rate << '\t' << double(p.end) / r.rate << '\t'
             << kSpeakerNames[int(p.speaker)] << '\t' << int(order.back().medianHz) << '\t'
             << p.sentence << '\t' << (p.cellDigit ? "yes" : "") << '\t' << p.text << '\t'
             << r.sentences[size_t(p.sentence)].text << '\n';
        Part& part = sentenceParts[p.sentence][p.speaker];
        part.text += " " + p.text;
        part.track.insert(part.track.end(), a.track.begin(), a.track.end());
        part.syllables += syllablesOfUtf8(p.text);
    }
    for (const auto& [s, parts] : sentenceParts) {
        auto main = parts.begin();
        for (auto it = parts.begin(); it != parts.end(); ++it)
            if (it->second.syllables > main->second.syllables) main = it;
        addMelody(bySpeaker[main->first], trimmed(r.sentences[size_t(s)].text).ends_with('?'),
                  main->second.text, main->second.track);
    }
    // Changes go to the speaker of the piece a sentence changes to.
    for (size_t i : speakers::speakerChangesAt(order)) ++bySpeaker[r.pieces[i].speaker].changes;
    for (const auto& [speaker, f] : bySpeaker) printRow(source, kSpeakerNames[int(speaker)], f);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- references

// Runs a program from an argument vector (no shell) and waits for it; its
// output goes to `stdoutPath` when one is given, its errors too when `quiet`.
int runProgram(const std::vector<std::string>& args, const std::string& stdoutPath = {},
               bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (quiet && !stdoutPath.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<float> readWav(const std::string& path, int& rate) {
    wav::Format f;
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<float> out;
    rate = 0;
    if (!wav::readFile(path, f, bytes, error)) return out;
    rate = f.rate;
    const size_t frame = size_t(f.bits / 8 * f.channels);
    for (size_t i = 0; frame && i + frame <= bytes.size(); i += frame) {
        if (f.bits == 16) {
            int16_t v;
            std::memcpy(&v, bytes.data() + i, 2);
            out.push_back(float(v) / 32768.0f);
        } else {
            out.push_back((float(bytes[i]) - 128.0f) / 128.0f);
        }
    }
    return out;
}

// One WAV a sentence in `dir` (name N.wav), measured as one speaker's.
void reportReference(const std::string& source, const std::string& dir,
                     const std::vector<std::string>& sentences) {
    Figures f;
    for (size_t i = 0; i < sentences.size(); ++i) {
        int rate = 0;
        const std::vector<float> s = readWav(dir + "/" + std::to_string(i) + ".wav", rate);
        if (s.empty()) continue;
        const Analysed a = analysePiece(s, 0, s.size(), rate);
        addLevels(f, a.levels);
        const std::vector<double> v = speakers::voiced(a.track);
        f.pitches.insert(f.pitches.end(), v.begin(), v.end());
        f.syllables += syllablesOfUtf8(sentences[i]);
        f.seconds += speakers::activeSeconds(a.levels);
        addMelody(f, trimmed(sentences[i]).ends_with('?'), sentences[i], a.track);
    }
    printRow(source, "(whole voice)", f);
    std::fflush(stdout);
}

std::string selfPath() {
    std::error_code e;
    return std::filesystem::read_symlink("/proc/self/exe", e).string();
}

struct Config {
    std::string name;
    int speed, engine;
    bool messageClips = true;
    std::string fastKey;  // CORTAFALA or RAPIDINHO on at its speed
};

int measureAll(std::string keep, const std::string& only, bool reuse) {
    const bool scratch = keep.empty();
    if (scratch) {
        char pattern[] = "/tmp/speaker-session-XXXXXX";
        if (!mkdtemp(pattern)) return 1;
        keep = pattern;
    }
    std::vector<Config> configs;
    for (int s = 1; s <= 5; ++s) configs.push_back({"built-in-" + std::to_string(s), s, 0});
    configs.push_back({"velna-3", 3, 3});
    configs.push_back({"espeak-3", 3, 4});
    // Without the message clips the voice of the rest says everything, the
    // game's questions too.
    configs.push_back({"units-only-3", 3, 0, false});
    configs.push_back({"velna-only-3", 3, 3, false});
    configs.push_back({"espeak-only-3", 3, 4, false});
    // The sound output's fast modes, which the shipped settings leave off.
    configs.push_back({"cortafala-5", 5, 0, true, "CORTAFALA"});
    configs.push_back({"rapidinho-5", 5, 0, true, "RAPIDINHO"});
    if (!only.empty()) std::erase_if(configs, [&](const Config& c) { return c.name != only; });
    // The games run side by side, each in a process of its own (SDL's drivers
    // and the program's modules are one per process).
    std::vector<pid_t> children;
    for (const Config& c : configs) {
        const std::string out = keep + "/" + c.name;
        if (reuse && std::filesystem::exists(out + "/blocks.tsv")) continue;
        std::filesystem::create_directories(out);
        std::vector<std::string> args = {selfPath(),
                                         "--play",
                                         out,
                                         "--speed",
                                         std::to_string(c.speed),
                                         "--engine",
                                         std::to_string(c.engine)};
        if (!c.messageClips) args.push_back("--no-message-clips");
        if (!c.fastKey.empty()) args.insert(args.end(), {"--fast", c.fastKey});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (out + "/log.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            children.push_back(pid);
        posix_spawn_file_actions_destroy(&actions);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    printHeader();
    std::vector<std::string> sentences;
    std::set<std::string> seen;
    for (const Config& c : configs) {
        const Recording r = readGame(keep + "/" + c.name);
        reportGame(c.name, r, keep + "/" + c.name + "/pieces.tsv");
        if (c.name == "units-only-3")
            for (const Piece& p : r.pieces) {
                const std::string& t = r.sentences[size_t(p.sentence)].text;
                if (speakers::syllablesOf(spokenWords(t)) >= 2 && seen.insert(t).second)
                    sentences.push_back(t);
            }
    }
    // Sentences that show the mixing of speakers and the melody well, said by
    // the references too.
    for (const char* t : {"Linha 3, coluna 5. Parab\xc3\xa9ns!", "Quer abandonar o jogo?",
                          "O Sr. Silva chegou \xc3\xa0s 3 horas? Sim, e trouxe 1.250 reais para "
                          "a Av. Brasil."})
        if (seen.insert(t).second) sentences.push_back(t);
    // espeak-ng's mb-br4 voice and Letícia on the same sentences.
    const std::string espeakDir = keep + "/espeak-mb-br4", leticiaDir = keep + "/leticia";
    std::filesystem::create_directories(espeakDir);
    std::filesystem::create_directories(leticiaDir);
    std::ofstream tsv(leticiaDir + "/sentences.tsv");
    for (size_t i = 0; i < sentences.size(); ++i) {
        const std::string wavPath = espeakDir + "/" + std::to_string(i) + ".wav";
        // The text is one argument of the program's own: no shell sees it.
        if (!reuse || !std::filesystem::exists(wavPath))
            runProgram({"espeak-ng", "-v", "mb-br4", "-w", wavPath, sentences[i]}, "/dev/null",
                       true);
        tsv << i << "\tsentence\t" << sentences[i] << "\n";
    }
    tsv.close();
    if (std::strlen(KIRANO_RHVOICE_SAY) > 0)
        runProgram({KIRANO_RHVOICE_SAY, leticiaDir + "/sentences.tsv", leticiaDir}, "/dev/null",
                   true);
    reportReference("espeak-ng mb-br4", espeakDir, sentences);
    reportReference("RHVoice Letícia", leticiaDir, sentences);
    std::printf("\n%zu sentences said by the references\n", sentences.size());
    if (scratch) {
        std::error_code ignored;
        std::filesystem::remove_all(keep, ignored);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string play, keep, only;
    bool reuse = false;
    int speed = 3, engine = 0;
    bool messageClips = true;
    std::string fastKey;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--play" && i + 1 < argc)
            play = argv[++i];
        else if (a == "--speed" && i + 1 < argc)
            speed = std::atoi(argv[++i]);
        else if (a == "--engine" && i + 1 < argc)
            engine = std::atoi(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (a == "--fast" && i + 1 < argc)
            fastKey = argv[++i];
        else if (a == "--no-message-clips")
            messageClips = false;
        else if (a == "--reuse")
            reuse = true;
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: speaker_session [--keep DIR [--reuse]] [--only NAME]\n"
                         "       speaker_session --play OUTDIR --speed 1-5 [--engine TYPE] "
                         "[--no-message-clips] [--fast CORTAFALA|RAPIDINHO]\n");
            return 2;
        }
    }
    if (!fastKey.empty() && fastKey != "CORTAFALA" && fastKey != "RAPIDINHO") return 2;
    if (!play.empty())
        return playOneGame(play, std::clamp(speed, 1, 5), engine, messageClips, fastKey);
    return measureAll(keep, only, reuse && !keep.empty());
}
