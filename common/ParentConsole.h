// Output of a windowed program on the console it was started from.
#pragma once

// Before printing to stdout or stderr: on Windows a program of the GUI subsystem has no console,
// so the streams that are not redirected go to the console of the process that started it, when
// it has one. Elsewhere the streams are already there.
void UseParentConsole();
