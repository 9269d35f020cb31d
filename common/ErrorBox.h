// The program's message boxes and the guard that every event handler runs in.
#pragma once

#include <QString>

class QWidget;

#include <exception>

// Tovik's title (the program's name and release, not its version), the caption of its boxes.
inline constexpr char kTovikTitle[] = "ZTRT 3.1";

// The caption of every message box the program shows.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// Makes a dialog or message box that is about to open modally belong above the window it must
// not open under: the modal window already open, else a shown window that stays on top (the
// terminal), else the active window. The window manager keeps it above that window.
void OwnDialog(QWidget& dialog);

// Puts a shown window's frame in the middle of the primary screen.
void CentreOnScreen(QWidget& window);

// The plain message box: title as caption, no icon, one OK, centred on the screen; waits.
void ShowMessage(const QString& text);

// The standard error box: the message with a full stop, title as caption, error icon, one OK.
void ShowErrorBox(const QString& message);
// The message of an error, in code page 1250.
void ShowErrorBox(const std::exception& error);

// Runs a handler; an error that escapes it is shown in the error box and the program goes on.
template <class Handler>
void Guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}
