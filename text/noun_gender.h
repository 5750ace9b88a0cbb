// Whether a number written before a word agrees with it in the feminine
// ("2 colunas" is "duas colunas", "21 linhas" "vinte e uma linhas"). Both voices
// ask it of the word that follows a number. It is a guess from the ending (-a,
// -\xe7\xe3o, -dade, -gem, -tude and their plurals) corrected by short lists:
// nouns in -a that are masculine ("dia", "problema"), words in -a that are not
// nouns ("para", "agora", "era"), and feminine nouns with other endings
// ("vez", "cor", "parte", "noite"). Text is cp1252, any case.
#pragma once

#include <string_view>

namespace text {

bool isFeminineNoun(std::string_view word);
// Whether the text after a number begins (after blanks) with a feminine noun
// that the number counts, looking past "mil": "2 mil casas" is "duas mil
// casas". A count of one takes a noun in the singular and any other count one
// in the plural, so the labels of "linha 2 coluna 3" and "linha 1 coluna 2"
// stay masculine: a singular noun after 2, a number after the noun after 1.
bool feminineNounFollows(std::string_view rest, bool one);

}  // namespace text
