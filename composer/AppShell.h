// What the entry sets up around the windows: font stand-ins and the end of the program.
#pragma once

class QWidget;

// The forms name fonts that Linux lacks: there they are mapped to metric-compatible ones
// (composer/linux). Windows has them all (composer/win32).
void SubstituteFonts();

// Closing this window ends the message loop, whatever other windows are shown.
void QuitWhenClosed(QWidget* mainWindow);
