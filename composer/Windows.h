// The program's four windows, made and destroyed in the one order the program relies on.
#pragma once

// Form1, then SerialBasicDLG, Fpomoc and Fterminal, hidden; closing Form1 ends the loop.
void CreateWindows();

// The main window goes last, so that its exit sequence finds every window still there.
void DestroyWindows();
