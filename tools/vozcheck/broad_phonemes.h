// A broad phoneme alphabet in which the unit voice's phonetic strings and
// espeak-ng's pt-br phoneme mnemonics can be compared: open and closed e and o
// are one, the nasal colouring of a vowel before a nasal consonant is dropped, a
// vocalized l is w, and stress and epenthetic vowels are ignored. The loose
// form also takes a glide for the vowel of its quality and "ou" for o.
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
