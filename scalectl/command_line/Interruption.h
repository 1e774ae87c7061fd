// Ctrl-C, Ctrl-Break and a closed console window stop scalectl cleanly: the operation under way
// on each scale ends (a goods transfer after the entry it is sending), then the tool says what
// was done and what was not, and exits with TExitCode::Interrupted. A second Ctrl-C while it
// stops ends the process at once.
//
// Threading: the system runs the console handler on a thread of its own; it only sets a flag
// (and, for a second press or a closed console, ends or waits). The main thread reads the flag
// between operations (TScaleSession::Run) and says so once (TakeNotice).
#pragma once
#include <string>

// Installs the console handler; call once, first thing in main.
void WatchInterrupts();
// The technician asked to stop (the first press).
bool StopAsked();
// The notice of the first press, once, on the thread that prints: "interrupted: ..."; empty
// when nothing was asked or it was taken already.
std::string TakeNotice();
// main is done (its last words are out): a console close waiting for them may let go.
void InterruptsDone();
