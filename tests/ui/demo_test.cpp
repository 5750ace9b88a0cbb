// kirano-demo run as a program on the headless platform, from a key script, in
// a folder of files made by the test, with the fixture's small data root.
#include <sys/wait.h>

#include <cstdlib>

#include "ui_fixture.h"

namespace {

class Demo : public UiTest {
  protected:
    struct Run {
        int status;
        std::vector<std::string> heard;  // cp1252, without time stamps
        std::string last;
    };

    Run run(const std::string& script) {
        std::string keysFile = base + "/demo.keys", transcript = base + "/demo.txt";
        std::ofstream(keysFile) << script;
        std::string command = "'" KIRANO_BIN_DIR "/kirano-demo' --headless --keys '" + keysFile +
                              "' --transcript '" + transcript + "'";
        int raw = std::system(command.c_str());
        Run r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
        std::ifstream in(transcript);
        for (std::string line; std::getline(in, line);) {
            r.last = line;
            std::string event = text::utf8ToCp1252(line.substr(line.find(' ') + 1));
            for (const char* kind : {"say ", "spell ", "clip ", "beep", "click"})
                if (event.rfind(kind, 0) == 0) r.heard.push_back(event);
        }
        return r;
    }
};

TEST_F(Demo, EveryPieceRunsAndItsAnswerIsSpoken) {
    makeFiles({"a.sud", "b.sud"});
    Run r =
        run("Enter\n"  // Editar texto
            "text ola\n"
            "Enter\n"
            "Down\n"  // Escolher arquivo
            "Enter\n"
            "Down\n"  // the list, on a.sud
            "Down\n"
            "Enter\n"
            "Down\nDown\n"  // Revisar a tela
            "Enter\n"
            "Esc\n"
            "End\n"  // Sair
            "Enter\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.last.substr(r.last.find(' ') + 1), "end 0");
    const std::vector<std::string> expected = {
        "say Kirano: demonstra\xe7\xe3o",
        "say Editar texto",
        "say Voc\xea escreveu: ola",
        "say Editar texto",
        "say Escolher arquivo",
        "say a.sud",
        "say b.sud",
        "say Arquivo escolhido: b.sud, 1 bytes.",
        "say Editar texto",
        "say Escolher arquivo",
        "say Revisar a tela",
        "beep",  // the review starts
        "beep",  // and ends with two beeps
        "beep",
        "say Fim da revis\xe3o.",
        "say Editar texto",
        "say Sair",
        "say At\xe9 logo.",
    };
    EXPECT_EQ(r.heard, expected);
}

TEST_F(Demo, EscInTheMenuEndsAndNothingChosenIsSaid) {
    Run r =
        run("Down\nEnter\n"  // Escolher arquivo in an empty folder
            "Down\n"         // nothing to list
            "Esc\n");        // the menu again: Esc leaves
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected = {
        "say Kirano: demonstra\xe7\xe3o", "say Editar texto", "say Escolher arquivo",
        "say Nenhum arquivo escolhido.",  "say Editar texto", "say At\xe9 logo.",
    };
    EXPECT_EQ(r.heard, expected);
}

}  // namespace
