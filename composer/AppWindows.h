// The program's four windows, made and destroyed in the one order the program relies on.
#pragma once

#include <optional>
#include <string>

// Form1, then SerialBasicDLG, Fpomoc and Fterminal, hidden; closing Form1 ends the loop.
// startPort: the port the main window opens for this run instead of the saved one.
void CreateWindows(const std::optional<std::string>& startPort = std::nullopt);

// The main window goes last, so that its exit sequence finds every window still there. False
// when the end had a fault to tell (the settings not saved).
bool DestroyWindows();
