// Output of a program on the console it was started from.
#pragma once

#include <cstdio>
#include <string_view>

// Before printing to stdout or stderr: on Windows a program of the GUI subsystem has no console,
// so the streams that are not redirected go to the console of the process that started it, when
// it has one. Elsewhere the streams are already there.
void UseParentConsole();

// Writes UTF-8 text to stdout or stderr and flushes it. A Windows console is given the text as
// characters (its code page may be another); a pipe or file gets the bytes as they are. False
// when the text could not be written, with errno saying why.
bool WriteText(std::FILE* stream, std::string_view text);
