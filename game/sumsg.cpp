#include "game/sumsg.h"

#include <string_view>

#include "console/output.h"
#include "speech/clips.h"
#include "speech/speech.h"

namespace sumsg {

namespace {

// The two pages of instructions, each line ended by CR LF.
constexpr const char* instructionPage1 =
    "Sudoku \xe9 o quebra-cabe\xe7"
    "a mais popular do mundo atual.\r\n"
    "\r\n"
    "O jogo consta de um quadrado com 9 por 9 c\xe9lulas.\r\n"
    "Cada c\xe9lula receber\xe1 um n\xfamero de 1 a 9.\r\n"
    "\r\n"
    "O quadrado, por sua vez, \xe9 dividido em nove \xe1reas de 3 por 3,\r\n"
    "denominadas grelhas.\r\n"
    "\r\n"
    "Quando o jogo come\xe7"
    "a, algumas c\xe9lulas j\xe1 est\xe3o preenchidas com n\xfameros\r\n"
    "(chamados de pistas).\r\n"
    "\r\n"
    "O objetivo do jogo \xe9 preencher todas as outras c\xe9lulas com n\xfameros de 1 a 9,\r\n"
    "obedecendo s\xf3 a tr\xeas regras b\xe1sicas.\r\n"
    "\r\n"
    "Numa linha n\xe3o podem existir n\xfameros repetidos.\r\n"
    "Numa coluna tamb\xe9m n\xe3o.\r\n"
    "Numa grelha tamb\xe9m n\xe3o.\r\n"
    "\r\n";

constexpr const char* instructionPage2 =
    "Use as setas para andar pelas c\xe9lulas, e o computador falar\xe1 seu conte\xfa"
    "do.\r\n"
    "\r\n"
    "Se a c\xe9lula for uma pista (que voc\xea n\xe3o pode mudar) ser\xe1 emitido um bip\r\n"
    "\r\n"
    "Home e end v\xe3o para o in\xed"
    "cio ou fim da linha.\r\n"
    "Page Up e Page down v\xe3o para a primeira e \xfaltima linha.\r\n"
    "\r\n"
    "Aperte L para ler a linha do cursor, C para coluna tecle ou G para grelha.\r\n"
    "Para preencher uma c\xe9lula, tecle o n\xfamero desejado.  Para apagar, espa\xe7o.\r\n"
    "\r\n"
    "Se voc\xea \xe9 bem experiente (ou tem a mente privilegiada)\r\n"
    "n\xe3o precisar\xe1 usar mais comandos.\r\n"
    "Mas se voc\xea ainda est\xe1 aprendendo a jogar, h\xe1 muitas facilidades adicionais,\r\n"
    "que voc\xea pode conhecer atrav\xe9s de um menu acionado por F9.\r\n"
    "\r\n"
    "H d\xe1 uma dica; N liga e desliga as notas; D pergunta onde cabe um d\xedgito.\r\n"
    "R repete a \xfaltima fala; V muda a verbosidade: completa, curta ou m\xednima.\r\n"
    "Ctrl+Z desfaz a \xfaltima jogada e Ctrl+Y refaz.\r\n"
    "No menu do F9, X liga o alto contraste para baixa vis\xe3o.\r\n"
    "\r\n";

struct TMessage {
    std::string_view key;
    const char* text;
};

// Fixed at build time; SULIN and SUNALIN (and SUCOL and SUNACOL) say nearly the
// same but are separate keys so that each can have its own clip.
constexpr TMessage catalogue[] = {
    {"GONG", ""},
    {"SUINIC", "Benvindo ao jogo de Quadrim, vers\xe3o "},
    {"SUDESEJA",
     "Deseja Instru\xe7\xf5"
     "es? "},
    {"SUAPTENT", "Aperte enter para continuar..."},
    {"SUAPF1", "Aperte F1 para ler manual"},
    {"SUAPF9",
     "F9 para op\xe7\xf5"
     "es"},
    {"SUJOGINI", "Jogo iniciado"},
    {"SUCONFLI", "Conflitos "},
    {"SUNALIN", "linha "},
    {"SUNACOL", "coluna "},
    {"SUNAGREL", "grelha"},
    {"SUNAOPOS", "N\xe3o posso alterar pistas"},
    {"SUSALVO", "Arquivo gravado"},
    {"SUERRGRV", "Erro de grava\xe7\xe3o"},
    {"SUARQNAO", "Arquivo com o jogo n\xe3o existe"},
    {"SUFIM", "Fim do jogo Quadrim"},
    {"SUFALTA", "Falta "},
    {"SUNADA", "Nada"},
    {"SUPOSICI",
     "Posicionei no ponto f\xe1"
     "cil"},
    {"SULIN", "linha "},
    {"SUCOL", " coluna "},
    {"SUARQFIN", "Arquivo com a solu\xe7\xe3o final"},
    {"SUTEMPO", "Tempo gasto: "},
    {"SUABAND", "Quer abandonar o jogo? "},
    {"SUDESIST", "Desistiu"},
    {"SUQUERZE", "Quer zerar o que entrou? "},
    {"SUQUERCA", "Quer mesmo que eu calcule? "},
    {"SUPARABE", "Parab\xe9ns, desafio completado!"},
    {"SUFOGOS",
     "*** Fogos de artif\xed"
     "cio! ***"},
    {"SUNUMBUS", "N\xfamero a buscar  "},
    {"SUFIMTAB", "Fim do tabuleiro"},
    {"SUCELVAZ", " c\xe9lulas vazias"},
    {"SUOCORRE", " em "},
    {"SUNIVEL",
     "Qual o n\xedvel: f\xe1"
     "cil, m\xe9"
     "dio ou dif\xed"
     "cil? "},
    {"SUESCSET", "Escolha com as setas o sudoku desejado"},
    {"SUQUERCT", "Quer continuar jogo anteriormente iniciado? "},
    {"SUIMPOSS", "Dados levam a impossibilidade."},
    {"SUFUN_L", "L - falta na linha"},
    {"SUFUN_C", "C - falta na coluna"},
    {"SUFUN_G", "G - falta na grelha"},
    {"SUFUN_F", "F - falta aqui"},
    {"SUFUN_A", "A - auto escolha (pregui\xe7osos)"},
    {"SUFUN_I", "I - informa cursor"},
    {"SUFUN_T", "T - informa tempo"},
    {"SUFUN_E", "E - estat\xedstica"},
    {"SUFUN_Z", "Z - zera o Sudoku"},
    {"SUFUN_DL", "$ - calcula a solu\xe7\xe3o"},
    // Repeat, verbosity and the high-contrast screen.
    {"SUVBNADA", "Nada para repetir"},
    {"SUVBCOMP", "Verbosidade completa"},
    {"SUVBCURT", "Verbosidade curta"},
    {"SUVBMINI", "Verbosidade m\xednima"},
    {"SUVBMENU", "V - verbosidade"},
    {"SUCTLIGA", "Alto contraste ligado"},
    {"SUCTDESL", "Alto contraste desligado"},
    {"SUCTMENU", "X - alto contraste"},
    {"SUINSTR1", instructionPage1},
    {"SUINSTR2", instructionPage2},
};

}  // namespace

std::string messageText(const std::string& key) {
    for (const TMessage& message : catalogue)
        if (message.key == key) return message.text;
    return "--> Mensagem inv\xe1lida: " + key;
}

void showMessage(const std::string& key, int lineEnds) {
    const std::string text = messageText(key);
    if (lineEnds >= 0) console::write(text);
    for (int i = 0; i < lineEnds; ++i) console::writeLn();
    if (speech::clipExists(key))
        speech::playClip(key);
    else
        speech::speakText(text);
}

int messageCount() {
    return int(std::size(catalogue));
}

}  // namespace sumsg
