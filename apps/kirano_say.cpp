// kirano-say: speaks the words given on the command line with the speech
// service (clips, number words and the unit voice, or the configured engine),
// then ends. A quick way to hear the voice and the settings. The arguments
// arrive in the terminal's UTF-8; the speech service reads cp1252.
#include <string>

#include "braille/braille.h"
#include "console/launch.h"
#include "console/output.h"
#include "console/window.h"
#include "platform/paths.h"
#include "speech/speech.h"
#include "text/cp1252.h"

// The usage is printed to the terminal, so its words are UTF-8.
const console::ProgramInfo kProgram{
    .name = "kirano-say",
    .portuguese = {.about = "Fala o TEXTO (ou uma frase de exemplo) e termina.",
                   .operands = "[TEXTO]...",
                   .operandsAbout = "Depois de -- tudo é texto, mesmo o que começa com \"-\"."},
    .english = {.about = "Speaks TEXT (or a sample sentence), then ends.",
                .operands = "[TEXT]...",
                .operandsAbout = "After -- everything is text, even what begins with \"-\"."},
};

int main(int argc, char** argv) {
    console::LaunchOptions options = console::launch(argc, argv, kProgram);
    braille::install();
    std::string text;
    for (const auto& word : options.rest)
        text += (text.empty() ? "" : " ") + text::utf8ToCp1252(word);
    if (text.empty()) text = "Quadrim: sudoku falado. 1, 2, 3.";
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    console::openConsoleWindow();
    speech::writelnAndSpeak(text);
    speech::waitForSpeechEnd();
    speech::speechDone();
    console::closeConsole(0);
}
