// The message catalogue and showMessage: texts exactly as the player reads
// and hears them, clips before the synthesizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "game/sumsg.h"
#include "tests/speech/speech_fixture.h"
#include "text/cp1252.h"

namespace {

// Checks the message catalogue against a fixture file and against literal texts, then what
// showMessage puts on the screen and into the speech transcript. The catalogue tests need no
// setup: they take texts from messageText and compare them whole, or split an instruction page
// with pageLines first. The ShowMessage tests call start() first, place the cursor, show one
// message, then read back the row, the cursor and the recorded events. Expected texts are cp1252
// bytes, hence the hex escapes, while the fixture file and the transcript are UTF-8.
struct GoldenMessage {
    std::string key, text;  // text in cp1252
    int line;
};

// A malformed line fails the running test but reading goes on, so one run reports each bad line. A
// file that cannot be opened gives an empty list, which the caller has to catch.
std::vector<GoldenMessage> goldenMessages() {
    std::vector<GoldenMessage> out;
    std::ifstream in(KIRANO_GAME_FIXTURES "/messages.txt", std::ios::binary);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        const size_t bar = line.find('|');
        if (bar == std::string::npos || line.back() != '|') {
            ADD_FAILURE() << "messages.txt:" << n << ": no key|text|";
            continue;
        }
        // Only the first and the last bar delimit, so a text may hold bars itself. For "K|abc|"
        // the bar is at 1 and the size is 6, so the text is the 3 characters from position 2.
        out.push_back({line.substr(0, bar),
                       text::utf8ToCp1252(line.substr(bar + 1, line.size() - bar - 2)), n});
    }
    return out;
}

// Splits at each CR LF and keeps empty lines: "a\r\n\r\n" gives "a" and "". Text after the last CR
// LF is not returned; it fails the check at the end instead.
std::vector<std::string> pageLines(const std::string& page) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = page.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(page.substr(start, end - start));
    EXPECT_EQ(start, page.size()) << "a page ends with CR LF";
    return lines;
}

TEST(MessageCatalogue, EveryKeyHasItsText) {
    const auto golden = goldenMessages();
    // Stops here on a missing or emptied fixture, where the loop below would compare nothing.
    ASSERT_GE(golden.size(), 47u);  // the catalogue's first messages at least
    for (const auto& m : golden)
        EXPECT_EQ(sumsg::messageText(m.key), m.text) << "messages.txt:" << m.line << " " << m.key;
    // Those and the three instruction pages are the whole catalogue.
    EXPECT_EQ(sumsg::messageCount(), int(golden.size()) + 3);
}

TEST(MessageCatalogue, UnknownKeysAreNamedInTheInvalidKeyText) {
    // The key comes back unchanged, trailing blank included, and an empty key leaves the text
    // ending in the blank after the colon.
    const std::pair<const char*, const char*> cases[] = {
        {"suinic", "--> Mensagem inv\xe1lida: suinic"},  // keys are case-sensitive
        {"SUNADA ", "--> Mensagem inv\xe1lida: SUNADA "},
        {"", "--> Mensagem inv\xe1lida: "},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(sumsg::messageText(key), text) << key;
}

TEST(MessageCatalogue, InstructionPagesLineByLine) {
    const auto page1 = pageLines(sumsg::messageText("SUINSTR1"));
    const auto page2 = pageLines(sumsg::messageText("SUINSTR2"));
    // Fatal checks, because the fixed indexes below would run past the end of a shorter page.
    ASSERT_EQ(page1.size(), 18u);
    ASSERT_EQ(page2.size(), 21u);
    // The literal is split because a hex escape takes every hex digit after it: the "a" would
    // otherwise become part of \xe7.
    EXPECT_EQ(page1[0],
              "Sudoku \xe9 o quebra-cabe\xe7"
              "a mais popular do mundo atual.");
    EXPECT_EQ(page1[5], "O quadrado, por sua vez, \xe9 dividido em nove \xe1reas de 3 por 3,");
    EXPECT_EQ(page1[12], "obedecendo s\xf3 a tr\xeas regras b\xe1sicas.");
    for (size_t empty : {1, 4, 7, 10, 13, 17}) EXPECT_EQ(page1[empty], "") << empty;
    // How each cell sounds, the keys of the units and the save, as the game has them.
    EXPECT_EQ(page2[1],
              "uma c\xe9lula vazia d\xe1 um clique, uma pista (que voc\xea n\xe3o pode mudar) "
              "\xe9 falada");
    EXPECT_EQ(page2[2], "e um n\xfamero que voc\xea colocou \xe9 soletrado.");
    EXPECT_EQ(page2[7], "L diz o que falta na linha do cursor, C na coluna e G na grelha;");
    EXPECT_EQ(page2[8],
              "Ctrl+L l\xea a linha, c\xe9lula por c\xe9lula, Ctrl+C a coluna e Ctrl+G a grelha.");
    EXPECT_EQ(page2[9],
              "Para preencher uma c\xe9lula, tecle o n\xfamero desejado.  Para apagar, espa\xe7o.");
    EXPECT_EQ(page2[10], "F2 salva o jogo e F3 recupera o jogo salvo; Esc sai sem salvar.");
    EXPECT_EQ(page2[15], "que voc\xea pode conhecer atrav\xe9s de um menu acionado por F9.");
    for (size_t empty : {3, 6, 11, 20}) EXPECT_EQ(page2[empty], "") << empty;
    // The keys added to the game, one short line each.
    EXPECT_EQ(page2[16],
              "H d\xe1 uma dica; N liga e desliga as notas; D pergunta onde cabe um d\xedgito.");
    EXPECT_EQ(page2[17],
              "R repete a \xfaltima fala; V muda a verbosidade: completa, curta ou m\xednima.");
    EXPECT_EQ(page2[18], "Ctrl+Z desfaz a \xfaltima jogada e Ctrl+Y refaz.");
    EXPECT_EQ(page2[19], "No menu do F9, X liga o alto contraste para baixa vis\xe3o.");
}

// The third page names every key added since, each with what it does.
TEST(MessageCatalogue, ThirdInstructionPageNamesTheNewKeys) {
    const auto page3 = pageLines(sumsg::messageText("SUINSTR3"));
    const struct {
        const char* key;  // how a line begins
        const char* says;
    } keys[] = {
        {"J e dois n\xfameros", "linha e \xe0 coluna"},
        {"B e um n\xfamero", "grelha"},
        {"I diz", "grelha do cursor"},
        {"M l\xea", "notas"},
        {"Ctrl+N", "ainda cabem"},
        {"e Ctrl+A", "apaga todas as notas"},
        {"K confere", "quantos n\xfameros est\xe3o errados"},
        {"T diz", "Ctrl+T em horas, minutos e segundos"},
        {"P pausa", "rel\xf3gio"},
        {"No fim de um desafio", "recorde do n\xedvel"},
        {"F2 guarda", "pistas"},
    };
    for (const auto& k : keys) {
        // Lines are found by how they begin, so they may be reordered freely, but a key text moved
        // away from the start of its line fails.
        const auto line = std::find_if(page3.begin(), page3.end(),
                                       [&](const std::string& l) { return l.starts_with(k.key); });
        ASSERT_NE(line, page3.end()) << k.key;
        EXPECT_NE(line->find(k.says), std::string::npos) << *line;
    }
}

// A page stands on the screen whole: below the title and its blank line, with
// "Aperte enter para continuar..." on the line after it, no line wrapped and
// nothing scrolled away.
TEST(MessageCatalogue, InstructionPagesFitTheScreen) {
    for (const char* key : {"SUINSTR1", "SUINSTR2", "SUINSTR3"}) {
        const auto lines = pageLines(sumsg::messageText(key));
        // Title, blank line and prompt take 3 of the 25 rows, leaving 22 for the page; the 21
        // lines of SUINSTR2 make 24.
        EXPECT_LE(2 + lines.size() + 1, 25u) << key;
        // In cp1252 a character is one byte, so size() is the width in columns.
        for (const auto& line : lines) EXPECT_LT(line.size(), 80u) << key << ": " << line;
    }
}

class ShowMessage : public SpeechTest {
  protected:
    std::vector<std::string> phrases() override {
        return {"nada", "dados levam a impossibilidade", "jogo iniciado"};
    }
};

struct ShowCase {
    const char* key;
    // 0 leaves the cursor right behind the text, and -1 keeps the text off the screen.
    int lineEnds;
    const char* row1;  // what stands on line 1 afterwards
    // Counted from 1: "Nada" written at column 1 ends with the cursor at 5, and two line ends from
    // row 1 lead to column 1 of row 3.
    int cursorX, cursorY;
};

TEST_F(ShowMessage, WritesTheTextAndItsLineEndsThenSpeaksIt) {
    const ShowCase cases[] = {
        {"SUNADA", 0, "Nada", 5, 1},
        {"SUIMPOSS", 2, "Dados levam a impossibilidade.", 1, 3},
        {"SUNADA", -1, "", 1, 1},  // heard only
    };
    start();
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineEnds));
        // Screen, cursor and transcript start afresh for each case, so row 1 and said[0] cannot
        // come from the case before.
        console::clearScreen();
        console::gotoXY(1, 1);
        clearTranscript();
        sumsg::showMessage(c.key, c.lineEnds);
        EXPECT_EQ(trimmedRow(1), c.row1);
        EXPECT_EQ(console::whereX(), c.cursorX);
        EXPECT_EQ(console::whereY(), c.cursorY);
        const auto said = eventsOf({"say", "clip"});
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], "say " + text::cp1252ToUtf8(sumsg::messageText(c.key)));
    }
}

TEST_F(ShowMessage, RecordedClipIsHeardInsteadOfTheSynthesizer) {
    std::filesystem::create_directories(root + "/som/quadrim");
    // The file is named after the message key, and the transcript names the clip by the same key.
    writeFile(root + "/som/quadrim/SUJOGINI.wav", testWav(200));
    start();
    console::gotoXY(50, 5);
    sumsg::showMessage("SUJOGINI", 0);
    // Column 50 is index 49 of the row.
    EXPECT_EQ(trimmedRow(5).substr(49), "Jogo iniciado");
    // Comparing the whole list also proves that no "say" or "units" event came with the clip.
    EXPECT_EQ(eventsOf({"say", "clip", "units"}), std::vector<std::string>{"clip SUJOGINI"});
    // Without its clip the opening sound is the empty text, and nothing is written.
    clearTranscript();
    sumsg::showMessage("GONG", 0);
    EXPECT_EQ(eventsOf({"say", "clip"}), std::vector<std::string>{"say"});
    // The 13 characters of "Jogo iniciado" from column 50 left the cursor at 63, and the second
    // message has not moved it.
    EXPECT_EQ(console::whereX(), 63);
}

}  // namespace
