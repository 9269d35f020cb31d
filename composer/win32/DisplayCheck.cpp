#include "composer/DisplayCheck.h"

// Windows always has its desktop.
std::string DisplayMissing() {
  return {};
}

std::string DisplayFailed() {
  return "nie można otworzyć okna programu";
}

void NameRuntimeFolder() {}
