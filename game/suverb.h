// How much the game says, and saying it again. Three levels, cycled by V and
// kept in Kirano.ini ([QUADRIM] VERBOSIDADE = 1, 2 or 3):
//   full     everything, as the game always spoke;
//   brief    a cell's place is said only where it differs from the place the
//            player knew, the cursor's when the command began ("coluna 7"
//            alone when the row stayed the same);
//   minimal  cell content only: no places, no notes, no word before a list
//            the player asked for ("Falta", "Posicionei no ponto facil").
// I (where am I?) always answers with the row and the column.
//
// R says again what the game said in answer to the command before it.
#pragma once

namespace suverb {

enum class Level { full = 1, brief = 2, minimal = 3 };

// The level, read from Kirano.ini the first time it is asked for.
Level level();
// V: the next level (full, brief, minimal, full ...), announced and written
// to Kirano.ini.
void cycleLevel();

// Whether the words around a cell's content are said: the place, the notes,
// a list's leading word. False in minimal.
bool wordsAroundContent();

// Says where a cell is, by the level: "linha R coluna C" in full, the part
// that differs from the place the player knows in brief, nothing in minimal.
// Every announcement that names a cell goes through here. Once said, the
// place is the one the player knows.
void sayCellPlace(int column, int row);

// The play loop, as each command begins (the cursor is the place the player
// knows; what the command says becomes what R repeats) ...
void commandBegins();
// ... and when the F9 menu opens: the menu's own speech is not repeated.
void menuOpens();

// R: says again what the last command said; "Nada para repetir" before
// anything was said.
void repeatLastSaid();

// Back to the start: the level read again, nothing recorded (tests).
void resetVerbosity();

}  // namespace suverb
