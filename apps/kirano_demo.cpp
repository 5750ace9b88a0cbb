// kirano-demo: the family's spoken pieces to try by ear. A menu offers the
// line editor, the file chooser (on the current folder) and the screen review;
// each piece runs and its answer is spoken, then the menu comes back.
#include <sys/stat.h>

#include <string>

#include "braille/braille.h"
#include "console/launch.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/paths.h"
#include "speech/lineedit.h"
#include "speech/review.h"
#include "speech/speech.h"
#include "ui/krarq.h"
#include "ui/krform.h"

namespace {

constexpr int promptRow = 13;
constexpr int answerRow = 24;

// The answer of a piece, on the answer row and spoken.
void answer(const std::string& text) {
    console::gotoXY(1, answerRow);
    console::clearToEndOfLine();
    speech::writeAndSpeak(text);
}

void clearPrompt() {
    console::gotoXY(1, promptRow);
    console::clearToEndOfLine();
}

void editText(std::string& text) {
    clearPrompt();
    console::write("Texto: ");
    speech::editLineToRight(text, console::whereX(), promptRow, 200, true);
    answer(text.empty() ? std::string("Texto vazio.") : "Voc\xea escreveu: " + text);
}

void chooseAFile() {
    clearPrompt();
    console::write("Arquivo: ");
    std::string name = krarq::chooseFile(10, "*");
    clearPrompt();
    if (name.empty()) {
        answer("Nenhum arquivo escolhido.");
        return;
    }
    struct stat info {};
    std::string said = "Arquivo escolhido: " + name;
    if (::stat(krarq::diskPath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
        said += ", " + std::to_string(static_cast<long long>(info.st_size)) + " bytes";
    else
        said += ", que n\xe3o existe";
    answer(said + ".");
}

// The screen in the user's colours: the attribute the console window took from
// the settings when it opened.
void drawTitle() {
    console::clearScreen();
    console::writeLn(
        "Kirano: demonstra\xe7\xe3o das pe\xe7"
        "as faladas");
    console::writeLn("Setas escolhem, Enter executa, Esc sai.");
}

// The usage is printed to the terminal, so its words are UTF-8.
const console::ProgramInfo kProgram{
    .name = "kirano-demo",
    .portuguese = {.about = "Experimente de ouvido o editor de linha, a escolha de arquivo e "
                            "a revisão da tela."},
    .english = {.about = "Try the line editor, the file chooser and the screen review by ear."},
};

}  // namespace

int main(int argc, char** argv) {
    console::launch(argc, argv, kProgram);
    braille::install();
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    console::openConsoleWindow();
    drawTitle();
    speech::speakText("Kirano: demonstra\xe7\xe3o");
    std::string text;
    for (bool done = false; !done;) {
        krform::menuOpen(20, 5, 40, 1, 4);
        krform::menuAdd("", "Editar texto");
        krform::menuAdd("", "Escolher arquivo");
        krform::menuAdd("", "Revisar a tela");
        krform::menuAdd("", "Sair");
        switch (krform::menuClose()) {
            case 1:
                editText(text);
                break;
            case 2:
                chooseAFile();
                break;
            case 3:
                speech::screenReview();
                answer("Fim da revis\xe3o.");
                break;
            default:
                done = true;
        }
    }
    speech::speakText("At\xe9 logo.");
    speech::waitForSpeechEnd();
    speech::speechDone();
    console::closeConsole(0);
}
