// Letter-to-sound translation of Portuguese text for the unit voice: accented
// letters are rewritten as a letter and a mark, each word goes through the
// exception list, the stress marker and the rules file, and the result is a
// phonetic string of bracketed word groups, "[k/a /z/a^ ]". Text is cp1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace diphone {

// Empties the rule chains and the exception table, then reads the rules file,
// whose last line is ";FIM". A line that lacks a delimiter is kept with the
// fields it yields; one that cannot join a chain (no focus, or a focus outside
// ' ' to '_') is skipped; both are named in translatorWarnings(). False when
// the file cannot be read or holds no rule; translatorError() then names it.
bool loadTranslationRules(const std::string& path);

// Reads the exception list ("word=replacement|comment" lines, ";" comments) into
// an empty table and sorts it. A line without "=" is kept as an entry that
// never matches, one with an empty replacement is skipped; both are named in
// translatorWarnings(). False when the file cannot be read or holds no entry.
// A listed word is a whole word: it also stands for its plural in s when it
// ends in a vowel, and a word side may write ç, which the text keeps for the
// lookup ("poço" and "posso" are two words).
bool loadExceptionWords(const std::string& path);

// Releases every rule; the exception table is kept.
void freeTranslationRules();

// The phonetic string of a cp1252 text; an empty or blank text gives "".
std::string translateToPhonetic(std::string_view text);

// The last loader error, "path: problem" or "path:line: problem" (empty after a
// successful load).
const std::string& translatorError();

// What the loaders got past since the rules were last loaded, each naming the
// file and line: lines skipped or kept in an odd shape, and a file cut short
// (no closing ";FIM" line), of which the whole lines were used.
const std::vector<std::string>& translatorWarnings();

// Text preparation alone: accents become a base letter and a mark, w and y
// between letters become u and i, unknown characters become " \0 ".
std::string prepareText(std::string_view text);

// Every distinct rule output, in file order; the unit inventory follows from them.
std::vector<std::string> translationRuleOutputs();

// Empties the rules and the exception table (tests start from a clean state).
void resetTranslator();

}  // namespace diphone
