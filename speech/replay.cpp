/*
 * Keeps one list of speech calls and plays it back through the same speech functions. A speech
 * function holds a Recorded object while it runs, and the depth counter lets only the outermost
 * one reach answerSaid and record. beginTake merely arms a take; the first call recorded after it
 * clears the old list and opens the new one.
 */
#include "speech/replay.h"

#include "console/keyboard.h"
#include "speech/answers.h"
#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech/speech.h"

namespace speech::replay {

namespace {

enum class Take { held, pending, open };

struct State {
    std::vector<Said> kept;
    Take take = Take::held;
    int depth = 0;  // speech calls in flight; only the outermost is kept
    bool replaying = false;
};

State& st() {
    static State s;
    return s;
}

void record(Said said) {
    State& s = st();
    if (s.replaying || s.take == Take::held) return;
    if (s.take == Take::pending) {
        s.kept.clear();
        s.take = Take::open;
    }
    if (s.kept.size() < longestRecording) s.kept.push_back(std::move(said));
}

void sayAgain(const Said& said) {
    switch (said.kind) {
        case Kind::text:
            speakText(said.text);
            break;
        case Kind::spelled:
            spellText(said.text);
            break;
        case Kind::clip:
            playClip(said.text);
            break;
        case Kind::character:
            speakChar(static_cast<uint8_t>(said.value));
            break;
        case Kind::number:
            speakNumberWords(said.text, said.value != 0);
            break;
        case Kind::click:
            playClick();
            break;
        case Kind::beep:
            beep();
            break;
        case Kind::pause:
            pauseMs(said.value);
            break;
    }
}

}  // namespace

void beginTake() {
    st().take = Take::pending;
}

void holdTake() {
    st().take = Take::held;
}

bool hasRecording() {
    return !st().kept.empty();
}

const std::vector<Said>& recording() {
    return st().kept;
}

bool replayRecording() {
    State& s = st();
    // Done before the empty check, so the command's own take is dropped even when there is nothing
    // to replay.
    s.take = Take::held;
    if (s.kept.empty()) return false;
    // Cleared however the replay ends, the program's end included.
    struct Replaying {
        bool& on;
        explicit Replaying(bool& flag) : on(flag) { on = true; }
        ~Replaying() { on = false; }
    } replaying(s.replaying);
    // record() returns early while replaying is set, so the calls made here cannot add to the list
    // being walked.
    for (const Said& said : s.kept) {
        if (console::keyPressed()) {
            stopSpeech();
            break;
        }
        sayAgain(said);
    }
    return true;
}

Recorded::Recorded(Kind kind, std::string text, int value) {
    // Nested calls are counted too, because every destructor takes one off.
    if (st().depth++ != 0) return;
    answerSaid(kind, text, value);
    record({kind, std::move(text), value});
}

Recorded::~Recorded() {
    --st().depth;
}

// Call it with no Recorded alive: depth restarts at 0, and a later destructor would take it to -1.
void resetReplay() {
    st() = State{};
}

}  // namespace speech::replay
