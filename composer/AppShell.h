// What the entry sets up around the windows: font stand-ins and the end of the program.
#pragma once

#include <functional>

class QString;
class QWidget;

// The forms name fonts that Linux lacks: there they are mapped to metric-compatible ones
// (composer/linux). Windows has them all (composer/win32).
void SubstituteFonts();

// A fault at the program's end (the settings not saved): one line on standard error and an
// error box the operator closes; the program then exits with 1.
void TellEndFault(const QString& text);
// How many were told in this process.
int EndFaults();

// Closing this window ends the message loop, whatever other windows are shown.
void QuitWhenClosed(QWidget* mainWindow);

// The system's requests to end (SIGINT, SIGTERM, SIGHUP; on Windows the console's Ctrl+C and its
// closing) end the message loop as closing the main window does; one inherited as ignored stays
// ignored. Windows' session end leaves no time for the loop's end: keep() is run there first.
// Once the application object is made.
void EndOnRequest(std::function<void()> keep);
// What the command line started has ended and the program ends with it (--exit): the one-line
// summary on standard output, and the status the program then returns.
void EndWithSummary(const QString& summary, int status);
// kExitDone until then.
int SummaryStatus();
