#include "game/sudica.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/output.h"
#include "console/screen.h"
#include "game/suhint.h"
#include "game/sumsg.h"
#include "game/suvars.h"
#include "speech/speech.h"
#include "text/cp1252.h"

namespace sudica {

namespace {

using suhint::TCell;
using suhint::Technique;
using suhint::TUnit;
using suvars::UnitKind;

constexpr int panelColumn = 50;
constexpr int panelLastLine = 24;

// What a hint says, piece by piece, so that it can be measured and cut into
// pages before a word of it is heard.
struct TPiece {
    enum class Kind : uint8_t { message, text, number, quiet, line, cut } kind = Kind::text;
    std::string written;  // cp1252; a message's key
    std::string spoken;   // text: what the synthesizer says, when not the written text
};
using TPieces = std::vector<TPiece>;

// A catalogue message, written and played from its clip (or spoken).
void say(TPieces& out, const char* key) {
    out.push_back({TPiece::Kind::message, key, {}});
}

// Words of the hint's own, written and spoken; UTF-8 in the source.
void words(TPieces& out, const char* utf8, const char* spokenUtf8 = nullptr) {
    out.push_back({TPiece::Kind::text, text::utf8ToCp1252(utf8),
                   spokenUtf8 ? text::utf8ToCp1252(spokenUtf8) : std::string()});
}

// A number, written and said apart from the messages around it.
void sayNumber(TPieces& out, int n) {
    out.push_back({TPiece::Kind::number, std::to_string(n), {}});
}

// Written only: the commas of a list are heard as the pauses between its clips.
void quiet(TPieces& out, const char* text) {
    out.push_back({TPiece::Kind::quiet, text, {}});
}

void newLine(TPieces& out) {
    out.push_back({TPiece::Kind::line, {}, {}});
}

// Where a long hint may go on to its next page.
void cut(TPieces& out) {
    out.push_back({TPiece::Kind::cut, {}, {}});
}

// Where the next word goes on the panel, followed without writing.
struct TAt {
    int x = panelColumn, y = 5;
};

// Word by word, going on at the panel's left edge when a word would pass the
// screen's last column; `write` gets each piece of text at its place.
template <typename Write>
void flow(const std::string& text, TAt& at, Write&& write) {
    size_t from = 0;
    while (from < text.size()) {
        const size_t start = std::min(text.find_first_not_of(' ', from), text.size());
        const size_t end = std::min(text.find(' ', start), text.size());
        std::string blanks = text.substr(from, start - from);
        const std::string word = text.substr(start, end - start);
        if (at.x == panelColumn) blanks.clear();  // no line starts with a blank
        const int room = 81 - at.x;
        if (!word.empty() && int(blanks.size() + word.size()) > room) {
            ++at.y;
            at.x = panelColumn;
            blanks.clear();
        } else if (word.empty() && int(blanks.size()) > room) {
            blanks.clear();
        }
        write(at, blanks + word);
        at.x += int(blanks.size() + word.size());
        from = end;
    }
}

std::string writtenText(const TPiece& piece) {
    return piece.kind == TPiece::Kind::message ? sumsg::messageText(piece.written) : piece.written;
}

// What each piece writes: the hint's own words are kept apart from what
// stands next to them by one blank, unless a blank or a sign is already there.
std::vector<std::string> writtenTexts(const TPieces& pieces) {
    std::vector<std::string> out;
    char last = ' ';
    bool lastWords = false;
    for (const TPiece& piece : pieces) {
        std::string text = piece.kind == TPiece::Kind::line || piece.kind == TPiece::Kind::cut
                               ? std::string()
                               : writtenText(piece);
        const bool isWords = piece.kind == TPiece::Kind::text;
        if (piece.kind == TPiece::Kind::line) last = ' ';
        if (!text.empty()) {
            const char first = text.front();
            const bool sign =
                first == ' ' || first == ',' || first == ';' || first == ':' || first == '.';
            if ((isWords || lastWords) && last != ' ' && !sign) {
                std::string spaced(1, ' ');
                spaced += text;
                text = std::move(spaced);
            }
            last = text.back();
        }
        lastWords = isWords;
        out.push_back(text);
    }
    return out;
}

// The panel ends at its last line: a hint is cut into pages that fit, and what
// would pass the last line is heard without being written over it.
void emit(const TPieces& pieces) {
    TAt at{console::whereX(), console::whereY()};
    const std::vector<std::string> texts = writtenTexts(pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TPiece& piece = pieces[i];
        if (piece.kind == TPiece::Kind::line) {
            at = TAt{panelColumn, at.y + 1};
            if (at.y <= panelLastLine) console::gotoXY(at.x, at.y);
            continue;
        }
        flow(texts[i], at, [](const TAt& place, const std::string& part) {
            if (place.y > panelLastLine) return;
            if (console::whereX() != place.x || console::whereY() != place.y)
                console::gotoXY(place.x, place.y);
            console::write(part);
        });
        switch (piece.kind) {
            case TPiece::Kind::message:
                sumsg::showMessage(piece.written, -1);
                break;
            case TPiece::Kind::text:
                speech::speakText(piece.spoken.empty() ? piece.written : piece.spoken);
                break;
            case TPiece::Kind::number:
                speech::speakText(piece.written);
                break;
            case TPiece::Kind::quiet:
            case TPiece::Kind::line:
            case TPiece::Kind::cut:
                break;
        }
    }
}

// The panel lines the pieces take from the top of the panel.
int linesOf(const TPieces& pieces) {
    TAt at;
    const std::vector<std::string> texts = writtenTexts(pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == TPiece::Kind::line) {
            at = TAt{panelColumn, at.y + 1};
            continue;
        }
        flow(texts[i], at, [](const TAt&, const std::string&) {});
    }
    return at.y - 5 + 1;
}

constexpr int panelLines = panelLastLine - 5 + 1;

// Speech time, estimated from syllables (a group of vowels each; a digit by
// the syllables of its name) at the default speed, and the pauses of commas,
// colons and full stops and between clips.
constexpr double syllablesPerSecond = 5.0;
constexpr double pauseSeconds = 0.3;
constexpr double gapSeconds = 0.1;

double secondsOfText(const std::string& cp1252) {
    static const char* const digitNames[] = {"zero",  "um",   "dois", "tres", "quatro",
                                             "cinco", "seis", "sete", "oito", "nove"};
    static const std::string vowels = "aeiouAEIOU\xe1\xe0\xe2\xe3\xe9\xea\xed\xf3\xf4\xf5\xfa";
    std::string plain;
    for (char c : cp1252)
        plain += (c >= '0' && c <= '9') ? std::string(" ") + digitNames[c - '0'] + " "
                                        : std::string(1, c);
    int syllables = 0, pauses = 0;
    bool inVowels = false;
    for (char c : plain) {
        const bool vowel = vowels.find(c) != std::string::npos;
        if (vowel && !inVowels) ++syllables;
        inVowels = vowel;
        if (c == ',' || c == ';' || c == ':' || c == '.') ++pauses;
    }
    return syllables / syllablesPerSecond + pauses * pauseSeconds;
}

double secondsOf(const TPieces& pieces) {
    double seconds = 0;
    for (const TPiece& piece : pieces) {
        switch (piece.kind) {
            case TPiece::Kind::message:
                seconds += secondsOfText(sumsg::messageText(piece.written)) + gapSeconds;
                break;
            case TPiece::Kind::text:
                seconds +=
                    secondsOfText(piece.spoken.empty() ? piece.written : piece.spoken) + gapSeconds;
                break;
            case TPiece::Kind::number:
                seconds += secondsOfText(piece.written) + gapSeconds;
                break;
            case TPiece::Kind::quiet:
                seconds += secondsOfText(piece.written);
                break;
            case TPiece::Kind::line:
            case TPiece::Kind::cut:
                break;
        }
    }
    return seconds;
}

const char* unitKey(UnitKind kind, bool capital) {
    switch (kind) {
        case UnitKind::row:
            return capital ? "SUDCNALI" : "SUDCMLIN";
        case UnitKind::column:
            return capital ? "SUDCNACO" : "SUDCMCOL";
        case UnitKind::box:
            break;
    }
    // The box case leaves the switch for this line, so every path returns a key.
    return capital ? "SUDCNAGR" : "SUDCMGRE";
}

// "Na grelha 4" or " na linha 5"; units are said from 1.
void sayUnit(TPieces& out, const TUnit& unit, bool capital) {
    say(out, unitKey(unit.kind, capital));
    sayNumber(out, unit.index + 1);
}

// "linha 5, coluna 2"
void sayCell(TPieces& out, const TCell& cell) {
    say(out, "SUDCLIN");
    sayNumber(out, cell.row + 1);
    say(out, "SUDCCOL");
    sayNumber(out, cell.column + 1);
}

// Numbers of a list, "2, 5 e 8".
void sayList(TPieces& out, const std::vector<int>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && i + 1 == numbers.size())
            say(out, "SUDCE");
        else if (i > 0)
            quiet(out, ", ");
        sayNumber(out, numbers[i]);
    }
}

// Cells of a unit said the shortest clear way: by column in a row, by row in
// a column, by row and column in a box.
void sayCellsOf(TPieces& out, UnitKind kind, const std::vector<TCell>& cells) {
    if (kind == UnitKind::box) {
        // One cell a line: "linha 4, coluna 2;" ... "e linha 6, coluna 1".
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0 && i + 1 < cells.size()) quiet(out, ";");
            newLine(out);
            if (i > 0 && i + 1 == cells.size()) say(out, "SUDCE");
            sayCell(out, cells[i]);
        }
        return;
    }
    std::vector<int> numbers;
    for (const TCell& c : cells)
        numbers.push_back(kind == UnitKind::row ? c.column + 1 : c.row + 1);
    sayList(out, numbers);
}

// Cells anywhere on the board: "linha 1, coluna 2; linha 4, coluna 2 e linha 4, coluna 7".
void sayCells(TPieces& out, const std::vector<TCell>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0 && i + 1 == cells.size())
            say(out, "SUDCE");
        else if (i > 0)
            quiet(out, ";");
        if (i > 0) cut(out);
        sayCell(out, cells[i]);
    }
}

std::vector<int> digitsOf(suvars::DigitSet set) {
    std::vector<int> digits;
    // Ascending order, so in a pair the smaller digit is said first.
    for (int d = 1; d <= 9; ++d)
        if (suvars::hasDigit(set, d)) digits.push_back(d);
    return digits;
}

// "o 3, o 5 e o 8"
void sayDigits(TPieces& out, suvars::DigitSet set) {
    const std::vector<int> digits = digitsOf(set);
    for (size_t i = 0; i < digits.size(); ++i) {
        words(out, i == 0 ? "o" : i + 1 == digits.size() ? "e o" : ", o");
        sayNumber(out, digits[i]);
    }
}

// "3 ou 5"
void sayEither(TPieces& out, int a, int b) {
    sayNumber(out, a);
    words(out, "ou");
    sayNumber(out, b);
}

std::vector<int> indexesOf(const std::vector<TUnit>& units) {
    std::vector<int> numbers;
    for (const TUnit& u : units) numbers.push_back(u.index + 1);
    return numbers;
}

std::vector<TCell> cellsOf(const std::vector<suhint::TLink>& chain) {
    std::vector<TCell> cells;
    for (const suhint::TLink& link : chain) cells.push_back(link.cell);
    return cells;
}

// "então sai o 7 da linha 4, coluna 3, e da linha 9, coluna 3."
void sayRemovals(TPieces& out, const std::vector<suhint::TRemoval>& removed) {
    cut(out);
    words(out, "então");
    for (size_t i = 0; i < removed.size(); ++i) {
        const suhint::TRemoval& r = removed[i];
        if (i > 0) quiet(out, ",");
        if (i > 0) cut(out);
        if (i > 0) words(out, "e");
        if (i == 0 || r.digits != removed[i - 1].digits) {
            words(out, suvars::digitCount(r.digits) > 1 ? "saem" : "sai");
            sayDigits(out, r.digits);
        }
        words(out, "da");
        sayCell(out, r.cell);
    }
    quiet(out, ".");
}

// "Asa X do 7: nas linhas 2 e 6, o 7 só cabe nas colunas 3 e 8; "
void sayFish(TPieces& out, const char* name, const suhint::TElimination& e) {
    const int d = digitsOf(e.digits).at(0);
    const bool rows = e.lines.at(0).kind == UnitKind::row;
    words(out, name);
    words(out, "do");
    sayNumber(out, d);
    words(out, rows ? ": nas linhas" : ": nas colunas");
    sayList(out, indexesOf(e.lines));
    words(out, ", o");
    sayNumber(out, d);
    words(out, rows ? "só cabe nas colunas" : "só cabe nas linhas");
    sayList(out, indexesOf(e.covers));
    quiet(out, ";");
}

// "Trio: Na linha 5, as colunas 2, 4 e 7 só admitem o 3, o 5 e o 8, e esses
// números não podem ficar nas outras células"
void sayNakedSubset(TPieces& out, const char* name, const suhint::TElimination& e) {
    words(out, name);
    sayUnit(out, e.unit, true);
    say(out, e.unit.kind == UnitKind::row      ? "SUDCASCO"
             : e.unit.kind == UnitKind::column ? "SUDCASLI"
                                               : "SUDCASCE");
    sayCellsOf(out, e.unit.kind, e.cells);
    const std::vector<int> digits = digitsOf(e.digits);
    say(out, "SUDCSOAD");
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0) say(out, i + 1 == digits.size() ? "SUDCEO" : "SUDCO");
        sayNumber(out, digits[i]);
    }
    say(out, "SUDCPARO");
}

// "Trio escondido: Na linha 5, o 3, o 5 e o 8 só cabem nas colunas 2, 4 e 7,
// e essas células não podem ter outros números"
void sayHiddenSubset(TPieces& out, const char* name, const suhint::TElimination& e) {
    words(out, name);
    sayUnit(out, e.unit, true);
    const std::vector<int> digits = digitsOf(e.digits);
    for (size_t i = 0; i < digits.size(); ++i) {
        say(out, i > 0 && i + 1 == digits.size() ? "SUDCEO" : "SUDCO");
        sayNumber(out, digits[i]);
    }
    say(out, "SUDCSOCA");
    say(out, e.unit.kind == UnitKind::row      ? "SUDCNCOL"
             : e.unit.kind == UnitKind::column ? "SUDCNLIN"
                                               : "SUDCNCEL");
    sayCellsOf(out, e.unit.kind, e.cells);
    say(out, "SUDCPARC");
}

// A cell and the digits it admits: "linha 1, coluna 2 só admite o 3 e o 5".
void sayCellWith(TPieces& out, const TCell& cell, suvars::DigitSet digits, bool first) {
    sayCell(out, cell);
    words(out, first ? "só admite" : ",");
    sayDigits(out, digits);
}

// One block of speech per page at least: an elimination, or a forcing
// chain's steps one by one.
using TBlocks = std::vector<TPieces>;

// A forcing chain's singles, one block each, and how it ends: a cell or a
// unit left without a digit, or a cell of two digits told case by case.
void sayChain(TBlocks& blocks, TPieces& out, const std::vector<suhint::TLink>& chain) {
    blocks.push_back(out);
    out.clear();
    for (size_t i = 1; i + 1 < chain.size(); ++i) {
        words(out, "a");
        sayCell(out, chain[i].cell);
        words(out, "seria");
        sayNumber(out, chain[i].digit);
        quiet(out, ";");
        blocks.push_back(out);
        out.clear();
    }
    const suhint::TLink& last = chain.back();
    const bool more = chain.size() > 2;
    if (last.digit == 0 && !last.naked) {
        words(out, more ? "e a" : "a");
        sayCell(out, last.cell);
        words(out, "só poderia ter dois números");
    } else if (last.digit == 0) {
        words(out, more ? "e a" : "a");
        sayCell(out, last.cell);
        words(out, "não teria nenhum número");
    } else {
        words(out, more ? "e o" : "o");
        sayNumber(out, last.digit);
        words(out, "não caberia em lugar nenhum");
        sayUnit(out, last.unit, false);
    }
}

void sayElimination(TBlocks& blocks, const suhint::TElimination& e) {
    TPieces out;
    const std::vector<int> digits = digitsOf(e.digits);
    switch (e.technique) {
        case Technique::pointing:
        case Technique::claiming:
            sayUnit(out, e.unit, true);
            say(out, "SUDCO");
            sayNumber(out, digits.at(0));
            say(out, "SUDCSOPF");
            sayUnit(out, e.target, false);
            say(out, e.target.kind == UnitKind::row      ? "SUDCRLIN"
                     : e.target.kind == UnitKind::column ? "SUDCRCOL"
                                                         : "SUDCRGRE");
            break;
        case Technique::nakedPair:
            sayUnit(out, e.unit, true);
            say(out, e.unit.kind == UnitKind::row      ? "SUDCASCO"
                     : e.unit.kind == UnitKind::column ? "SUDCASLI"
                                                       : "SUDCASCE");
            sayCellsOf(out, e.unit.kind, {e.pair[0], e.pair[1]});
            say(out, "SUDCSOAD");
            sayNumber(out, digits.at(0));
            say(out, "SUDCEO");
            sayNumber(out, digits.at(1));
            say(out, "SUDCPARO");
            break;
        case Technique::hiddenPair:
            sayUnit(out, e.unit, true);
            say(out, "SUDCO");
            sayNumber(out, digits.at(0));
            say(out, "SUDCEO");
            sayNumber(out, digits.at(1));
            say(out, "SUDCSOCA");
            say(out, e.unit.kind == UnitKind::row      ? "SUDCNCOL"
                     : e.unit.kind == UnitKind::column ? "SUDCNLIN"
                                                       : "SUDCNCEL");
            sayCellsOf(out, e.unit.kind, {e.pair[0], e.pair[1]});
            say(out, "SUDCPARC");
            break;
        case Technique::nakedTriple:
            sayNakedSubset(out, "Trio:", e);
            break;
        case Technique::nakedQuad:
            sayNakedSubset(out, "Quadra:", e);
            break;
        case Technique::hiddenTriple:
            sayHiddenSubset(out, "Trio escondido:", e);
            break;
        case Technique::hiddenQuad:
            sayHiddenSubset(out, "Quadra escondida:", e);
            break;
        case Technique::xWing:
            sayFish(out, "Asa X", e);
            sayRemovals(out, e.removed);
            break;
        case Technique::swordfish:
            sayFish(out, "Peixe-espada", e);
            sayRemovals(out, e.removed);
            break;
        case Technique::jellyfish:
            sayFish(out, "Água-viva", e);
            sayRemovals(out, e.removed);
            break;
        case Technique::xyWing:
        case Technique::xyzWing: {
            const bool xyz = e.technique == Technique::xyzWing;
            words(out,
                  xyz ? "Asa XYZ:" : "Asa XY:", xyz ? "Asa xis ípsilon zê:" : "Asa xis ípsilon:");
            for (size_t i = 0; i < e.cells.size(); ++i) {
                if (i > 0) quiet(out, ";");
                if (i > 0) cut(out);
                sayCellWith(out, e.cells[i], e.cellDigits.at(i), i == 0);
            }
            words(out, xyz ? "; uma das três é" : "; uma das duas últimas é");
            sayNumber(out, digits.at(0));
            quiet(out, ";");
            sayRemovals(out, e.removed);
            break;
        }
        case Technique::wWing: {
            const int linked = e.chain.at(0).digit;
            words(out, "Asa W:", "Asa dáblio:");
            sayCell(out, e.cells.at(0));
            say(out, "SUDCE");
            sayCell(out, e.cells.at(1));
            words(out, "só admitem");
            sayDigits(out, e.digits);
            quiet(out, ";");
            cut(out);
            sayUnit(out, e.lines.at(0), false);
            words(out, ", o");
            sayNumber(out, linked);
            words(out, "só cabe em");
            sayCell(out, e.cells.at(2));
            say(out, "SUDCE");
            sayCell(out, e.cells.at(3));
            words(out, ": uma das duas primeiras é");
            sayNumber(out, digitsOf(suvars::DigitSet(e.digits & ~(1u << (linked - 1)))).at(0));
            quiet(out, ";");
            sayRemovals(out, e.removed);
            break;
        }
        case Technique::simpleColouring:
        case Technique::xChain:
            words(out, e.technique == Technique::xChain ? "Corrente X do" : "Coloração do",
                  e.technique == Technique::xChain ? "Corrente xis do" : "Coloração do");
            sayNumber(out, digits.at(0));
            quiet(out, ":");
            sayCells(out, cellsOf(e.chain));
            words(out, ": numa das pontas está o");
            sayNumber(out, digits.at(0));
            quiet(out, ";");
            sayRemovals(out, e.removed);
            break;
        case Technique::xyChain:
            words(out, "Corrente XY:", "Corrente xis ípsilon:");
            for (size_t i = 0; i < e.chain.size(); ++i) {
                if (i > 0 && i + 1 == e.chain.size())
                    say(out, "SUDCE");
                else if (i > 0)
                    quiet(out, ";");
                if (i > 0) cut(out);
                sayCell(out, e.chain[i].cell);
                words(out, "com");
                sayEither(out, i == 0 ? digits.at(0) : e.chain[i - 1].digit, e.chain[i].digit);
            }
            words(out, ": numa das pontas está o");
            sayNumber(out, digits.at(0));
            quiet(out, ";");
            sayRemovals(out, e.removed);
            break;
        case Technique::uniqueRectangle1:
        case Technique::uniqueRectangle2: {
            const bool one = e.technique == Technique::uniqueRectangle1;
            // The two digits every corner admits.
            suvars::DigitSet pair = suvars::allDigits;
            for (suvars::DigitSet d : e.cellDigits) pair &= d;
            if (one) pair = e.digits;
            words(out, "Retângulo único: linhas");
            sayList(out, {e.cells.at(0).row + 1, e.cells.at(3).row + 1});
            words(out, ", colunas");
            sayList(out, {e.cells.at(0).column + 1, e.cells.at(3).column + 1});
            words(out, one ? "; três cantos só admitem" : "; dois cantos só admitem");
            sayDigits(out, suvars::DigitSet(pair));
            if (!one) {
                words(out, ", e os outros dois também o");
                sayNumber(out, digitsOf(suvars::DigitSet(e.digits & ~pair)).at(0));
            }
            words(out, one ? "; para haver uma só solução, o quarto não pode ter nenhum deles;"
                           : "; para haver uma só solução, um deles é o");
            if (!one) {
                sayNumber(out, digitsOf(suvars::DigitSet(e.digits & ~pair)).at(0));
                quiet(out, ";");
            }
            sayRemovals(out, e.removed);
            break;
        }
        case Technique::forcingChain: {
            // "Se a linha 3, coluna 5 fosse 7, então a linha 3, coluna 8 seria 2;
            // ... e a linha 4, coluna 1 não teria nenhum número, o que é
            // impossível; logo não é 7."
            const suhint::TLink& assumed = e.chain.at(0);
            words(out, "Se a");
            sayCell(out, assumed.cell);
            words(out, "fosse");
            sayNumber(out, assumed.digit);
            words(out, ", então");
            sayChain(blocks, out, e.chain);
            if (!e.cases.empty()) {
                // Each digit of the last cell breaks down in its turn.
                for (size_t k = 0; k < e.cases.size(); ++k) {
                    const std::vector<suhint::TLink>& way = e.cases[k];
                    quiet(out, k == 0 ? ":" : ";");
                    blocks.push_back(out);
                    out.clear();
                    words(out, k == 0 ? "se fosse" : "e se fosse");
                    sayNumber(out, way.at(0).digit);
                    words(out, ", então");
                    sayChain(blocks, out, way);
                }
            }
            words(out, ", o que é impossível; logo não é");
            sayNumber(out, assumed.digit);
            quiet(out, ".");
            break;
        }
        case Technique::hiddenSingle:
        case Technique::nakedSingle:
            break;
    }
    blocks.push_back(out);
}

// "Na grelha 4, o 7 só cabe em um lugar"
TPieces placementStep(const suhint::TPlacement& p) {
    TPieces out;
    sayUnit(out, p.unit, true);
    if (p.technique == Technique::hiddenSingle) {
        say(out, "SUDCO");
        sayNumber(out, p.digit);
        say(out, "SUDCUMLU");
    } else {
        say(out, "SUDCUMAC");
    }
    return out;
}

// The announcement that ends a page with more to come.
TPieces morePiece() {
    TPieces out;
    newLine(out);
    words(out, "Há mais: tecla +.", "Há mais: tecla mais.");
    return out;
}

constexpr double pageSeconds = 15.0;

// First press: the eliminations (each on a line of its own) and the step they
// lead to, cut into pages of at most about 15 seconds that fit the panel.
std::vector<TPieces> stepPages(const suhint::THint& hint) {
    TBlocks blocks;
    for (const suhint::TElimination& e : hint.eliminations) {
        TBlocks said;
        sayElimination(said, e);
        newLine(said.back());
        for (const TPieces& block : said) {
            blocks.emplace_back();
            for (const TPiece& piece : block) {
                if (piece.kind != TPiece::Kind::cut) {
                    blocks.back().push_back(piece);
                } else if (!blocks.back().empty()) {
                    blocks.emplace_back();
                }
            }
        }
    }
    blocks.push_back(placementStep(hint.placement));
    const TPieces more = morePiece();
    std::vector<TPieces> pages(1);
    for (size_t i = 0; i < blocks.size(); ++i) {
        TPieces grown = pages.back();
        grown.insert(grown.end(), blocks[i].begin(), blocks[i].end());
        TPieces measured = grown;
        if (i + 1 < blocks.size()) measured.insert(measured.end(), more.begin(), more.end());
        const bool fits = secondsOf(measured) <= pageSeconds && linesOf(measured) <= panelLines;
        if (fits || pages.back().empty()) {
            pages.back() = grown;
        } else {
            pages.push_back(blocks[i]);
        }
    }
    // A page's last line end would only move the next one down.
    for (TPieces& page : pages)
        if (!page.empty() && page.back().kind == TPiece::Kind::line) page.pop_back();
    for (size_t i = 0; i + 1 < pages.size(); ++i)
        pages[i].insert(pages[i].end(), more.begin(), more.end());
    return pages;
}

// Second press: the cell, the digit and the reason.
TPieces placementPieces(const suhint::TPlacement& p) {
    TPieces out;
    sayCell(out, p.cell);
    if (p.technique == Technique::hiddenSingle) {
        say(out, "SUDCUNIC");
        sayNumber(out, p.digit);
        sayUnit(out, p.unit, false);
    } else {
        say(out, "SUDCSOO");
        sayNumber(out, p.digit);
        say(out, "SUDCAQUI");
    }
    return out;
}

// The board and cursor the last H left, so the next H knows it is the second,
// and the pages of its first press still to be heard.
struct TState {
    bool pending = false;
    suvars::TBoard board;
    int column = 0, row = 0;
    std::vector<TPieces> pages;
    size_t nextPage = 0;
};

TState state;

// Clue flags count as well as digits, so a board with the same digits but other clues is a
// different one.
bool sameBoard(const suvars::TBoard& a, const suvars::TBoard& b) {
    return std::memcmp(a.cell, b.cell, sizeof a.cell) == 0 &&
           std::memcmp(a.clue, b.clue, sizeof a.clue) == 0;
}

bool unchanged() {
    return state.pending && sameBoard(suvars::board(), state.board) &&
           state.column == suvars::boardColumn() && state.row == suvars::boardRow();
}

void moveCursorTo(const TCell& cell) {
    // Changes only the stored position; nothing is drawn here.
    suvars::setBoardColumn(cell.column);
    suvars::setBoardRow(cell.row);
}

TPieces hintPieces(const suhint::THint& hint, bool second) {
    TPieces out;
    switch (hint.outcome) {
        case suhint::Outcome::step:
            if (!second) {
                state.pages = stepPages(hint);
                state.nextPage = 1;
                return state.pages.front();
            }
            moveCursorTo(hint.placement.cell);
            return placementPieces(hint.placement);
        case suhint::Outcome::wrongEntry:
            if (!second) {
                sayUnit(out, TUnit{UnitKind::row, hint.cell.row}, true);
                say(out, "SUDCERRO");
            } else {
                moveCursorTo(hint.cell);
                sayCell(out, hint.cell);
                say(out, "SUDCERRD");
            }
            break;
        case suhint::Outcome::deadCell:
            if (!second) {
                sayUnit(out, TUnit{UnitKind::row, hint.cell.row}, true);
                say(out, "SUDCSEM");
            } else {
                moveCursorTo(hint.cell);
                sayCell(out, hint.cell);
                say(out, "SUDCNADA");
            }
            break;
        case suhint::Outcome::noPlace:
            sayUnit(out, hint.unit, true);
            say(out, "SUDCO");
            sayNumber(out, hint.digit);
            say(out, "SUDCNENH");
            break;
        case suhint::Outcome::noSolution:
            say(out, "SUDCSEMS");
            break;
        case suhint::Outcome::beyond:
            say(out, "SUDCTENT");
            break;
        case suhint::Outcome::full:
            say(out, "SUNADA");
            break;
    }
    return out;
}

std::string pageText(const TPieces& page) {
    std::string text;
    const std::vector<std::string> texts = writtenTexts(page);
    for (size_t i = 0; i < page.size(); ++i)
        text += page[i].kind == TPiece::Kind::line ? std::string("\n") : texts[i];
    return text;
}

// "Nesta linha, colunas 2 e 8", "já está na coluna 5" or "nenhum lugar".
void sayUnitPlaces(TPieces& out, UnitKind kind, const suhint::TUnitPlaces& places) {
    newLine(out);
    say(out, kind == UnitKind::row      ? "SUDGNLIN"
             : kind == UnitKind::column ? "SUDGNCOL"
                                        : "SUDGNGRE");
    if (places.present) {
        say(out, "SUDGJA");
        if (kind == UnitKind::row) {
            say(out, "SUDGCOL1");
            sayNumber(out, places.where.column + 1);
        } else if (kind == UnitKind::column) {
            say(out, "SUDGLIN1");
            sayNumber(out, places.where.row + 1);
        } else {
            sayCell(out, places.where);
        }
        return;
    }
    if (places.places.empty()) {
        say(out, "SUDGNENH");
        return;
    }
    const bool several = places.places.size() > 1;
    if (kind == UnitKind::row) say(out, several ? "SUDGCOLS" : "SUDGCOL1");
    if (kind == UnitKind::column) say(out, several ? "SUDGLINS" : "SUDGLIN1");
    sayCellsOf(out, kind, places.places);
}

}  // namespace

void giveHint() {
    const bool second = unchanged();
    state.pages.clear();
    state.nextPage = 0;
    emit(hintPieces(suhint::findHint(suvars::board()), second));
    state.pending = true;
    state.board = suvars::board();
    state.column = suvars::boardColumn();
    state.row = suvars::boardRow();
}

void moreHint() {
    if (!unchanged() || state.nextPage >= state.pages.size()) {
        sumsg::showMessage("SUNADA", 0);
        return;
    }
    emit(state.pages[state.nextPage++]);
}

std::vector<THintPage> firstPressPages(const suhint::THint& hint) {
    std::vector<THintPage> pages;
    if (hint.outcome != suhint::Outcome::step) return pages;
    for (const TPieces& page : stepPages(hint))
        pages.push_back(THintPage{pageText(page), secondsOf(page), linesOf(page)});
    return pages;
}

void askDigitPlaces() {
    sumsg::showMessage("SUDGQUAL", 0);
    uint8_t key = 0, ext = 0;
    speech::readKeyWithEcho(key, ext);
    console::gotoXY(panelColumn, 7);
    if (key < '1' || key > '9') {
        sumsg::showMessage("SUDESIST", 0);
        return;
    }
    const int digit = key - '0';
    const suhint::TDigitPlaces places =
        suhint::digitPlaces(suvars::board(), digit, suvars::boardColumn(), suvars::boardRow());
    TPieces out;
    sayNumber(out, digit);
    if (places.toPlace == 0) {
        say(out, "SUDGCOMP");
    } else {
        say(out, places.toPlace == 1 ? "SUDGFAL1" : "SUDGFALM");
        sayNumber(out, places.toPlace);
        sayUnitPlaces(out, UnitKind::row, places.row);
        sayUnitPlaces(out, UnitKind::column, places.column);
        sayUnitPlaces(out, UnitKind::box, places.box);
    }
    emit(out);
}

}  // namespace sudica
