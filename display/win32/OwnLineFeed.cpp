// Windows has no pseudo-terminals to offer a line of the display's own: the window offers the
// ports present instead, and without a window a port must be named.
#include "display/ByteSource.h"

namespace display {

const bool kOwnLine = false;

std::unique_ptr<ByteSource> ByteSource::OpenOwn(const std::string&, Session&, std::string& error) {
  error = "bez okna potrzebny jest --port: ten system nie ma własnej linii wyświetlacza";
  return nullptr;
}

}  // namespace display
