// The strict alphabet of the pronunciation check: every sound of br4's names
// and of espeak-ng's pt-br mnemonics written with one symbol, with no sounds
// merged. Open and closed e and o stay apart (E O against e o), as do a and ɐ
// (a 6), a nasal vowel and an oral one before m or n, a glide and a vowel (j w
// against i u), the tap r, the strong r X and the coda r R, and l and w. Only
// notation is unified: two spellings of one sound become one symbol (espeak's
// "eIN" before a consonant and br4's "en" are e~; br4's t and d before i are
// espeak's tS and dZ; espeak's lj and br4's l y are both L, since espeak writes
// the lh of "filho" so; espeak's "*@-" is the coda r that br4 calls r2).
#pragma once

#include <string>
#include <string_view>
#include <vector>

using StrictSounds = std::vector<std::string>;

// From br4 names of one word (a leading ">" marks the stressed one).
StrictSounds strictFromBr4(const std::vector<std::string>& names);

// From one word of `espeak-ng -x -v pt-br` output.
StrictSounds strictFromEspeak(std::string_view mnemonics);

// A sound as a front end says it, with its stress (meaningful on a vowel).
struct SaidSound {
    std::string sound;
    bool stressed = false;
};
using SaidSounds = std::vector<SaidSound>;

bool isStrictVowel(std::string_view sound);

// br4 names of one utterance, ">" kept as the stress of the vowel it marks (or
// of the next vowel, when it marks a consonant). `wordStarts`, where given,
// marks the names that begin a word.
SaidSounds saidFromBr4(const std::vector<std::string>& names,
                       const std::vector<bool>* wordStarts = nullptr);

// A whole line of `espeak-ng -x -v pt-br` output: its words (split on blanks),
// each primary stress mark given to the vowel it precedes.
SaidSounds saidFromEspeak(std::string_view line);
