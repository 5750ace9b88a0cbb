/*
 * Turns message keys into text on the screen and sound. showMessage gets the text from
 * messageText, writes it with the requested line ends, then plays the key's clip or has the text
 * spoken. The catalogue is constant and the module keeps no state of its own, so the functions can
 * be called in any order. A key that is not listed yields an error text that goes the same way as
 * a normal message. Accented letters are cp1252 bytes written as hex escapes, which decides where
 * the string literals below are broken.
 */
#include "game/sumsg.h"

#include <string_view>

#include "console/output.h"
#include "speech/clips.h"
#include "speech/speech.h"

namespace sumsg {

namespace {

// The three pages of instructions, each line ended by CR LF.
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

// A hex escape takes in as many hex digits as follow it, so a literal is closed after an escape
// when the next letter is one of a to f. Here "conte\xfa" and "do:" stay apart because \xfad would
// be read as one escape, too large for a char. In "n\xfamero" no break is needed, since m is not a
// hex digit. Check the letter after the escape whenever a text is edited or two literals are
// joined.
constexpr const char* instructionPage2 =
    "Use as setas para andar pelas c\xe9lulas, e o computador falar\xe1 seu conte\xfa"
    "do:\r\n"
    "uma c\xe9lula vazia d\xe1 um clique, uma pista (que voc\xea n\xe3o pode mudar) \xe9 falada\r\n"
    "e um n\xfamero que voc\xea colocou \xe9 soletrado.\r\n"
    "\r\n"
    "Home e end v\xe3o para o in\xed"
    "cio ou fim da linha.\r\n"
    "Page Up e Page down v\xe3o para a primeira e \xfaltima linha.\r\n"
    "\r\n"
    "L diz o que falta na linha do cursor, C na coluna e G na grelha;\r\n"
    "Ctrl+L l\xea a linha, c\xe9lula por c\xe9lula, Ctrl+C a coluna e Ctrl+G a grelha.\r\n"
    "Para preencher uma c\xe9lula, tecle o n\xfamero desejado.  Para apagar, espa\xe7o.\r\n"
    "F2 salva o jogo e F3 recupera o jogo salvo; Esc sai sem salvar.\r\n"
    "\r\n"
    "Se voc\xea \xe9 bem experiente (ou tem a mente privilegiada)\r\n"
    "n\xe3o precisar\xe1 usar mais comandos.\r\n"
    "Mas se voc\xea ainda est\xe1 aprendendo a jogar, h\xe1 muitas facilidades adicionais,\r\n"
    "que voc\xea pode conhecer atrav\xe9s de um menu acionado por F9.\r\n"
    "H d\xe1 uma dica; N liga e desliga as notas; D pergunta onde cabe um d\xedgito.\r\n"
    "R repete a \xfaltima fala; V muda a verbosidade: completa, curta ou m\xednima.\r\n"
    "Ctrl+Z desfaz a \xfaltima jogada e Ctrl+Y refaz.\r\n"
    "No menu do F9, X liga o alto contraste para baixa vis\xe3o.\r\n"
    "\r\n";

// The keys named on these pages are plain text, tied to no command by this module, so a changed
// key binding has to be changed here and in the SUFUN_ menu lines as well. The closing paragraph
// about F2 describes what sunotes does: formatNotes writes a line that marks the clues, and
// loadNotes puts those clues back on the board, which leaves the player's own digits open to
// change.
constexpr const char* instructionPage3 =
    "Mais comandos, para andar, conferir e marcar o tempo:\r\n"
    "\r\n"
    "J e dois n\xfameros levam o cursor \xe0 linha e \xe0 coluna: J 3 5, linha 3, coluna 5.\r\n"
    "B e um n\xfamero levam \xe0 grelha, na sua primeira c\xe9lula.\r\n"
    "I diz a linha, a coluna e a grelha do cursor.\r\n"
    "\r\n"
    "M l\xea as notas da c\xe9lula do cursor.\r\n"
    "Ctrl+N anota em cada c\xe9lula vazia os n\xfameros que ainda cabem nela,\r\n"
    "e Ctrl+A apaga todas as notas; Ctrl+Z desfaz um e outro.\r\n"
    "\r\n"
    "K confere o tabuleiro: diz quantos n\xfameros est\xe3o errados, mas n\xe3o quais.\r\n"
    "+ diz o resto de uma dica longa, quando ela avisa que h\xe1 mais.\r\n"
    "Ctrl+B liga o braille primeiro; U mostra no braille a resposta anterior.\r\n"
    "\r\n"
    "T diz o tempo gasto em segundos, e Ctrl+T em horas, minutos e segundos.\r\n"
    "P pausa o jogo e para o rel\xf3gio; qualquer tecla volta ao jogo.\r\n"
    "No fim de um desafio, o jogo diz o recorde do n\xedvel, o menor tempo.\r\n"
    "\r\n"
    "F2 guarda tamb\xe9m quais n\xfameros s\xe3o pistas: depois do F3, ou ao continuar\r\n"
    "o jogo, os n\xfameros que voc\xea colocou ainda podem ser mudados.\r\n"
    "\r\n";

// One catalogue entry. Both members refer to string literals or to the page constants above, which
// last as long as the program, so an entry owns nothing and the table can be built at compile
// time. The pages must stay declared before the table that points to them.
struct TMessage {
    // The key does double duty: messageText looks the text up by it and showMessage passes it on
    // to find and play the clip. Renaming a key therefore means renaming its clip too, or the
    // message falls back to the synthesizer.
    std::string_view key;
    // Blanks at either end belong to the text, because longer announcements are put together from
    // pieces written one after the other. "nota " followed by the digit 5 reads "nota 5" on the
    // screen; without its final blank it would read "nota5". The pieces that begin with a comma or
    // a colon rely on the same joining.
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
    // The menu's other commands; each text begins with its key's name.
    {"SUFUN_F2", "F2 - salva o jogo"},
    {"SUFUN_F3", "F3 - recupera o jogo salvo"},
    {"SUFUN_CL", "Ctrl+L - l\xea a linha"},
    {"SUFUN_CC", "Ctrl+C - l\xea a coluna"},
    {"SUFUN_CG", "Ctrl+G - l\xea a grelha"},
    {"SUFUN_F5", "F5 - busca um n\xfamero"},
    {"SUFUN_CF5", "Ctrl+F5 - repete a busca"},
    {"SUFUN_D", "D - onde cabe um n\xfamero"},
    {"SUFUN_N", "N - liga e desliga as notas"},
    {"SUFUN_M", "M - diz as notas da c\xe9lula"},
    {"SUFUN_CZ", "Ctrl+Z - desfaz a jogada"},
    {"SUFUN_CY", "Ctrl+Y - refaz a jogada"},
    {"SUFUN_R", "R - repete a \xfaltima fala"},
    {"SUFUN_F8", "F8 - diz a hora"},
    {"SUFUN_CF8", "Ctrl+F8 - diz a data"},
    {"SUFUN_F1",
     "F1 - instru\xe7\xf5"
     "es"},
    {"SUFUN_ESC", "Esc - abandona o jogo"},
    // Hints (H) and the digit question (D).
    {"SUDCMENU", "H - dica que ensina"},
    {"SUFUN_MAIS", "+ - resto da dica"},
    {"SUDCNALI", "Na linha "},
    {"SUDCNACO", "Na coluna "},
    {"SUDCNAGR", "Na grelha "},
    {"SUDCMLIN", " na linha "},
    {"SUDCMCOL", " na coluna "},
    {"SUDCMGRE", " na grelha "},
    {"SUDCO", ", o "},
    {"SUDCEO", " e o "},
    {"SUDCE", " e "},
    {"SUDCUMLU", " s\xf3 cabe em um lugar"},
    {"SUDCUMAC", ", uma c\xe9lula s\xf3 admite um n\xfamero"},
    {"SUDCLIN", "linha "},
    {"SUDCCOL", ", coluna "},
    {"SUDCUNIC", ": \xfanico lugar do "},
    {"SUDCSOO", ": s\xf3 o "},
    {"SUDCAQUI", " cabe aqui"},
    {"SUDCSOPF", " s\xf3 pode ficar"},
    {"SUDCRLIN", ", e n\xe3o pode ficar no resto dessa linha"},
    {"SUDCRCOL", ", e n\xe3o pode ficar no resto dessa coluna"},
    {"SUDCRGRE", ", e n\xe3o pode ficar no resto dessa grelha"},
    {"SUDCASCO", ", as colunas "},
    {"SUDCASLI", ", as linhas "},
    {"SUDCASCE", ", as c\xe9lulas "},
    {"SUDCSOAD", " s\xf3 admitem o "},
    {"SUDCPARO", ", e esses n\xfameros n\xe3o podem ficar nas outras c\xe9lulas"},
    {"SUDCSOCA", " s\xf3 cabem"},
    {"SUDCNCOL", " nas colunas "},
    {"SUDCNLIN", " nas linhas "},
    {"SUDCNCEL", " nas c\xe9lulas "},
    {"SUDCPARC", ", e essas c\xe9lulas n\xe3o podem ter outros n\xfameros"},
    {"SUDCERRO", ", um n\xfamero que voc\xea colocou est\xe1 errado"},
    {"SUDCERRD", ": este n\xfamero est\xe1 errado"},
    {"SUDCSEM", ", uma c\xe9lula n\xe3o admite nenhum n\xfamero"},
    {"SUDCNADA", ": nenhum n\xfamero cabe aqui"},
    {"SUDCNENH", " n\xe3o cabe em lugar nenhum"},
    {"SUDCSEMS", "Este tabuleiro n\xe3o tem solu\xe7\xe3o: algum n\xfamero est\xe1 errado"},
    {"SUDCTENT", "Tente F para ouvir as possibilidades"},
    {"SUDGQUAL", "Qual n\xfamero? "},
    {"SUDGFALM", ": faltam "},
    {"SUDGFAL1", ": falta "},
    {"SUDGCOMP", ": j\xe1 est\xe1 completo"},
    {"SUDGNLIN", "Nesta linha, "},
    {"SUDGNCOL", "Nesta coluna, "},
    {"SUDGNGRE", "Nesta grelha, "},
    {"SUDGCOLS", "colunas "},
    {"SUDGCOL1", "coluna "},
    {"SUDGLINS", "linhas "},
    {"SUDGLIN1", "linha "},
    {"SUDGJA", "j\xe1 est\xe1 na "},
    {"SUDGNENH", "nenhum lugar"},
    // Notes and undo.
    {"SUNTLIGA", "Modo de notas ligado"},
    {"SUNTDESL", "Modo de notas desligado"},
    {"SUNTNOTA", "nota "},
    {"SUNTSEM", "sem nota "},
    {"SUNTNOTS", "notas: "},
    {"SUNTLIMP", "notas apagadas"},
    {"SUNTNENH", "Sem notas aqui"},
    {"SUNTPIST", "Pistas n\xe3o levam notas"},
    {"SUNTCHEI", "C\xe9lula preenchida n\xe3o leva notas"},
    {"SUNTINVA", "Notas salvas inv\xe1lidas: o jogo segue sem notas"},
    {"SUDFDESF", "Desfeito: "},
    {"SUDFREFE", "Refeito: "},
    {"SUDFNADA", "Nada a desfazer"},
    {"SUDFNARE", "Nada a refazer"},
    {"SUDFNALI", " na linha "},
    {"SUDFAPAG", "apagamento do "},
    {"SUDFSEMN", "retirada da nota "},
    {"SUDFZERA", "zerar o Sudoku"},
    {"SUDFRECU", "recuperar o jogo salvo"},
    // Start-up without dead ends, and fresh puzzles.
    {"SUINSEMJ", "N\xe3o h\xe1 jogo salvo para continuar. Escolha um jogo novo."},
    {"SUINDEFJ", "O jogo salvo est\xe1 com defeito. Escolha um jogo novo."},
    {"SUINNENC", "N\xe3o encontrei o jogo "},
    {"SUININVA", "Este arquivo n\xe3o \xe9 um jogo de sudoku: "},
    {"SUINRESO", "Tabuleiro resolvido"},
    {"SUGNNOVO", "Novo jogo gerado"},
    {"SUGNFACI",
     "Novo jogo f\xe1"
     "cil gerado, guardado como "},
    {"SUGNMEDI",
     "Novo jogo m\xe9"
     "dio gerado, guardado como "},
    {"SUGNDIFI",
     "Novo jogo dif\xed"
     "cil gerado, guardado como "},
    {"SUGNNAOG", "Novo jogo gerado, mas n\xe3o consegui guardar uma c\xf3pia"},
    {"SUGNFALH", "N\xe3o consegui gerar um jogo. Escolha outro."},
    // Repeat, verbosity and the high-contrast screen.
    {"SUVBNADA", "Nada para repetir"},
    {"SUVBCOMP", "Verbosidade completa"},
    {"SUVBCURT", "Verbosidade curta"},
    {"SUVBMINI", "Verbosidade m\xednima"},
    {"SUVBMENU", "V - verbosidade"},
    {"SUCTLIGA", "Alto contraste ligado"},
    {"SUCTDESL", "Alto contraste desligado"},
    {"SUCTMENU", "X - alto contraste"},
    {"SUBFLIGA", "Braille primeiro ligado"},
    {"SUBFDESL", "Braille primeiro desligado"},
    {"SUBFMENU", "Ctrl+B - braille primeiro"},
    {"SUPRMENU", "U - resposta anterior no braille"},
    // Menu lines of the keys a desktop leaves to the game (Shift+Ctrl for Ctrl+Alt).
    {"SUREVTEL", "Shift+Ctrl+F9 - revis\xe3o da tela"},
    {"SUBRLTRO", "Shift+Ctrl+F11 - tecla braille"},
    {"SUBRLDES", "Shift+Ctrl+F12 - teclado comum"},
    {"SUINSTR1", instructionPage1},
    {"SUINSTR2", instructionPage2},
    // Continuing a saved game that has nothing left to play.
    {"SUINCOMP", "O jogo salvo j\xe1 est\xe1 completo. Escolha um jogo novo."},
    // Moving by row, column and box, the check of the board, the clock and its
    // pause, the best times, and the marks of the whole board.
    {"SUFUN_J", "J - vai para linha e coluna"},
    {"SUFUN_B", "B - vai para uma grelha"},
    {"SUFUN_K", "K - confere o tabuleiro"},
    {"SUFUN_CN", "Ctrl+N - preenche as notas"},
    {"SUFUN_CA", "Ctrl+A - apaga todas as notas"},
    {"SUFUN_CT", "Ctrl+T - tempo de jogo"},
    {"SUFUN_P", "P - pausa o rel\xf3gio"},
    {"SUIGREL", " grelha "},
    {"SUIRLICO", "Linha e coluna? "},
    {"SUIRGREL", "Qual grelha? "},
    {"SUCFNENH", "Nenhum n\xfamero errado"},
    {"SUCFUM", " n\xfamero errado"},
    {"SUCFVARI", " n\xfameros errados"},
    {"SUCFALGU", "Algum n\xfamero est\xe1 errado"},
    {"SUCFSEMU", "Mais de uma solu\xe7\xe3o poss\xedvel"},
    {"SUTMJOGO", "Tempo de jogo: "},
    {"SUTMHORA", " hora"},
    {"SUTMHORS", " horas"},
    {"SUTMMIN1", " minuto"},
    {"SUTMMINS", " minutos"},
    {"SUTMSEG1", " segundo"},
    {"SUTMSEGS", " segundos"},
    {"SUTME", " e "},
    {"SUPAUSA", "Jogo em pausa, o rel\xf3gio parou"},
    {"SUPAUSTC", "Aperte uma tecla para voltar"},
    {"SURETOMA", "Jogo retomado"},
    {"SURCFACI",
     "Recorde do n\xedvel f\xe1"
     "cil:"},
    {"SURCMEDI",
     "Recorde do n\xedvel m\xe9"
     "dio:"},
    {"SURCDIFI",
     "Recorde do n\xedvel dif\xed"
     "cil:"},
    {"SURCNFAC",
     "Novo recorde do n\xedvel f\xe1"
     "cil:"},
    {"SURCNMED",
     "Novo recorde do n\xedvel m\xe9"
     "dio:"},
    {"SURCNDIF",
     "Novo recorde do n\xedvel dif\xed"
     "cil:"},
    {"SUNTPREE", "Possibilidades anotadas"},
    {"SUNTAPTO", "Todas as notas apagadas"},
    {"SUNTNADA", "N\xe3o h\xe1 notas"},
    {"SUDFPREE", "anotar possibilidades"},
    {"SUDFAPTO", "apagar todas as notas"},
    {"SUINSTR3", instructionPage3},
};

}  // namespace

// Returns a new string, so the caller may keep or change it without touching the catalogue. The
// lookup cannot fail: a key that is not found still gives a text that can be shown.
std::string messageText(const std::string& key) {
    // A plain scan from the first entry to the last. The order of the entries has no meaning for
    // the lookup, so a new one can go wherever it reads best; if a key were listed twice, the
    // earlier entry would win.
    for (const TMessage& message : catalogue)
        if (message.key == key) return message.text;
    // The key is put into the text so that a mistyped one can be recognised when it is seen or
    // heard: "SUXYZ" gives "--> Mensagem inv\xe1lida: SUXYZ". The game goes on, as no exception is
    // thrown.
    return "--> Mensagem inv\xe1lida: " + key;
}

// The text is written before the clip or the speech is started, so it is already on the screen
// while the player listens. An instruction page passes through here as one message: its line ends
// are inside the text, and lineEnds adds more after them.
void showMessage(const std::string& key, int lineEnds) {
    // Fetched once, so that what is written and what the synthesizer says are the same words.
    const std::string text = messageText(key);
    // Zero is a case of its own: the text is written and the screen cursor stays behind it, which
    // lets the next piece continue on the same line. With 2 the text is followed by two line ends,
    // and with -1 nothing is written.
    if (lineEnds >= 0) console::write(text);
    // Needs no test for a negative count, since the loop then runs zero times.
    for (int i = 0; i < lineEnds; ++i) console::writeLn();
    // The clip is looked for by key, not by text, and the recording is played as it stands. After
    // a text in the catalogue is changed, an existing clip still says the old words until it is
    // recorded again.
    if (speech::clipExists(key))
        speech::playClip(key);
    else
        speech::speakText(text);
}

// Taken from the table's own size, which the compiler deduces from its entries, so adding or
// removing a message needs no change here.
int messageCount() {
    return int(std::size(catalogue));
}

}  // namespace sumsg
