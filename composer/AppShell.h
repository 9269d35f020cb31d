// What the entry sets up around the windows: font stand-ins and the end of the program.
#pragma once

class QWidget;

// The forms name fonts that Linux lacks; map them to metric-compatible ones.
void SubstituteFonts();

// Closing this window ends the message loop, whatever other windows are shown.
void QuitWhenClosed(QWidget* mainWindow);
