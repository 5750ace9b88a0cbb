/*
 * Answers two requests for help in the panel beside the board: a hint given in two stages, and the
 * places left for one digit. suhint does the reasoning; the functions here turn its results into
 * sentences made of catalogue messages and numbers. Each piece is written through put and then
 * voiced, so the order of the calls is the order of the words. The stage of a hint depends on the
 * shared state, which giveHint compares with the current board and cursor and renews after each
 * answer.
 */
#include "game/sudica.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/output.h"
#include "console/screen.h"
#include "game/suhint.h"
#include "game/sumsg.h"
#include "game/suvars.h"
#include "speech/speech.h"

namespace sudica {

namespace {

using suhint::TCell;
using suhint::Technique;
using suhint::TUnit;
using suvars::UnitKind;

constexpr int panelColumn = 50;
constexpr int panelLastLine = 24;

// The board and cursor the last H left, so the next H knows it is the second.
struct TState {
    // False until the first hint; without it an empty board with the cursor at 0, 0 could match
    // this initial state and skip the first stage.
    bool pending = false;
    suvars::TBoard board;
    int column = 0, row = 0;
};

TState state;

// Clue flags count as well as digits, so a board with the same digits but other clues is a
// different one.
bool sameBoard(const suvars::TBoard& a, const suvars::TBoard& b) {
    return std::memcmp(a.cell, b.cell, sizeof a.cell) == 0 &&
           std::memcmp(a.clue, b.clue, sizeof a.clue) == 0;
}

void newLine() {
    console::gotoXY(panelColumn, std::min(console::whereY() + 1, panelLastLine));
}

// Writes word by word, going on at the panel's left edge when a word would
// pass the screen's last column.
void put(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        // At the end of the text find gives npos; min turns it into the text's length, so trailing
        // blanks come out with an empty word and the loop ends.
        const size_t start = std::min(text.find_first_not_of(' ', at), text.size());
        const size_t end = std::min(text.find(' ', start), text.size());
        std::string blanks = text.substr(at, start - at);
        const std::string word = text.substr(start, end - start);
        if (console::whereX() == panelColumn) blanks.clear();  // no line starts with a blank
        // Columns left, counting the current one: at column 78 there are 3, so a blank and "de"
        // still fit, while a blank and "dos" move to the next line without the blank.
        const int room = 81 - console::whereX();
        if (!word.empty() && int(blanks.size() + word.size()) > room) {
            newLine();
            blanks.clear();
        } else if (word.empty() && int(blanks.size()) > room) {
            // Trailing blanks that do not fit are dropped, as no word needs them yet.
            blanks.clear();
        }
        console::write(blanks + word);
        at = end;
    }
}

// A catalogue message, written and played from its clip (or spoken).
void say(const char* key) {
    // Written through put so that the message wraps inside the panel.
    put(sumsg::messageText(key));
    sumsg::showMessage(key, -1);
}

// A number, written and said apart from the messages around it.
void sayNumber(int n) {
    const std::string text = std::to_string(n);
    put(text);
    speech::speakText(text);
}

// Written only: the commas of a list are heard as the pauses between its clips.
void quiet(const char* text) {
    put(text);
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
void sayUnit(const TUnit& unit, bool capital) {
    say(unitKey(unit.kind, capital));
    sayNumber(unit.index + 1);
}

// "linha 5, coluna 2"
void sayCell(const TCell& cell) {
    say("SUDCLIN");
    sayNumber(cell.row + 1);
    say("SUDCCOL");
    sayNumber(cell.column + 1);
}

// Numbers of a list, "2, 5 e 8".
void sayList(const std::vector<int>& numbers) {
    // For 2, 5, 8 the comma comes before 5 and SUDCE before 8. Two numbers get only SUDCE, one
    // number stands alone, and an empty list says nothing.
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && i + 1 == numbers.size())
            say("SUDCE");
        else if (i > 0)
            quiet(", ");
        sayNumber(numbers[i]);
    }
}

// Cells of a unit said the shortest clear way: by column in a row, by row in
// a column, by row and column in a box.
void sayCellsOf(UnitKind kind, const std::vector<TCell>& cells) {
    if (kind == UnitKind::box) {
        // One cell a line: "linha 4, coluna 2;" ... "e linha 6, coluna 1".
        for (size_t i = 0; i < cells.size(); ++i) {
            // Written before newLine, so the semicolon closes the previous cell's line. The last
            // cell gets SUDCE at the start of its own line instead.
            if (i > 0 && i + 1 < cells.size()) quiet(";");
            newLine();
            if (i > 0 && i + 1 == cells.size()) say("SUDCE");
            sayCell(cells[i]);
        }
        return;
    }
    std::vector<int> numbers;
    // Within a row only the column differs between cells, and within a column only the row, so one
    // number per cell is enough; it is raised by 1 because cells count from 0.
    for (const TCell& c : cells)
        numbers.push_back(kind == UnitKind::row ? c.column + 1 : c.row + 1);
    sayList(numbers);
}

std::vector<int> digitsOf(suvars::DigitSet set) {
    std::vector<int> digits;
    // Ascending order, so in a pair the smaller digit is said first.
    for (int d = 1; d <= 9; ++d)
        if (suvars::hasDigit(set, d)) digits.push_back(d);
    return digits;
}

// "Na grelha 4, o 7 só pode ficar na linha 5, e não pode ficar no resto dessa linha"
void sayElimination(const suhint::TElimination& e) {
    // The pointing and claiming cases need one digit here and the pair cases two; at() throws on a
    // shorter list instead of reading past its end.
    const std::vector<int> digits = digitsOf(e.digits);
    const std::vector<TCell> pair = {e.pair[0], e.pair[1]};
    sayUnit(e.unit, true);
    switch (e.technique) {
        // One sentence serves both: the digit is confined to e.target within e.unit, and the
        // closing message follows the target's kind, since the digit is ruled out in the rest of
        // the target.
        case Technique::pointing:
        case Technique::claiming:
            say("SUDCO");
            sayNumber(digits.at(0));
            say("SUDCSOPF");
            sayUnit(e.target, false);
            say(e.target.kind == UnitKind::row      ? "SUDCRLIN"
                : e.target.kind == UnitKind::column ? "SUDCRCOL"
                                                    : "SUDCRGRE");
            break;
        case Technique::nakedPair:
            // Chosen by the kind that sayCellsOf also gets, which then gives columns for a row,
            // rows for a column and whole cells for a box.
            say(e.unit.kind == UnitKind::row      ? "SUDCASCO"
                : e.unit.kind == UnitKind::column ? "SUDCASLI"
                                                  : "SUDCASCE");
            sayCellsOf(e.unit.kind, pair);
            say("SUDCSOAD");
            sayNumber(digits.at(0));
            say("SUDCEO");
            sayNumber(digits.at(1));
            say("SUDCPARO");
            break;
        case Technique::hiddenPair:
            say("SUDCO");
            sayNumber(digits.at(0));
            say("SUDCEO");
            sayNumber(digits.at(1));
            say("SUDCSOCA");
            say(e.unit.kind == UnitKind::row      ? "SUDCNCOL"
                : e.unit.kind == UnitKind::column ? "SUDCNLIN"
                                                  : "SUDCNCEL");
            sayCellsOf(e.unit.kind, pair);
            say("SUDCPARC");
            break;
        // Singles place a digit rather than rule one out, so nothing follows the unit here.
        case Technique::hiddenSingle:
        case Technique::nakedSingle:
            break;
    }
}

// First press: the step and where, not the digit it places.
void sayStep(const suhint::THint& hint) {
    // Eliminations come first, in the order suhint lists them, and the unit of the placement
    // closes the explanation.
    for (const suhint::TElimination& e : hint.eliminations) {
        sayElimination(e);
        newLine();
    }
    const suhint::TPlacement& p = hint.placement;
    sayUnit(p.unit, true);
    // A hidden single names its digit but holds back the cell; otherwise only the unit is told,
    // neither digit nor cell.
    if (p.technique == Technique::hiddenSingle) {
        say("SUDCO");
        sayNumber(p.digit);
        say("SUDCUMLU");
    } else {
        say("SUDCUMAC");
    }
}

// Second press: the cell, the digit and the reason.
void sayPlacement(const suhint::TPlacement& p) {
    sayCell(p.cell);
    if (p.technique == Technique::hiddenSingle) {
        say("SUDCUNIC");
        sayNumber(p.digit);
        sayUnit(p.unit, false);
    } else {
        say("SUDCSOO");
        sayNumber(p.digit);
        say("SUDCAQUI");
    }
}

void moveCursorTo(const TCell& cell) {
    // Changes only the stored position; nothing is drawn here.
    suvars::setBoardColumn(cell.column);
    suvars::setBoardRow(cell.row);
}

void sayHint(const suhint::THint& hint, bool second) {
    // The second stage exists for step, wrongEntry and deadCell, where it moves the cursor to the
    // cell and names it. The other outcomes have no single cell to hold back and say the same on
    // every press.
    switch (hint.outcome) {
        case suhint::Outcome::step:
            if (!second) {
                sayStep(hint);
            } else {
                moveCursorTo(hint.placement.cell);
                sayPlacement(hint.placement);
            }
            break;
        case suhint::Outcome::wrongEntry:
            if (!second) {
                // The first stage narrows the search to the cell's row only: row index 4 is said
                // as 5.
                sayUnit(TUnit{UnitKind::row, hint.cell.row}, true);
                say("SUDCERRO");
            } else {
                moveCursorTo(hint.cell);
                sayCell(hint.cell);
                say("SUDCERRD");
            }
            break;
        case suhint::Outcome::deadCell:
            if (!second) {
                sayUnit(TUnit{UnitKind::row, hint.cell.row}, true);
                say("SUDCSEM");
            } else {
                moveCursorTo(hint.cell);
                sayCell(hint.cell);
                say("SUDCNADA");
            }
            break;
        case suhint::Outcome::noPlace:
            sayUnit(hint.unit, true);
            say("SUDCO");
            sayNumber(hint.digit);
            say("SUDCNENH");
            break;
        case suhint::Outcome::noSolution:
            say("SUDCSEMS");
            break;
        case suhint::Outcome::beyond:
            say("SUDCTENT");
            break;
        case suhint::Outcome::full:
            say("SUNADA");
            break;
    }
}

// "Nesta linha, colunas 2 e 8", "já está na coluna 5" or "nenhum lugar".
void sayUnitPlaces(UnitKind kind, const suhint::TUnitPlaces& places) {
    newLine();
    say(kind == UnitKind::row ? "SUDGNLIN" : kind == UnitKind::column ? "SUDGNCOL" : "SUDGNGRE");
    // A digit already in the unit is located by the coordinate that varies there: the column in a
    // row, the row in a column, both in a box.
    if (places.present) {
        say("SUDGJA");
        if (kind == UnitKind::row) {
            say("SUDGCOL1");
            sayNumber(places.where.column + 1);
        } else if (kind == UnitKind::column) {
            say("SUDGLIN1");
            sayNumber(places.where.row + 1);
        } else {
            sayCell(places.where);
        }
        return;
    }
    if (places.places.empty()) {
        say("SUDGNENH");
        return;
    }
    // Rows and columns need a singular or plural lead-in before bare numbers; a box needs none, as
    // sayCellsOf says each cell in full.
    const bool several = places.places.size() > 1;
    if (kind == UnitKind::row) say(several ? "SUDGCOLS" : "SUDGCOL1");
    if (kind == UnitKind::column) say(several ? "SUDGLINS" : "SUDGLIN1");
    sayCellsOf(kind, places.places);
}

}  // namespace

void giveHint() {
    const suvars::TBoard& board = suvars::board();
    // Moving the cursor or changing the board between presses makes the next press a first one
    // again.
    const bool second = state.pending && sameBoard(board, state.board) &&
                        state.column == suvars::boardColumn() && state.row == suvars::boardRow();
    sayHint(suhint::findHint(board), second);
    state.pending = true;
    // Stored after sayHint because a second press moves the cursor. With the new position kept, a
    // third press on the unchanged board still counts as second and repeats the full answer;
    // storing the old position would send it back to the first stage.
    state.board = suvars::board();
    state.column = suvars::boardColumn();
    state.row = suvars::boardRow();
}

// Leaves the hint state alone, so a question asked between two hint presses does not by itself
// restart the hint.
void askDigitPlaces() {
    sumsg::showMessage("SUDGQUAL", 0);
    uint8_t key = 0, ext = 0;
    speech::readKeyWithEcho(key, ext);
    console::gotoXY(panelColumn, 7);
    // '0' and every other key outside '1' to '9' give up the question, so digit below is 1 to 9:
    // '7' becomes 7.
    if (key < '1' || key > '9') {
        sumsg::showMessage("SUDESIST", 0);
        return;
    }
    const int digit = key - '0';
    const suhint::TDigitPlaces places =
        suhint::digitPlaces(suvars::board(), digit, suvars::boardColumn(), suvars::boardRow());
    sayNumber(digit);
    // With nothing left to place, the three units are not gone through.
    if (places.toPlace == 0) {
        say("SUDGCOMP");
        return;
    }
    say(places.toPlace == 1 ? "SUDGFAL1" : "SUDGFALM");
    sayNumber(places.toPlace);
    sayUnitPlaces(UnitKind::row, places.row);
    sayUnitPlaces(UnitKind::column, places.column);
    sayUnitPlaces(UnitKind::box, places.box);
}

}  // namespace sudica
