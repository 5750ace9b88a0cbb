// The recorder behind "say that again": the speech calls a command made (texts,
// spelled texts, clips, characters, number words, clicks, beeps, pauses), kept
// so they can be said once more the same way: clips as clips, the clue and
// entry voices as they were. Only the outermost call is kept: a text's own
// clips and characters come back when the text is said again.
//
// The program marks where a command begins (beginTake); the recording it
// starts replaces the kept one only once something is said, so a silent
// command leaves the last thing said in place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace speech::replay {

enum class Kind { text, spelled, clip, character, number, click, beep, pause };

struct Said {
    Kind kind;
    std::string text;  // the text, spelled text, clip key or number words
    int value = 0;     // the character code, 1 for feminine number words, milliseconds
    bool operator==(const Said&) const = default;
};

// The recording is cut here: a loop that speaks until a key is pressed
// cannot make it grow without end.
constexpr std::size_t longestRecording = 4000;

// What is said from now on becomes the new recording, from its first call.
void beginTake();
// Nothing is recorded until the next beginTake (a menu's own speech, say).
void holdTake();

bool hasRecording();
const std::vector<Said>& recording();

// Says the recording again, in order; a waiting key stops it and the rest,
// as it stops any speech. Nothing is recorded while it plays, and the take
// begun for the command that asked for it is dropped. False when nothing has
// been recorded.
bool replayRecording();

// Kept by each speech call that is recorded: the outermost one in flight is
// added to the recording when a take is open.
class Recorded {
  public:
    explicit Recorded(Kind kind, std::string text = {}, int value = 0);
    ~Recorded();
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;
};

// Nothing recorded, no take open (tests, and a new game).
void resetReplay();

}  // namespace speech::replay
