// The "$" command: after a yes, the solver completes the board from its
// current state, every filled cell, clue or entry, taken as fixed.
#pragma once

namespace sucalc {

// "Quer mesmo que eu calcule? "; true when the board has been filled with a
// solution, said with SUINRESO ("Tabuleiro resolvido") at column 50, line 7.
// A board with no solution (or whose digits already break a rule)
// gives SUIMPOSS at column 50, line 5 and stays as it was.
bool solveCommand();

}  // namespace sucalc
