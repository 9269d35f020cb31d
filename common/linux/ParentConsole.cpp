/*
 * Hands bytes to stdio unconverted.
 */
#include "common/ParentConsole.h"

void UseParentConsole() {}

bool WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  // The stream's error flag also reveals a failed fwrite.
  return std::fflush(stream) == 0 && !std::ferror(stream);
}
