// The message catalogue: everything the game says, apart from numbers, digits
// and file names, is named by a key. A message is written at the screen cursor
// and spoken from the recorded clip named after its key (key + ".wav" in the
// game's sound folder) when there is one, else by the synthesizer, so clips can
// replace the synthesized voice message by message.
#pragma once

#include <string>

namespace sumsg {

// The text of a key (compared exactly, case included), cp1252; a key not in the
// catalogue gives "--> Mensagem inv\xe1lida: " followed by the key.
std::string messageText(const std::string& key);

// Writes the text (n >= 0) and n line ends, then plays the key's clip or speaks
// the text. n < 0: nothing is written, the message is only heard.
void showMessage(const std::string& key, int lineEnds);

// Number of keys in the catalogue (the invalid-key rule aside).
int messageCount();

}  // namespace sumsg
