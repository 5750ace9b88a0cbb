#include "braille/first.h"

#include <algorithm>

#include "speech/answers.h"

namespace braille {

namespace {

struct State {
    bool on = false;
    bool hasBoard = false;
    BoardRow board;
    int answer = 0;
    bool restart = true;  // the line is new: show it from its start
    void (*listener)() = nullptr;
};

State& st() {
    static State s;
    return s;
}

void changed() {
    if (st().listener) st().listener();
}

bool sameRow(const BoardRow& a, const BoardRow& b) {
    return a.row == b.row && a.column == b.column && std::equal(a.digits, a.digits + 9, b.digits) &&
           std::equal(a.entries, a.entries + 9, b.entries);
}

void append(FirstLine& line, char c, uint8_t dots = 0, int column = -1) {
    line.text += c;
    line.dots.push_back(dots);
    line.columnAt.push_back(column);
}

}  // namespace

FirstLine composeFirstLine(int cells, const BoardRow* board, const std::string& answer) {
    FirstLine line;
    if (board) {
        if (cells >= placeCells) {
            // Under the cursor dots 7 and 8 cover the entry mark: an apostrophe
            // in place of the blank after the place tells that the cursor's
            // cell holds the player's digit. The board keeps its cells either way.
            const bool onEntry = board->digits[board->column] != 0 && board->entries[board->column];
            for (char c :
                 "L" + std::to_string(board->row + 1) + "C" + std::to_string(board->column + 1))
                append(line, c);
            append(line, onEntry ? '\'' : ' ');
        }
        for (int column = 0; column < 9; ++column) {
            if (column == 3 || column == 6) append(line, boxSign);
            if (column == board->column) line.cursor = static_cast<int>(line.text.size());
            const uint8_t digit = board->digits[column];
            append(line, digit ? static_cast<char>('0' + digit) : emptySign,
                   digit && board->entries[column] ? entryDots : 0, column);
        }
        if (!answer.empty()) append(line, ' ');
    }
    for (char c : answer) append(line, c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    return line;
}

int panSteps(const FirstLine& line, int cells) {
    if (cells <= 0) return 1;
    return std::max(1, (static_cast<int>(line.text.size()) + cells - 1) / cells);
}

bool brailleFirst() {
    return st().on;
}

void setBrailleFirst(bool on) {
    st().on = on;
    st().answer = 0;
    st().restart = true;
    changed();
}

void showBoardRow(const BoardRow& row) {
    State& s = st();
    if (s.hasBoard && sameRow(s.board, row)) return;
    s.board = row;
    s.hasBoard = true;
    s.answer = 0;
    s.restart = true;
    changed();
}

void closeBoard() {
    st().hasBoard = false;
    st().restart = true;
    changed();
}

const BoardRow* boardRow() {
    return st().hasBoard ? &st().board : nullptr;
}

int answerShown() {
    return st().answer;
}

void showOlderAnswer() {
    State& s = st();
    s.answer = std::min(s.answer + 1, static_cast<int>(speech::previousAnswerCount()));
    s.restart = true;
    changed();
}

void showNewerAnswer() {
    State& s = st();
    s.answer = std::max(s.answer - 1, 0);
    s.restart = true;
    changed();
}

void answersChanged(bool began) {
    if (began || st().answer != 0) st().restart = true;
    st().answer = 0;
    changed();
}

bool takeRestart() {
    const bool was = st().restart;
    st().restart = false;
    return was;
}

std::string shownAnswer() {
    const int n = st().answer;
    // Beside the board, only what the last key brought: a move onto an empty
    // cell says nothing, and the answer before it no longer holds.
    if (n == 0) return st().hasBoard && !speech::answerIsFresh() ? "" : speech::currentAnswer();
    return "(-" + std::to_string(n) + ") " + speech::previousAnswer(static_cast<size_t>(n));
}

void setFirstLineListener(void (*listener)()) {
    st().listener = listener;
}

void resetBrailleFirst() {
    st() = State{};
}

}  // namespace braille
