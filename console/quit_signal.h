// The signals that ask a program to end (SIGTERM at logout or from a session
// manager, SIGHUP when its terminal or session goes, SIGINT from Ctrl+C) end
// it the way the window's close button does: the next message pump closes the
// console, so every module lets go of what it holds. The handler only notes
// the signal and writes a byte to a pipe; a thread of this module reads it and
// wakes the program's wait up.
#pragma once

namespace console {

// Installs the handlers (a signal the process was started ignoring stays
// ignored). Later calls do nothing.
void watchQuitSignals();

// A quit signal has arrived.
bool quitRequested();

}  // namespace console
