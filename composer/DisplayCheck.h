// What the program's windows need from the system before the application object is made.
// Plain C++: each system's answer is a file of its own.
#pragma once

#include <string>

// Empty when a display can be tried; else why there is none, in one line (UTF-8).
std::string DisplayMissing();

// One line (UTF-8) for a display that was named but could not be opened.
std::string DisplayFailed();

// Qt looks for the user's runtime folder while it picks its platform and warns at every start
// when XDG_RUNTIME_DIR is unset; the folder it would fall back to is named for it instead, so
// that it warns only when that folder is unfit.
void NameRuntimeFolder();
