// The program's four windows: made, handed to one another and destroyed here, under the names
// the program gives them.
#pragma once

#include <optional>
#include <string>

class TForm1;
class TSerialBasicDLG;
class TFpomoc;
class TFterminal;
struct TovikOptions;

extern TForm1* Form1;
extern TSerialBasicDLG* SerialBasicDLG;
extern TFpomoc* Fpomoc;
extern TFterminal* Fterminal;

// SerialBasicDLG, Fpomoc and Fterminal, then Form1, which is handed them: the port it opens
// while it is made is told in the terminal at once. All hidden; closing Form1 ends the loop.
// startPort: the port the main window opens for this run instead of the saved one.
void CreateWindows(const std::optional<std::string>& startPort = std::nullopt);
// As the command line asks: the port for this run, then the files and the repeat started once
// the port is open. Empty when all started, else why not (UTF-8, for standard error).
std::string CreateWindows(const TovikOptions& options);

// The main window goes first, so that its exit sequence finds the windows it was handed still
// there. False when the end had a fault to tell (the settings not saved).
bool DestroyWindows();
