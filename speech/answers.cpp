/*
 * Groups what is said into answers by the number of keys taken. answerSaid turns each speech call
 * into text with shownText, begins a new answer when console::keysTaken() differs from the count
 * stored with the current one, and otherwise adds to it after a space. The listener is told last,
 * when the reading functions already give the new text.
 */
#include "speech/answers.h"

#include <deque>

#include "console/keyboard.h"

namespace speech {

namespace {

struct State {
    std::string current;
    std::deque<std::string> previous;  // newest first
    // The keys taken when the current answer began: a later key begins the next.
    unsigned long keysAtAnswer = 0;
    bool begun = false;
    void (*listener)(bool) = nullptr;
    std::string (*clipText)(const std::string&) = nullptr;
    bool muted = false;
};

State& st() {
    static State s;
    return s;
}

// The words a call shows; sounds without words (clicks, beeps, pauses) show none.
std::string shownText(replay::Kind kind, const std::string& text, int value) {
    switch (kind) {
        case replay::Kind::text:
        case replay::Kind::spelled:
        case replay::Kind::number:
            return text;
        case replay::Kind::character:
            return value >= 32 ? std::string(1, static_cast<char>(value)) : std::string();
        case replay::Kind::clip:
            // "_abc" shows as "abc" without asking the lookup.
            if (!text.empty() && text[0] == '_') return text.substr(1);  // the family's word clips
            return st().clipText ? st().clipText(text) : text;
        case replay::Kind::click:
        case replay::Kind::beep:
        case replay::Kind::pause:
            break;
    }
    return {};
}

}  // namespace

const std::string& currentAnswer() {
    return st().current;
}

bool answerIsFresh() {
    return st().begun && st().keysAtAnswer == console::keysTaken();
}

size_t previousAnswerCount() {
    return st().previous.size();
}

std::string previousAnswer(size_t n) {
    const State& s = st();
    // n is unsigned, so 0 must be refused before n - 1 wraps.
    return n >= 1 && n <= s.previous.size() ? s.previous[n - 1] : std::string();
}

void setAnswerListener(void (*changed)(bool began)) {
    st().listener = changed;
}

void setClipTextLookup(std::string (*lookup)(const std::string& key)) {
    st().clipText = lookup;
}

void answerSaid(replay::Kind kind, const std::string& text, int value) {
    State& s = st();
    std::string shown = shownText(kind, text, value);
    // Tested before the key count, so a beep after a key begins no answer and the old one stays
    // current.
    if (shown.find_first_not_of(' ') == std::string::npos) return;
    const unsigned long keys = console::keysTaken();
    const bool began = !s.begun || keys != s.keysAtAnswer;
    if (began) {
        if (s.begun) {
            // The text is moved out and current is cleared below; with 64 kept, the oldest drops
            // off the back.
            s.previous.push_front(std::move(s.current));
            if (s.previous.size() > keptAnswers) s.previous.pop_back();
        }
        s.current.clear();
        s.keysAtAnswer = keys;
        s.begun = true;
    }
    if (s.current.size() >= longestAnswer) return;
    if (!s.current.empty()) s.current += ' ';
    // At 1999 characters the space fills the last place and nothing follows. The length was tested
    // below 2000 before the space, so the subtraction cannot wrap.
    s.current += shown.substr(0, longestAnswer - s.current.size());
    if (s.listener) s.listener(began);
}

bool speechMuted() {
    return st().muted;
}

void setSpeechMuted(bool muted) {
    st().muted = muted;
}

void resetAnswers() {
    st() = State{};
}

}  // namespace speech
