// Problems found in the data files a program reads: a cut or malformed rule
// file, a unit database shorter than its index, a broken clip. Each is written
// once to standard error, naming the file (and line, where the file has
// lines), and logged in the transcript as "error <message>"; the program goes
// on with what it has, speaking by another path where one is left.
#pragma once

#include <string>

namespace speech {

void reportDataError(const std::string& message);

}  // namespace speech
