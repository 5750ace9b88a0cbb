// A broad phoneme alphabet in which the unit voice's phonetic strings and
// espeak-ng's pt-br phoneme mnemonics can be compared: open and closed e and o
// are one, the nasal colouring of a vowel before a nasal consonant is dropped, a
// vocalized l is w, and epenthetic vowels are ignored. The loose form also takes
// a glide for the vowel of its quality and "ou" for o.
//
// Stress and the quality of a stressed e or o are read beside the sounds
// (WordReading), never folded, so they can be compared on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using BroadSounds = std::vector<std::string>;

// From a phonetic string of the translator; empty for a spelled word.
BroadSounds broadFromPhonetic(std::string_view phonetic, bool loose);

// From one word of `espeak-ng -x -v pt-br` output.
BroadSounds broadFromEspeak(std::string_view mnemonics, bool loose);

std::string joinSounds(const BroadSounds& sounds);

// One word as either side says it.
struct WordReading {
    BroadSounds strict;            // without the loose folds
    BroadSounds loose;             // with them
    int vowels = 0;                // vowels of the loose form
    int stressedVowel = -1;        // index among them; -1 when nothing is stressed
    char stressedQuality = 0;      // 'o' open, 'c' closed: a stressed oral e or o only
    char stressedVowelLetter = 0;  // 'e' or 'o' when stressedQuality is set
};

// The translator leaves most one-vowel words unmarked: their one vowel counts
// as the stressed one. Empty sounds for a spelled word.
WordReading readPhonetic(std::string_view phonetic);

// Stress is espeak-ng's primary mark ('); an open vowel is written E or O.
WordReading readEspeak(std::string_view mnemonics);
